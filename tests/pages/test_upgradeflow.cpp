// The firmware upgrade as the user drives it: the Support page's button,
// the file dialog, the confirmation, the progress and the outcome; and the
// recovery of a bar stuck in its boot loader through the offer the window
// makes when the watcher reports it. The worker's and the watcher's pauses
// are compressed a hundredfold through the upgrade's sleep seam, which can
// also hold both threads still while a test acts on the window.
#include "simwindowrig.h"

#include <QAbstractButton>
#include <QDate>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QScopeGuard>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "app/language.h"
#include "tests/ui/windowblockedwatch.h"
#include "platform/sim/simulatorwindow.h"
#include "ui/formabnormal.h"
#include "ui/formupgrade.h"
#include "ui/restartwatch.h"
#include "upgrade/barlock.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradethread.h"

namespace {

const QString SamplePackage = QStringLiteral(ORIA_SAMPLE_PACKAGE);
// 200 MB of zeros behind a package's entries: seconds of unpacking.
const QString SlowPackage = QStringLiteral(ORIA_TEST_ARCHIVES "/slow.zip");
const QString Done = QStringLiteral("<h3> Upgrade is done! </h3>\r\n The device is initializing, don't power off.");
const QString Failed = QStringLiteral("<h3>Upgrade Failed! </h3>\r\n Please unplug and re-plug the device and try again.");
const QString Locked = QStringLiteral("<h3>Unable to upgrade. </h3>\r\n Another program is upgrading this device.");
const QString LockedElsewhere =
    QStringLiteral("<h3>Unable to upgrade. </h3>\r\n Another program is upgrading a device on this computer.");
const QString NoExit = QStringLiteral("Cannot exit during the upgrade process!");
const QString LanguageQuestion = QStringLiteral("VelQuarin Oria needs to restart to switch the default language.");
const QString AbnormalReport = QStringLiteral("Detect camera abnormal, state:");
const QString RecoveryStarts = QStringLiteral("Enter the upgrade process of the camera in an abnormal state.");

// oria-sim's two windows, each watched for the modal dialogs that block it.
struct SimulatorBeside
{
    SimulatorWindow simulator;
    WindowBlockedWatch simulatorWatch;
    WindowBlockedWatch mainWatch;

    explicit SimulatorBeside(SimWindowRig& rig)
        : simulator(rig.system())
    {
        simulator.show();
        simulator.installEventFilter(&simulatorWatch);
        MainWindow& window = rig.open();
        window.installEventFilter(&mainWatch);
        window.show();
    }
};

}  // namespace

// How a bar came to sit in its boot loader.
enum class Interruption {
    PluggedInStuck,  // an earlier upgrade left it there before the program started
    LoaderSilent,    // the window's upgrade: the boot loader never answers
    LoaderLate,      // the window's upgrade: the boot loader shows after the upgrade gave up
};
Q_DECLARE_METATYPE(Interruption)

class TestUpgradeFlow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void upgradeFromTheSupportPage();
    void failedUpgradeLeavesTheUpgradingState_data();
    void failedUpgradeLeavesTheUpgradingState();
    void rejectedConfirmationRemovesTheUnpackedFiles();
    void refusedPackageIsSaidAndNothingStarts_data();
    void refusedPackageIsSaidAndNothingStarts();
    void windowAnswersWhileAPackageIsChecked();
    void closingWhileAPackageIsCheckedCancelsTheCheck();
    void upgradeOfALockedBarIsRefused_data();
    void upgradeOfALockedBarIsRefused();
    void noOfferWhileAnotherProgramDrivesABootLoader();
    void stuckBarIsOfferedAndRecovered_data();
    void stuckBarIsOfferedAndRecovered();
    void reportWhileTheOfferIsOpenIsIgnored_data();
    void reportWhileTheOfferIsOpenIsIgnored();
    void windowLeavesTheBarToTheUpgrade();
    void simulatorUsableWhileTheOfferIsOpen();
    void simulatorUsableWhileTheFileChooserIsOpen();
    void barUnpluggedDuringTheAudioModule();
    void upgradedBarIsKeptWhileItRestarts_data();
    void upgradedBarIsKeptWhileItRestarts();

