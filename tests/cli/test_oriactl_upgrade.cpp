// oriactl's upgrade and recovery against a simulated bar with the sample
// package: to the end with the bar's new version, the failures with their
// exit statuses, and the per-bar lock that keeps a second upgrade out.
#include "tests/cli/oriactlrun.h"
#include "tests/upgrade/derivedpackage.h"
#include "platform/sim/bar/simbar.h"
#include "platform/sim/simplatform.h"
#include "tests/logcapture.h"
#include "upgrade/barlock.h"
#include "upgrade/bootloaderaccess.h"
#include "upgrade/upgradepackage.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

// The sample package is for the bar of product family 0.
constexpr int kFamily = 0;
const QString SamplePackage = QStringLiteral(ORIA_SAMPLE_PACKAGE);

using Result = OriactlResult;

using Changes = QMap<QString, QByteArray>;

// Runs the second script level by level, 100 lines a level: 10^12 lines in all.
Changes nestedScriptBomb()
{
    Changes changes;
    const auto lines = [](const QByteArray& line) {
        QByteArray text;
        for (int i = 0; i < 100; ++i)
            text += line + '\n';
        return text;
    };
    changes.insert("auto_update.txt", lines("estar scripts/l1.txt"));
    for (int level = 1; level < 6; ++level)
        changes.insert(QStringLiteral("scripts/l%1.txt").arg(level), lines("estar scripts/l" + QByteArray::number(level + 1) + ".txt"));
    changes.insert("scripts/l6.txt", "setenv a 1\n");
    return changes;
}

}  // namespace

class TestOriactlUpgrade : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void upgrade_data();
    void upgrade();
    void lockRefusesASecondUpgrade_data();
    void lockRefusesASecondUpgrade();
    void interrupt_data();
    void interrupt();
    void recoverBarStuckInItsBootLoader();
    void interruptedRecoveryFails();
    void recoverAmongSeveralBars_data();
    void recoverAmongSeveralBars();
    void badPackageIsRefusedBeforeTheBar_data();
    void badPackageIsRefusedBeforeTheBar();
    void unusablePackageFolderIsSaidOnce();
    void hostileArchiveIsRefusedBeforeTheBar_data();
    void hostileArchiveIsRefusedBeforeTheBar();
    void backslashPackageUpgrades();
    void signalDuringTheCheckEndsTheRun_data();
    void signalDuringTheCheckEndsTheRun();
    void recoveryUsesOnlyItsOwnPackage();
    void interruptDuringTheAudioImage();
    void check_data();
    void check();

private:
    // oriactl in this process, unpacking below this run's own package folder.
    Result run(const QStringList& arguments)
    {
        // The upgrade's minute-long waits, a hundred times shorter.
        const auto shorter = [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds / 100)); };
        return runInProcess(arguments, *m_platform, kFamily, false, UpgradeSetup{packageFolder(), shorter});
    }
    // The unpacked packages of this run, apart from any other run's (one
    // that was killed leaves its package behind).
    QString packageFolder() const { return m_runtime.filePath(QStringLiteral("package")); }
    // What is left of the runs' unpacked packages: nothing, after every outcome.
    QStringList leftInThePackageFolder() const
    {
        return QDir(packageFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    SimSystem& system() { return m_platform->system(); }
    QString barPort();
    QString barDeviceId();

    QTemporaryDir m_runtime;
    std::unique_ptr<SimPlatform> m_platform;
    int m_bar = 0;
};

void TestOriactlUpgrade::initTestCase()
{
    // The upgrade locks and the unpacked packages of this run, apart from
    // any other run's (one that was killed leaves its package behind).
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
}

void TestOriactlUpgrade::init()
{
    m_platform = std::make_unique<SimPlatform>();
    m_bar = system().plugVideoBar(kFamily);
}

void TestOriactlUpgrade::cleanup()
{
    m_platform.reset();
    QCOMPARE(leftInThePackageFolder(), QStringList());
}

// The port `oriactl list` shows the bar on; empty when it is not listed.
QString TestOriactlUpgrade::barPort()
{
    const Result listed = run({QStringLiteral("list"), QStringLiteral("--json")});
    return QJsonDocument::fromJson(listed.out.toUtf8()).array().at(0)[QStringLiteral("port")].toString();
}

// The id the window and oriactl name the bar's upgrade lock after.
QString TestOriactlUpgrade::barDeviceId()
{
    const SimSystem::Device* device = system().device(m_bar);
    return device->hardwarePart() + QLatin1Char('#') + device->instancePart;
}

void TestOriactlUpgrade::upgrade_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("package");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("to the end") << "" << SamplePackage << 0 << "";
    QTest::newRow("to the end, JSON") << "json" << SamplePackage << 0 << "";
    QTest::newRow("audio module fails") << "audio" << SamplePackage << 1 << "XMOS Upgrade failed";
    QTest::newRow("not a package") << "" << QCoreApplication::applicationFilePath() << 1 << "format of firmware file is not correct";
    QTest::newRow("no such bar") << "unplugged" << SamplePackage << 3 << "no bar is connected";
    // No udev rule for the boot loader's node: what to do, not "try again".
    QTest::newRow("upgrade port not openable") << "unopenable" << SamplePackage << 1
                                               << "The device's upgrade port cannot be opened";
}

