#pragma once

#include <QMutex>
#include <QWaitCondition>

// The running flag of a worker whose stop may come from any thread at any
// moment, even before its run has begun (that stop holds), and the pauses of
// its run, which a stop cuts short.
class RunningFlag {
public:
    // The run begins: set, unless a stop came first.
    void begin();
    // Clears the flag for good and ends the pause in progress.
    void stop();
    bool isSet() const;
    // Ends the pause in progress without clearing the flag (the run has
    // news of its own to look at, such as its device gone).
    void interruptPause();
    // Pauses `milliseconds` (through the upgrade's pause, so that tests take
    // it) unless the flag is clear; whether it is still set afterwards.
    bool pause(int milliseconds);

private:
    mutable QMutex m_mutex;
    bool m_set = false;
    bool m_stopRequested = false;
    QWaitCondition m_wake;  // signalled by stop()
};
