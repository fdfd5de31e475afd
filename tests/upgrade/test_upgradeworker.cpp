// The upgrade worker and the boot-loader watcher over the simulated bar:
// whole upgrades with their minute-long waits taken on a test clock.
#include "upgradebench.h"

#include "tests/logcapture.h"

#include <QThread>

#include <algorithm>

#include "app/workerrunner.h"
#include "upgrade/bootloaderaccess.h"

namespace {

const QString NoDevice = QStringLiteral("No device detected, please make sure your device is connected correctly.");
const QString NotAble = QStringLiteral("The device is not able to upgrade, please try again.");
const QString AudioFailed = QStringLiteral("XMOS Upgrade failed");
const QString Failed = QStringLiteral("Upgrade failed.");
const QString Done = QStringLiteral("Upgrade done.");

QStringList commandsOf(const simbar::BootLoader& loader)
{
    QStringList commands;
    for (const std::string& command : loader.commands()) commands << QString::fromStdString(command);
    return commands;
}

// Lets the bar that ran "reset" boot back as a camera (it does so when the
// mass-storage devices are next listed, as the watcher does every second).
bool bootBack(UpgradeBench& bench)
{
    for (int listing = 0; listing < 10; ++listing) {
        bench.system().massStorageDevices();
        QCoreApplication::processEvents();
        const SimSystem::Device* device = bench.system().device(bench.barId);
        if (device && device->isPlugged()) return true;
    }
    return false;
}

}  // namespace

class TestUpgradeWorker : public QObject {
    Q_OBJECT

private slots:
    void audioModuleThenCamera();
    void noCameraAndNothingInMassStorage();
    void recoveryFromEachBootStage_data();
    void recoveryFromEachBootStage();
    void unopenableBootLoaderSaysWhatIsMissing_data();
    void unopenableBootLoaderSaysWhatIsMissing();
    void severalBarsInTheirBootLoaders_data();
    void severalBarsInTheirBootLoaders();
    void bootLoaderArrival_data();
    void bootLoaderArrival();
    void audioModuleFailureKeepsTheCamera_data();
    void audioModuleFailureKeepsTheCamera();
    void audioStepNotTaken_data();
    void audioStepNotTaken();
    void stopDuringTheAudioImage();
    void unusableScriptTouchesNothing_data();
    void unusableScriptTouchesNothing();
    void scriptOnlyForABarInUBoot();
    void stopEndsAWaitWithAFailureReport();
    void stopBeforeTheRunBeganTouchesNothing();
    void watcherReportsAStuckBarOnceAMinute_data();
    void watcherReportsAStuckBarOnceAMinute();
    void watcherStopsInTheMiddleOfItsMinute();
    void watcherKeepsOffTheBootLoaderDuringAnUpgrade();
    void faultMatrix_data();
    void faultMatrix();
    void packageChangedAfterItsCheck_data();
    void packageChangedAfterItsCheck();
    void recoveryNeedsItsImages_data();
    void recoveryNeedsItsImages();
    void barGoneDuringTheAudioModule_data();
    void barGoneDuringTheAudioModule();
    void sampleVariantsUpgrade_data();
    void sampleVariantsUpgrade();
    void progressCountsTheBytesOfThePlan();
};

void TestUpgradeWorker::audioModuleThenCamera()
{
    UpgradeBench bench;
    QVERIFY(bench.opened);
    LogCapture log;
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports[0].success);
    QCOMPARE(reports[0].progress, 100);
    QCOMPARE(reports[0].message, Done);
    QVERIFY(log.contains("Xmos Upgrade finished"));
    QVERIFY(log.contains("Enter the normal state of the camera upgrade process."));
    QVERIFY(log.contains("Upgrade seccess."));
    QCOMPARE(int(bench.bar()->receivedAudioImageSize()), 50);
    QCOMPARE(commandsOf(*bench.loader()).value(0), QStringLiteral("setenv ota_upgrade_status 0"));
    QVERIFY(bootBack(bench));
    QCOMPARE(bench.firmware(), QString(UpgradeBench::NewFirmware));
}

void TestUpgradeWorker::noCameraAndNothingInMassStorage()
{
    UpgradeBench bench;
    LogCapture log;
    const auto reports = bench.runUpgrade(false);
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports[0].success);
    QCOMPARE(reports[0].progress, 0);
    QCOMPARE(reports[0].message, NoDevice);
    QVERIFY(log.contains("Upgrade failed."));
    QCOMPARE(int(bench.bar()->receivedAudioImageSize()), 0);
    QVERIFY(!bench.loader());
}