void TestOriactlUpgrade::upgrade()
{
    QFETCH(QString, fault);
    QFETCH(QString, package);
    QFETCH(int, status);
    QFETCH(QString, message);
    const simbar::VersionTriple before = system().bar(m_bar)->firmwareVersion();
    if (fault == QLatin1String("audio"))
        system().bar(m_bar)->setAudioUpgradeOutcome(false, 1);
    if (fault == QLatin1String("unplugged"))
        system().unplug(m_bar);
    if (fault == QLatin1String("unopenable"))
        system().setBootLoadersUnopenable(true);

    const bool json = fault == QLatin1String("json");
    const Result result = run(json ? QStringList{QStringLiteral("upgrade"), package, QStringLiteral("--json")}
                                   : QStringList{QStringLiteral("upgrade"), package});
    QCOMPARE(result.status, status);
    if (json) {
        // One object a step, with the bytes the bar took of the run's total,
        // then the outcome with all of them, then the version.
        QStringList steps;
        QJsonObject outcome;
        const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            QVERIFY2(!object.isEmpty(), qPrintable(line));
            if (object.contains(QStringLiteral("step")))
                steps << object[QStringLiteral("step")].toString();
            if (object.contains(QStringLiteral("done")))
                outcome = object;
        }
        QCOMPARE(steps, (QStringList{"Upgrading the audio module", "Switching the camera into its upgrade mode",
                                     "Writing the camera's firmware"}));
        QVERIFY(outcome[QStringLiteral("done")].toBool());
        QVERIFY(outcome[QStringLiteral("total")].toInt() > 0);
        QCOMPARE(outcome[QStringLiteral("sent")].toInt(), outcome[QStringLiteral("total")].toInt());
        QVERIFY(lines.last().contains(QStringLiteral("firmware")));
    } else if (status == 0) {
        QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
        // One line per step, the worker's report, then the version read
        // from the bar that came back.
        QVERIFY(result.out.contains(QStringLiteral("Switching the camera into its upgrade mode\n")));
        QVERIFY(result.out.contains(QStringLiteral("Upgrade done.\n")));
        const simbar::VersionTriple after = system().bar(m_bar)->firmwareVersion();
        QVERIFY(!(after.major == before.major && after.minor == before.minor && after.patch == before.patch));
        QVERIFY2(result.out.contains(QStringLiteral(" runs firmware %1.%2.%3\n").arg(after.major).arg(after.minor).arg(after.patch)),
                 qPrintable(result.out));
    } else {
        // One line on standard error saying what failed.
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
    }
    // The unpacked files never stay behind.
    QCOMPARE(leftInThePackageFolder(), QStringList());
}

void TestOriactlUpgrade::lockRefusesASecondUpgrade_data()
{
    QTest::addColumn<bool>("bootLoaders");  // the lock another process holds: this bar's or the boot loaders'
    QTest::addColumn<QString>("message");
    QTest::newRow("this bar's") << false << "another upgrade of this bar is under way";
    // Another bar's upgrade or a recovery: bars in their boot loaders cannot
    // be told apart, so two runs would drive the same one.
    QTest::newRow("the boot loaders'") << true << "another upgrade or recovery is under way on this computer";
}

