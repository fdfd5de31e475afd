/*
 * Turns SIGINT, SIGTERM and SIGHUP into the interrupted() signal by writing to a pipe. The handler
 * only writes one byte to the pipe. A QSocketNotifier on the pipe's read end wakes the event loop,
 * and its slot drains the pipe, emitting once per byte. The pipe and the saved handlers are
 * file-scope globals, so only one watch can be active at a time.
 */
#include "cli/interruptwatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
// Ctrl-C, and the ends a terminal or a service manager asks for.
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(Signals)];

void onInterrupt(int)
{
    const char byte = 1;
    // write is allowed in a signal handler, and its result is ignored. The write end is
    // non-blocking, so a full pipe drops the byte instead of stalling the handler.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}
}  // namespace

InterruptWatch::InterruptWatch(QObject* parent) : QObject(parent)
{
    // If the pipe cannot be made, no notifier and no handlers are installed, and the destructor
    // then does nothing.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The read end is non-blocking, so the loop ends once the pipe is empty. Two Ctrl-C
        // presses before the loop runs give two emits.
        while (::read(g_pipe[0], &byte, 1) == 1)
            emit interrupted();
    });
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &action, &g_previous[i]);
}

InterruptWatch::~InterruptWatch()
{
    if (!m_notifier)
        return;
    // The old handlers come back before the pipe closes, so a late signal cannot reach onInterrupt
    // with closed descriptors.
    for (size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}