private:
    // Answers the file dialog with `m_package`, the confirmation with OK
    // (or Cancel) and the first recovery offer with Upgrade; a dialog of
    // the class `m_holdOpen` names stays open until the watcher has
    // reported a second time.
    void answerDialogs();
    // Started (the start is logged) and not yet reported.
    static bool upgrading()
    {
        return SimWindowRig::logCount("upgrade started:") > SimWindowRig::logCount("upgrade report:");
    }

    // Nothing of any run's package stays behind.
    bool packageFolderEmpty() const
    {
        return QDir(packageFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    }
    // The window's, this run's own.
    QString packageFolder() const { return m_runtime.filePath(QStringLiteral("package")); }

    QTemporaryDir m_runtime;
    std::unique_ptr<SimWindowRig> m_rig;
    QString m_package;  // the file dialog's answer
    QTimer m_answerer;
    bool m_confirm = true;
    int m_offers = 0;
    int m_confirmations = 0;
    QString m_confirmationText;  // the last confirmation's
    int m_closeAttempts = 0;
    QByteArray m_holdOpen;
    std::function<void()> m_onOffer;  // runs as the recovery offer is answered
    std::function<void()> m_onChooser;  // runs as the file chooser is answered
    // While set, every pause of the worker and the watcher waits (bounded).
    std::atomic_bool m_holdThreads{false};
};

void TestUpgradeFlow::initTestCase()
{
    // The upgrade locks and the unpacked packages of this run, apart from
    // any other run's (one that was killed leaves its package behind).
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
}

void TestUpgradeFlow::init()
{
    const auto clock = [this](int milliseconds) {
        QElapsedTimer held;
        held.start();
        while (m_holdThreads && held.elapsed() < 20000)
            QThread::msleep(1);
        QThread::msleep(static_cast<unsigned long>(milliseconds / 100));
    };
    m_rig = std::make_unique<SimWindowRig>(UpgradeSetup{packageFolder(), clock});
    m_confirm = true;
    m_offers = m_confirmations = m_closeAttempts = 0;
    m_holdOpen.clear();
    m_onOffer = nullptr;
    m_onChooser = nullptr;
    m_package = SamplePackage;
    connect(&m_answerer, &QTimer::timeout, this, &TestUpgradeFlow::answerDialogs, Qt::UniqueConnection);
    m_answerer.start(5);
}

void TestUpgradeFlow::cleanup()
{
    m_answerer.stop();
    m_holdThreads = false;
    m_rig.reset();
    QTRY_VERIFY(packageFolderEmpty());
}

// Each dialog is answered once, from the event loop (a dialog opened by an
// answer runs its own loop, in which this timer does not fire again).
void TestUpgradeFlow::answerDialogs()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->property("answered").toBool())
            continue;
        if (!m_holdOpen.isEmpty() && top->inherits(m_holdOpen) && SimWindowRig::logCount(AbnormalReport) < 2)
            continue;
        QPushButton* answer = nullptr;
        if (auto* files = qobject_cast<QFileDialog*>(top)) {
            if (m_onChooser)
                m_onChooser();
            // The chooser fills in its file name field only while the field
            // has no focus, and it may have taken it by now.
            if (QWidget* focused = files->focusWidget())
                focused->clearFocus();
            files->selectFile(m_package);
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        } else if (qobject_cast<FormUpgrade*>(top)) {
            ++m_confirmations;
            if (auto* prompt = top->findChild<QTextEdit*>("textEditPrompt"))
                m_confirmationText = prompt->toPlainText();
            answer = top->findChild<QPushButton*>(m_confirm ? "btnOK" : "btnCancel");
        } else if (qobject_cast<FormAbnormal*>(top)) {
            // Only the first offer is taken: a later one is declined, so
            // that a test sees it instead of running into a second package.
            ++m_offers;
            if (m_onOffer)
                m_onOffer();
            answer = top->findChild<QPushButton*>(m_offers == 1 ? "btnUpgrade" : "btnCancel");
        } else {
            continue;
        }
        top->setProperty("answered", true);
        if (answer)
            QMetaObject::invokeMethod(answer, "click", Qt::QueuedConnection);
    }
}

