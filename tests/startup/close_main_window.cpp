// Linked into a copy of oria-sim for the start-up test: plays the user and
// the window manager. Once the main window is on screen it closes it, as a
// click on the window manager's close button would. With
// ORIA_TEST_RESTART_MARKER naming a file that does not exist yet, it creates
// the file and asks for a restart instead, as the language switch does; the
// restarted copy then finds the file and closes normally. With
// ORIA_TEST_STAY_OPEN set it leaves the window open: the test ends the
// program with a signal.
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

bool claimRestart()
{
    const QString marker = qEnvironmentVariable("ORIA_TEST_RESTART_MARKER");
    if (marker.isEmpty() || QFile::exists(marker))
        return false;
    QFile file(marker);
    return file.open(QIODevice::WriteOnly);
}

void actOnMainWindow(QMainWindow* window)
{
    if (claimRestart()) {
        QMetaObject::invokeMethod(window, "slotRestartApp");
        return;
    }
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

void actOnceMainWindowShown()
{
    if (qEnvironmentVariableIsSet("ORIA_TEST_STAY_OPEN"))
        return;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QMainWindow*>(widget);
            if (window && window->isVisible() && window->windowHandle()) {
                poll->stop();
                actOnMainWindow(window);
                return;
            }
        }
    });
    poll->start(100);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(actOnceMainWindowShown)