void TestUpgradeWorker::recoveryFromEachBootStage_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("updaterSent");
    QTest::addColumn<bool>("uBootLoaded");
    QTest::newRow("ROM") << int(simbar::BootStage::Rom) << true << true;
    QTest::newRow("Updater") << int(simbar::BootStage::Updater) << false << true;
    QTest::newRow("u-Boot") << int(simbar::BootStage::UBoot) << false << false;
}

// A bar found in its boot loader skips the audio module, even with the
// camera counted as open and an audio image in the package.
void TestUpgradeWorker::recoveryFromEachBootStage()
{
    QFETCH(int, stage);
    QFETCH(bool, updaterSent);
    QFETCH(bool, uBootLoaded);
    UpgradeBench bench;
    const auto loader = bench.system().enterBootLoader(bench.barId, simbar::BootStage(stage));
    LogCapture log;
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].message, Done);
    QVERIFY(log.contains("Enter the upgrade process of the camera in an abnormal state."));
    QVERIFY(!log.contains("upgradeAudio:"));
    QCOMPARE(int(bench.bar()->receivedAudioImageSize()), 0);
    QCOMPARE(loader->rawImage().size(), updaterSent ? 3000 : 0);
    const auto images = loader->images();
    QVERIFY(!images.empty());
    QCOMPARE(images.front().address == 0xFFFFFFFFu, uBootLoaded);
    QCOMPARE(commandsOf(*loader).value(0), QStringLiteral("setenv ota_upgrade_status 0"));
    QVERIFY(bootBack(bench));
    QCOMPARE(bench.firmware(), QString(UpgradeBench::NewFirmware));
}

void TestUpgradeWorker::unopenableBootLoaderSaysWhatIsMissing_data()
{
    QTest::addColumn<int>("stage");  // -1: the camera, switched into its upgrade mode
    QTest::newRow("camera") << -1;
    QTest::newRow("ROM") << int(simbar::BootStage::Rom);
    QTest::newRow("u-Boot") << int(simbar::BootStage::UBoot);
}

// A computer where this user may not open the boot loader's node (Linux
// without the udev rules): the run ends as soon as the bar shows, and the
// report says what is missing, since re-plugging the bar would not help.
void TestUpgradeWorker::unopenableBootLoaderSaysWhatIsMissing()
{
    QFETCH(int, stage);
    UpgradeBench bench;
    if (stage >= 0)
        bench.system().enterBootLoader(bench.barId, simbar::BootStage(stage));
    bench.system().setBootLoadersUnopenable(true);
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports[0].success);
    QCOMPARE(reports[0].message, UpgradeThread::permissionMissingMessage());
    QCOMPARE(reports[0].failure.kind, Failure::Kind::AccessDenied);
    const auto loader = bench.loader();
    QVERIFY(loader);  // still in its boot loader, for a recovery once allowed
    QVERIFY(commandsOf(*loader).isEmpty());
    QVERIFY(loader->images().empty());
    QVERIFY(loader->rawImage().isEmpty());
}

void TestUpgradeWorker::severalBarsInTheirBootLoaders_data()
{
    QTest::addColumn<bool>("cameraOpen");  // the bench's bar, on port 1-1, is a camera
    QTest::addColumn<QString>("barPort");
    QTest::addColumn<int>("upgraded");  // 1: the bench's bar, 2: the other, 0: none
    QTest::newRow("recovery without a port: refused, naming both") << false << QString() << 0;
    QTest::newRow("recovery of the bar on port 1-2") << false << "1-2" << 2;
    QTest::newRow("recovery of the bar on port 1-1") << false << "1-1" << 1;
    QTest::newRow("the camera's upgrade beside a stuck bar") << true << "1-1" << 1;
}

