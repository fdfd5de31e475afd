// The Simulator window of oria-sim drives the simulated system.
#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTranslator>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "platform/sim/simsystem.h"
#include "platform/sim/simulatorwindow.h"

namespace {

QPushButton* button(QWidget& window, const QString& text)
{
    for (QPushButton* candidate : window.findChildren<QPushButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    qWarning("no button %s", qPrintable(text));
    return nullptr;
}

QString cell(QTableWidget* table, int row, int column)
{
    return table->item(row, column)->text();
}

// An audio-module upgrade as the program drives it over the extension
// unit: the start command, one packet and the end packet, then `polls`
// status requests, each answer as "working", "done" or "failed".
QStringList audioUpgrade(simbar::SimBar& bar, int polls)
{
    const xu::Block start{xu::CmdStartAudioUpgrade, 1, 0, 0, 0, 0, 0, 0};
    std::uint8_t packet[xu::AudioPacketSize] = {xu::AudioPacketMarker, 3, 0, 0, 0, 0, 0, 0, 'd', 'f', 'u'};
    std::uint8_t end[xu::AudioPacketSize] = {xu::AudioPacketMarker};
    if (bar.xuSet(xu::SelectorCommand, start.data(), start.size()) != status::Ok
        || bar.xuSet(xu::SelectorAudioImage, packet, sizeof packet) != status::Ok
        || bar.xuSet(xu::SelectorAudioImage, end, sizeof end) != status::Ok)
        return {QStringLiteral("not taken")};
    QStringList answers;
    for (int poll = 0; poll < polls; ++poll) {
        xu::Block reply{xu::AudioStatusRequest};
        bar.xuGet(xu::SelectorAudioStatus, reply.data(), reply.size());
        answers << (reply[2] == xu::AudioStatusFinished        ? "done"
                    : reply[2] <= xu::AudioStatusLastWorking ? "working"
                                                               : "failed");
    }
    return answers;
}

}  // namespace

class TestSimulatorWindow : public QObject
{
    Q_OBJECT

private slots:
    void plugsUnplugsAndRestarts();
    void armsFaultsOnTheSelectedBar();
    void putsTheSelectedBarInItsBootLoader();
    void setsTheAudioModulesVerdict_data();
    void setsTheAudioModulesVerdict();
    void audioControlsFollowTheSelectedBar();
    void stateColumnFitsItsText();
    void placedBesideTheMainWindow_data();
    void placedBesideTheMainWindow();
    void highlightedRowIsUsableAtOnce();
    void barInAnyBootStageCanBeUnplugged_data();
    void barInAnyBootStageCanBeUnplugged();
    void fitsBesideTheMainWindowInBothLanguages_data();
    void fitsBesideTheMainWindowInBothLanguages();
};

void TestSimulatorWindow::plugsUnplugsAndRestarts()
{
    SimSystem system;
    system.setRestartDelay(50);
    SimulatorWindow window(system);
    auto* table = window.findChild<QTableWidget*>();
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!button(window, "Unplug")->isEnabled());

    button(window, "Plug Velquarin KX10 bar")->click();
    button(window, "Plug QX KV05 bar")->click();
    button(window, "Plug other camera")->click();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(cell(table, 0, 0), QStringLiteral("Velquarin Oria KX10"));
    QCOMPARE(cell(table, 0, 2), QStringLiteral("343b:010e"));
    QCOMPARE(cell(table, 2, 1), QStringLiteral("Other camera"));
    // Where each is plugged in and its serial number, as the main window's tool tips say.
    QCOMPARE(cell(table, 0, 4), system.devices()[0].usbPortPath);
    QCOMPARE(cell(table, 0, 5), system.devices()[0].description.serialNumber);
    QCOMPARE(cell(table, 2, 5), QString());  // the other camera has none
    QVERIFY(!system.bar(system.devices()[2].id)->hasExtensionUnit());

    table->selectRow(1);
    button(window, "Unplug")->click();
    QVERIFY(!system.devices()[1].isPlugged());
    QCOMPARE(cell(table, 1, 3), QStringLiteral("unplugged"));
    QVERIFY(table->item(1, 0)->isSelected());
    QVERIFY(button(window, "Plug back")->isEnabled());
    QVERIFY(!button(window, "Restart bar")->isEnabled());
    button(window, "Plug back")->click();
    QVERIFY(system.devices()[1].isPlugged());

    button(window, "Restart bar")->click();
    QCOMPARE(cell(table, 1, 3), QStringLiteral("unplugged"));
    QTRY_COMPARE(cell(table, 1, 3), QStringLiteral("plugged in"));