void TestOriactlUpgrade::lockRefusesASecondUpgrade()
{
    QFETCH(bool, bootLoaders);
    QFETCH(QString, message);
    const QString location = barDeviceId();
    {
        BarLock other(bootLoaders ? BarLock::bootLoaderId() : location);
        QVERIFY(other.tryLock());
        QVERIFY(other.path().startsWith(m_runtime.path()));
        const Result refused = run({QStringLiteral("upgrade"), SamplePackage});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(message), qPrintable(refused.err));
        QVERIFY(!refused.out.contains(QStringLiteral("upgrade mode")));
    }
    // Released with its holder: the upgrade goes ahead, and lets go at its end.
    QCOMPARE(run({QStringLiteral("upgrade"), SamplePackage}).status, 0);
    BarLock after(location);
    QVERIFY(after.tryLock());
    BarLock bootLoadersAfter(BarLock::bootLoaderId());
    QVERIFY(bootLoadersAfter.tryLock());
}

void TestOriactlUpgrade::interrupt_data()
{
    QTest::addColumn<bool>("afterPointOfNoReturn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // what standard error says at the Ctrl-C

    // Ctrl-C once the worker has begun with the audio module: it stops.
    QTest::newRow("before the point of no return") << false << 1 << "oriactl: stopping the upgrade\n";
    // Ctrl-C once the camera has left for its boot loader: it goes on to the end.
    QTest::newRow("after the point of no return")
        << true << 0 << "oriactl: the upgrade cannot be stopped now, it goes on; do not unplug the bar\n";
}

void TestOriactlUpgrade::interrupt()
{
    QFETCH(bool, afterPointOfNoReturn);
    QFETCH(int, status);
    QFETCH(QString, message);
    const simbar::VersionTriple before = system().bar(m_bar)->firmwareVersion();
    const QString port = barPort();
    QVERIFY(!port.isEmpty());
    bool raised = false;
    if (afterPointOfNoReturn) {
        // The camera was switched into its upgrade mode: its boot loader is on the bus.
        connect(&system(), &SimSystem::devicesChanged, this, [this, &raised] {
            if (!raised && system().bootLoader(m_bar)) {
                raised = true;
                std::raise(SIGINT);
            }
        });
    }
    // A Ctrl-C during the package check ends the run there (see
    // signalDuringTheCheckEndsTheRun): this one waits for the worker.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!afterPointOfNoReturn && !raised && system().bar(m_bar)->receivedAudioImageSize() > 0) {
            raised = true;
            std::raise(SIGINT);
        }
    });
    watch.start(1);
    const Result result = run({QStringLiteral("upgrade"), SamplePackage});
    watch.stop();
    disconnect(&system(), &SimSystem::devicesChanged, this, nullptr);
    QVERIFY(raised);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
    const simbar::VersionTriple after = system().bar(m_bar)->firmwareVersion();
    if (afterPointOfNoReturn) {
        // Said once, then the upgrade ran to its end and the bar came back
        // on its port with the new firmware.
        QCOMPARE(result.err, message);
        QVERIFY(result.out.contains(QStringLiteral("Writing the camera's firmware\n")));
        QVERIFY(result.out.contains(QStringLiteral("Upgrade done.\n")));
        QVERIFY(!(after.major == before.major && after.minor == before.minor && after.patch == before.patch));
        QVERIFY2(result.out.contains(QStringLiteral(" runs firmware %1.%2.%3\n").arg(after.major).arg(after.minor).arg(after.patch)),
                 qPrintable(result.out));
    } else {
        QVERIFY(result.err.contains(QStringLiteral("upgrade stopped before the camera was switched into its upgrade mode")));
        QVERIFY(!result.out.contains(QStringLiteral("upgrade mode")));
        // The camera never left for its boot loader and keeps its firmware.
        QCOMPARE(after.minor, before.minor);
    }
    QVERIFY(!system().bootLoader(m_bar));
    QCOMPARE(barPort(), port);
    // The unpacked files never stay behind.
    QCOMPARE(leftInThePackageFolder(), QStringList());
}

