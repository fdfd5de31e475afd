// The firmware upgrade as the user sees it: the package test, the two
// dialogs, the progress (bytes the bar took of the run's total) and the
// outcome; the state and the
// workers are UpgradeSession's, the device work runs on the upgrade
// worker's thread and the boot-loader watcher's.
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDebug>

#include "device/uvcextensionunit.h"
#include "ui/devicelist.h"
#include "ui/formabnormal.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/formupgrade.h"
#include "ui/openedcamera.h"
#include "ui/packagechooser.h"
#include "ui_mainwindow.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradethread.h"

using CheckFor = UpgradeSession::CheckFor;

void MainWindow::startAbnormalWatcher()
{
    m_uvc->setCameraOpenCheck([] { return g_bOpenCamera.load(); });
    connect(m_upgrade, &UpgradeSession::deviceAbnormal, this, &MainWindow::slotOnDeviceAbnormal);
    connect(m_upgrade, &UpgradeSession::packageChecked, this, &MainWindow::slotOnPackageChecked);
    connect(m_upgrade, &UpgradeSession::upgradeReport, this, &MainWindow::slotOnUpgradeReport);
    connect(m_upgrade, &UpgradeSession::stepStarted, this, &MainWindow::slotOnUpgradeStep);
    connect(m_upgrade, &UpgradeSession::progress, this, &MainWindow::slotOnUpgradeProgress);
    m_upgrade->startWatcher(m_productFamily);
}

void MainWindow::on_btnUpgrade_clicked()
{
    const QString package = chooseUpgradePackage(this);
    if (package.isNull()) {
        qDebug() << "Open file dialog cancel.";
        m_upgrade->becomeIdle();
        return;
    }
    startPackageCheck(package, m_camera.model(), CheckFor::Upgrade);
}

void MainWindow::startPackageCheck(const QString& package, int model, UpgradeSession::CheckFor purpose)
{
    ui->btnUpgrade->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_upgrade->startCheck(package, model, purpose, m_camera.id());
}

void MainWindow::endPackageCheck()
{
    if (m_upgrade->endCheck() == CheckFor::None)
        return;
    QApplication::restoreOverrideCursor();
    ui->btnUpgrade->setEnabled(!m_upgrade->isUpgrading());
}

void MainWindow::stopPackageCheck()
{
    m_upgrade->cancelCheck();
    endPackageCheck();
}

void MainWindow::slotOnPackageChecked(PackageCheck check)
{
    const CheckFor purpose = m_upgrade->checkPurpose();
    if (purpose == CheckFor::None)  // stopped meanwhile
        return;
    endPackageCheck();
    if (purpose == CheckFor::Recovery) {
        if (check.usable()) {
            m_upgrade->stagePackage(check);
            ui->btnNavSupport->click();
            confirmAndStartUpgrade();
        } else if (check.failure.kind != Failure::Kind::Stopped) {
            showMessage(check.failure.message, false);
        }
        qDebug() << "setAbnormalState false";
        m_upgrade->closeRecoveryOffer();
        return;
    }
    if (m_upgrade->checkedForCamera() != m_camera.id()) {
        qInfo() << "Another camera was opened while its package was checked: no upgrade.";
        return;
    }
    if (!check.usable()) {
        if (check.failure.kind != Failure::Kind::Stopped)
            showMessage(check.failure.message, false);
        m_upgrade->becomeIdle();
        return;
    }
    m_upgrade->stagePackage(check);
    confirmAndStartUpgrade();
}

void MainWindow::confirmAndStartUpgrade()
{
    FormUpgrade confirm;
    confirm.showVersion(m_upgrade->stagedVersion());
    if (execCentredOver(confirm, *this, ui->btnUpgrade) == 1) {
        startUpgrade();
    } else {
        qDebug() << "FormUpgrade rejected.";
        m_upgrade->becomeIdle();
    }
    if (!m_upgrade->isUpgrading())
        m_upgrade->dropStagedPackage();  // the unpacked package goes with the run that did not start
}

