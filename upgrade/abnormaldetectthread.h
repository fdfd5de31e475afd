#pragma once

#include "platform/pause.h"
#include "upgrade/devicestate.h"

#include <QObject>

#include <utility>

class MassStoragePort;

// Watches, for the life of the program, whether a video bar sits in a stage
// of its boot loader (an interrupted upgrade, a bar that cannot boot), and
// reports the stage: a newly appeared one within about a second, one that
// stays there about once a minute. Talks to its owner only through its
// signals. stop() ends even the minute-long pause at once.
class AbnormalDetectThread : public QObject {
    Q_OBJECT
public:
    // `bootLoaders`: where the boot loaders are looked for (thread-safe).
    AbnormalDetectThread(MassStoragePort& bootLoaders, int family, QObject* parent = nullptr);
    // The clock of the watch's pauses (empty: the thread waits). Before it starts.
    void setClock(Pause::Clock clock) { m_running.setClock(std::move(clock)); }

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

    Pause m_running;  // running from start() to stop(), and the watch's pauses
    MassStoragePort& m_bootLoaders;
    int m_manufacturer;
    DeviceState m_dev_state = DeviceStateUnrecognised;
};
