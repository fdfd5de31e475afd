// The firmware upgrade as the user sees it: the package test, the two
// dialogs, the simulated progress and the outcome; the device work runs on
// the upgrade worker's thread and the boot-loader watcher's.
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QRandomGenerator>
#include <QTimer>

#include <utility>

#include "device/uvcextensionunit.h"
#include "ui/formabnormal.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/formupgrade.h"
#include "ui/openedcamera.h"
#include "ui/packagechooser.h"
#include "ui_mainwindow.h"
#include "upgrade/abnormaldetectthread.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradethread.h"

namespace {
constexpr int ProgressCap = 99;  // the simulated progress never claims the end
constexpr int RecoveryProcessMax = 6;
constexpr int NormalProcessMax = 2;
}  // namespace

void MainWindow::startAbnormalWatcher()
{
    m_uvc->setCameraOpenCheck([] { return g_bOpenCamera.load(); });
    auto* watcher = new AbnormalDetectThread(m_productFamily);
    connect(watcher, &AbnormalDetectThread::onDeviceAbnormal, this, &MainWindow::slotOnDeviceAbnormal);
    m_detectRunner = std::make_unique<WorkerRunner>(watcher, QStringLiteral("boot-loader watcher"));
    m_detectRunner->start();
}

void MainWindow::stopUpgradeWorkers()
{
    // All stop at once; the waits then overlap.
    if (m_checkRunner)
        m_checkRunner->requestStop();
    if (m_detectRunner)
        m_detectRunner->requestStop();
    if (m_upgradeRunner)
        m_upgradeRunner->requestStop();
    stopPackageCheck();
    m_detectRunner.reset();
    m_upgradeRunner.reset();
}

void MainWindow::on_btnUpgrade_clicked()
{
    const QString package = chooseUpgradePackage(this);
    if (package.isNull()) {
        qDebug() << "Open file dialog cancel.";
        m_upgrading = false;
        return;
    }
    startPackageCheck(package, m_currentModel, PackageCheckFor::Upgrade);
}

void MainWindow::startPackageCheck(const QString& package, int model, PackageCheckFor purpose)
{
    m_packageCheckFor = purpose;
    m_packageCheckCamera = m_cameraId;
    ui->btnUpgrade->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    auto* check = new PackageCheckThread(package, model, packageFolder());
    connect(check, &PackageCheckThread::onPackageChecked, this, &MainWindow::slotOnPackageChecked);
    m_checkRunner = std::make_unique<WorkerRunner>(check, QStringLiteral("package check"));
    m_checkRunner->start();
}

void MainWindow::endPackageCheck()
{
    if (m_packageCheckFor == PackageCheckFor::None)
        return;
    m_packageCheckFor = PackageCheckFor::None;
    QApplication::restoreOverrideCursor();
    ui->btnUpgrade->setEnabled(!m_upgrading);
}

void MainWindow::stopPackageCheck()
{
    m_checkRunner.reset();  // cancels the check: 7-Zip is ended within a tenth of a second
    const bool recovery = m_packageCheckFor == PackageCheckFor::Recovery;
    endPackageCheck();
    if (recovery)
        m_abnormalShown = false;
}

void MainWindow::slotOnPackageChecked(PackageCheck check)
{
    const PackageCheckFor purpose = m_packageCheckFor;
    if (purpose == PackageCheckFor::None)  // stopped meanwhile
        return;
    endPackageCheck();
    if (purpose == PackageCheckFor::Recovery) {
        if (check.verdict == PackageVerdict::Usable) {
            m_stagedPackage = check.staged;
            ui->btnNavSupport->click();
            confirmAndStartUpgrade();
        } else {
            showMessage(packageMessage(check), false);
        }
        qDebug() << "setAbnormalState false";
        m_abnormalShown = false;
        return;
    }
    if (m_packageCheckCamera != m_cameraId) {
        qInfo() << "Another camera was opened while its package was checked: no upgrade.";
        return;
    }
    if (check.verdict != PackageVerdict::Usable) {
        showMessage(packageMessage(check), false);
        m_upgrading = false;
        return;
    }
    m_stagedPackage = check.staged;
    confirmAndStartUpgrade();
}

void MainWindow::confirmAndStartUpgrade()
{
    FormUpgrade confirm;
    if (execCentredOver(confirm, *this) == 1) {
        startUpgrade();
    } else {
        qDebug() << "FormUpgrade rejected.";
        m_upgrading = false;
    }
    if (!m_upgrading)
        m_stagedPackage.reset();  // the unpacked package goes with the run that did not start
}