void TestOriactlUpgrade::recoverBarStuckInItsBootLoader()
{
    QVERIFY(system().enterBootLoader(m_bar, simbar::BootStage::Rom));
    const Result result = run({QStringLiteral("recover"), SamplePackage});
    QCOMPARE(result.status, 0);
    QVERIFY2(result.out.contains(QStringLiteral("Starting the camera's boot loader\n")), qPrintable(result.out));
    QVERIFY(result.out.contains(QStringLiteral("The bar is recovered")));
}

// Ctrl-C before the recovery's first boot-loader command: the bar gets
// nothing and oriactl says the recovery did not happen.
void TestOriactlUpgrade::interruptedRecoveryFails()
{
    const auto loader = system().enterBootLoader(m_bar, simbar::BootStage::Rom);
    QVERIFY(loader);
    // The run waits for the boot loaders until oriactl has taken the Ctrl-C,
    // which comes once the worker has begun (one during the package check
    // ends the run there: see signalDuringTheCheckEndsTheRun).
    LogCapture log;
    bootLoaderAccess().lock();
    bool held = true;
    bool raised = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!raised && log.contains(QStringLiteral("oriactl: the upgrade worker starts"))) {
            raised = true;
            std::raise(SIGINT);
        }
        if (held && log.contains(QStringLiteral("stopped by the user"))) {
            held = false;
            bootLoaderAccess().unlock();
        }
    });
    watch.start(1);
    const Result result = run({QStringLiteral("recover"), SamplePackage});
    watch.stop();
    if (held)  // the stop came before the worker began: it never asked for them
        bootLoaderAccess().unlock();
    QVERIFY(log.contains(QStringLiteral("stopped by the user")));
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("recovery stopped before the first boot-loader command")),
             qPrintable(result.err));
    QVERIFY(loader->rawImage().isEmpty());
    QVERIFY(loader->commands().empty());
}

void TestOriactlUpgrade::recoverAmongSeveralBars_data()
{
    QTest::addColumn<QStringList>("arguments");  // before the package
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("recovered");  // 1: the first bar (port 1-1), 2: the second, 0: none
    QTest::addColumn<QString>("message");
    QTest::newRow("no port: refused, naming both")
        << QStringList{"recover"} << 1 << 0 << "Several devices are in their upgrade mode at once (USB ports 1-1, 1-2)";
    QTest::newRow("the second bar's port") << QStringList{"recover", "1-2"} << 0 << 2 << "";
    QTest::newRow("the first bar's port") << QStringList{"recover", "1-1"} << 0 << 1 << "";
    QTest::newRow("no port path") << QStringList{"recover", "sg1"} << 2 << 0 << "\"sg1\" is no USB port path";
}

// Two bars in their boot loaders at once: `recover` takes the one whose
// USB port it is given, and without one touches neither.
void TestOriactlUpgrade::recoverAmongSeveralBars()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(int, recovered);
    QFETCH(QString, message);
    const int second = system().plugVideoBar(kFamily);
    const auto first = system().enterBootLoader(m_bar, simbar::BootStage::UBoot);
    const auto other = system().enterBootLoader(second, simbar::BootStage::UBoot);
    const Result result = run(arguments << SamplePackage);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(first->commands().empty(), recovered != 1);
    QCOMPARE(other->commands().empty(), recovered != 2);
}

