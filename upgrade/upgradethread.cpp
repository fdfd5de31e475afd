#include "upgrade/upgradethread.h"

#include "device/uvcextensionunit.h"
#include "upgrade/bootloaderaccess.h"
#include "platform/platform.h"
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
constexpr int BootLoaderProbes = 51;   // about 25 seconds for the bar to appear
constexpr int UBootStartPause = 1000;  // the Updater starts u-Boot after loading it

constexpr std::uint32_t UBootAddress = 0xFFFFFFFF;
const char ClearUpgradeStatus[] = "setenv ota_upgrade_status 0";
constexpr int ProgressSteps = 1000;  // a progress report for every thousandth of the bytes

}  // namespace

UpgradeThread::UpgradeThread(int family, bool cameraOpen, UVCExtensionUnit* extensionUnit, QObject* parent)
    : QObject(parent), m_family(family), m_cameraOpen(cameraOpen), m_extensionUnit(extensionUnit)
{
}

UpgradeThread::~UpgradeThread() = default;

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

void UpgradeThread::barRemoved()
{
    {
        QMutexLocker lock(&m_audioMutex);
        if (!m_audioStep)
            return;
        m_barRemoved = true;
    }
    m_running.interruptPause();
}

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
    return m_running.isSet();
}

void UpgradeThread::report(bool success, const QString& text)
{
    m_reported = true;
    emit onUpgradeReport(success, success ? 100 : 0, text);
}

void UpgradeThread::runUpgrade()
{
    m_reported = false;
    Platform* platform = installedPlatform();
    if (!platform) {
        qCritical() << "No platform to reach the camera's boot loader.";
        reportUnfinished(tr("Upgrade failed."));
        return;
    }
    // Only a checked package runs: its script and images as they were read.
    if (m_packageFolder.isEmpty() || !m_plan.ok() || m_plan.steps.isEmpty()) {
        qWarning().noquote() << "No checked package to upgrade with:" << m_plan.refusal;
        reportUnfinished(tr("Upgrade failed."));
        return;
    }
    const QMutexLocker access(&bootLoaderAccess());  // the watcher keeps off meanwhile
    ScsiTransport transport(platform->massStorage());
    transport.setBarPort(m_barPort);
    transport.setStopCheck([this] { return !running(); });
    // A bar in its boot loader that this user may not open is not upgraded
    // either: its audio module is left alone, as in a recovery.
    if (transport.probeDevice(m_family, m_devState) || !transport.unopenableNode().isEmpty()) {
        qint64 recovery = 0;
        if (m_devState == DeviceStateRom)
            recovery += m_plan.images.value(script::UpdaterImage).size;
        if (m_devState == DeviceStateRom || m_devState == DeviceStateUpdater)
            recovery += m_plan.images.value(script::UBootImage).size;
        setProgressTotal(recovery + m_plan.downloadBytes());
        upgradeCamera(transport);
    } else if (!refuseSeveral(transport)) {
        QFileInfoList audio;
        findFilesBySuffix(m_packageFolder, QStringLiteral("dfu"), audio);
        const qint64 audioBytes =
            m_cameraOpen && audio.size() == 1 ? m_plan.images.value(audio.first().fileName().toUtf8()).size : 0;
        setProgressTotal(audioBytes + m_plan.downloadBytes());
        upgradeAudio();
        if (!m_audioFailed)
            upgradeCamera(transport);
    }
    reportUnfinished(failureText(transport));
}