    table->selectRow(2);  // another maker's camera cannot restart like a bar
    QVERIFY(!button(window, "Restart bar")->isEnabled());
}

void TestSimulatorWindow::armsFaultsOnTheSelectedBar()
{
    SimSystem system;
    SimulatorWindow window(system);
    const int id = system.plugVideoBar(0);
    window.findChild<QTableWidget*>()->selectRow(0);

    window.findChild<QSpinBox*>()->setValue(2);
    button(window, "Fail next transfers")->click();
    std::uint8_t reply[8] = {};
    auto bar = system.bar(id);
    QVERIFY(bar->xuGet(2, reply, sizeof reply) != status::Ok);
    QVERIFY(bar->xuGet(2, reply, sizeof reply) != status::Ok);
    QCOMPARE(bar->xuGet(2, reply, sizeof reply), status::Ok);

    window.findChild<QSpinBox*>()->setValue(1);
    button(window, "Time out next transfers")->click();
    QCOMPARE(bar->xuGet(2, reply, sizeof reply), status::TimedOut);
    QCOMPARE(bar->xuGet(2, reply, sizeof reply), status::Ok);

    button(window, "Fail next transfers")->click();
    button(window, "Clear faults")->click();
    QCOMPARE(bar->xuGet(2, reply, sizeof reply), status::Ok);
}

void TestSimulatorWindow::putsTheSelectedBarInItsBootLoader()
{
    SimSystem system;
    SimulatorWindow window(system);
    const int id = system.plugVideoBar(1);
    auto* table = window.findChild<QTableWidget*>();
    table->selectRow(0);
    window.findChild<QComboBox*>()->setCurrentIndex(1);
    button(window, "Enter boot loader")->click();
    QVERIFY(!system.devices()[0].isPlugged());
    QCOMPARE(cell(table, 0, 3), QStringLiteral("boot loader: Updater"));
    QCOMPARE(int(system.massStorageDevices().size()), 1);

    // Faults now go to the boot loader: its next answer fails.
    button(window, "Fail next transfers")->click();
    const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    std::uint8_t data[36];
    QVERIFY(system.bootLoader(id)->execute(inquiry, 6, true, data, 36) != status::Ok);
    QCOMPARE(system.bootLoader(id)->execute(inquiry, 6, true, data, 36), status::Ok);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(data) + 16, 3), QByteArray("UPD"));
}

void TestSimulatorWindow::setsTheAudioModulesVerdict_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("works 2 s, succeeds") << false << 2 << QStringList{"working", "working", "done", "done"};
    QTest::newRow("fails at once") << true << 0 << QStringList{"failed", "failed", "failed", "failed"};
    QTest::newRow("works 1 s, fails") << true << 1 << QStringList{"working", "failed", "failed", "failed"};
}

// The selected bar's audio module answers the next upgrade's status
// requests as the window's controls say; the other bar keeps its default.
void TestSimulatorWindow::setsTheAudioModulesVerdict()
{
    QFETCH(bool, fails);
    QFETCH(int, seconds);
    QFETCH(QStringList, answers);
    SimSystem system;
    SimulatorWindow window(system);
    const int untouched = system.plugVideoBar(0);
    const int chosen = system.plugVideoBar(1);
    window.findChild<QTableWidget*>()->selectRow(1);
    window.findChild<QCheckBox*>("audioFails")->setChecked(fails);
    window.findChild<QSpinBox*>("audioWorkSeconds")->setValue(seconds);

    QCOMPARE(audioUpgrade(*system.bar(chosen), 4), answers);
    QCOMPARE(audioUpgrade(*system.bar(untouched), 4), (QStringList{"working", "working", "working", "done"}));
}

// The controls show the selected bar's setting, and only a video bar's.
void TestSimulatorWindow::audioControlsFollowTheSelectedBar()
{
    SimSystem system;
    SimulatorWindow window(system);
    system.plugVideoBar(0);
    system.plugVideoBar(0);
    button(window, "Plug other camera")->click();
    auto* table = window.findChild<QTableWidget*>();
    auto* fails = window.findChild<QCheckBox*>("audioFails");
    auto* seconds = window.findChild<QSpinBox*>("audioWorkSeconds");
    table->selectRow(0);
    fails->setChecked(true);
    seconds->setValue(7);

    table->selectRow(1);
    QVERIFY(!fails->isChecked());
    QCOMPARE(seconds->value(), 3);
    table->selectRow(0);
    QVERIFY(fails->isChecked());
    QCOMPARE(seconds->value(), 7);

    table->selectRow(2);
    QVERIFY(!fails->isEnabled());
    QVERIFY(!seconds->isEnabled());
}

