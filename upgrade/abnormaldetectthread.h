#pragma once

#include "upgrade/devicestate.h"

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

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
    void start();
    void doWork();
    void stop();

private:
    void watch();

    QMutex m_mutex;
    bool m_running = false;
    // stop() may come before start() has run on the worker's thread; the
    // worker then must not start running after it.
    bool m_stopRequested = false;
    int m_manufacturer;
    DeviceState m_dev_state = DeviceStateUnrecognised;
    QWaitCondition m_wake;  // signalled by stop()
};
