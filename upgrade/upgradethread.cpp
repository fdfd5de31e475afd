/*
 * Carries out one upgrade run, synchronously, in whichever thread calls start() or doWork().
 * runUpgrade checks the plan and probes for a bar already in a boot stage. Such a bar, or one this
 * user may not open, goes straight to upgradeCamera for recovery. Otherwise the audio module goes
 * first over the extension unit, and the camera follows only if that step did not fail.
 * upgradeCamera either boots a found bar up to u-Boot or switches the open camera into upgrade
 * mode and waits for its boot loader. runPackageScript then runs the checked plan through
 * ScriptRunner. Every pause goes through m_running, so stop() can cut any of them short, and each
 * path ends in exactly one report().
 */
#include "upgrade/upgradethread.h"

#include "device/uvcextensionunit.h"
#include "upgrade/bootloaderaccess.h"
#include "upgrade/scriptplan.h"
#include "upgrade/scriptrunner.h"
#include "upgrade/scsitransport.h"
#include "upgrade/upgradepackage.h"

#include <QDebug>
#include <QFileInfoList>
#include <QMutexLocker>
#include <QThread>

namespace {

constexpr int ProbePause = 500;        // milliseconds between two probes for the boot loader
// 51 probes of 500 ms each wait about 25.5 seconds, on top of any first pause.
constexpr int BootLoaderProbes = 51;   // about 25 seconds for the bar to appear
// Used as waitForBootLoader's first pause after u-boot.bin was downloaded.
constexpr int UBootStartPause = 1000;  // the Updater starts u-Boot after loading it

// Given to downloadImage as the address for u-boot.bin.
constexpr std::uint32_t UBootAddress = 0xFFFFFFFF;
const char ClearUpgradeStatus[] = "setenv ota_upgrade_status 0";
// Progress is shown in thousandths, so addSent emits at most about a thousand reports per run.
constexpr int ProgressSteps = 1000;  // a progress report for every thousandth of the bytes

}  // namespace

UpgradeThread::UpgradeThread(MassStoragePort& bootLoaders, int family, bool cameraOpen,
                             UVCExtensionUnit* extensionUnit, QObject* parent)
    : QObject(parent)
    , m_bootLoaders(bootLoaders)
    , m_family(family)
    , m_cameraOpen(cameraOpen)
    , m_extensionUnit(extensionUnit)
{
    // Registered so that Failure can travel through queued signals between threads.
    qRegisterMetaType<Failure>();
}

UpgradeThread::~UpgradeThread() = default;

// The run happens inside this call. workFinished is emitted before start() returns.
void UpgradeThread::start()
{
    m_running.begin();
    emit workStart();
    doWork();
}

void UpgradeThread::doWork()
{
    runUpgrade();
    emit workFinished();
}

void UpgradeThread::stop()
{
    m_running.stop();
}

// Outside the audio step a removal is expected (the bar reboots), so it is ignored. The flag is
// set under the mutex before the interrupt, so the woken step reads it.
void UpgradeThread::barRemoved()
{
    {
        QMutexLocker lock(&m_audioMutex);
        if (!m_audioStep)
            return;
        m_barRemoved = true;
    }
    m_running.interrupt();
}

// Removal is tested first. A removed bar ends the audio step even while the run is still marked
// running.
bool UpgradeThread::audioGoesOn()
{
    {
        QMutexLocker lock(&m_audioMutex);
        if (m_barRemoved)
            return false;
    }
    return running();
}

bool UpgradeThread::running()
{
    return m_running.running();
}

void UpgradeThread::report(Failure failure)
{
    // Success always reports 100 percent with a fixed text.
    if (!failure.failed()) {
        emit onUpgradeReport(true, 100, tr("Upgrade done."));
        return;
    }
    if (failure.message.isEmpty()) {
        qDebug() << "Upgrade ended without a result, reported as failed.";
        failure.message = messageFor(failure);
    }
    qWarning().noquote() << "upgrade: failed:" << failure.logText();
    // onUpgradeFailed precedes the report, so receivers have the failure before the final text
    // arrives.
    emit onUpgradeFailed(failure);
    emit onUpgradeReport(false, 0, failure.message);
}

QString UpgradeThread::messageFor(const Failure& failure)
{
    switch (failure.kind) {
    case Failure::Kind::AccessDenied:
        return permissionMissingMessage();
    case Failure::Kind::SeveralBars:
        return severalBarsMessage(failure.subject);
    case Failure::Kind::FileChanged:
        return packageChangedMessage();
    default:
        return tr("Upgrade failed.");
    }
}