// Two bars in their boot loaders at once: the run takes the one it was told
// (the camera it switched, the port chosen for a recovery) and never the
// other; without a port it touches neither and names both ports.
void TestUpgradeWorker::severalBarsInTheirBootLoaders()
{
    QFETCH(bool, cameraOpen);
    QFETCH(QString, barPort);
    QFETCH(int, upgraded);
    UpgradeBench bench;
    const int otherId = bench.system().plugVideoBar(UpgradeBench::Family);
    if (!cameraOpen)
        bench.system().enterBootLoader(bench.barId, simbar::BootStage::Updater);
    const auto other = bench.system().enterBootLoader(otherId, simbar::BootStage::UBoot);
    bench.barPort = barPort;
    const auto reports = bench.runUpgrade(cameraOpen);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].message, upgraded ? Done : UpgradeThread::severalBarsMessage("1-1, 1-2"));
    QCOMPARE(reports[0].failure.kind, upgraded ? Failure::Kind::None : Failure::Kind::SeveralBars);
    QVERIFY(UpgradeThread::tellsWhatToDo(reports[0].failure) == !upgraded);
    QCOMPARE(commandsOf(*other).isEmpty(), upgraded != 2);
    QCOMPARE(commandsOf(*bench.loader()).isEmpty(), upgraded != 1);
    QCOMPARE(int(bench.bar()->receivedAudioImageSize()), cameraOpen ? 50 : 0);
}

void TestUpgradeWorker::bootLoaderArrival_data()
{
    QTest::addColumn<int>("probes");
    QTest::addColumn<bool>("upgraded");
    QTest::newRow("after 20 s") << 40 << true;
    QTest::newRow("at the 51st probe") << 51 << true;
    QTest::newRow("one probe late") << 52 << false;
    QTest::newRow("after 30 s") << 60 << false;
}

// The bar's boot loader has 51 probes, 500 ms apart, to show.
void TestUpgradeWorker::bootLoaderArrival()
{
    QFETCH(int, probes);
    QFETCH(bool, upgraded);
    UpgradeBench bench;
    bench.bar()->setAudioUpgradeOutcome(true, 0);
    bench.system().setUpgradeModeArrivalListings(probes);
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].success, upgraded);
    QCOMPARE(reports[0].message, upgraded ? Done : NotAble);
    if (!upgraded)
        QCOMPARE(bench.pausedMilliseconds, qint64(51 * 500));
}

void TestUpgradeWorker::audioModuleFailureKeepsTheCamera_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("workingPolls");
    QTest::newRow("module fails") << false << 3;
    QTest::newRow("module works for 150 s") << true << 1000;
}

void TestUpgradeWorker::audioModuleFailureKeepsTheCamera()
{
    QFETCH(bool, succeeds);
    QFETCH(int, workingPolls);
    UpgradeBench bench;
    bench.bar()->setAudioUpgradeOutcome(succeeds, workingPolls);
    LogCapture log;
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports[0].success);
    QCOMPARE(reports[0].message, AudioFailed);
    QVERIFY(log.contains("XMOS Upgrade failed."));
    QVERIFY(!bench.loader());
    QVERIFY(bench.system().device(bench.barId)->isPlugged());
    if (workingPolls > 150)
        QCOMPARE(bench.pausedMilliseconds, qint64(150 * 1000));
}

void TestUpgradeWorker::audioStepNotTaken_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // The only reason to leave the module alone.
    QTest::newRow("no audio image in the package") << "no image" << Done;
    QTest::newRow("several audio images") << "two images" << AudioFailed;
    QTest::newRow("camera refuses the start") << "start refused" << AudioFailed;
    QTest::newRow("no extension unit") << "no unit" << AudioFailed;
}

// A skipped audio step is never a success: unless the package has no
// audio image, a module that was not upgraded fails the run before the
// camera is touched.
void TestUpgradeWorker::audioStepNotTaken()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    UpgradeBench bench;
    if (fault == QLatin1String("no image"))
        QVERIFY(QFile::remove(bench.package.filePath("xmos.dfu")));
    if (fault == QLatin1String("two images")) {  // added after the check
        bench.checked = bench.check();
        writeFile(bench.package.filePath("second.DFU"), QByteArray(10, 'y'));
    }
    if (fault == QLatin1String("start refused"))
        bench.bar()->failNextTransfers(1, status::GeneralFailure);
    bench.withoutExtensionUnit = fault == QLatin1String("no unit");
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].message, message);
    QCOMPARE(int(bench.bar()->receivedAudioImageSize()), 0);
    if (message == AudioFailed)
        QVERIFY(!bench.loader());
}