void TestOriactlUpgrade::badPackageIsRefusedBeforeTheBar_data()
{
    QTest::addColumn<Changes>("changes");  // to the sample package
    QTest::addColumn<QString>("message");
    const QString format = QStringLiteral("The format of firmware file is not correct.");
    QTest::newRow("image outside the package") << Changes{{"auto_update.txt", "setenv a 1\ntftp 0x0 ../../../etc/passwd\n"}} << format;
    QTest::newRow("image the package lacks") << Changes{{"auto_update.txt", "setenv a 1\ntftp 0x0 nothing.bin\n"}} << format;
    QTest::newRow("folder named as an image") << Changes{{"auto_update.txt", "setenv a 1\ntftp 0x0 scripts\n"}} << format;
    QTest::newRow("image without an address") << Changes{{"auto_update.txt", "setenv a 1\ntftp kernel\n"}} << format;
    QTest::newRow("line of 1 MB") << Changes{{"auto_update.txt", "setenv a " + QByteArray(1000000, 'x') + "\n"}} << format;
    QTest::newRow("script that runs itself") << Changes{{"auto_update.txt", "setenv a 1\nestar auto_update.txt\n"}} << format;
    QTest::newRow("nested scripts that never end") << nestedScriptBomb() << format;
    QTest::newRow("nested script the package lacks") << Changes{{"scripts/system.txt", QByteArray()}} << format;
    QTest::newRow("empty script") << Changes{{"auto_update.txt", ""}} << format;
    QTest::newRow("script of comments") << Changes{{"auto_update.txt", "# nothing\n% to do\n"}} << format;
    QTest::newRow("no script") << Changes{{"auto_update.txt", QByteArray()}} << format;
    QTest::newRow("second audio image") << Changes{{"old.DFU", QByteArray(30, 'a')}} << format;
    QTest::newRow("empty audio image") << Changes{{"xmos.dfu", ""}} << format;
    QTest::newRow("audio image beyond its bound") << Changes{{"xmos.dfu", QByteArray((4 << 20) + 1, 'a')}} << format;
    QTest::newRow("system image of another model")
        << Changes{{"miservice.ubifs", "model=ORBIT 200\nfirmware_version=1.4.0\n"}}
        << QStringLiteral("The upgrade version does not match this device.");
    QTest::newRow("system image of no model") << Changes{{"miservice.ubifs", "firmware_version=1.4.0\n"}}
                                              << QStringLiteral("The upgrade file is corrupted.");
    // The model is read from a system image the script does not flash.
    QTest::newRow("system image not flashed")
        << Changes{{"scripts/system.txt", "tftp 0x21000000 kernel\nnand write 0x21000000 KERNEL ${filesize}\n"}}
        << format;
    QTest::newRow("script lines ended by carriage returns")
        << Changes{{"auto_update.txt", "setenv ota_upgrade_status 1\restar scripts/system.txt\rsaveenv\rreset\r"}}
        << format;
    QTest::newRow("ESTAR") << Changes{{"auto_update.txt", "setenv a 1\nESTAR scripts/system.txt\nreset\n"}} << format;
}

// Everything that can be checked about a package is checked before the
// bar is touched: its audio module gets nothing, it never enters its boot
// loader, and the refusal is one line with exit status 1.
void TestOriactlUpgrade::badPackageIsRefusedBeforeTheBar()
{
    QFETCH(Changes, changes);
    QFETCH(QString, message);
    QTemporaryDir work;
    const QString package = derivePackage(SamplePackage, work.path(), QStringLiteral("bad"), changes);
    QVERIFY(!package.isEmpty());
    const simbar::VersionTriple before = system().bar(m_bar)->firmwareVersion();
    QElapsedTimer checking;
    checking.start();
    const Result result = run({QStringLiteral("upgrade"), package});
    QVERIFY2(checking.elapsed() < 10000, qPrintable(QString::number(checking.elapsed())));
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
    QVERIFY(!result.out.contains(QStringLiteral("audio module")));
    QCOMPARE(int(system().bar(m_bar)->receivedAudioImageSize()), 0);
    QVERIFY(!system().bootLoader(m_bar));
    QCOMPARE(system().bar(m_bar)->firmwareVersion().minor, before.minor);
}

// The folder's message names its problem already: the reason is not said again.
void TestOriactlUpgrade::unusablePackageFolderIsSaidOnce()
{
    QTemporaryDir work;
    const QString package = derivePackage(SamplePackage, work.path(), QStringLiteral("good"), Changes{});
    QVERIFY(!package.isEmpty());
    QDir().rmdir(packageFolder());  // empty, when an earlier case made it
    QFile blocker(packageFolder());  // a file where the package folder goes
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Result result = run({QStringLiteral("upgrade"), package});
    QVERIFY(QFile::remove(packageFolder()));
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
    QCOMPARE(result.err.count(QStringLiteral("cannot create the folder ") + packageFolder()), 1);
    QVERIFY(!system().bootLoader(m_bar));
}