// Whatever ended the run without a word (a stop, a refused command, a bar
// that came back in the wrong stage), the owner must learn that the upgrade
// is over and did not succeed.
void UpgradeThread::reportUnfinished(const QString& text)
{
    if (m_reported)
        return;
    qDebug() << "Upgrade ended without a result, reported as failed.";
    report(false, text);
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

bool UpgradeThread::tellsWhatToDo(const QString& message)
{
    const QStringList several = severalBarsMessage(QStringLiteral("\n")).split(QLatin1Char('\n'));
    return message == permissionMissingMessage() || message == packageChangedMessage()
           || (message.startsWith(several.first()) && message.endsWith(several.last()));
}

bool UpgradeThread::refuseSeveral(const ScsiTransport& transport)
{
    if (!transport.severalBootLoaders())
        return false;
    qWarning().noquote() << "Upgrade refused: several bars are in their boot loaders, on USB ports"
                         << transport.sightedPorts();
    report(false, severalBarsMessage(transport.sightedPorts()));
    return true;
}

QString UpgradeThread::packageChangedMessage()
{
    return tr("A file of the upgrade package was changed after the package was checked; it was not sent to the "
              "device. Choose the package again.");
}

QString UpgradeThread::failureText(const ScsiTransport& transport)
{
    return transport.accessDenied() ? permissionMissingMessage() : tr("Upgrade failed.");
}

void UpgradeThread::setProgressTotal(qint64 total)
{
    m_total = total;
    m_sent = 0;
    m_shownPermille = -1;
    addSent(0);
}

void UpgradeThread::addSent(qint64 bytes)
{
    m_sent += bytes;
    const int permille = m_total > 0 ? static_cast<int>(m_sent * ProgressSteps / m_total) : 0;
    if (permille == m_shownPermille)
        return;
    m_shownPermille = permille;
    emit onProgress(m_sent, m_total);
}

bool UpgradeThread::upgradeAudio()
{
    qDebug() << "upgradeAudio:" << QThread::currentThreadId();
    if (!m_cameraOpen)
        return true;
    if (!running())  // stopped before the run began: the module is left alone
        return true;
    QFileInfoList images;
    qDebug("xmos filenums:%d\n", findFilesBySuffix(m_packageFolder, QStringLiteral("dfu"), images));
    if (images.isEmpty()) {
        qInfo() << "The package has no audio image; the audio module keeps its firmware.";
        return true;
    }
    // From here on, a module that is not upgraded fails the run: the
    // package has an image for it.
    if (images.size() != 1 || !m_extensionUnit) {
        qWarning() << "The audio module cannot be upgraded:" << images.size() << "images,"
                   << (m_extensionUnit ? "" : "no extension unit");
        return failAudio();
    }
    const QString path = images.first().absoluteFilePath();
    qDebug() << "upgradefilepath:" << path;
    bool changed = false;
    const QByteArray image =
        script::readChecked(m_plan.images.value(images.first().fileName().toUtf8()), images.first().fileName().toUtf8(),
                            &changed);
    if (image.isNull()) {
        if (!changed)
            return failAudio();
        m_audioFailed = true;
        report(false, packageChangedMessage());
        return true;
    }
    if (!m_extensionUnit->StartAudioUpgrade()) {
        qWarning() << "The audio module cannot be upgraded: the camera refused the start";
        return failAudio();
    }
    qDebug() << "begin upgrade xmos...";
    emit stepStarted(tr("Upgrading the audio module"), true);

    // A stop, or the bar's removal, ends the transfer between two packets
    // (before the end packet the module keeps its firmware) and the wait
    // for the module's verdict.
    {
        QMutexLocker lock(&m_audioMutex);
        m_audioStep = true;
        m_barRemoved = false;
    }
    m_extensionUnit->setStopCheck([this] { return !audioGoesOn(); });
    m_extensionUnit->setStatusPollPause([this](int milliseconds) {
        if (audioGoesOn())
            m_running.pause(milliseconds);
    });
    m_extensionUnit->setAudioProgress([this](std::uint32_t bytes) { addSent(bytes); });
    bool upgraded = false;
    if (m_extensionUnit->SendAudioImageData(image)) {
        qDebug() << "Xmos file Trans finished";
        upgraded = m_extensionUnit->WaitAudioUpgradeResult();
    }
    m_extensionUnit->setAudioProgress(nullptr);
    m_extensionUnit->setStatusPollPause(nullptr);
    m_extensionUnit->setStopCheck(nullptr);
    bool removed;
    {
        QMutexLocker lock(&m_audioMutex);
        m_audioStep = false;
        removed = m_barRemoved;
    }
    if (upgraded) {
        qDebug() << "Xmos Upgrade finished";
        return true;
    }
    if (removed)
        qWarning() << "The bar was unplugged during the audio module's upgrade.";
    else if (!running()) {
        qInfo() << "Upgrade stopped during the audio module's upgrade.";
        m_audioFailed = true;
        return true;
    }
    return failAudio();
}

bool UpgradeThread::failAudio()
{
    m_audioFailed = true;
    report(false, tr("XMOS Upgrade failed"));
    qDebug() << "XMOS Upgrade failed.";
    return true;
}

void UpgradeThread::upgradeCamera(ScsiTransport& transport)
{
    ScriptRunner runner(transport, m_packageFolder);
    runner.setProgress([this](qint64 bytes) { addSent(bytes); });
    if (transport.probeDevice(m_family, m_devState)) {
        qInfo() << "Enter the upgrade process of the camera in an abnormal state.";
        if (!recoveryImagesChecked())
            return;
        emit stepStarted(tr("Starting the camera's boot loader"), false);
        if (!running())  // a stop that came before the point of no return
            return;
        if (bootIntoUBoot(transport, runner))
            runPackageScript(transport, runner);
        else if (runner.packageChanged())
            report(false, packageChangedMessage());
        return;
    }
    if (!transport.unopenableNode().isEmpty() || refuseSeveral(transport))
        return;  // an unopenable one is reported as the missing permission

    if (!m_cameraOpen) {
        report(false, tr("No device detected, please make sure your device is connected correctly."));
        qDebug() << "Upgrade failed.";
        return;
    }
    if (!m_extensionUnit) {
        qWarning() << "No extension unit to switch the camera into its upgrade mode.";
        return;
    }
    emit stepStarted(tr("Switching the camera into its upgrade mode"), false);
    if (!running())  // a stop that came before the point of no return
        return;
    if (!m_extensionUnit->EnterUpgradeMode()) {
        qWarning() << "The camera refused to enter its upgrade mode.";
        return;
    }
    qInfo() << "Enter the normal state of the camera upgrade process.";
    switch (waitForBootLoader(transport, 0, BootLoaderProbes)) {
    case Wait::Stopped:
    case Wait::Unopenable:  // reported as the missing permission
        return;
    case Wait::Several:
        refuseSeveral(transport);
        return;
    case Wait::TimedOut:
        report(false, tr("The device is not able to upgrade, please try again."));
        return;
    case Wait::Found:
        break;
    }
    if (m_devState == DeviceStateUBoot)
        runPackageScript(transport, runner);
    else
        qWarning() << "The camera's boot loader came up in state" << int(m_devState);
}

bool UpgradeThread::recoveryImagesChecked()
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
        if (image.size > 0 && !script::readChecked(image, name, &changed).isNull())
            continue;
        qWarning().noquote() << "The package has no usable" << name << "to recover the bar from boot stage"
                             << int(m_devState) << "with: nothing was sent.";
        if (changed)
            report(false, packageChangedMessage());
        return false;
    }
    return true;
}