void MainWindow::slotOnDeviceAbnormal(int state)
{
    qWarning() << "Detect camera abnormal, state:" << state;
    if (!m_upgrade->openRecoveryOffer())
        return;

    FormAbnormal offer;
    if (execCentredOver(offer, *this) == 1) {
        // The sequence goes on once the package is checked; a bar in its
        // boot loader does not tell its model.
        startPackageCheck(offer.packagePath(), -1, CheckFor::Recovery);
        return;
    }
    qDebug() << "FormAbnormal rejected.";
    qDebug() << "setAbnormalState false";
    m_upgrade->closeRecoveryOffer();
}

void MainWindow::startUpgrade()
{
    const UpgradeLocks::Outcome locked = m_upgrade->start(
        m_productFamily, m_camera.id(), m_devices->usbPortOf(m_camera.id()), m_camera.isOpen(), m_uvc);
    if (locked != UpgradeLocks::Outcome::Taken) {
        showMessage(locked == UpgradeLocks::Outcome::FolderUnusable
                        ? tr("<h3>Unable to upgrade. </h3>\r\n %1").arg(m_upgrade->lockProblem())
                    : locked == UpgradeLocks::Outcome::BarBusy
                        ? tr("<h3>Unable to upgrade. </h3>\r\n Another program is upgrading this device.")
                        : tr("<h3>Unable to upgrade. </h3>\r\n Another program is upgrading a device on this computer."),
                    false);
        return;
    }
    ui->progressBarUpdate->setValue(0);
    ui->progressBarUpdate->setFormat(QStringLiteral("%p%"));
    ui->progressBarUpdate->show();
    ui->labelLastUpgrade->hide();  // the last outcome stays until this run has its own
    ui->btnUpgrade->setEnabled(false);
    // The worker has the extension unit now: the camera's controls and the
    // factory reset would send over it at the same time.
    ui->stackedWidgetControl->setEnabled(false);
    ui->btnRestoreDefaults->setEnabled(false);
}

// The step the run is in, beside its percentage.
void MainWindow::slotOnUpgradeStep(QString step)
{
    ui->progressBarUpdate->setFormat(step + QStringLiteral(": %p%"));
}

// Only bytes the bar has taken move the bar, and it shows 100 only for the
// report of success.
void MainWindow::slotOnUpgradeProgress(qint64 sent, qint64 total)
{
    if (total > 0)
        ui->progressBarUpdate->setValue(static_cast<int>(qMin<qint64>(99, sent * 100 / total)));
}

void MainWindow::slotOnUpgradeReport(bool success, int progress, QString message)
{
    qDebug() << "upgrade report:" << message;
    if (!UpgradeSession::endsRun(success, progress))
        return;
    m_upgrade->runEnded();
    QString text;
    if (success) {
        ui->progressBarUpdate->setValue(100);
        text = tr("<h3> Upgrade is done! </h3>\r\n The device is initializing, don't power off.");
    } else if (UpgradeThread::tellsWhatToDo(m_upgrade->failure())) {
        // Re-plugging would not help: say what is missing instead.
        text = tr("<h3>Upgrade Failed! </h3>\r\n %1").arg(message);
    } else {
        text = tr("<h3>Upgrade Failed! </h3>\r\n Please unplug and re-plug the device and try again.");
    }
    // The upgraded bar restarts with its new firmware: it is waited for.
    if (success && !m_upgrade->upgradedBarId().isEmpty() && m_upgrade->upgradedBarId() == m_camera.id())
        beginRestartWatch();
    else if (success && m_upgrade->upgradedBarId().isEmpty())
        beginRecoveryRestartWatch();
    showLastUpgrade(success, text);
    showMessage(text, true);
    m_upgrade->becomeIdle();
    ui->progressBarUpdate->setValue(0);
    ui->progressBarUpdate->hide();
    ui->btnUpgrade->setEnabled(m_camera.isOpen());
    ui->stackedWidgetControl->setEnabled(true);
    ui->btnRestoreDefaults->setEnabled(m_camera.isOpen());
    replayDeferredPlugEvents();
}

void MainWindow::replayDeferredPlugEvents()
{
    // A new upgrade started meanwhile keeps the rest for its end (the slot
    // defers them again).
    for (const auto& event : m_upgrade->takeDeferredPlugEvents())
        slotOnCameraPlugged(event.first, event.second);
}