void TestOriactlUpgrade::hostileArchiveIsRefusedBeforeTheBar_data()
{
    QTest::addColumn<Changes>("changes");  // to the sample package
    QTest::addColumn<int>("format");       // archivewriter::Format
    QTest::addColumn<QByteArray>("passphrase");
    QTest::addColumn<QString>("message");
    const QString format = QStringLiteral("The format of firmware file is not correct.");
    Changes manyEntries;
    for (int i = 0; i < 4096; ++i)
        manyEntries.insert(QStringLiteral("boot/%1").arg(i), "x");
    QTest::newRow("more than 4096 entries") << manyEntries << int(archivewriter::Format::Zip) << QByteArray() << format;
    QTest::newRow("a tar") << Changes() << int(archivewriter::Format::Tar) << QByteArray() << format;
    QTest::newRow("a 7z") << Changes() << int(archivewriter::Format::SevenZip) << QByteArray() << format;
    QTest::newRow("encrypted") << Changes() << int(archivewriter::Format::Zip) << QByteArray("secret")
                               << QStringLiteral("The upgrade file holds an encrypted entry");
}

// The archive itself refused: the bar gets nothing and the run folder goes.
void TestOriactlUpgrade::hostileArchiveIsRefusedBeforeTheBar()
{
    QFETCH(Changes, changes);
    QFETCH(int, format);
    QFETCH(QByteArray, passphrase);
    QFETCH(QString, message);
    QTemporaryDir work;
    archivewriter::Options options;
    options.format = archivewriter::Format(format);
    options.passphrase = passphrase;
    const QString package = derivePackage(SamplePackage, work.path(), QStringLiteral("hostile"), changes, options);
    QVERIFY(!package.isEmpty());
    const simbar::VersionTriple before = system().bar(m_bar)->firmwareVersion();
    const Result result = run({QStringLiteral("upgrade"), package});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY2(!result.err.contains(QStringLiteral("7-Zip")), qPrintable(result.err));
    QCOMPARE(int(system().bar(m_bar)->receivedAudioImageSize()), 0);
    QVERIFY(!system().bootLoader(m_bar));
    QCOMPARE(system().bar(m_bar)->firmwareVersion().minor, before.minor);
}

// A zip made on Windows, its folders separated by backslashes, upgrades the
// bar as the sample does.
void TestOriactlUpgrade::backslashPackageUpgrades()
{
    QTemporaryDir work;
    const QString package = derivePackage(SamplePackage, work.path(), QStringLiteral("windows"), Changes(),
                                          archivewriter::Options(), true);
    QVERIFY(!package.isEmpty());
    const Result result = run({QStringLiteral("upgrade"), package});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QVERIFY(result.out.contains(QStringLiteral("Upgrade done.\n")));
}

void TestOriactlUpgrade::signalDuringTheCheckEndsTheRun_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// A signal while the package is unpacked ends the run at once, its run
// folder removed (cleanup() looks), and the bar untouched.
void TestOriactlUpgrade::signalDuringTheCheckEndsTheRun()
{
    QFETCH(int, signal);
    QElapsedTimer sinceSignal;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!sinceSignal.isValid() && !leftInThePackageFolder().isEmpty()) {
            sinceSignal.start();
            std::raise(signal);
        }
    });
    watch.start(1);
    // 200 MB of zeros behind a package's entries.
    const Result result = run({QStringLiteral("upgrade"), QStringLiteral(ORIA_TEST_ARCHIVES "/slow.zip")});
    watch.stop();
    QVERIFY(sinceSignal.isValid());
    QVERIFY2(sinceSignal.elapsed() < 1000, qPrintable(QString::number(sinceSignal.elapsed())));
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("the package check was stopped")), qPrintable(result.err));
    QCOMPARE(int(system().bar(m_bar)->receivedAudioImageSize()), 0);
    QVERIFY(!system().bootLoader(m_bar));
}

// A recovery whose package has no first-stage loader cannot use the one an
// earlier package brought: each run sees its own files only.
void TestOriactlUpgrade::recoveryUsesOnlyItsOwnPackage()
{
    QTemporaryDir work;
    const QString extra = derivePackage(SamplePackage, work.path(), QStringLiteral("extra"),
                                        {{"notes.txt", "an entry no later run may see"}});
    QCOMPARE(run({QStringLiteral("upgrade"), extra}).status, 0);
    QCOMPARE(leftInThePackageFolder(), QStringList());

    const auto loader = system().enterBootLoader(m_bar, simbar::BootStage::Rom);
    QVERIFY(loader);
    const QString withoutUpdater =
        derivePackage(SamplePackage, work.path(), QStringLiteral("no-updater"), {{"usb_updater.bin", QByteArray()}});
    const Result result = run({QStringLiteral("recover"), withoutUpdater});
    QCOMPARE(result.status, 1);
    QVERIFY(loader->rawImage().isEmpty());
    QVERIFY(loader->commands().empty());
}