void TestUpgradeFlow::upgradeFromTheSupportPage()
{
    const int barId = m_rig->system().plugVideoBar(0);
    MainWindow& window = m_rig->open();
    auto* progress = m_rig->widget<QProgressBar>("progressBarUpdate");
    // The run waits at its first pause until the window has been looked at:
    // a quick one could otherwise end within the wait that saw the answer,
    // before the checks below.
    m_holdThreads = true;
    // What the bar shows: the bytes the bar took, never going back, never
    // the end before the report, and the step it is in.
    QVector<int> shown;
    QStringList steps;
    connect(progress, &QProgressBar::valueChanged, this, [&](int value) {
        shown << value;
        steps << progress->format();
    });
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QTRY_COMPARE(m_confirmations, 1);
    // The version of the system image the script flashes.
    QVERIFY2(m_confirmationText.contains(QStringLiteral("Firmware version to be installed: 1.4.0")),
             qPrintable(m_confirmationText));
    QVERIFY(upgrading());
    QVERIFY(!progress->isHidden());
    QVERIFY(!m_rig->widget<QWidget>("stackedWidgetControl")->isEnabled());

    // Closing is refused and the upgrade goes on.
    window.close();
    QVERIFY(m_rig->messageBoxes().contains(NoExit));

    m_holdThreads = false;
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading(), 30000);
    QVERIFY(m_rig->messageBoxes().contains(Done));
    QVERIFY(progress->isHidden());
    QCOMPARE(progress->value(), 0);
    // The box closes itself; the page keeps the outcome.
    auto* outcome = m_rig->widget<QLabel>("labelLastUpgrade");
    QVERIFY(!outcome->isHidden());
    QVERIFY2(outcome->text().startsWith(QStringLiteral("Last upgrade: done, %1").arg(QDate::currentDate().toString(Qt::ISODate))),
             qPrintable(outcome->text()));
    QVERIFY(outcome->text().endsWith(QStringLiteral("The device is initializing, don't power off.")));
    QVERIFY(packageFolderEmpty());
    QCOMPARE(int(m_rig->system().bar(barId)->receivedAudioImageSize()), 54);
    const int reported = int(shown.indexOf(100));
    QVERIFY2(reported > 1, qPrintable(QString::number(reported)));
    QVERIFY(std::is_sorted(shown.begin(), shown.begin() + reported));
    QVERIFY(shown.at(reported - 1) >= 50 && shown.at(reported - 1) < 100);
    QVERIFY(steps.filter(QStringLiteral("Writing the camera's firmware")).size() > 0);

    // The bar boots back with the new firmware, and the window opens it again.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->widget<QLabel>("labelDevVer")->text(), QStringLiteral("V1.4.0"), 10000);
    QVERIFY(m_rig->widget<QWidget>("stackedWidgetControl")->isEnabled());

    // The next upgrade clears the last outcome as it starts.
    m_holdThreads = true;
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QTRY_COMPARE(m_confirmations, 2);
    QVERIFY(upgrading());
    QVERIFY(outcome->isHidden());
    m_holdThreads = false;
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading(), 30000);
    QVERIFY(!outcome->isHidden());
}

void TestUpgradeFlow::failedUpgradeLeavesTheUpgradingState_data()
{
    QTest::addColumn<bool>("permissionMissing");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("message");
    QTest::newRow("boot loader never shows") << false << false << Failed;
    // Re-plugging would not help here: the box says what is missing.
    QTest::newRow("boot loader not openable")
        << true << false << QStringLiteral("<h3>Upgrade Failed! </h3>\r\n %1").arg(UpgradeThread::permissionMissingMessage());
    QTest::newRow("boot loader not openable, in Chinese")
        << true << true << QStringLiteral("无法打开设备的升级端口：当前用户没有打开它的权限。本程序的 udev 规则会授予此权限");
}