void UpgradeThread::runUpgrade()
{
    // Only a checked package runs: its script and images as they were read.
    if (m_packageFolder.isEmpty() || !m_plan.ok() || m_plan.steps.isEmpty()) {
        qWarning().noquote() << "No checked package to upgrade with:" << m_plan.refusal;
        report(Failure::of(Failure::Kind::BadFile, QStringLiteral("no checked package"), m_packageFolder));
        return;
    }
    // Holds the process-wide boot-loader lock for the whole run.
    const QMutexLocker access(&bootLoaderAccess());  // the watcher keeps off meanwhile
    ScsiTransport transport(m_bootLoaders);
    transport.setBarPort(m_barPort);
    transport.setPause(m_running);
    // A bar in its boot loader that this user may not open is not upgraded
    // either: its audio module is left alone, as in a recovery.
    if (transport.probeDevice(m_family, m_devState) || transport.failure().kind == Failure::Kind::AccessDenied) {
        // Example: a bar in its ROM needs the Updater and u-boot.bin on top of the script's bytes.
        // A bar in the Updater needs u-boot.bin only, and one in u-Boot needs nothing extra.
        qint64 recovery = 0;
        if (m_devState == DeviceStateRom)
            recovery += m_plan.images.value(script::UpdaterImage).size;
        if (m_devState == DeviceStateRom || m_devState == DeviceStateUpdater)
            recovery += m_plan.images.value(script::UBootImage).size;
        setProgressTotal(recovery + m_plan.downloadBytes());
        report(upgradeCamera(transport));
        return;
    }
    // A failed probe for any other reason means there is no bar in a boot stage: the normal path
    // follows.
    if (transport.failure().kind == Failure::Kind::SeveralBars) {
        report(probeFailure(transport));
        return;
    }
    QFileInfoList audio;
    findFilesBySuffix(m_packageFolder, QStringLiteral("dfu"), audio);
    // Counted only in the cases where audioStep sends an image: an open camera and exactly one
    // .dfu file.
    const qint64 audioBytes =
        m_cameraOpen && audio.size() == 1 ? m_plan.images.value(audio.first().fileName().toUtf8()).size : 0;
    setProgressTotal(audioBytes + m_plan.downloadBytes());
    const Failure audioFailure = upgradeAudio();
    // After a failed audio module the camera is not upgraded in the same run.
    report(m_audioFailed ? audioFailure : upgradeCamera(transport));
}

QString UpgradeThread::permissionMissingMessage()
{
    return tr("The device's upgrade port cannot be opened: this user may not open it. The program's udev"
              " rules give the access; as root, install them with \"install -m 644"
              " packaging/70-velquarin-oria.rules /etc/udev/rules.d/\" and \"udevadm control --reload\""
              " (the package installs them itself), then unplug and re-plug the device.");
}

QString UpgradeThread::severalBarsMessage(const QString& ports)
{
    return tr("Several devices are in their upgrade mode at once (USB ports %1). Recover one at a time: unplug the"
              " others, or name the port: \"oriactl recover PORT PACKAGE.zip\".")
        .arg(ports);
}

bool UpgradeThread::tellsWhatToDo(const Failure& failure)
{
    return failure.kind == Failure::Kind::AccessDenied || failure.kind == Failure::Kind::SeveralBars
           || failure.kind == Failure::Kind::FileChanged;
}

Failure UpgradeThread::probeFailure(const ScsiTransport& transport)
{
    const Failure failure = transport.failure();
    if (failure.kind == Failure::Kind::SeveralBars)
        qWarning().noquote() << "Upgrade refused: several bars are in their boot loaders, on USB ports"
                             << failure.subject;
    return failure.saying(messageFor(failure));
}

QString UpgradeThread::packageChangedMessage()
{
    return tr("A file of the upgrade package was changed after the package was checked; it was not sent to the "
              "device. Choose the package again.");
}

void UpgradeThread::setProgressTotal(qint64 total)
{
    m_total = total;
    m_sent = 0;
    // -1 matches no real value, so the addSent(0) below always emits a first report, even for a
    // total of 0.
    m_shownPermille = -1;
    addSent(0);
}

