#include "ui/mainwindow.h"

void MainWindow::buttonClickedNavTop() {}
void MainWindow::buttonColorControl() {}
void MainWindow::changeStyle(QString) {}
void MainWindow::on_btnModeDark_clicked() {}
void MainWindow::on_btnModeLight_clicked() {}
void MainWindow::on_btnLanguage_clicked() {}
void MainWindow::maximiseFromTitleBar() { showMaximized(); }