void TestUpgradeFlow::failedUpgradeLeavesTheUpgradingState()
{
    QFETCH(bool, permissionMissing);
    QFETCH(bool, chinese);
    QFETCH(QString, message);
    QTranslator translator;
    if (chinese) {
        QVERIFY(translator.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    const int barId = m_rig->system().plugVideoBar(0);
    m_rig->open();
    if (permissionMissing)
        m_rig->system().setBootLoadersUnopenable(true);
    else
        m_rig->system().setUpgradeModeArrivalListings(1 << 20);  // never shows as a mass-storage device
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    // A bar that cannot be opened fails within one poll of upgrading().
    QTRY_VERIFY(SimWindowRig::logCount("upgrade started:") > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading(), 30000);
    QVERIFY2(m_rig->messageBoxes().contains(message) || (chinese && m_rig->messageBoxes().join(" | ").contains(message)),
             qPrintable(m_rig->messageBoxes().join(" | ")));
    QVERIFY(!m_rig->messageBoxes().contains(Done));
    QVERIFY(m_rig->widget<QProgressBar>("progressBarUpdate")->isHidden());
    QVERIFY(packageFolderEmpty());
    Q_UNUSED(barId);

    // The page keeps the failure and its message until the next upgrade starts.
    auto* outcome = m_rig->widget<QLabel>("labelLastUpgrade");
    QVERIFY(!outcome->isHidden());
    const QString body = message.section(QStringLiteral("</h3>"), 1).simplified();
    QVERIFY2(outcome->text().contains(chinese ? message : body), qPrintable(outcome->text()));
    QVERIFY(outcome->text().contains(chinese ? QStringLiteral("失败") : QStringLiteral("failed")));
}

void TestUpgradeFlow::upgradeOfALockedBarIsRefused_data()
{
    QTest::addColumn<bool>("bootLoaders");  // the lock oriactl holds: this bar's or the boot loaders'
    QTest::addColumn<QString>("message");
    QTest::newRow("this bar's") << false << Locked;
    // Another bar's upgrade or a recovery: in their boot loaders the bars
    // cannot be told apart.
    QTest::newRow("the boot loaders'") << true << LockedElsewhere;
}

void TestUpgradeFlow::upgradeOfALockedBarIsRefused()
{
    QFETCH(bool, bootLoaders);
    QFETCH(QString, message);
    const int barId = m_rig->system().plugVideoBar(0);
    m_rig->open();
    const QString id =
        m_rig->widget<QListWidget>("listWidgetCamera")->item(0)->data(Qt::UserRole + 2).toString();  // the camera id
    QVERIFY(!id.isEmpty());
    {
        // oriactl, say, upgrades a bar.
        BarLock other(bootLoaders ? BarLock::bootLoaderId() : id);
        QVERIFY(other.tryLock());
        m_rig->widget<QPushButton>("btnUpgrade")->click();
        QTRY_VERIFY(m_rig->messageBoxes().contains(message));
        QVERIFY(m_rig->widget<QPushButton>("btnUpgrade")->isEnabled());
        QCOMPARE(SimWindowRig::logCount("upgrade report:"), 0);
        QCOMPARE(int(m_rig->system().bar(barId)->receivedAudioImageSize()), 0);
    }
    // Its holder gone, the window upgrades the bar and lets the lock go at the end.
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->messageBoxes().contains(Done), 30000);
    BarLock after(id);
    QVERIFY(after.tryLock());
}

// A bar in its boot loader while another program holds the boot loaders'
// lock is in the middle of that program's upgrade: it is not offered for
// recovery until that program lets go.
void TestUpgradeFlow::noOfferWhileAnotherProgramDrivesABootLoader()
{
    SimSystem& system = m_rig->system();
    const int barId = system.plugVideoBar(0);
    system.enterBootLoader(barId, simbar::BootStage::UBoot);
    {
        BarLock oriactl(BarLock::bootLoaderId());
        QVERIFY(oriactl.tryLock());
        m_rig->open();
        QTRY_VERIFY_WITH_TIMEOUT(SimWindowRig::logCount(AbnormalReport) >= 2, 10000);
        QCOMPARE(m_offers, 0);
        QVERIFY(SimWindowRig::logCount("no recovery offered") >= 2);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_offers > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading() && m_rig->messageBoxes().contains(Done), 30000);
}

void TestUpgradeFlow::rejectedConfirmationRemovesTheUnpackedFiles()
{
    m_rig->system().plugVideoBar(0);
    m_rig->open();
    m_confirm = false;
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QTRY_COMPARE(m_confirmations, 1);
    QVERIFY(!upgrading());
    QVERIFY(SimWindowRig::logCount("FormUpgrade rejected.") == 1);
    QVERIFY(packageFolderEmpty());
    QVERIFY(m_rig->widget<QPushButton>("btnUpgrade")->isEnabled());
}

void TestUpgradeFlow::refusedPackageIsSaidAndNothingStarts_data()
{
    QTest::addColumn<QString>("barName");
    QTest::addColumn<QString>("package");  // empty: the sample
    QTest::addColumn<bool>("folderUnusable");  // a file where the package folder goes
    QTest::addColumn<QString>("message");      // "%1": the package folder
    // Listed as the family's (its name holds "KV05"), of model 0 (QX-T48-000).
    QTest::newRow("a bar of model 0") << "QX KV05 QX-T48-000 Room" << QString() << false
                                      << "<h3>Unable to upgrade. </h3>\r\n The upgrade version does not match this device.";
    QTest::newRow("not a package") << QString() << QCoreApplication::applicationFilePath() << false
                                   << "<h3>Unable to upgrade. </h3>\r\n The format of firmware file is not correct.";
    QTest::newRow("package folder unusable") << QString() << QString() << true
                                             << "<h3>Unable to upgrade. </h3>\r\n cannot create the folder %1";
}

// Whatever the check refuses, the window says why and stays idle: no
// confirmation, no upgrade, nothing unpacked left behind.
void TestUpgradeFlow::refusedPackageIsSaidAndNothingStarts()
{
    QFETCH(QString, barName);
    QFETCH(QString, package);
    QFETCH(bool, folderUnusable);
    QFETCH(QString, message);
    if (barName.isEmpty())
        m_rig->system().plugVideoBar(0);
    else
        m_rig->plugBar(barName);
    m_rig->open();
    if (!package.isEmpty())
        m_package = package;
    if (folderUnusable) {
        QVERIFY(QDir(packageFolder()).removeRecursively());
        QVERIFY(QFile(packageFolder()).open(QIODevice::WriteOnly));
    }
    const auto removeFile = qScopeGuard([this, folderUnusable] {
        if (folderUnusable)
            QFile::remove(packageFolder());
    });
    auto* button = m_rig->widget<QPushButton>("btnUpgrade");
    button->click();
    const QString expected = message.contains(QLatin1String("%1")) ? message.arg(packageFolder()) : message;
    QTRY_VERIFY2_WITH_TIMEOUT(m_rig->messageBoxes().contains(expected), qPrintable(m_rig->messageBoxes().join(" | ")),
                              30000);
    QTRY_VERIFY(button->isEnabled());
    QCOMPARE(m_confirmations, 0);
    QVERIFY(!upgrading());
    QCOMPARE(SimWindowRig::logCount("upgrade started:"), 0);
    QVERIFY(packageFolderEmpty());
}

// The package is unpacked and checked off the GUI thread: the window keeps
// answering (a timer keeps firing) and shows that it is busy until the
// confirmation comes.
void TestUpgradeFlow::windowAnswersWhileAPackageIsChecked()
{
    const int barId = m_rig->system().plugVideoBar(0);
    m_rig->open();
    m_package = SlowPackage;
    m_confirm = false;
    auto* button = m_rig->widget<QPushButton>("btnUpgrade");
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    bool busyShown = false;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (sinceTick.isValid())
            longestGap = qMax(longestGap, sinceTick.elapsed());
        sinceTick.start();
        ++ticks;
        busyShown = busyShown || (!button->isEnabled() && QApplication::overrideCursor());
    });
    QElapsedTimer checking;
    checking.start();
    ticker.start(20);
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_confirmations == 1, 60000);
    ticker.stop();
    qInfo() << "package checked in" << checking.elapsed() << "ms;" << ticks << "ticks, the longest gap" << longestGap << "ms";
    QVERIFY(busyShown);
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
    QTRY_VERIFY(button->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!upgrading());
    QCOMPARE(int(m_rig->system().bar(barId)->receivedAudioImageSize()), 0);
}