void UpgradeThread::addSent(qint64 bytes)
{
    m_sent += bytes;
    // Example: a total of 2,000,000 bytes and 3,000 sent gives 3,000*1000/2,000,000 = 1
    // thousandth. The next report comes at 4,000 bytes.
    const int permille = m_total > 0 ? static_cast<int>(m_sent * ProgressSteps / m_total) : 0;
    if (permille == m_shownPermille)
        return;
    m_shownPermille = permille;
    emit onProgress(m_sent, m_total);
}

Failure UpgradeThread::upgradeAudio()
{
    qDebug() << "upgradeAudio:" << QThread::currentThreadId();
    const Failure failure = audioStep();
    if (!failure.failed())
        return failure;
    // Set before the kind tests below, so even a stop or a changed file skips the camera.
    m_audioFailed = true;
    // A stop, or a package changed since its check, is not the module's failure.
    if (failure.kind == Failure::Kind::Stopped || failure.kind == Failure::Kind::FileChanged)
        return failure;
    qDebug() << "XMOS Upgrade failed.";
    return failure.saying(tr("XMOS Upgrade failed"));
}

Failure UpgradeThread::audioStep()
{
    const QString what = QStringLiteral("audio module");
    // Without an open camera the audio module is skipped, and that is not a failure.
    if (!m_cameraOpen)
        return Failure();
    if (!running())  // stopped before the run began: the module is left alone
        return Failure();
    QFileInfoList images;
    qDebug("xmos filenums:%d\n", findFilesBySuffix(m_packageFolder, QStringLiteral("dfu"), images));
    if (images.isEmpty()) {
        qInfo() << "The package has no audio image; the audio module keeps its firmware.";
        return Failure();
    }
    // From here on, a module that is not upgraded fails the run: the
    // package has an image for it.
    if (images.size() != 1) {
        qWarning() << "The audio module cannot be upgraded:" << images.size() << "images";
        return Failure::of(Failure::Kind::BadFile, what + QStringLiteral(": several images"), m_packageFolder);
    }
    if (!m_extensionUnit) {
        qWarning() << "The audio module cannot be upgraded: no extension unit";
        return Failure::of(Failure::Kind::NotFound, what + QStringLiteral(": no extension unit"));
    }
    const QString path = images.first().absoluteFilePath();
    qDebug() << "upgradefilepath:" << path;
    bool changed = false;
    const QByteArray name = images.first().fileName().toUtf8();
    // `changed` separates an image modified since its check from one that cannot be read.
    const QByteArray image = script::readChecked(m_plan.images.value(name), name, &changed);
    if (changed)
        return Failure::of(Failure::Kind::FileChanged, what, path).saying(packageChangedMessage());
    if (image.isNull())
        return Failure::of(Failure::Kind::BadFile, what, path);
    if (!m_extensionUnit->StartAudioUpgrade()) {
        qWarning() << "The audio module cannot be upgraded: the camera refused the start";
        return Failure::of(Failure::Kind::Refused, what + QStringLiteral(": start"));
    }
    qDebug() << "begin upgrade xmos...";
    // The audio step is the one step that may still be stopped, since an interrupted module keeps
    // its firmware.
    emit stepStarted(tr("Upgrading the audio module"), true);

    // A stop, or the bar's removal, ends the transfer between two packets
    // (before the end packet the module keeps its firmware) and the wait
    // for the module's verdict.
    {
        QMutexLocker lock(&m_audioMutex);
        m_audioStep = true;
        // Cleared before the stop check is installed, so a removal from an earlier run cannot end
        // this one.
        m_barRemoved = false;
    }
    // Called by the extension unit during the transfer and the wait. It reads the removal flag
    // under the mutex.
    m_extensionUnit->setStopCheck([this] { return !audioGoesOn(); });
    m_extensionUnit->setPause(&m_running);
    m_extensionUnit->setAudioProgress([this](std::uint32_t bytes) { addSent(bytes); });
    Failure failure = m_extensionUnit->SendAudioImageData(image);
    if (!failure.failed()) {
        qDebug() << "Xmos file Trans finished";
        failure = m_extensionUnit->WaitAudioUpgradeResult();
    }
    // All three callbacks are cleared before returning, so the extension unit keeps no reference
    // to this object past the step.
    m_extensionUnit->setAudioProgress(nullptr);
    m_extensionUnit->setPause(nullptr);
    m_extensionUnit->setStopCheck(nullptr);
    bool removed;
    {
        QMutexLocker lock(&m_audioMutex);
        m_audioStep = false;
        // Read under the same lock that barRemoved writes it under.
        removed = m_barRemoved;
    }
    if (!failure.failed()) {
        qDebug() << "Xmos Upgrade finished";
        return failure;
    }
    // The stop check answers for the bar's removal too.
    if (removed) {
        qWarning() << "The bar was unplugged during the audio module's upgrade.";
        return Failure::of(Failure::Kind::Gone, what, failure.subject);
    }
    // A stop reported here replaces whatever failure the transfer gave.
    if (!running()) {
        qInfo() << "Upgrade stopped during the audio module's upgrade.";
        return Failure::of(Failure::Kind::Stopped, what);
    }
    return failure;
}

