// The firmware upgrade as the user drives it: the Support page's button,
// the file dialog, the confirmation, the progress and the outcome; and the
// recovery of a bar stuck in its boot loader through the offer the window
// makes when the watcher reports it. The worker's and the watcher's pauses
// are compressed a hundredfold through the upgrade's sleep seam.
#include "simwindowrig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "upgrade/barlock.h"
#include "upgrade/formabnormal.h"
#include "upgrade/formupgrade.h"
#include "upgrade/upgradepackage.h"
#include "upgrade/upgradesleep.h"

namespace {

const QString SamplePackage = QStringLiteral(ORIA_SAMPLE_PACKAGE);
const QString Done = QStringLiteral("<h3> Upgrade is done! </h3>\r\n The device is initializing, don't power off.");
const QString Failed = QStringLiteral("<h3>Upgrade Failed! </h3>\r\n Please unplug and re-plug the device and try again.");
const QString Locked = QStringLiteral("<h3>Unable to upgrade. </h3>\r\n Another program is upgrading this device.");
const QString NoExit = QStringLiteral("Cannot exit during the upgrade process!");

}  // namespace

class TestUpgradeFlow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void upgradeFromTheSupportPage();
    void failedUpgradeLeavesTheUpgradingState();
    void rejectedConfirmationKeepsTheUnpackedFiles();
    void upgradeOfALockedBarIsRefused();
    void stuckBarIsOfferedAndRecovered();

private:
    // Answers the file dialog with `m_package`, the confirmation with OK
    // (or Cancel) and the recovery offer with Upgrade.
    void answerDialogs();
    // Started and not yet reported (the button alone also follows the camera).
    bool upgrading() const
    {
        return !m_rig->widget<QPushButton>("btnUpgrade")->isEnabled() && SimWindowRig::logCount("upgrade report:") == 0;
    }

    QTemporaryDir m_runtime;
    std::unique_ptr<SimWindowRig> m_rig;
    QTimer m_answerer;
    bool m_confirm = true;
    int m_offers = 0;
    int m_confirmations = 0;
    int m_closeAttempts = 0;
};

void TestUpgradeFlow::initTestCase()
{
    // The upgrade locks of this run's bars, apart from any other run's.
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
}

void TestUpgradeFlow::init()
{
    setUpgradeSleepHook([](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds / 100)); });
    m_rig = std::make_unique<SimWindowRig>();
    m_confirm = true;
    m_offers = m_confirmations = m_closeAttempts = 0;
    connect(&m_answerer, &QTimer::timeout, this, &TestUpgradeFlow::answerDialogs, Qt::UniqueConnection);
    m_answerer.start(5);
}

void TestUpgradeFlow::cleanup()
{
    m_answerer.stop();
    m_rig.reset();
    setUpgradeSleepHook(nullptr);
    removeUpgradeFiles(packageFolder());
}

// Each dialog is answered once, from the event loop (a dialog opened by an
// answer runs its own loop, in which this timer does not fire again).
void TestUpgradeFlow::answerDialogs()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->property("answered").toBool())
            continue;
        QPushButton* answer = nullptr;
        if (auto* files = qobject_cast<QFileDialog*>(top)) {
            files->selectFile(SamplePackage);
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        } else if (qobject_cast<FormUpgrade*>(top)) {
            ++m_confirmations;
            answer = top->findChild<QPushButton*>(m_confirm ? "btnOK" : "btnCancel");
        } else if (qobject_cast<FormAbnormal*>(top)) {
            ++m_offers;
            answer = top->findChild<QPushButton*>("btnUpgrade");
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
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QCOMPARE(m_confirmations, 1);
    QVERIFY(upgrading());
    QVERIFY(!progress->isHidden());
    QVERIFY(!m_rig->widget<QWidget>("stackedWidgetControl")->isEnabled());

    // Closing is refused and the upgrade goes on.
    window.close();
    QVERIFY(m_rig->messageBoxes().contains(NoExit));

    QTRY_VERIFY_WITH_TIMEOUT(!upgrading(), 30000);
    QVERIFY(m_rig->messageBoxes().contains(Done));
    QVERIFY(progress->isHidden());
    QCOMPARE(progress->value(), 0);
    QVERIFY(!QDir(packageFolder()).exists("miservice.ubifs"));
    QCOMPARE(int(m_rig->system().bar(barId)->receivedAudioImageSize()), 54);

    // The bar boots back with the new firmware, and the window opens it again.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->widget<QLabel>("labelDevVer")->text(), QStringLiteral("V1.4.0"), 10000);
    QVERIFY(m_rig->widget<QWidget>("stackedWidgetControl")->isEnabled());
}

void TestUpgradeFlow::failedUpgradeLeavesTheUpgradingState()
{
    const int barId = m_rig->system().plugVideoBar(0);
    m_rig->open();
    m_rig->system().setUpgradeModeArrivalListings(1 << 20);  // never shows as a mass-storage device
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QVERIFY(upgrading());
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading(), 30000);
    QVERIFY(m_rig->messageBoxes().contains(Failed));
    QVERIFY(!m_rig->messageBoxes().contains(Done));
    QVERIFY(m_rig->widget<QProgressBar>("progressBarUpdate")->isHidden());
    QVERIFY(!QDir(packageFolder()).exists("miservice.ubifs"));
    Q_UNUSED(barId);
}

void TestUpgradeFlow::upgradeOfALockedBarIsRefused()
{
    const int barId = m_rig->system().plugVideoBar(0);
    m_rig->open();
    const QString id =
        m_rig->widget<QListWidget>("listWidgetCamera")->item(0)->data(Qt::UserRole + 2).toString();  // the camera id
    QVERIFY(!id.isEmpty());
    {
        // oriactl, say, upgrades this bar.
        BarLock other(id);
        QVERIFY(other.tryLock());
        m_rig->widget<QPushButton>("btnUpgrade")->click();
        QVERIFY(m_rig->messageBoxes().contains(Locked));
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

void TestUpgradeFlow::rejectedConfirmationKeepsTheUnpackedFiles()
{
    m_rig->system().plugVideoBar(0);
    m_rig->open();
    m_confirm = false;
    m_rig->widget<QPushButton>("btnUpgrade")->click();
    QCOMPARE(m_confirmations, 1);
    QVERIFY(!upgrading());
    QVERIFY(SimWindowRig::logCount("FormUpgrade rejected.") == 1);
    QVERIFY(QDir(packageFolder()).exists("miservice.ubifs"));
}

// A bar stuck in its boot ROM is offered for recovery once (later reports
// while the offer is open are ignored) and recovered from the package.
void TestUpgradeFlow::stuckBarIsOfferedAndRecovered()
{
    const int barId = m_rig->system().plugVideoBar(0);
    m_rig->system().enterBootLoader(barId, simbar::BootStage::Rom);
    m_rig->open();
    QTRY_VERIFY_WITH_TIMEOUT(m_offers > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!upgrading() && m_rig->messageBoxes().contains(Done), 30000);
    QCOMPARE(m_offers, 1);
    QCOMPARE(m_confirmations, 1);
    QVERIFY(SimWindowRig::logCount("Enter the upgrade process of the camera in an abnormal state.") == 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->system().device(barId)->isPlugged(), 10000);
}

QTEST_MAIN(TestUpgradeFlow)
#include "test_upgradeflow.moc"