// A stop while the audio image is sent ends the transfer between two
// packets; without its end packet the module keeps its firmware, and the
// camera is left alone.
void TestUpgradeWorker::stopDuringTheAudioImage()
{
    UpgradeBench bench;
    const int imageSize = 1 << 20;
    writeFile(bench.package.filePath("xmos.dfu"), QByteArray(imageSize, 'x'));
    QTimer watch;
    connect(&watch, &QTimer::timeout, &bench, [&] {
        if (bench.worker() && bench.bar()->receivedAudioImageSize() > 0)
            bench.worker()->stop();
    });
    watch.start(1);
    LogCapture log;
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports[0].success);
    QCOMPARE(reports[0].message, Failed);
    QVERIFY(int(bench.bar()->receivedAudioImageSize()) < imageSize);
    QVERIFY(log.contains("without the end packet the module keeps its firmware"));
    QVERIFY(!bench.loader());
}

// A package whose script cannot run (or no package at all) fails the run
// before anything is sent to the bar.
void TestUpgradeWorker::unusableScriptTouchesNothing_data()
{
    QTest::addColumn<QByteArray>("script");  // null: no package folder given
    QTest::newRow("no package") << QByteArray();
    QTest::newRow("image the package lacks") << QByteArray("setenv a 1\ntftp 0x0 none.bin\n");
}

void TestUpgradeWorker::unusableScriptTouchesNothing()
{
    QFETCH(QByteArray, script);
    UpgradeBench bench;
    if (script.isNull())
        bench.packageFolder = QStringLiteral("");
    else
        writeFile(bench.package.filePath("auto_update.txt"), script);
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].message, Failed);
    QCOMPARE(int(bench.bar()->receivedAudioImageSize()), 0);
    QVERIFY(!bench.loader());
}

// A bar in its Updater that is given no u-boot.bin never reaches u-Boot:
// no script command is sent to it.
void TestUpgradeWorker::scriptOnlyForABarInUBoot()
{
    UpgradeBench bench;
    const auto loader = bench.system().enterBootLoader(bench.barId, simbar::BootStage::Updater);
    QVERIFY(QFile::remove(bench.package.filePath("u-boot.bin")));
    const auto reports = bench.runUpgrade(false);
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports[0].success);
    QVERIFY(commandsOf(*loader).isEmpty());
}

// A stop in the middle of a wait ends the run at once, and the owner still
// learns that the upgrade failed.
void TestUpgradeWorker::stopEndsAWaitWithAFailureReport()
{
    UpgradeBench bench;
    bench.bar()->setAudioUpgradeOutcome(true, 0);
    bench.system().setUpgradeModeArrivalListings(1000);
    int pauses = 0;
    bench.onPause = [&](int) {
        if (++pauses == 5) bench.worker()->stop();
    };
    LogCapture log;
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports[0].success);
    QCOMPARE(reports[0].message, Failed);
    QVERIFY(log.contains("Upgrade stopped while waiting for the camera's boot loader."));
    QCOMPARE(pauses, 5);
}

// Ctrl-C at once in oriactl: neither the audio module nor the camera is
// sent anything, and the run still ends with its one report.
void TestUpgradeWorker::stopBeforeTheRunBeganTouchesNothing()
{
    UpgradeBench bench;
    const auto reports = bench.runUpgrade(true, true);
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports[0].success);
    QCOMPARE(int(bench.bar()->receivedAudioImageSize()), 0);
    QVERIFY(!bench.loader());
}

void TestUpgradeWorker::watcherReportsAStuckBarOnceAMinute_data()
{
    QTest::addColumn<bool>("unopenable");
    QTest::newRow("its node opens") << false;
    // Offered all the same: the recovery then says what is missing.
    QTest::newRow("this user may not open its node") << true;
}

void TestUpgradeWorker::watcherReportsAStuckBarOnceAMinute()
{
    QFETCH(bool, unopenable);
    UpgradeBench bench;
    bench.system().enterBootLoader(bench.barId, simbar::BootStage::UBoot);
    bench.system().setBootLoadersUnopenable(unopenable);
    const QVector<int> states = bench.watch(2);
    QCOMPARE(states, (QVector<int>{2, 2}));
    // 60 s after each report, then the second's pause: 61 s apart.
    QVERIFY(bench.pausedMilliseconds >= 61000);
}