// Closing the window while a package is checked stops the check (the
// unpacking ends) and nothing of the package stays behind.
void TestUpgradeFlow::closingWhileAPackageIsCheckedCancelsTheCheck()
{
    m_rig->system().plugVideoBar(0);
    MainWindow& window = m_rig->open();
    m_package = SlowPackage;
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QTRY_VERIFY(!m_rig->widget<QPushButton>("btnUpgrade")->isEnabled());
    QTest::qWait(100);  // the package is being unpacked
    QElapsedTimer closing;
    closing.start();
    QVERIFY(window.close());
    QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(!QApplication::overrideCursor());
    QTest::qWait(100);
    QVERIFY(m_rig->messageBoxes().isEmpty());
    QCOMPARE(m_confirmations, 0);
    QVERIFY(packageFolderEmpty());
}

void TestUpgradeFlow::stuckBarIsOfferedAndRecovered_data()
{
    QTest::addColumn<int>("stage");  // the boot stage the bar is left in
    QTest::addColumn<Interruption>("interruption");
    QTest::newRow("plugged in stuck in ROM") << int(simbar::BootStage::Rom) << Interruption::PluggedInStuck;
    QTest::newRow("plugged in stuck in the Updater") << int(simbar::BootStage::Updater) << Interruption::PluggedInStuck;
    QTest::newRow("plugged in stuck in u-Boot") << int(simbar::BootStage::UBoot) << Interruption::PluggedInStuck;
    QTest::newRow("upgrade, boot loader never answers") << int(simbar::BootStage::UBoot) << Interruption::LoaderSilent;
    QTest::newRow("upgrade, boot loader shows too late") << int(simbar::BootStage::UBoot) << Interruption::LoaderLate;
}

