#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <utility>

// The running state of a worker whose stop may come from any thread at any
// moment, even before its run has begun (that stop holds), and every pause
// of its run. A stop ends the pause in progress at once; the pauses between
// a command's retries (sleep()) are not cut short, since past the point of
// no return a retry that never waits would give up on the bar.
//
// All the time a pause takes passes on its clock: the thread's own by
// default, a test's where one is given (which records the pauses, or
// shortens them, instead of waiting them out).
class Pause {
public:
    // Takes `milliseconds` of the calling thread's time, or stands for them.
    using Clock = std::function<void(int milliseconds)>;

    // `clock` empty: the calling thread waits.
    explicit Pause(Clock clock = Clock());
    // Before the run begins.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

    // The run begins: running, unless a stop came first.
    void begin();
    // Not running any more, for good; ends the pause in progress.
    void stop();
    bool running() const;
    // Ends the pause in progress without a stop (the run has news of its
    // own to look at, such as its bar gone).
    void interrupt();
    // Pauses `milliseconds` while running; whether it still runs afterwards.
    bool wait(int milliseconds);
    // Pauses `milliseconds`, stop or not.
    void sleep(int milliseconds);

private:
    Clock m_clock;
    mutable QMutex m_mutex;
    bool m_running = false;
    bool m_stopRequested = false;
    quint64 m_interrupts = 0;  // interrupt() calls so far
    QWaitCondition m_wake;     // signalled by stop() and interrupt()
};
