#include "ui/mainwindow.h"

void MainWindow::on_btnRestoreDefaults_clicked() {}
void MainWindow::on_btnDevInfoExtend_clicked() {}
void MainWindow::on_btnDevUpdateExtend_clicked() {}
void MainWindow::on_btnDevSupportExtend_clicked() {}
void MainWindow::on_btnAudioVersionPrompt_clicked() {}