// A bar left in a boot stage, by an earlier upgrade or by the window's own,
// is reported by the watcher and offered for recovery once (the reports
// that come while an upgrade runs are ignored); the recovery upgrades it
// from the package, and it boots back with the new firmware.
void TestUpgradeFlow::stuckBarIsOfferedAndRecovered()
{
    QFETCH(int, stage);
    QFETCH(Interruption, interruption);
    SimSystem& system = m_rig->system();
    const int barId = system.plugVideoBar(0);
    if (interruption == Interruption::PluggedInStuck)
        system.enterBootLoader(barId, simbar::BootStage(stage));
    m_rig->open();

    if (interruption != Interruption::PluggedInStuck) {
        if (interruption == Interruption::LoaderLate)
            system.setUpgradeModeArrivalListings(1 << 20);
        auto silencing = std::make_shared<QMetaObject::Connection>();
        if (interruption == Interruption::LoaderSilent)
            *silencing = connect(&system, &SimSystem::devicesChanged, this, [&system, barId, silencing] {
                if (const auto loader = system.bootLoader(barId)) {
                    loader->failNextTransfers(1 << 20, status::TimedOut);
                    disconnect(*silencing);
                }
            });
        m_rig->widget<QPushButton>("btnUpgrade")->click();
        QTRY_VERIFY(upgrading());
        QTRY_VERIFY_WITH_TIMEOUT(!upgrading(), 30000);
        QVERIFY(m_rig->messageBoxes().contains(Failed));
        QCOMPARE(m_offers, 0);
        // Plugged back by the person, the bar's boot loader answers.
        const auto loader = system.bootLoader(barId);
        QVERIFY(loader);
        if (interruption == Interruption::LoaderLate)
            loader->arriveAfterListings(0);
        else
            loader->clearFaults();
    }

    QTRY_VERIFY_WITH_TIMEOUT(m_offers > 0, 10000);
    QVERIFY(SimWindowRig::logCount(QStringLiteral("%1 %2").arg(AbnormalReport).arg(stage)) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading() && m_rig->messageBoxes().contains(Done), 30000);
    QCOMPARE(SimWindowRig::logCount(RecoveryStarts), 1);
    // Shown restarting, as after an upgrade, and opened once it is back.
    QCOMPARE(SimWindowRig::logCount("Waiting for the recovered bar to restart."), 1);
    QTRY_VERIFY_WITH_TIMEOUT(system.device(barId)->isPlugged(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->widget<QLabel>("labelDevVer")->text(), QStringLiteral("V1.4.0"), 10000);
    QCOMPARE(SimWindowRig::logCount("The upgraded bar is back:"), 1);
    QCOMPARE(m_offers, 1);
    QCOMPARE(m_confirmations, interruption == Interruption::PluggedInStuck ? 1 : 2);
}

void TestUpgradeFlow::reportWhileTheOfferIsOpenIsIgnored_data()
{
    QTest::addColumn<QByteArray>("openDialog");
    QTest::newRow("recovery offer") << QByteArray("FormAbnormal");
    QTest::newRow("its confirmation") << QByteArray("FormUpgrade");
}

// The watcher reports a bar that stays in its boot loader again after a
// minute. While a dialog of the recovery offer is still open, that report
// is logged and otherwise ignored: no second offer, no second run.
void TestUpgradeFlow::reportWhileTheOfferIsOpenIsIgnored()
{
    QFETCH(QByteArray, openDialog);
    m_holdOpen = openDialog;
    const int barId = m_rig->system().plugVideoBar(0);
    m_rig->system().enterBootLoader(barId, simbar::BootStage::UBoot);
    m_rig->open();
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading() && m_rig->messageBoxes().contains(Done), 30000);
    QVERIFY(SimWindowRig::logCount(AbnormalReport) >= 2);
    QCOMPARE(m_offers, 1);
    QCOMPARE(m_confirmations, 1);
    QCOMPARE(SimWindowRig::logCount(RecoveryStarts), 1);
    QCOMPARE(SimWindowRig::logCount("upgrade report:"), 1);
}

