/*
 * Turns SIGINT, SIGTERM and SIGHUP into closing every window. The handler writes the signal number
 * into one end of a socket pair. A QSocketNotifier on the other end reads it in the event loop and
 * calls closeAllWindows.
 */
#include "startup/quitsignals.h"

#include <QApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler only writes the signal's number to this socket; the event loop
// reads it. Writing is all a signal handler may safely do.
int g_signalSocket[2] = {-1, -1};

void forwardSignal(int signal)
{
    // Only one byte is written; these signals' numbers fit in it.
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!::write(g_signalSocket[0], &number, 1);
}

}  // namespace

void closeWindowsOnTerminationSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    // Without the socket pair no handler is installed, so these signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0) {
        qWarning() << "termination signals: no socket, they end the program at once";
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        unsigned char number = 0;
        if (::read(g_signalSocket[1], &number, 1) != 1)
            return;
        qInfo() << "signal" << number << "received, closing the windows";
        QApplication::closeAllWindows();
    });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}
