// Linked into a copy of oria-sim for the start-up test: plays the window
// manager and closes the main window as soon as it is on screen.
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

void closeMainWindowOnceShown()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QMainWindow*>(widget);
            if (!window || !window->isVisible() || !window->windowHandle())
                continue;
            poll->stop();
            // The close request reaches the platform window, as a click on the
            // window manager's close button would.
            QCloseEvent close;
            QCoreApplication::sendEvent(window->windowHandle(), &close);
            return;
        }
    });
    poll->start(100);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(closeMainWindowOnceShown)
