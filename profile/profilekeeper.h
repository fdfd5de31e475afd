#pragma once

#include "platform/guid.h"
#include "profile/barlist.h"
#include "upgrade/barlock.h"

#include <QObject>
#include <QString>
#include <QTimer>

class Platform;

// Applies a bar's default profile when the bar appears (plugged in, back
// from a restart) and after the computer resumes from suspend. It waits on
// the hot-plug port and never polls; it leaves alone a bar under upgrade (its
// upgrade lock is held), a bar without a default profile and one whose
// automatic application is off.
//
// It runs in the window and in `oriactl watch`, and only one of them applies:
// the window holds the keeper lock for as long as it runs, the service takes
// it for each application and leaves the bars to the window while it cannot.
class ProfileKeeper : public QObject {
    Q_OBJECT
public:
    enum class Role { Window, Service };

    ProfileKeeper(Role role, int productFamily, const QString& profileFolder, Platform& platform,
                  QObject* parent = nullptr);

    // Starts listening to the platform's hot-plug port. The
    // service refuses to start (false) while another service runs.
    bool start();
    // Applies the default profile of every connected bar that has one.
    void restoreConnectedBars();

    // Whether a service keeper runs (in any process of the user).
    static bool serviceRunning();

    // Whether this keeper may apply now (the window: holds the keeper lock).
    bool holdsTheBars();

    // The lock files in the runtime folder, for people and tests.
    static QString keeperLockName() { return QStringLiteral("velquarin-oria-profile-keeper.lock"); }
    static QString serviceLockName() { return QStringLiteral("velquarin-oria-watch.lock"); }

signals:
    // After a profile was applied to the bar with this device id.
    void profileApplied(const QString& deviceId);

private:
    void onDeviceInterfaceChanged(bool arrived, const Guid& interfaceClass, const QString& path);
    void restore(const ListedBar& bar);
    void restoreUnderLocks(const ListedBar& bar);

    const Role m_role;
    const int m_family;
    const QString m_folder;
    Platform& m_platform;
    RuntimeLock m_keeperLock;
    RuntimeLock m_serviceLock;
    // The window retries the keeper lock while the service holds it.
    QTimer m_lockRetry;
    // After a resume, the bars are given time to come back on the bus.
    QTimer m_afterResume;
};