// On the thread's own clock: the minute-long pause after a report ends as
// soon as the watcher is stopped, so the program can exit at any time.
void TestUpgradeWorker::watcherStopsInTheMiddleOfItsMinute()
{
    UpgradeBench bench;
    bench.system().enterBootLoader(bench.barId, simbar::BootStage::Rom);
    auto* thread = new QThread;
    auto* watcher = new AbnormalDetectThread(bench.platform().massStorage(), UpgradeBench::Family);
    watcher->moveToThread(thread);
    QObject::connect(thread, &QThread::started, watcher, &AbnormalDetectThread::start);
    QObject::connect(watcher, &AbnormalDetectThread::workFinished, thread, &QThread::quit, Qt::DirectConnection);
    // Queued to this thread: the test reads the reports where they arrive.
    QObject receiver;
    QList<int> reported;
    QObject::connect(watcher, &AbnormalDetectThread::onDeviceAbnormal, &receiver,
                     [&reported](int state) { reported.append(state); }, Qt::QueuedConnection);
    thread->start();
    QVERIFY(QTest::qWaitFor([&] { return reported.size() == 1; }, 5000));
    QCOMPARE(reported.at(0), 0);
    QElapsedTimer stopping;
    stopping.start();
    watcher->stop();
    QVERIFY(thread->wait(5000));
    QVERIFY(stopping.elapsed() < 5000);
    delete watcher;
    delete thread;
}

// An INQUIRY between an upgrade's commands would break them: the upgrade
// holds the boot loaders through its whole run, and the watcher does not
// probe while it cannot take them.
void TestUpgradeWorker::watcherKeepsOffTheBootLoaderDuringAnUpgrade()
{
    UpgradeBench bench;
    bench.system().enterBootLoader(bench.barId, simbar::BootStage::UBoot);
    int pauses = 0;
    bool heldAtEveryPause = true;
    bench.onPause = [&](int) {
        ++pauses;
        const bool free = bootLoaderAccess().tryLock();
        if (free)
            bootLoaderAccess().unlock();
        heldAtEveryPause = heldAtEveryPause && !free;
    };
    const auto reports = bench.runUpgrade(false);
    QCOMPARE(reports.size(), 1);
    QVERIFY(pauses > 0);
    QVERIFY(heldAtEveryPause);
    QVERIFY(bootLoaderAccess().tryLock());  // and given back at the end

    // The boot loaders taken here, as by an upgrade: no probe, so no report
    // of the bar left in u-Boot, until they are free again.
    bench.system().enterBootLoader(bench.barId, simbar::BootStage::UBoot);
    LogCapture log;
    auto* watcher = new AbnormalDetectThread(bench.platform().massStorage(), UpgradeBench::Family);
    watcher->setClock(bench.clock());
    std::atomic<int> reported{0};
    QObject::connect(watcher, &AbnormalDetectThread::onDeviceAbnormal, watcher, [&] { ++reported; },
                     Qt::DirectConnection);
    int reportedWhileHeld = -1;
    pauses = 0;
    bench.onPause = [&](int) {
        if (++pauses == 5) {
            reportedWhileHeld = reported;
            bootLoaderAccess().unlock();
        }
    };
    WorkerRunner runner(watcher, QStringLiteral("boot-loader watcher"));
    runner.start();
    QVERIFY(QTest::qWaitFor([&] { return reported > 0; }, 10000));
    QCOMPARE(reportedWhileHeld, 0);
    QVERIFY(log.count("no probes until it ends") == 1);
    // Its pauses run through this thread: let them while it stops.
    runner.requestStop();
    QVERIFY(QTest::qWaitFor([&] { return !runner.isRunning(); }, 10000));
    QVERIFY(runner.stop());
    bench.onPause = nullptr;
}

// Every step of an upgrade, each fault: the run ends with one report, never
// a success for an upgrade that did not complete; a bar left in a boot stage
// is seen by the watcher and recovered by a second upgrade.
void TestUpgradeWorker::faultMatrix_data()
{
    QTest::addColumn<int>("startStage");  // -1: a camera; otherwise the boot stage
    QTest::addColumn<bool>("onLoader");   // the fault is armed on the boot loader
    QTest::addColumn<int>("step");        // transfers that go through before it
    QTest::addColumn<int>("fault");

    const char* faults[] = {"drops off", "goes silent", "bad status", "corrupts data"};
    // The camera's extension unit: the start of the audio upgrade, its three
    // data packets and end packet, the status polls and the switch into the
    // upgrade mode.
    for (int step = 0; step < 9; ++step)
        for (int fault = 0; fault < 3; ++fault)
            QTest::addRow("camera, transfer %d, %s", step, faults[fault]) << -1 << false << step << fault;
    // The boot loader after the switch: the probes, the status command, each
    // script line, the image download and "reset".
    for (int step = 0; step < 44; ++step)
        for (int fault = 0; fault < 4; ++fault)
            QTest::addRow("u-Boot, command %d, %s", step, faults[fault]) << -1 << true << step << fault;
    // A bar found in ROM or the Updater: the first-stage loader and u-boot.bin.
    for (int stage : {int(simbar::BootStage::Rom), int(simbar::BootStage::Updater)})
        for (int step = 0; step < 30; ++step)
            for (int fault = 0; fault < 4; ++fault)
                QTest::addRow("%s, command %d, %s", stage == 0 ? "ROM" : "Updater", step, faults[fault])
                    << stage << true << step << fault;
}