// "boot loader: u-Boot" is shown whole, not cut to "boot ...".
void TestSimulatorWindow::stateColumnFitsItsText()
{
    SimSystem system;
    SimulatorWindow window(system);
    window.show();
    const int id = system.plugVideoBar(0);
    system.enterBootLoader(id, simbar::BootStage::UBoot);
    auto* table = window.findChild<QTableWidget*>();
    const QString state = cell(table, 0, 3);
    QCOMPARE(state, QStringLiteral("boot loader: u-Boot"));
    QVERIFY(table->columnWidth(3) >= table->fontMetrics().horizontalAdvance(state));
}

void TestSimulatorWindow::placedBesideTheMainWindow_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVector<QRect>>("keepClear");  // the preview, the device list
    QTest::addColumn<QPoint>("mainAfter");
    QTest::addColumn<QPoint>("simulator");
    const QRect wide(0, 0, 1920, 1080);
    const QSize simulator(450, 400);
    QTest::newRow("room on the right") << wide << QRect(100, 50, 1200, 700) << simulator << QVector<QRect>()
                                       << QPoint(100, 50) << QPoint(1300, 50);
    QTest::newRow("room on the left only") << wide << QRect(700, 50, 1200, 700) << simulator << QVector<QRect>()
                                           << QPoint(700, 50) << QPoint(250, 50);
    // The main window centred at 1440 wide leaves 240 on each side: it moves
    // to the screen's left edge and the Simulator goes beside it.
    QTest::newRow("room made by moving the main window")
        << wide << QRect(240, 154, 1440, 772) << simulator << QVector<QRect>() << QPoint(0, 154) << QPoint(1440, 154);
    // Too wide for both: the middle of the bottom edge, whole on the screen.
    QTest::newRow("no room at all") << wide << QRect(0, 0, 1700, 1000) << simulator << QVector<QRect>()
                                    << QPoint(0, 0) << QPoint(735, 680);
    QTest::newRow("no room, the middle below the preview")
        << wide << QRect(0, 0, 1700, 1000) << simulator << QVector<QRect>{QRect(300, 100, 1000, 500), QRect(20, 100, 220, 900)}
        << QPoint(0, 0) << QPoint(735, 680);
    QTest::newRow("kept on the screen") << wide << QRect(100, 900, 1200, 700) << simulator << QVector<QRect>()
                                        << QPoint(100, 900) << QPoint(1300, 680);
    // The main window fills a 1366 x 768 screen (its preview and device list
    // as they are there): the middle of the bottom edge would cover the
    // preview, the right end lies over the settings only.
    const QRect small(0, 0, 1366, 768);
    const QVector<QRect> smallParts{QRect(332, 231, 564, 317), QRect(20, 221, 220, 547)};
    QTest::newRow("1366 x 768: over the settings")
        << small << small << QSize(386, 611) << smallParts << QPoint(0, 0) << QPoint(980, 157);
    // Wider than the settings: at the right end still, which covers the
    // least of the preview (a strip of 10 pixels).
    QTest::newRow("1366 x 768, too wide to clear the preview")
        << small << small << QSize(480, 611) << smallParts << QPoint(0, 0) << QPoint(886, 157);
    // The device list on the right, the preview in the middle: beside the
    // preview on its left, the one place clear of both.
    QTest::newRow("left of the preview")
        << small << small << QSize(300, 611) << QVector<QRect>{QRect(320, 100, 560, 317), QRect(1100, 100, 220, 600)}
        << QPoint(0, 0) << QPoint(20, 157);
}

void TestSimulatorWindow::placedBesideTheMainWindow()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, mainFrame);
    QFETCH(QSize, size);
    QFETCH(QVector<QRect>, keepClear);
    QFETCH(QPoint, mainAfter);
    QFETCH(QPoint, simulator);
    const SimulatorWindow::Placement placed = SimulatorWindow::placeBeside(screen, mainFrame, size, keepClear);
    QCOMPARE(placed.mainWindow, mainAfter);
    QCOMPARE(placed.simulator, simulator);
}

// The first device plugged is the selected row: the buttons act on it
// without a click on the row that already looks chosen.
void TestSimulatorWindow::highlightedRowIsUsableAtOnce()
{
    SimSystem system;
    SimulatorWindow window(system);
    window.show();
    const int id = system.plugVideoBar(0);
    auto* table = window.findChild<QTableWidget*>();
    QVERIFY(table->item(0, 0)->isSelected());
    QVERIFY(button(window, "Unplug")->isEnabled());
    button(window, "Unplug")->click();
    QVERIFY(!system.device(id)->isPlugged());
}