// While an upgrade runs (its threads held at their next pause), nothing
// takes the bar from the worker: the language switch is refused, a click on
// another bar in the list is ignored, and a bar plugged in meanwhile is
// listed only after the upgrade's end. The upgrade completes on its bar.
void TestUpgradeFlow::windowLeavesTheBarToTheUpgrade()
{
    SimSystem& system = m_rig->system();
    const int upgraded = system.plugVideoBar(0);
    const int other = system.plugVideoBar(0);
    m_rig->open();
    auto* list = m_rig->widget<QListWidget>("listWidgetCamera");
    QCOMPARE(list->count(), 2);
    m_holdThreads = true;
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    // The audio image is sent; the worker waits for the module's verdict.
    QTRY_COMPARE(int(system.bar(upgraded)->receivedAudioImageSize()), 54);

    const bool chinese = g_languageCN;
    m_rig->answerBoxesWith(false);  // a restart question, should one come, is declined
    m_rig->widget<QPushButton>("btnLanguage")->click();
    m_rig->answerBoxesWith(true);
    QVERIFY(m_rig->messageBoxes().contains(NoExit));
    QVERIFY(!m_rig->messageBoxes().contains(LanguageQuestion));
    QCOMPARE(g_languageCN, chinese);

    emit list->itemClicked(list->item(1));
    QCOMPARE(SimWindowRig::logCount("Camera list click ignored during the upgrade."), 1);
    // The keyboard is refused as the click is: the upgraded bar stays the selected one.
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QTRY_COMPARE(list->currentRow(), 0);
    QCOMPARE(SimWindowRig::logCount("Camera list click ignored during the upgrade."), 1);

    system.plugVideoBar(0);
    QTest::qWait(100);
    QCOMPARE(list->count(), 2);
    QVERIFY(upgrading());

    m_holdThreads = false;
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading(), 30000);
    QCOMPARE(m_rig->messageBoxes().last(), Done);
    QCOMPARE(int(system.bar(other)->receivedAudioImageSize()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->widget<QLabel>("labelDevVer")->text(), QStringLiteral("V1.4.0"), 10000);
}

// The recovery offer is modal to the main window alone: oria-sim's
// Simulator window stays usable, so that a fault can be armed on the stuck
// bar before the recovery starts (here: its boot loader fails everything).
void TestUpgradeFlow::simulatorUsableWhileTheOfferIsOpen()
{
    SimSystem& system = m_rig->system();
    const int barId = system.plugVideoBar(0);
    system.enterBootLoader(barId, simbar::BootStage::UBoot);
    SimulatorBeside beside(*m_rig);
    SimulatorWindow& simulator = beside.simulator;
    bool simulatorBlocked = true;
    bool mainBlocked = false;
    m_onOffer = [&] {
        simulatorBlocked = beside.simulatorWatch.blocked;
        mainBlocked = beside.mainWatch.blocked;
        simulator.findChild<QTableWidget*>()->selectRow(0);
        simulator.findChildren<QSpinBox*>().first()->setValue(100);
        for (QPushButton* button : simulator.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Fail next transfers"))
                QTest::mouseClick(button, Qt::LeftButton);
    };
    QTRY_VERIFY_WITH_TIMEOUT(m_offers > 0, 10000);
    QVERIFY(mainBlocked);
    QVERIFY(!simulatorBlocked);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->messageBoxes().contains(Failed), 30000);
}

// The file chooser too is modal to the main window alone.
void TestUpgradeFlow::simulatorUsableWhileTheFileChooserIsOpen()
{
    SimSystem& system = m_rig->system();
    system.plugVideoBar(0);
    SimulatorBeside beside(*m_rig);
    bool asked = false;
    bool simulatorBlocked = true;
    bool mainBlocked = false;
    m_confirm = false;
    m_onChooser = [&] {
        asked = true;
        simulatorBlocked = beside.simulatorWatch.blocked;
        mainBlocked = beside.mainWatch.blocked;
    };
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QTRY_COMPARE(m_confirmations, 1);
    QVERIFY(asked);
    QVERIFY(mainBlocked);
    QVERIFY(!simulatorBlocked);
}

