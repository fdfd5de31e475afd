#include "ui/upgradesession.h"

#include <QDebug>
#include <QTimer>

#include <utility>

#include "app/workerrunner.h"
#include "upgrade/abnormaldetectthread.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradethread.h"

namespace {
constexpr int ProgressCap = 99;  // the simulated progress never claims the end
constexpr int RecoveryProcessMax = 6;
constexpr int NormalProcessMax = 2;
}  // namespace

UpgradeSession::UpgradeSession(QObject* parent)
    : QObject(parent)
{
}

UpgradeSession::~UpgradeSession()
{
    stopWorkers();
}

void UpgradeSession::startWatcher(int productFamily)
{
    auto* watcher = new AbnormalDetectThread(productFamily);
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
    m_checkFor = purpose;
    m_checkCamera = cameraId;
    auto* check = new PackageCheckThread(package, model, packageFolder());
    connect(check, &PackageCheckThread::onPackageChecked, this, &UpgradeSession::packageChecked);
    m_checkRunner = std::make_unique<WorkerRunner>(check, QStringLiteral("package check"));
    m_checkRunner->start();
}

UpgradeSession::CheckFor UpgradeSession::endCheck()
{
    return std::exchange(m_checkFor, CheckFor::None);
}

void UpgradeSession::cancelCheck()
{
    m_checkRunner.reset();  // cancels the check: the unpacking ends within a tenth of a second
    if (m_checkFor == CheckFor::Recovery)
        m_recoveryOfferOpen = false;
}

bool UpgradeSession::openRecoveryOffer()
{
    if (m_upgrading || m_recoveryOfferOpen || m_checkFor != CheckFor::None)
        return false;
    // The bar went into its boot loader for another program's upgrade.
    if (UpgradeLocks::bootLoaderBusy()) {
        qDebug() << "Another program is upgrading a bar: no recovery offered.";
        return false;
    }
    m_recoveryOfferOpen = true;
    m_processMax = RecoveryProcessMax;
    return true;
}

UpgradeLocks::Outcome UpgradeSession::start(int productFamily, const QString& barId, const QString& barPort,
                                            bool cameraOpen, UVCExtensionUnit* unit)
{
    m_upgradeLock.emplace();
    const UpgradeLocks::Outcome locked = m_upgradeLock->take(m_recoveryOfferOpen ? QString() : barId);
    if (locked != UpgradeLocks::Outcome::Taken) {
        m_lockProblem = m_upgradeLock->problem();
        m_upgradeLock.reset();
        if (m_lockProblem.isEmpty())
            qWarning() << "Upgrade refused: another process holds an upgrade lock.";
        m_upgrading = false;
        return locked;
    }
    m_upgrading = true;
    m_upgradedBarId = m_recoveryOfferOpen ? QString() : barId;
    if (m_recoveryOfferOpen)
        m_processMax = RecoveryProcessMax;
    qDebug() << "m_processMax:" << m_processMax;

    auto* worker = new UpgradeThread(productFamily, cameraOpen, unit);
    worker->setPackageFolder(m_stagedPackage ? m_stagedPackage->path() : QString());
    worker->setBarPort(m_recoveryOfferOpen ? QString() : barPort);
    connect(worker, &UpgradeThread::onUpgradeReport, this, &UpgradeSession::upgradeReport);
    // The previous run's worker has reported, and so ended, long before.
    m_upgradeRunner = std::make_unique<WorkerRunner>(worker, QStringLiteral("upgrade"));
    m_upgradeRunner->start();

    m_dummyProgress = 0;
    delete m_dummyTimer;
    m_dummyTimer = new QTimer(this);
    connect(m_dummyTimer, &QTimer::timeout, this, &UpgradeSession::progressTick);
    m_dummyTimer->start(1000);
    return locked;
}

int UpgradeSession::advanceProgress(quint32 random)
{
    m_dummyProgress += 1 + static_cast<int>((static_cast<quint64>(m_processMax - 1) * random) >> 32);
    m_dummyProgress = qMin(m_dummyProgress, ProgressCap);
    return m_dummyProgress;
}

void UpgradeSession::runEnded(bool success)
{
    delete m_dummyTimer;
    m_dummyTimer = nullptr;
    if (success)
        m_processMax = NormalProcessMax;
    m_upgradeLock.reset();
    m_stagedPackage.reset();
}

bool UpgradeSession::deferPlugEvent(bool plug, const QString& path)
{
    if (!m_upgrading)
        return false;
    m_deferredPlugEvents.append({plug, path});
    return true;
}

QVector<QPair<bool, QString>> UpgradeSession::takeDeferredPlugEvents()
{
    return std::exchange(m_deferredPlugEvents, {});
}
