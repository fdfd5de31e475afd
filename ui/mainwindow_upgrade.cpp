#include "ui/mainwindow.h"

void MainWindow::on_btnUpgrade_clicked() {}
void MainWindow::slotOnUpgradeReport(bool, int, QString) {}
void MainWindow::slotOnUpdateDummyTimeout() {}
void MainWindow::slotOnDeviceAbnormal(int) {}