// A bar unplugged while its audio module takes its image ends the run at
// once: a failure, not 150 status polls to a bar that is gone, and the
// window then shows it gone with no progress left moving.
void TestUpgradeFlow::barUnpluggedDuringTheAudioModule()
{
    SimSystem& system = m_rig->system();
    const int barId = system.plugVideoBar(0);
    system.bar(barId)->setAudioUpgradeOutcome(true, 1000);  // works for longer than the polls wait
    m_rig->open();
    auto* progress = m_rig->widget<QProgressBar>("progressBarUpdate");
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QTRY_VERIFY_WITH_TIMEOUT(SimWindowRig::logCount("Xmos Upgrade Checking...") > 0, 10000);
    system.unplug(barId);
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading(), 10000);
    QVERIFY(m_rig->messageBoxes().contains(Failed));
    QVERIFY2(SimWindowRig::logCount("Xmos Upgrade Checking...") < 10,
             qPrintable(QString::number(SimWindowRig::logCount("Xmos Upgrade Checking..."))));
    QVERIFY(!system.bootLoader(barId));
    QVERIFY(progress->isHidden());
    QTRY_COMPARE(m_rig->widget<QLabel>("labelState")->text(), QStringLiteral("DISCONNECTED"));
    QCOMPARE(m_rig->widget<QListWidget>("listWidgetCamera")->count(), 0);
}

void TestUpgradeFlow::upgradedBarIsKeptWhileItRestarts_data()
{
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("back with its new firmware") << true;
    QTest::newRow("not back in time") << false;
}

// With two bars, the upgraded one restarts after "Upgrade is done!": it
// stays the selected entry, greyed and marked restarting, and the other bar
// is not opened meanwhile. Back, it is opened with its new firmware; not
// back within the bound, the window says so and opens the other bar.
void TestUpgradeFlow::upgradedBarIsKeptWhileItRestarts()
{
    QFETCH(bool, comesBack);
    SimSystem& system = m_rig->system();
    system.plugVideoBar(0);
    system.plugVideoBar(0);
    system.setBootBackDelay(comesBack ? 1500 : 600000);
    MainWindow& window = m_rig->open();
    window.findChild<RestartWatch*>()->setBoundMs(comesBack ? 60000 : 1500);
    auto* list = m_rig->widget<QListWidget>("listWidgetCamera");
    auto* state = m_rig->widget<QLabel>("labelState");
    const auto currentId = [list] { return list->currentItem() ? list->currentItem()->data(Qt::UserRole + 2).toString() : QString(); };
    const QString upgraded = currentId();
    const QString other = list->item(1)->data(Qt::UserRole + 2).toString();
    const int opened = SimWindowRig::logCount("current open camera model:");

    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->messageBoxes().contains(Done), 30000);
    QTRY_COMPARE(state->text(), QStringLiteral("RESTARTING"));
    QCOMPARE(currentId(), upgraded);
    QVERIFY(list->property("restarting").toBool());
    QCOMPARE(list->count(), 2);  // the other bar, and the restarting one in its place
    QCOMPARE(SimWindowRig::logCount("current open camera model:"), opened);
    QVERIFY(!m_rig->widget<QPushButton>("btnUpgrade")->isEnabled());

    if (comesBack) {
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->widget<QLabel>("labelDevVer")->text(), QStringLiteral("V1.4.0"), 10000);
        QCOMPARE(currentId(), upgraded);
        QCOMPARE(state->text(), QStringLiteral("CONNECTED"));
        QVERIFY(m_rig->widget<QPushButton>("btnUpgrade")->isEnabled());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!m_rig->messageBoxes().filter(QStringLiteral("did not come back")).isEmpty(), 10000);
        QTRY_COMPARE(currentId(), other);
        QTRY_COMPARE(state->text(), QStringLiteral("CONNECTED"));
        QCOMPARE(list->count(), 1);
    }
    QVERIFY(!list->property("restarting").toBool());
}

QTEST_MAIN(TestUpgradeFlow)
#include "test_upgradeflow.moc"
