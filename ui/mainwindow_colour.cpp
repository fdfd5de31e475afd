#include "ui/mainwindow.h"

void MainWindow::slotUpdateSliderValue(bool) {}
void MainWindow::slotOnSetBrightnessValue(int) {}
void MainWindow::slotOnSetHueValue(int) {}
void MainWindow::slotOnSetContractValue(int) {}
void MainWindow::slotOnSetSaturationValue(int) {}
void MainWindow::slotOnSetSharpnessValue(int) {}
void MainWindow::on_btnDefaultColor_clicked() {}
void MainWindow::on_checkBoxBrigtness_stateChanged(int) {}
void MainWindow::on_checkBoxContract_stateChanged(int) {}
void MainWindow::on_checkBoxHue_stateChanged(int) {}
void MainWindow::on_checkBoxSaturation_stateChanged(int) {}
void MainWindow::on_checkBoxSharpness_stateChanged(int) {}