Failure UpgradeThread::upgradeCamera(ScsiTransport& transport)
{
    ScriptRunner runner(transport, m_packageFolder);
    runner.setProgress([this](qint64 bytes) { addSent(bytes); });
    // Probed again because the same transport may now find a bar that came up since runUpgrade's
    // probe. Any bar found is recovered from its current stage.
    if (transport.probeDevice(m_family, m_devState)) {
        qInfo() << "Enter the upgrade process of the camera in an abnormal state.";
        if (const Failure failure = recoveryImagesChecked(); failure.failed())
            return failure;
        // The signal comes before the stop test, so a stop decided in a direct receiver is still
        // seen.
        emit stepStarted(tr("Starting the camera's boot loader"), false);
        if (!running())  // a stop that came before the point of no return
            return Failure::of(Failure::Kind::Stopped, QStringLiteral("recovery"));
        if (const Failure failure = bootIntoUBoot(transport, runner); failure.failed())
            return failure;
        return runPackageScript(transport, runner);
    }
    const Failure::Kind found = transport.failure().kind;
    if (found == Failure::Kind::AccessDenied || found == Failure::Kind::SeveralBars)
        return probeFailure(transport);

    if (!m_cameraOpen) {
        qDebug() << "Upgrade failed.";
        return Failure::of(Failure::Kind::NotFound, QStringLiteral("no camera open"))
            .saying(tr("No device detected, please make sure your device is connected correctly."));
    }
    if (!m_extensionUnit) {
        qWarning() << "No extension unit to switch the camera into its upgrade mode.";
        return Failure::of(Failure::Kind::NotFound, QStringLiteral("no extension unit"));
    }
    emit stepStarted(tr("Switching the camera into its upgrade mode"), false);
    if (!running())  // a stop that came before the point of no return
        return Failure::of(Failure::Kind::Stopped, QStringLiteral("upgrade mode"));
    if (!m_extensionUnit->EnterUpgradeMode()) {
        qWarning() << "The camera refused to enter its upgrade mode.";
        return Failure::of(Failure::Kind::Refused, QStringLiteral("upgrade mode"));
    }
    qInfo() << "Enter the normal state of the camera upgrade process.";
    // No first pause and no `leaving` stage, so the first boot stage found ends the wait.
    const Failure wait = waitForBootLoader(transport, 0, BootLoaderProbes);
    // Only a timeout gets the retry message. A stop or an access problem keeps its own.
    if (wait.kind == Failure::Kind::TimedOut)
        return wait.saying(tr("The device is not able to upgrade, please try again."));
    if (wait.failed())
        return wait;
    // Only u-Boot can run the package's script on this path.
    if (m_devState != DeviceStateUBoot) {
        qWarning() << "The camera's boot loader came up in state" << int(m_devState);
        return Failure::of(Failure::Kind::Refused, QStringLiteral("boot stage %1").arg(int(m_devState)));
    }
    return runPackageScript(transport, runner);
}

// Example: ROM needs the Updater and u-boot.bin, the Updater needs u-boot.bin, and u-Boot needs
// nothing, so the loop is empty and the result is no failure.
Failure UpgradeThread::recoveryImagesChecked()
{
    QList<QByteArray> needed;
    if (m_devState == DeviceStateRom)
        needed << script::UpdaterImage;
    if (m_devState == DeviceStateRom || m_devState == DeviceStateUpdater)
        needed << script::UBootImage;
    // All of them before the first: a bar moved from its ROM to the Updater
    // must find its u-boot.bin.
    for (const QByteArray& name : needed) {
        const script::Image image = m_plan.images.value(name);
        bool changed = false;
        // A size of 0 means the plan has no such image and counts as missing.
        if (image.size > 0 && !script::readChecked(image, name, &changed).isNull())
            continue;
        qWarning().noquote() << "The package has no usable" << name << "to recover the bar from boot stage"
                             << int(m_devState) << "with: nothing was sent.";
        const Failure failure = Failure::of(changed ? Failure::Kind::FileChanged : Failure::Kind::BadFile,
                                            QStringLiteral("recovery image"), QString::fromUtf8(name));
        // Only a changed file gets a message here. A missing image leaves report to supply the
        // general one.
        return changed ? failure.saying(packageChangedMessage()) : failure;
    }
    return Failure();
}

