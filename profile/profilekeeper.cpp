/*
 * Applies bars' stored profiles when a camera interface arrives on the hot-plug port and after the
 * computer resumes. Two processes, a window and a service, coordinate through runtime locks.
 * start() takes the locks its role needs and connects the port's signals. Both triggers lead to
 * restoreUnderLocks, which checks the keeper lock and the bar's upgrade lock before restore loads
 * the file, opens the bar and calls applyProfile. The window retries the keeper lock until it
 * holds it; the service takes it for each bar and releases it afterwards.
 */
#include "profile/profilekeeper.h"

#include "device/bar.h"
#include "device/devicechangerules.h"
#include "platform/hotplug.h"
#include "platform/knownguids.h"
#include "platform/platform.h"
#include "profile/profileapply.h"
#include "profile/profilestore.h"

#include <QDebug>

namespace {
constexpr int kLockRetryMs = 200;
// The resume timer is single-shot, and QTimer::start restarts it, so a second resume within the 2
// s only pushes the restore back.
constexpr int kSettleAfterResumeMs = 2000;
const QString kLogPrefix = QStringLiteral("profile:");
}  // namespace

ProfileKeeper::ProfileKeeper(Role role, int productFamily, const QString& profileFolder, Platform& platform,
                             QObject* parent)
    : QObject(parent)
    , m_role(role)
    , m_family(productFamily)
    , m_folder(profileFolder)
    , m_platform(platform)
    , m_keeperLock(keeperLockName())
    , m_serviceLock(serviceLockName())
{
    m_lockRetry.setInterval(kLockRetryMs);
    // The timer stops the first time the lock is taken. From then on holdsTheBars() is true and
    // the window keeps the lock.
    connect(&m_lockRetry, &QTimer::timeout, this, [this] {
        if (m_keeperLock.tryLock())
            m_lockRetry.stop();
    });
    m_afterResume.setSingleShot(true);
    m_afterResume.setInterval(kSettleAfterResumeMs);
    connect(&m_afterResume, &QTimer::timeout, this, &ProfileKeeper::restoreConnectedBars);
}

bool ProfileKeeper::start()
{
    // A second service finds the service lock held and returns false before connecting any signal.
    if (m_role == Role::Service && !m_serviceLock.tryLock())
        return false;
    // A window never refuses to start; it polls for the keeper lock every 200 ms instead.
    if (m_role == Role::Window && !m_keeperLock.tryLock())
        m_lockRetry.start();
    HotplugPort& hotplug = m_platform.hotplug();
    connect(&hotplug, &HotplugPort::deviceInterfaceChanged, this, &ProfileKeeper::onDeviceInterfaceChanged);
    connect(&hotplug, &HotplugPort::systemResumed, this, [this] {
        qInfo().noquote() << kLogPrefix << "the computer resumed; the bars' profiles follow shortly";
        m_afterResume.start();
    });
    // The signals stay connected even when registering the interface class fails; only the return
    // value reports it.
    return hotplug.registerInterfaceClass(knownguids::InterfaceClassVideoCapture);
}

bool ProfileKeeper::serviceRunning()
{
    RuntimeLock probe(serviceLockName());
    // The probe failing to lock means some other holder has the service lock.
    return !probe.tryLock();  // released again as the probe goes
}

bool ProfileKeeper::holdsTheBars()
{
    return m_role == Role::Window && !m_lockRetry.isActive();
}

void ProfileKeeper::restoreConnectedBars()
{
    // Every listed bar of this product family is tried in turn, each under the same lock checks as
    // a hot-plug arrival.
    for (const ListedBar& bar : listBars(m_platform.videoInputs(), m_family))
        restoreUnderLocks(bar);
}

void ProfileKeeper::onDeviceInterfaceChanged(bool arrived, const Guid& interfaceClass, const QString& path)
{
    // Departures, and interfaces that do not stand for a camera, are ignored.
    if (!arrived || !DeviceChangeRules::standsForACamera(interfaceClass, path))
        return;
    // The bar whose id (hardware and instance parts) the path carries.
    for (const ListedBar& bar : listBars(m_platform.videoInputs(), m_family)) {
        // An empty device id is skipped because QString::contains with an empty string matches
        // every path. Matching ignores case.
        if (!bar.deviceId().isEmpty() && path.contains(bar.deviceId(), Qt::CaseInsensitive))
            restoreUnderLocks(bar);
    }
}

void ProfileKeeper::restoreUnderLocks(const ListedBar& bar)
{
    // Never both: the service applies only while the window is not there.
    if (m_role == Role::Window && !holdsTheBars())
        return;
    // The service takes the keeper lock only for this one bar and releases it after the bar at the
    // end of this method.
    if (m_role == Role::Service && !m_keeperLock.tryLock()) {
        qInfo().noquote() << kLogPrefix << "the window is open and restores the profile of bar"
                          << bar.identity().describe();
        return;
    }
    // An upgrade holds the bar's lock from its start until the bar is back.
    BarLock upgrade(bar.deviceId());
    // restore runs only when the bar's upgrade lock can be taken at this moment.
    if (upgrade.tryLock())
        restore(bar);
    else
        qInfo().noquote() << kLogPrefix << "bar" << bar.identity().describe()
                          << "is being upgraded; its profile is left alone";
    // The keeper lock is released whether the bar was restored or left alone for an upgrade.
    if (m_role == Role::Service)
        m_keeperLock.unlock();
}

void ProfileKeeper::restore(const ListedBar& bar)
{
    const ProfileStore store(m_folder);
    const ProfileStore::Loaded loaded = store.load(bar.identity());
    // A bar without a profile file is skipped silently. Damaged, Newer and OtherBar files are
    // logged as warnings, since their problem is a ready sentence.
    if (loaded.status == ProfileStore::Loaded::Status::Missing)
        return;
    if (!loaded.usable()) {
        qWarning().noquote() << kLogPrefix << loaded.problem;
        return;
    }
    const BarProfile* profile = loaded.file.find(QString());
    // A file with no profile under the empty name is left alone without a log line.
    if (!profile)
        return;
    if (!loaded.file.autoApply) {
        qInfo().noquote() << kLogPrefix << "automatic application is off for bar" << bar.identity().describe();
        return;
    }
    Bar open(m_platform);
    // The bar is used only when opening it reports both().
    if (!open.open(bar.entry).both()) {
        qWarning().noquote() << kLogPrefix << "cannot open bar" << bar.identity().describe()
                             << "to apply its default profile";
        return;
    }
    const ProfileOutcome outcome = applyProfile(open, *profile);
    // A refusal means nothing was sent, so nothing is logged as applied and no profileApplied is
    // emitted.
    if (!outcome.refused.isEmpty()) {
        qWarning().noquote() << kLogPrefix << "the default profile of bar" << bar.identity().describe()
                             << "is not applied:" << outcome.refused.join(QStringLiteral("; "));
        return;
    }
    if (outcome.ok())
        qInfo().noquote() << kLogPrefix << "applied the default profile of bar" << bar.identity().describe()
                          << QStringLiteral("(%1 settings)").arg(outcome.sent);
    else
        qWarning().noquote() << kLogPrefix << "applied the default profile of bar" << bar.identity().describe()
                             << "with differences:" << outcome.differences.join(QStringLiteral("; "));
    if (outcome.restarts)
        qInfo().noquote() << kLogPrefix << "bar" << bar.identity().describe() << "restarts to apply hd";
    // Emitted whenever the range check passed, even when differences were found.
    emit profileApplied(bar.deviceId());
}
