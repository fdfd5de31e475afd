#include "ui/mainwindow.h"

#include <QCloseEvent>

#include "app/constants.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(Constants::kProductName);
    setCentralWidget(new QWidget(this));
    applyDisplayMode();
    loadSettings();
    placeOnScreen();
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent* event)
{
    saveSettings();
    closeCamera();
    event->accept();
}