void MainWindow::slotOnDeviceAbnormal(int state)
{
    qWarning() << "Detect camera abnormal, state:" << state;
    if (m_upgrading || m_abnormalShown || m_packageCheckFor != PackageCheckFor::None)
        return;
    // The bar went into its boot loader for another program's upgrade.
    if (UpgradeLocks::bootLoaderBusy()) {
        qDebug() << "Another program is upgrading a bar: no recovery offered.";
        return;
    }
    m_abnormalShown = true;
    m_processMax = RecoveryProcessMax;

    FormAbnormal offer;
    if (execCentredOver(offer, *this) == 1) {
        // The sequence goes on once the package is checked; a bar in its
        // boot loader does not tell its model.
        startPackageCheck(offer.packagePath(), -1, PackageCheckFor::Recovery);
        return;
    }
    qDebug() << "FormAbnormal rejected.";
    qDebug() << "setAbnormalState false";
    m_abnormalShown = false;
}

void MainWindow::startUpgrade()
{
    m_upgradeLock.emplace();
    const UpgradeLocks::Outcome locked = m_upgradeLock->take(m_abnormalShown ? QString() : m_cameraId);
    if (locked != UpgradeLocks::Outcome::Taken) {
        m_upgradeLock.reset();
        qWarning() << "Upgrade refused: another process holds an upgrade lock.";
        showMessage(locked == UpgradeLocks::Outcome::BarBusy
                        ? tr("<h3>Unable to upgrade. </h3>\r\n Another program is upgrading this device.")
                        : tr("<h3>Unable to upgrade. </h3>\r\n Another program is upgrading a device on this computer."),
                    false);
        m_upgrading = false;
        return;
    }
    m_upgrading = true;
    m_upgradedBarId = m_abnormalShown ? QString() : m_cameraId;
    if (m_abnormalShown)
        m_processMax = RecoveryProcessMax;
    qDebug() << "m_processMax:" << m_processMax;
    ui->progressBarUpdate->setValue(0);
    ui->progressBarUpdate->show();

    auto* worker = new UpgradeThread(m_productFamily, m_bCameraOpen, m_uvc);
    worker->setPackageFolder(m_stagedPackage ? m_stagedPackage->path() : QString());
    connect(worker, &UpgradeThread::onUpgradeReport, this, &MainWindow::slotOnUpgradeReport);
    // The previous run's worker has reported, and so ended, long before.
    m_upgradeRunner = std::make_unique<WorkerRunner>(worker, QStringLiteral("upgrade"));
    m_upgradeRunner->start();
    ui->btnUpgrade->setEnabled(false);
    // The worker has the extension unit now: the camera's controls and the
    // factory reset would send over it at the same time.
    ui->stackedWidgetControl->setEnabled(false);
    ui->btnRestoreDefaults->setEnabled(false);

    m_dummyProgress = 0;
    delete m_dummyTimer;
    m_dummyTimer = new QTimer(this);
    connect(m_dummyTimer, &QTimer::timeout, this, &MainWindow::slotOnUpdateDummyTimeout);
    m_dummyTimer->start(1000);
}

void MainWindow::slotOnUpdateDummyTimeout()
{
    const quint64 r = QRandomGenerator::system()->generate();
    m_dummyProgress += 1 + static_cast<int>((static_cast<quint64>(m_processMax - 1) * r) >> 32);
    m_dummyProgress = qMin(m_dummyProgress, ProgressCap);
    ui->progressBarUpdate->setValue(m_dummyProgress);
}

void MainWindow::slotOnUpgradeReport(bool success, int progress, QString message)
{
    qDebug() << "upgrade report:" << message;
    if (success && progress != 100)
        return;
    delete m_dummyTimer;
    m_dummyTimer = nullptr;
    QString text;
    if (success) {
        m_processMax = NormalProcessMax;
        ui->progressBarUpdate->setValue(100);
        text = tr("<h3> Upgrade is done! </h3>\r\n The device is initializing, don't power off.");
    } else if (message == UpgradeThread::permissionMissingMessage()) {
        // Re-plugging would not help: say what is missing instead.
        text = tr("<h3>Upgrade Failed! </h3>\r\n %1").arg(message);
    } else {
        text = tr("<h3>Upgrade Failed! </h3>\r\n Please unplug and re-plug the device and try again.");
    }
    m_upgradeLock.reset();
    // The upgraded bar restarts with its new firmware: it is waited for.
    if (success && !m_upgradedBarId.isEmpty() && m_upgradedBarId == m_cameraId)
        beginRestartWatch();
    showMessage(text, true);
    m_upgrading = false;
    ui->progressBarUpdate->setValue(0);
    ui->progressBarUpdate->hide();
    ui->btnUpgrade->setEnabled(m_bCameraOpen);
    ui->stackedWidgetControl->setEnabled(true);
    ui->btnRestoreDefaults->setEnabled(m_bCameraOpen);
    m_stagedPackage.reset();
    replayDeferredPlugEvents();
}

void MainWindow::replayDeferredPlugEvents()
{
    const QVector<QPair<bool, QString>> events = std::exchange(m_deferredPlugEvents, {});
    for (const auto& event : events) {
        if (m_upgrading)  // a new upgrade started meanwhile: keep the rest for its end
            m_deferredPlugEvents.append(event);
        else
            slotOnCameraPlugged(event.first, event.second);
    }
}