// Ctrl-C while the audio image is sent: the transfer ends between two
// packets, without the end packet, and oriactl ends.
void TestOriactlUpgrade::interruptDuringTheAudioImage()
{
    QTemporaryDir work;
    const int imageSize = 2 << 20;
    const QString package =
        derivePackage(SamplePackage, work.path(), QStringLiteral("large-audio"), {{"xmos.dfu", QByteArray(imageSize, 'a')}});
    const auto bar = system().bar(m_bar);
    QElapsedTimer sinceInterrupt;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!sinceInterrupt.isValid() && bar->receivedAudioImageSize() > 0) {
            sinceInterrupt.start();
            std::raise(SIGINT);
        }
    });
    watch.start(1);
    const Result result = run({QStringLiteral("upgrade"), package});
    watch.stop();
    QVERIFY(sinceInterrupt.isValid());
    qInfo() << "oriactl ended" << sinceInterrupt.elapsed() << "ms after Ctrl-C";
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith(QStringLiteral("oriactl: stopping the upgrade\n")), qPrintable(result.err));
    // The module, given no end packet, keeps its firmware.
    QVERIFY(int(bar->receivedAudioImageSize()) < imageSize);
    QVERIFY(!system().bootLoader(m_bar));
}

void TestOriactlUpgrade::check_data()
{
    QTest::addColumn<int>("stage");  // -1: the bar is a camera
    QTest::addColumn<bool>("unopenable");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("camera") << -1 << false << 0 << "ok         camera sim-video-1: this user may open it\n";
    QTest::newRow("camera, boot loaders not openable") << -1 << true << 0 << "ok       bar: 1-1 (QX KV05-000 Video Bar): a camera\n";
    QTest::newRow("ROM") << int(simbar::BootStage::Rom) << false << 0
                         << "ok       bar: 1-1 (QX KV05-000 Video Bar): in its boot stage ROM\n";
    QTest::newRow("u-Boot, not openable") << int(simbar::BootStage::UBoot) << true << 1
                                          << "PROBLEM    upgrade port sim-msd-1: this user may not open it: Permission denied (errno 13)\n"
                                             "           fix: the installed rules give the access to the user of the active local "
                                             "session when the bar appears: unplug and re-plug it while logged in at the computer; "
                                             "or as root, until the bar leaves the bus: setfacl -m u:user:rw sim-msd-1\n";
}

// A bar in a boot stage is found by what its node reports, and a node this
// user may not open fails the check with the fix; --json says the same.
void TestOriactlUpgrade::check()
{
    QFETCH(int, stage);
    QFETCH(bool, unopenable);
    QFETCH(int, status);
    QFETCH(QString, line);
    if (stage >= 0)
        QVERIFY(system().enterBootLoader(m_bar, simbar::BootStage(stage)));
    system().setBootLoadersUnopenable(unopenable);
    const Result text = run({QStringLiteral("check")});
    QCOMPARE(text.status, status);
    QVERIFY2(text.out.contains(line), qPrintable(text.out));
    QVERIFY(!text.out.contains(QStringLiteral("7-Zip")));  // the program reads packages itself

    const Result json = run({QStringLiteral("check"), QStringLiteral("--json")});
    QCOMPARE(json.status, status);
    const QJsonObject answer = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(answer[QStringLiteral("ok")].toBool(), status == 0);
    int problems = 0;
    for (const QJsonValue& check : answer[QStringLiteral("checks")].toArray()) {
        if (check[QStringLiteral("ok")].toBool())
            continue;
        ++problems;
        QCOMPARE(check[QStringLiteral("bar")].toString(), QStringLiteral("1-1"));
        QVERIFY(check[QStringLiteral("fix")].toString().contains(QStringLiteral("rules give the access")));
    }
    QCOMPARE(problems, status);
}

QTEST_GUILESS_MAIN(TestOriactlUpgrade)
#include "test_oriactl_upgrade.moc"