void TestSimulatorWindow::barInAnyBootStageCanBeUnplugged_data()
{
    QTest::addColumn<int>("stage");
    QTest::newRow("ROM") << int(simbar::BootStage::Rom);
    QTest::newRow("Updater") << int(simbar::BootStage::Updater);
    QTest::newRow("u-Boot") << int(simbar::BootStage::UBoot);
}

// Pulling the cable of a bar stuck in its boot loader takes the boot loader
// off the bus; an upgrade that holds it sees it gone. Plugged back, it is a camera.
void TestSimulatorWindow::barInAnyBootStageCanBeUnplugged()
{
    QFETCH(int, stage);
    SimSystem system;
    SimulatorWindow window(system);
    const int id = system.plugVideoBar(0);
    const auto loader = system.enterBootLoader(id, simbar::BootStage(stage));
    QVERIFY(loader);
    window.findChild<QTableWidget*>()->selectRow(0);
    QVERIFY(button(window, "Unplug")->isEnabled());
    QVERIFY(!button(window, "Plug back")->isEnabled());
    button(window, "Unplug")->click();
    QVERIFY(!system.bootLoader(id));
    QVERIFY(system.massStorageDevices().empty());
    const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    std::uint8_t data[36];
    QCOMPARE(loader->execute(inquiry, 6, true, data, 36), status::NotConnected);
    QCOMPARE(cell(window.findChild<QTableWidget*>(), 0, 3), QStringLiteral("unplugged"));
    button(window, "Plug back")->click();
    QVERIFY(system.device(id)->isPlugged());
}

void TestSimulatorWindow::fitsBesideTheMainWindowInBothLanguages_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English") << false;
    QTest::newRow("Chinese") << true;
}

// Beside a 1440 x 772 main window on a 1920 x 1080 screen, whole; on a
// 1366 x 768 screen that the main window fills, whole as well and clear of
// its preview and device list; three rows
// of devices show; in Chinese every text is translated.
void TestSimulatorWindow::fitsBesideTheMainWindowInBothLanguages()
{
    QFETCH(bool, chinese);
    QStringList english;
    {
        SimSystem system;
        SimulatorWindow window(system);
        for (QAbstractButton* control : window.findChildren<QAbstractButton*>())
            english << control->text();
        for (QLabel* label : window.findChildren<QLabel*>())
            english << label->text();
        auto* table = window.findChild<QTableWidget*>();
        for (int column = 0; column < table->columnCount(); ++column)
            english << table->horizontalHeaderItem(column)->text();
    }
    QTranslator translator;
    if (chinese) {
        QVERIFY(translator.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    SimSystem system;
    SimulatorWindow window(system);
    const QSize size = window.size().expandedTo(window.minimumSizeHint());

    const QRect wide(0, 0, 1920, 1080);
    const QRect mainFrame(240, 154, 1440, 772);
    const SimulatorWindow::Placement placed = SimulatorWindow::placeBeside(wide, mainFrame, size);
    const QRect simulator(placed.simulator, size);
    QVERIFY2(wide.contains(simulator), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QVERIFY(!simulator.intersects(mainFrame.translated(placed.mainWindow - mainFrame.topLeft())));
    // The preview and the device list of a main window that fills the
    // screen, as they are there.
    const QRect small(0, 0, 1366, 768);
    const QVector<QRect> smallParts{QRect(332, 231, 564, 317), QRect(20, 221, 220, 547)};
    const QRect onSmall(SimulatorWindow::placeBeside(small, small, size, smallParts).simulator, size);
    QVERIFY(small.contains(onSmall));
    for (const QRect& part : smallParts)
        QVERIFY2(!onSmall.intersects(part), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));

    window.resize(size);
    window.show();
    QCoreApplication::processEvents();
    auto* table = window.findChild<QTableWidget*>();
    QVERIFY(table->viewport()->height() >= 3 * table->verticalHeader()->defaultSectionSize());

    if (chinese) {
        for (QAbstractButton* control : window.findChildren<QAbstractButton*>())
            QVERIFY2(control->text().isEmpty() || !english.contains(control->text()), qPrintable(control->text()));
        for (QLabel* label : window.findChildren<QLabel*>())
            QVERIFY2(label->text().isEmpty() || !english.contains(label->text()), qPrintable(label->text()));
        for (int column = 0; column < table->columnCount(); ++column)
            QVERIFY(!english.contains(table->horizontalHeaderItem(column)->text()));
    }
    QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(TestSimulatorWindow)
#include "test_simulatorwindow.moc"