void TestUpgradeWorker::faultMatrix()
{
    QFETCH(int, startStage);
    QFETCH(bool, onLoader);
    QFETCH(int, step);
    QFETCH(int, fault);
    enum { DropsOff, Silent, BadStatus, Corrupts };

    UpgradeBench bench;
    auto arm = [&](auto& device) {
        switch (fault) {
        case DropsOff: device.vanishAfterTransfers(step); return;
        case Silent: device.failNextTransfers(1 << 20, status::TimedOut); break;
        case BadStatus:
        case Corrupts: device.answerGarbage(fault == BadStatus ? 1 : 3); break;
        }
        device.holdFaultsFor(step);
    };
    std::shared_ptr<simbar::BootLoader> armed;  // the boot loader the fault went to
    if (startStage >= 0) {
        arm(*bench.system().enterBootLoader(bench.barId, simbar::BootStage(startStage)));
    } else if (!onLoader) {
        arm(*bench.bar());
    } else {
        bench.onPause = [&](int) {
            if (!armed && (armed = bench.loader())) arm(*armed);
        };
    }

    const auto reports = bench.runUpgrade(startStage < 0);
    bench.onPause = nullptr;
    QCOMPARE(reports.size(), 1);
    const auto report = reports[0];
    if (report.success) {
        QCOMPARE(report.message, Done);
        if (bootBack(bench)) {
            QCOMPARE(bench.firmware(), QString(UpgradeBench::NewFirmware));
            return;
        }
        // The script ends with success when "saveenv" or "reset" go
        // unanswered (a resetting bar answers nothing). Then the system
        // image must have been taken and written, and the bar, if it stays
        // in u-Boot, is recovered like any other.
        const auto loader = bench.loader();
        QVERIFY(loader);
        const auto images = loader->images();
        QVERIFY(std::any_of(images.begin(), images.end(), [](const simbar::BootLoader::Image& image) {
            return image.address == 0x21000000u && image.data.contains("firmware_version=1.4.0");
        }));
        QVERIFY(commandsOf(*loader).contains(QStringLiteral("ubi write 0x21000000 miservice ${filesize}")));
    } else {
        QCOMPARE(report.progress, 0);
        QVERIFY2((QStringList{AudioFailed, Failed, NotAble, NoDevice}.contains(report.message)),
                 qPrintable(report.message));
    }

    if (const auto loader = bench.loader()) {
        loader->clearFaults();
        if (!bench.inBootLoader())
            return;  // dropped off the bus for good
        const QVector<int> states = bench.watch(1);
        QCOMPARE(states.size(), 1);
        QVERIFY(states[0] >= 0 && states[0] <= 2);
        // The recovery: the camera is gone, the bar is in its boot loader.
        const auto second = bench.runUpgrade(false);
        QCOMPARE(second.size(), 1);
        QVERIFY2(second[0].success, qPrintable(second[0].message));
        QVERIFY(bootBack(bench));
        QCOMPARE(bench.firmware(), QString(UpgradeBench::NewFirmware));
    }
}

void TestUpgradeWorker::packageChangedAfterItsCheck_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("stage");  // -1: the camera
    QTest::newRow("audio image") << "xmos.dfu" << -1;
    QTest::newRow("system image") << "miservice.ubifs" << -1;
    QTest::newRow("u-boot.bin, from the Updater") << "u-boot.bin" << int(simbar::BootStage::Updater);
    // Both recovery images are compared before the first goes out.
    QTest::newRow("u-boot.bin, from the ROM") << "u-boot.bin" << int(simbar::BootStage::Rom);
    QTest::newRow("usb_updater.bin") << "usb_updater.bin" << int(simbar::BootStage::Rom);
}

