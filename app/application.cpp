/*
 * Builds the Qt application, shows the main window and returns the event loop's exit code.
 */
#include "app/application.h"

#include <QApplication>

#include "ui/mainwindow.h"

int runApplication(int argc, char* argv[])
{
    // Qt honours this attribute only when it is set before the application object exists.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    MainWindow window;
    window.show();
    return app.exec();
}