bool UpgradeThread::bootIntoUBoot(ScsiTransport& transport, ScriptRunner& runner)
{
    if (m_devState == DeviceStateRom
        && runner.sendRawImage(m_plan.images.value(script::UpdaterImage), script::UpdaterImage) == 0)
        m_devState = DeviceStateUpdater;
    if (m_devState == DeviceStateUpdater
        && runner.loadImage(m_plan.images.value(script::UBootImage), script::UBootImage, UBootAddress) == 0) {
        // Bounded: a bar that never comes back ends the run like one that
        // came back in the wrong stage.
        // The Updater leaves the bus a moment after it has taken u-boot.bin
        // (longer on a busy computer) and comes back as u-Boot.
        const Wait wait = waitForBootLoader(transport, UBootStartPause, BootLoaderProbes, DeviceStateUpdater);
        if (wait == Wait::Several)
            refuseSeveral(transport);
        if (wait != Wait::Found && wait != Wait::TimedOut)
            return false;
        if (m_devState != DeviceStateUBoot) {
            qCritical() << QStringLiteral("Invalid device state %1.").arg(int(m_devState));
            return false;
        }
    }
    return m_devState == DeviceStateUBoot;
}

void UpgradeThread::runPackageScript(ScsiTransport& transport, ScriptRunner& runner)
{
    emit stepStarted(tr("Writing the camera's firmware"), false);
    transport.sendCommandText(ClearUpgradeStatus, static_cast<int>(sizeof ClearUpgradeStatus - 1));
    const int result = runner.runPlan(m_plan);
    transport.closeDevice();
    if (result != 0) {
        report(false, runner.packageChanged() ? packageChangedMessage() : failureText(transport));
        qDebug() << "Upgrade failed.";
        return;
    }
    report(true, tr("Upgrade done."));
    qDebug() << "Upgrade seccess.";
}

UpgradeThread::Wait UpgradeThread::waitForBootLoader(ScsiTransport& transport, int firstPause, int probes,
                                                     DeviceState leaving)
{
    bool going = m_running.pause(firstPause);
    for (int probe = 0; probe < probes; ++probe) {
        if (!going || !m_running.pause(ProbePause)) {
            qInfo() << "Upgrade stopped while waiting for the camera's boot loader.";
            return Wait::Stopped;
        }
        if (transport.probeDevice(m_family, m_devState)) {
            if (m_devState != leaving || leaving == DeviceStateUnrecognised)
                return Wait::Found;
            transport.closeDevice();
            going = m_running.isSet();
            continue;
        }
        if (!transport.unopenableNode().isEmpty())
            return Wait::Unopenable;
        if (transport.severalBootLoaders())
            return Wait::Several;
        going = m_running.isSet();
    }
    return going ? Wait::TimedOut : Wait::Stopped;
}