Failure UpgradeThread::bootIntoUBoot(ScsiTransport& transport, ScriptRunner& runner)
{
    if (m_devState == DeviceStateRom) {
        if (const Failure failure = runner.sendRawData(m_plan.images.value(script::UpdaterImage), script::UpdaterImage);
            failure.failed())
            return failure.saying(messageFor(failure));
        // Set without probing: the ROM runs the Updater it was just sent.
        m_devState = DeviceStateUpdater;
    }
    if (m_devState == DeviceStateUpdater) {
        if (const Failure failure =
                runner.downloadImage(m_plan.images.value(script::UBootImage), script::UBootImage, UBootAddress);
            failure.failed())
            return failure.saying(messageFor(failure));
        // Bounded: a bar that never comes back ends the run like one that
        // came back in the wrong stage.
        // The Updater leaves the bus a moment after it has taken u-boot.bin
        // (longer on a busy computer) and comes back as u-Boot.
        const Failure wait = waitForBootLoader(transport, UBootStartPause, BootLoaderProbes, DeviceStateUpdater);
        // A timeout falls through to the stage test below and ends as Refused with the stage found
        // last.
        if (wait.failed() && wait.kind != Failure::Kind::TimedOut)
            return wait;
        if (m_devState != DeviceStateUBoot) {
            qCritical() << QStringLiteral("Invalid device state %1.").arg(int(m_devState));
            return Failure::of(Failure::Kind::Refused, QStringLiteral("Invalid device state %1.").arg(int(m_devState)));
        }
    }
    if (m_devState != DeviceStateUBoot)
        return Failure::of(Failure::Kind::Refused, QStringLiteral("boot stage %1").arg(int(m_devState)));
    return Failure();
}

Failure UpgradeThread::runPackageScript(ScsiTransport& transport, ScriptRunner& runner)
{
    emit stepStarted(tr("Writing the camera's firmware"), false);
    // Sent without its terminating zero. The status is cleared before the plan runs.
    transport.sendCommandText(ClearUpgradeStatus, static_cast<int>(sizeof ClearUpgradeStatus - 1));
    const Failure failure = runner.runPlan(m_plan);
    // The device is closed whatever the plan's result.
    transport.closeDevice();
    if (failure.failed()) {
        qDebug() << "Upgrade failed.";
        return failure.saying(messageFor(failure));
    }
    qDebug() << "Upgrade seccess.";
    return failure;
}

Failure UpgradeThread::waitForBootLoader(ScsiTransport& transport, int firstPause, int probes, DeviceState leaving)
{
    const QString what = QStringLiteral("waiting for the boot loader");
    // A false from wait is taken as a stop, here and in the loop below.
    bool going = m_running.wait(firstPause);
    for (int probe = 0; probe < probes; ++probe) {
        // Each probe comes after a 500 ms wait, so a bar is never probed right after the first
        // pause.
        if (!going || !m_running.wait(ProbePause)) {
            qInfo() << "Upgrade stopped while waiting for the camera's boot loader.";
            return Failure::of(Failure::Kind::Stopped, what);
        }
        if (transport.probeDevice(m_family, m_devState)) {
            // Example: leaving the Updater, three probes still find the Updater and are closed and
            // skipped. A fourth that finds u-Boot ends the wait with m_devState set to u-Boot.
            if (m_devState != leaving || leaving == DeviceStateUnrecognised)
                return Failure();
            transport.closeDevice();
            going = m_running.running();
            continue;
        }
        const Failure::Kind found = transport.failure().kind;
        if (found == Failure::Kind::AccessDenied || found == Failure::Kind::SeveralBars)
            return probeFailure(transport);
        going = m_running.running();
    }
    if (!going)
        return Failure::of(Failure::Kind::Stopped, what);
    // A timeout carries the bar's USB port as its subject.
    return Failure::of(Failure::Kind::TimedOut, what, m_barPort);
}