// A file replaced while the confirmation was open is not what was checked:
// the run fails before that image goes out, saying why.
void TestUpgradeWorker::packageChangedAfterItsCheck()
{
    QFETCH(QString, file);
    QFETCH(int, stage);
    UpgradeBench bench;
    std::shared_ptr<simbar::BootLoader> recovering;
    if (stage >= 0)
        recovering = bench.system().enterBootLoader(bench.barId, simbar::BootStage(stage));
    bench.checked = bench.check();
    QVERIFY(bench.checked->usable());
    QByteArray changed = "model=ORBIT 200\n" + QByteArray(100, 'c');
    writeFile(bench.package.filePath(file), changed);
    LogCapture log;
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports[0].success);
    QCOMPARE(reports[0].message, UpgradeThread::packageChangedMessage());
    QCOMPARE(reports[0].failure.kind, Failure::Kind::FileChanged);
    QVERIFY(log.contains(file + " changed after the package was checked"));
    QCOMPARE(int(bench.bar()->receivedAudioImageSize()), file == "xmos.dfu" || stage >= 0 ? 0 : 50);
    const auto loader = bench.loader();
    if (stage >= 0) {
        QVERIFY(loader->rawImage().isEmpty());
        QVERIFY(loader->images().empty());
        QVERIFY(commandsOf(*loader).isEmpty());
    } else if (loader) {
        // The commands before it went out; the image and what flashes it did not.
        QVERIFY(loader->images().empty());
        QVERIFY(!commandsOf(*loader).contains(QStringLiteral("ubi write 0x21000000 miservice ${filesize}")));
    }
}

void TestUpgradeWorker::recoveryNeedsItsImages_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");  // null: the package lacks it
    QTest::addColumn<bool>("recovered");
    const int rom = int(simbar::BootStage::Rom);
    const int updater = int(simbar::BootStage::Updater);
    QTest::newRow("ROM, no usb_updater.bin") << rom << "usb_updater.bin" << QByteArray() << false;
    QTest::newRow("ROM, empty usb_updater.bin") << rom << "usb_updater.bin" << QByteArray("") << false;
    QTest::newRow("ROM, no u-boot.bin") << rom << "u-boot.bin" << QByteArray() << false;
    QTest::newRow("ROM, empty u-boot.bin") << rom << "u-boot.bin" << QByteArray("") << false;
    QTest::newRow("Updater, no u-boot.bin") << updater << "u-boot.bin" << QByteArray() << false;
    QTest::newRow("Updater, empty u-boot.bin") << updater << "u-boot.bin" << QByteArray("") << false;
    // Only what its stage needs: the Updater does not take usb_updater.bin.
    QTest::newRow("Updater, no usb_updater.bin") << updater << "usb_updater.bin" << QByteArray() << true;
    QTest::newRow("u-Boot, neither") << int(simbar::BootStage::UBoot) << "u-boot.bin" << QByteArray() << true;
}

// A bar in its ROM or Updater is not moved a stage unless the package has
// every image to bring it to u-Boot.
void TestUpgradeWorker::recoveryNeedsItsImages()
{
    QFETCH(int, stage);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, recovered);
    UpgradeBench bench;
    const auto loader = bench.system().enterBootLoader(bench.barId, simbar::BootStage(stage));
    if (content.isNull())
        QVERIFY(QFile::remove(bench.package.filePath(file)));
    else
        writeFile(bench.package.filePath(file), content);
    if (stage == int(simbar::BootStage::UBoot))
        QVERIFY(QFile::remove(bench.package.filePath("usb_updater.bin")));
    const auto reports = bench.runUpgrade(false);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].success, recovered);
    if (recovered)
        return;
    QVERIFY(loader->rawImage().isEmpty());
    QVERIFY(loader->images().empty());
    QVERIFY(commandsOf(*loader).isEmpty());
    QCOMPARE(int(loader->stage()), stage);
}

void TestUpgradeWorker::barGoneDuringTheAudioModule_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("unplugged during the image") << "image";
    QTest::newRow("unplugged during the status polls") << "polls";
    // The device layer's requests fail (ENODEV) before any hot-plug news.
    QTest::newRow("status requests fail") << "failing polls";
}

