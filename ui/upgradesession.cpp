/*
 * Keeps the upgrade's state between the window and three workers, each run by a WorkerRunner held
 * in a unique_ptr: the boot-loader watcher, the package check and the upgrade itself. Their
 * signals are forwarded as this object's own. A run goes from start() to runEnded(), which drops
 * the locks and the staged package, and the session stays upgrading until becomeIdle(); meanwhile
 * plug events are queued for takeDeferredPlugEvents.
 */
#include "ui/upgradesession.h"

#include <QDebug>

#include <utility>

#include "app/workerrunner.h"
#include "upgrade/abnormaldetectthread.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradethread.h"

UpgradeSession::UpgradeSession(MassStoragePort& bootLoaders, const UpgradeSetup& setup, QObject* parent)
    : QObject(parent), m_bootLoaders(bootLoaders), m_setup(setup)
{
}

UpgradeSession::~UpgradeSession()
{
    stopWorkers();
}

void UpgradeSession::startWatcher(int productFamily)
{
    // The watcher goes to a new runner; assigning m_detectRunner replaces any earlier runner.
    auto* watcher = new AbnormalDetectThread(m_bootLoaders, productFamily);
    watcher->setClock(m_setup.clock);
    connect(watcher, &AbnormalDetectThread::onDeviceAbnormal, this, &UpgradeSession::deviceAbnormal);
    m_detectRunner = std::make_unique<WorkerRunner>(watcher, QStringLiteral("boot-loader watcher"));
    m_detectRunner->start();
}

void UpgradeSession::stopWorkers()
{
    // All stop at once; the waits then overlap.
    for (WorkerRunner* runner : {m_checkRunner.get(), m_detectRunner.get(), m_upgradeRunner.get()})
        if (runner)
            runner->requestStop();
    m_checkRunner.reset();
    m_detectRunner.reset();
    m_upgradeRunner.reset();
}

void UpgradeSession::startCheck(const QString& package, int model, CheckFor purpose, const QString& cameraId)
{
    // The purpose is recorded before the check starts, so it is set by the time packageChecked
    // arrives.
    m_checkFor = purpose;
    m_checkCamera = cameraId;
    auto* check = new PackageCheckThread(package, model, m_setup.packageFolder);
    connect(check, &PackageCheckThread::onPackageChecked, this, &UpgradeSession::packageChecked);
    m_checkRunner = std::make_unique<WorkerRunner>(check, QStringLiteral("package check"));
    m_checkRunner->start();
}

UpgradeSession::CheckFor UpgradeSession::endCheck()
{
    // Hands back the purpose and leaves None behind, so a second call returns None.
    return std::exchange(m_checkFor, CheckFor::None);
}

void UpgradeSession::cancelCheck()
{
    m_checkRunner.reset();  // cancels the check: the unpacking ends within a tenth of a second
    // Only a recovery's check closes the offer; an upgrade check leaves the offer as it was.
    if (m_checkFor == CheckFor::Recovery)
        m_recoveryOfferOpen = false;
}

bool UpgradeSession::openRecoveryOffer()
{
    // Refused while upgrading, while an offer is open, or while any check, for an upgrade or a
    // recovery, is running.
    if (m_upgrading || m_recoveryOfferOpen || m_checkFor != CheckFor::None)
        return false;
    // The bar went into its boot loader for another program's upgrade.
    if (UpgradeLocks::bootLoaderBusy()) {
        qDebug() << "Another program is upgrading a bar: no recovery offered.";
        return false;
    }
    m_recoveryOfferOpen = true;
    return true;
}

UpgradeLocks::Outcome UpgradeSession::start(int productFamily, const QString& barId, const QString& barPort,
                                            bool cameraOpen, UVCExtensionUnit* unit)
{
    // A fresh lock object is made for each start, replacing any left from an earlier one.
    m_upgradeLock.emplace();
    // A recovery passes an empty id, so no bar's lock is taken; with the offer open, upgradedBarId
    // and the bar port are empty too.
    const UpgradeLocks::Outcome locked = m_upgradeLock->take(m_recoveryOfferOpen ? QString() : barId);
    if (locked != UpgradeLocks::Outcome::Taken) {
        m_lockProblem = m_upgradeLock->problem();
        m_upgradeLock.reset();
        // When there is no problem text, the refusal is logged as another process's lock.
        if (m_lockProblem.isEmpty())
            qWarning() << "Upgrade refused: another process holds an upgrade lock.";
        m_upgrading = false;
        return locked;
    }
    m_upgrading = true;
    // The previous run's failure is cleared, so failure() reads the default until this worker
    // reports one.
    m_failure = Failure();
    m_upgradedBarId = m_recoveryOfferOpen ? QString() : barId;
    qDebug() << "upgrade started:" << (m_recoveryOfferOpen ? "a recovery" : "an upgrade");

    auto* worker = new UpgradeThread(m_bootLoaders, productFamily, cameraOpen, unit);
    // When no package is staged, the worker gets an empty path.
    worker->setPackage(m_staged.staged ? m_staged.staged->path() : QString(), m_staged.plan);
    worker->setBarPort(m_recoveryOfferOpen ? QString() : barPort);
    worker->setClock(m_setup.clock);
    // Both queued from the worker's thread, in this order: the failure is
    // known when its report arrives.
    connect(worker, &UpgradeThread::onUpgradeFailed, this, [this](const Failure& failure) { m_failure = failure; });
    connect(worker, &UpgradeThread::onUpgradeReport, this, &UpgradeSession::upgradeReport);
    connect(worker, &UpgradeThread::stepStarted, this, &UpgradeSession::stepStarted);
    connect(worker, &UpgradeThread::onProgress, this, &UpgradeSession::progress);
    // The previous run's worker has reported, and so ended, long before.
    m_upgradeRunner = std::make_unique<WorkerRunner>(worker, QStringLiteral("upgrade"));
    m_upgradeRunner->start();
    return locked;
}

void UpgradeSession::barRemoved()
{
    // The news reaches the worker only while an upgrade runs; otherwise it is ignored.
    if (m_upgrading && m_upgradeRunner)
        m_upgradeRunner->withWorker([](QObject* worker) { static_cast<UpgradeThread*>(worker)->barRemoved(); });
}

void UpgradeSession::runEnded()
{
    // The lock is released here, at the run's end, not when the session later becomes idle.
    m_upgradeLock.reset();
    m_staged = PackageCheck();
}

bool UpgradeSession::deferPlugEvent(bool plug, const QString& path)
{
    // Outside an upgrade, false tells the caller to handle the event itself.
    if (!m_upgrading)
        return false;
    m_deferredPlugEvents.append({plug, path});
    return true;
}

QVector<QPair<bool, QString>> UpgradeSession::takeDeferredPlugEvents()
{
    // Leaves the queue empty, so each event is replayed only once.
    return std::exchange(m_deferredPlugEvents, {});
}
