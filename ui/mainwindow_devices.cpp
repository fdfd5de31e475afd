#include "ui/mainwindow.h"

bool MainWindow::closeCamera() { return true; }
void MainWindow::slotIconChangge(QListWidgetItem*, QListWidgetItem*) {}
void MainWindow::slotReInitUvcEx() {}
void MainWindow::slotOnCameraPlugged(bool, QString) {}
void MainWindow::slotOnCameraState(int, QString) {}
void MainWindow::slotOnSingleClickedCameraItem(QListWidgetItem*) {}
