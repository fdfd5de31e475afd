#pragma once

#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

#include "platform/failure.h"
#include "upgrade/barlock.h"
#include "upgrade/packagecheckthread.h"
#include "upgrade/upgradesetup.h"

class MassStoragePort;
class UVCExtensionUnit;
class WorkerRunner;

// The firmware upgrade's state in the window: the boot-loader watcher, the
// package check, the running upgrade and its locks, its progress, the
// recovery offer, and the hot-plug news that waits for the upgrade's
// end. It touches no widget: the window shows what it says and forwards its
// upgrade slots here.
class UpgradeSession : public QObject
{
    Q_OBJECT

public:
    // What a package is checked for: an upgrade from the Support page, or
    // the recovery the offer started.
    enum class CheckFor { None, Upgrade, Recovery };

    // `bootLoaders`: where the watcher and the upgrades look for boot loaders.
    UpgradeSession(MassStoragePort& bootLoaders, const UpgradeSetup& setup, QObject* parent = nullptr);
    // Stops the watcher, the check and any upgrade and waits for their threads.
    ~UpgradeSession() override;

    // The boot-loader watcher, for the program's life: its reports come as
    // deviceAbnormal.
    void startWatcher(int productFamily);
    void stopWorkers();

    // The package check on a thread of its own; its verdict comes as
    // packageChecked. `cameraId` is the camera open as it begins.
    void startCheck(const QString& package, int model, CheckFor purpose, const QString& cameraId);
    CheckFor checkPurpose() const { return m_checkFor; }
    const QString& checkedForCamera() const { return m_checkCamera; }
    // The check has reported or was cancelled: what it was for (None when
    // none was running).
    CheckFor endCheck();
    // Cancels a running check and waits for its thread (a tenth of a
    // second); a recovery's offer closes with it. endCheck() follows.
    void cancelCheck();
    // The checked package the confirmed upgrade runs from; it goes (with
    // its unpacked files) when the run ends or does not start.
    void stagePackage(const PackageCheck& check) { m_staged = check; }
    void dropStagedPackage() { m_staged = PackageCheck(); }
    // The firmware version the staged package flashes, empty when it names none.
    const QString& stagedVersion() const { return m_staged.version; }

    // An upgrade has been started and not yet reported.
    bool isUpgrading() const { return m_upgrading; }
    // Back to idle: the outcome has been shown, or the package was refused.
    void becomeIdle() { m_upgrading = false; }

    // The recovery offer for a bar found in its boot loader: opens only while
    // nothing runs, no offer is open, no package is being checked and no other
    // program drives a boot loader (the bar is then that program's).
    bool openRecoveryOffer();
    void closeRecoveryOffer() { m_recoveryOfferOpen = false; }
    bool isRecoveryOfferOpen() const { return m_recoveryOfferOpen; }

    // Takes the locks (the bar's, unless this is a recovery, and the boot
    // loaders'), starts the worker on the extension unit with the staged
    // package. Anything but Taken: nothing started, still idle. `barPort` is
    // the bar's USB port (empty when unknown, and for a recovery): only its
    // boot loader is upgraded.
    UpgradeLocks::Outcome start(int productFamily, const QString& barId, const QString& barPort, bool cameraOpen,
                                UVCExtensionUnit* unit);
    // Why the last start() found the locks unusable (FolderUnusable).
    QString lockProblem() const { return m_lockProblem; }
    // Why the running (or last) upgrade failed; Kind::None while none failed.
    // Said before the run's failure report.
    const Failure& failure() const { return m_failure; }
    // The bar the running (or last) upgrade started on; empty for a recovery.
    const QString& upgradedBarId() const { return m_upgradedBarId; }
    // The bar the running upgrade works on has left the bus.
    void barRemoved();

    // A report ends the run unless it is a success short of 100.
    static bool endsRun(bool success, int progress) { return !success || progress == 100; }
    // The run has ended: the locks and the staged package go. Still
    // upgrading until becomeIdle(), while the window shows the outcome.
    void runEnded();

    // Hot-plug news while upgrading is kept (true) to be replayed after the
    // end; the bar leaves and comes back during an upgrade.
    bool deferPlugEvent(bool plug, const QString& path);
    QVector<QPair<bool, QString>> takeDeferredPlugEvents();

signals:
    void deviceAbnormal(int state);
    void packageChecked(PackageCheck check);
    void upgradeReport(bool success, int progress, QString message);
    // The worker's: the step it begins, the bytes the bar took of the run's total.
    void stepStarted(QString step);
    void progress(qint64 sent, qint64 total);

private:
    MassStoragePort& m_bootLoaders;
    UpgradeSetup m_setup;
    bool m_upgrading = false;
    bool m_recoveryOfferOpen = false;
    QString m_upgradedBarId;
    Failure m_failure;
    std::unique_ptr<WorkerRunner> m_upgradeRunner;
    // Held from an upgrade's start to its report: no other process upgrades
    // the same bar, or drives a boot loader, meanwhile.
    std::optional<UpgradeLocks> m_upgradeLock;
    QString m_lockProblem;
    std::unique_ptr<WorkerRunner> m_detectRunner;
    CheckFor m_checkFor = CheckFor::None;
    QString m_checkCamera;
    std::unique_ptr<WorkerRunner> m_checkRunner;
    PackageCheck m_staged;
    QVector<QPair<bool, QString>> m_deferredPlugEvents;
};
