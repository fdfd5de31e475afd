#include "ui/mainwindow.h"

void MainWindow::slotOnReader(QPixmap) {}
void MainWindow::slotStartPreview() {}
void MainWindow::stopCameraPreView() {}