// A bar that leaves during its audio module's upgrade ends the run within
// seconds, not after 150 status polls; the camera is never switched.
void TestUpgradeWorker::barGoneDuringTheAudioModule()
{
    QFETCH(QString, when);
    UpgradeBench bench;
    writeFile(bench.package.filePath("xmos.dfu"), QByteArray(when == "image" ? 1 << 16 : 50, 'x'));
    bench.bar()->setAudioUpgradeOutcome(true, 1000);  // works for longer than the polls wait
    bool gone = false;
    const auto removeBar = [&] {
        if (gone || !bench.worker())
            return;
        gone = true;
        if (when == "failing polls") {
            bench.bar()->failNextTransfers(1 << 20, status::NotConnected);
            return;
        }
        bench.system().unplug(bench.barId);
        bench.worker()->barRemoved();  // the window's hot-plug news
    };
    QTimer watch;
    connect(&watch, &QTimer::timeout, &bench, [&] {
        if (when == "image" && bench.bar()->receivedAudioImageSize() > 0)
            removeBar();
    });
    watch.start(1);
    bench.onPause = [&](int) {
        if (when != "image")
            removeBar();
    };
    LogCapture log;
    const auto reports = bench.runUpgrade(true);
    QVERIFY(gone);
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports[0].success);
    QCOMPARE(reports[0].message, AudioFailed);
    QVERIFY2(bench.pausedMilliseconds <= 5000, qPrintable(QString::number(bench.pausedMilliseconds)));
    QVERIFY(!bench.loader());
    QVERIFY(!log.contains("Enter the normal state of the camera upgrade process."));
}

void TestUpgradeWorker::sampleVariantsUpgrade_data()
{
    QTest::addColumn<QString>("variant");
    QTest::newRow("the sample") << "";
    QTest::newRow("carriage return and line feed") << "crlf";
    QTest::newRow("byte-order marks") << "bom";
    QTest::newRow("backslash paths") << "backslash";
}

// The sample package, and copies of it as Windows tools would write it,
// check and upgrade the bar alike.
void TestUpgradeWorker::sampleVariantsUpgrade()
{
    QFETCH(QString, variant);
    UpgradeBench bench;
    const QString folder = bench.package.filePath("sample");
    for (const QString& name : QStringList{"auto_update.txt", "scripts/system.txt", "kernel", "miservice.ubifs",
                                           "usb_updater.bin", "u-boot.bin", "xmos.dfu"}) {
        QFile file(QStringLiteral(ORIA_SAMPLE_PACKAGE_DIR "/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        if (name.endsWith(".txt")) {
            if (variant == "crlf")
                content.replace("\n", "\r\n");
            if (variant == "bom")
                content.prepend("\xEF\xBB\xBF");
            if (variant == "backslash")
                content.replace("scripts/", "scripts\\").replace(" kernel", " .\\kernel");
        }
        writeFile(folder + '/' + name, content);
    }
    bench.packageFolder = folder;
    const PackageCheck check = bench.check();
    QVERIFY2(check.usable(), qPrintable(check.failure.what));
    QCOMPARE(check.version, QStringLiteral("1.4.0"));
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].message, Done);
    QCOMPARE(commandsOf(*bench.loader()),
             (QStringList{"setenv ota_upgrade_status 0", "setenv ota_upgrade_status 1", "nand erase.part KERNEL",
                          "nand write 0x21000000 KERNEL ${filesize}", "ubi write 0x21000000 miservice ${filesize}",
                          "saveenv", "reset"}));
    QVERIFY(bootBack(bench));
    QCOMPARE(bench.firmware(), QString(UpgradeBench::NewFirmware));
}

// The plan knows every byte before the first: the progress counts up to the
// audio image and the script's images, each once, and never back.
void TestUpgradeWorker::progressCountsTheBytesOfThePlan()
{
    UpgradeBench bench;
    bench.checked = bench.check();
    const qint64 total = 50 + bench.checked->plan.downloadBytes();
    QVector<qint64> sent;
    QVector<qint64> totals;
    QObject receiver;
    bench.onStart = [&](UpgradeThread* worker) {
        connect(worker, &UpgradeThread::onProgress, &receiver, [&](qint64 bytes, qint64 of) {
            sent << bytes;
            totals << of;
        });
    };
    const auto reports = bench.runUpgrade(true);
    QCOMPARE(totals, QVector<qint64>(totals.size(), total));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].message, Done);
    QVERIFY(sent.size() > 2);
    QCOMPARE(sent.first(), qint64(0));
    QCOMPARE(sent.last(), total);
    QVERIFY(std::is_sorted(sent.begin(), sent.end()));
}

QTEST_MAIN(TestUpgradeWorker)
#include "test_upgradeworker.moc"
