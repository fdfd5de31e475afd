#include "ui/mainwindow.h"

void MainWindow::loadSettings() {}
void MainWindow::saveSettings() {}
void MainWindow::applyDisplayMode() {}
void MainWindow::placeOnScreen() {}
void MainWindow::slotScreenCountChanged(int) {}
void MainWindow::slotRestartApp() {}
