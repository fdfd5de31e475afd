#pragma once

#include "upgrade/devicestate.h"
#include "upgrade/runningflag.h"

#include <QObject>

// Watches, for the life of the program, whether a video bar sits in a stage
// of its boot loader (an interrupted upgrade, a bar that cannot boot), and
// reports the stage: a newly appeared one within about a second, one that
// stays there about once a minute. Talks to its owner only through its
// signals. stop() ends even the minute-long pause at once.
class AbnormalDetectThread : public QObject {
    Q_OBJECT
public:
    explicit AbnormalDetectThread(int family, QObject* parent = nullptr);

signals:
    void workFinished();
    void workStart();
    void onDeviceAbnormal(int state);

public slots:
    // Sets the running flag, says workStart and runs doWork().
    void start();
    // Runs the watch, then says workFinished. Without start() the flag is
    // clear and it ends at once.
    void doWork();
    void stop();

private:
    void watch();

    RunningFlag m_running;
    int m_manufacturer;
    DeviceState m_dev_state = DeviceStateUnrecognised;
};
