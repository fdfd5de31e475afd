/*
 * Unit tests for the rule helpers behind the camera pages. They cover which hot-plug notifications
 * become a camera arriving or leaving, how camera names are shortened and matched to a family, the
 * option tables that map device values to selector rows, the video page's tracking, zoom and
 * pan/tilt rules, the arrow style sheets, and when a tip is scheduled. Most checks are
 * data-driven: each *_data slot fills a table, and its partner slot fetches one row per run and
 * compares the helper's result with the expected column. Log lines are part of what is checked,
 * since QTest::ignoreMessage fails a row whose named debug line never appears. Only the tip timer
 * test waits on real time; every other test makes direct calls.
 */
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include "device/cameralistrules.h"
#include "device/controloptions.h"
#include "device/videopagerules.h"
#include "ui/arrowstyles.h"
#include "device/devicechangerules.h"
#include "ui/optionselector.h"
#include "ui/tipscheduler.h"

#include "platform/hotplug.h"  // Guid as a test-data type
#include "platform/knownguids.h"

namespace {
// The video-capture interface class, the one every passing deviceChange row uses.
const Guid kCapture = knownguids::InterfaceClassVideoCapture;
// A path with four '#'-separated parts whose third part has four '&' fields ending in 0000;
// several deviceChange rows are built from it by editing that last field.
const QString kCapturePath = QStringLiteral(
    "\\\\?\\USB#VID_343B&PID_010E&MI_00#6&1A2B3C4D&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
}  // namespace

// Each private slot is a test function run by QTest; a slot named X_data supplies the rows for X,
// which is then run once per row.
class TestPageRules : public QObject
{
    Q_OBJECT

private slots:
    // Hot-plug filtering: whether a device-interface notification becomes a camera plug event, and
    // what it logs.
    void deviceChange_data();
    void deviceChange();
    void deviceChangeLowersPathAndLogs();

    // Camera list rules: shortened display names and matching a name to a family token.
    void displayName_data();
    void displayName();
    void familyToken_data();
    void familyToken();

    // Option tables that map device values to selector rows, with labels in either language.
    void optionTablesAgreeAcrossLanguages();
    void optionLookup_data();
    void optionLookup();
    void maximumZoomValues();
    void fillSelectorKeepsDeviceValues();

    // Video page rules: which tracking rows show, zoom text, pan/tilt steps, when the arrows work
    // and how they are styled.
    void trackingRows_data();
    void trackingRows();
    void zoomText_data();
    void zoomText();
    void axisSteps_data();
    void axisSteps();
    void arrowsUsable_data();
    void arrowsUsable();
    void arrowStyles_data();
    void arrowStyles();

    // Tip scheduling: the conditions a request must meet, then the show delay and the quiet
    // period.
    void tipConditions_data();
    void tipConditions();
    void tipTimers();
};

// Columns: the notification's interface class and path, whether a camera event is expected, and
// whether the helper must log its logic-error line for a malformed path.
void TestPageRules::deviceChange_data()
{
    QTest::addColumn<Guid>("interfaceClass");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<bool>("logicError");

    QTest::newRow("camera interface") << kCapture << kCapturePath << true << false;
    QTest::newRow("other class") << knownguids::InterfaceClassUsbDevice << kCapturePath << false << false;
    // Only the interface field 0000 passes; 0002 and 00000 are refused without the logic-error
    // line.
    QTest::newRow("second interface 0002")
        << kCapture << QString(kCapturePath).replace("&0000#", "&0002#") << false << false;
    QTest::newRow("instance 00000") << kCapture << QString(kCapturePath).replace("&0000#", "&00000#")
                                    << false << false;
    // A path must split into exactly four '#' parts; three or five give a logic error.
    QTest::newRow("three # parts") << kCapture << QStringLiteral("usb#vid_1&pid_2#6&1&0&0000") << false
                                   << true;
    QTest::newRow("five # parts") << kCapture << QStringLiteral("a#b#6&1&0&0000#g#x") << false << true;
    // Empty parts still count, so '##6&1&0&0000#' splits into four parts and passes.
    QTest::newRow("empty parts kept") << kCapture << QStringLiteral("##6&1&0&0000#") << true << false;
    // The third part must hold exactly four '&' fields.
    QTest::newRow("three & fields") << kCapture << QStringLiteral("a#b#6&1&0000#g") << false << true;
    QTest::newRow("five & fields") << kCapture << QStringLiteral("a#b#6&1&0&x&0000#g") << false << true;
    // An empty path counts as malformed and logs the logic error.
    QTest::newRow("empty path") << kCapture << QString() << false << true;
}

void TestPageRules::deviceChange()
{
    QFETCH(Guid, interfaceClass);
    QFETCH(QString, path);
    QFETCH(bool, passed);
    QFETCH(bool, logicError);

    // ignoreMessage both hides the line and fails the row if it never appears, so these
    // expectations test the logging too.
    if (logicError)
        QTest::ignoreMessage(QtDebugMsg, "camera logic error");
    if (passed)
        QTest::ignoreMessage(QtDebugMsg, "usb camera out");
    // false marks a removal, which is why passing rows expect 'usb camera out'.
    const auto event = DeviceChangeRules::cameraEventFor(false, interfaceClass, path);
    QCOMPARE(event.has_value(), passed);
}

void TestPageRules::deviceChangeLowersPathAndLogs()
{
    QTest::ignoreMessage(QtDebugMsg, "usb camera in");
    // An arrival (true) keeps the plug flag and carries the path in lower case, so USB#VID_343B
    // becomes usb#vid_343b.
    const auto event = DeviceChangeRules::cameraEventFor(true, knownguids::InterfaceClassVideoCapture, kCapturePath);
    QVERIFY(event);
    QVERIFY(event->plug);
    QCOMPARE(event->path, kCapturePath.toLower());
}

void TestPageRules::displayName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    // The first word is dropped only beyond 15 characters: 'Velq KX10 Cam01' is 15 and stays,
    // while the 16-character 'Velq KX10 Cam012' loses 'Velq '.
    QTest::newRow("15 characters keep first word") << "Velq KX10 Cam01" << "Velq KX10 Cam01";
    QTest::newRow("16 characters drop first word") << "Velq KX10 Cam012" << "KX10 Cam012";
    // A name with no blank has no first word to drop, so it stays whole however long.
    QTest::newRow("long without blank") << "VelquarinOriaKX10Camera" << "VelquarinOriaKX10Camera";
    // Blanks are trimmed as well: 'Velquarin   Oria KX10  ' becomes 'Oria KX10' with no leftover
    // blanks.
    QTest::newRow("blanks trimmed") << "Velquarin   Oria KX10  " << "Oria KX10";
    QTest::newRow("short") << "KX10" << "KX10";
    QTest::newRow("empty") << "" << "";
}

void TestPageRules::displayName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(CameraListRules::displayName(name), shown);
}

void TestPageRules::familyToken_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fits");

    // Family 0 takes names with the token KV05 and family 1 names with KX10; the match is
    // case-sensitive, and other family numbers take nothing.
    QTest::newRow("family 0 KV05") << 0 << "QX KV05 Camera" << true;
    QTest::newRow("family 0 rejects KX10") << 0 << "Velquarin KX10" << false;
    QTest::newRow("family 1 KX10") << 1 << "Velquarin Oria KX10" << true;
    QTest::newRow("token is case-sensitive") << 1 << "Velquarin Oria kx10" << false;
    QTest::newRow("family 2 lists nothing") << 2 << "KV05 KX10" << false;
    QTest::newRow("family 255 lists nothing") << 255 << "KV05 KX10" << false;
}

void TestPageRules::familyToken()
{
    QFETCH(int, family);
    QFETCH(QString, name);
    QFETCH(bool, fits);
    QCOMPARE(CameraListRules::nameFitsFamily(family, name), fits);
}

// Each table builder takes a flag that selects Chinese labels when true; values must line up row
// by row so a selector index means the same device value in either language.
void TestPageRules::optionTablesAgreeAcrossLanguages()
{
    using Maker = OptionTable (*)(bool);
    for (Maker make : {&ControlOptions::powerLineFrequency, &ControlOptions::trackingMode,
                       &ControlOptions::trackingEffect, &ControlOptions::trackingSpeed}) {
        const OptionTable english = make(false);
        const OptionTable chinese = make(true);
        QCOMPARE(english.size(), chinese.size());
        for (int i = 0; i < english.size(); ++i)
            QCOMPARE(english.at(i).value, chinese.at(i).value);
    }
    // In English, Off is the last of the four tracking modes.
    QCOMPARE(ControlOptions::trackingMode(false).at(3).label, QStringLiteral("Off"));
    QCOMPARE(ControlOptions::trackingMode(true).at(0).label, QStringLiteral("自动框选"));
}

void TestPageRules::optionLookup_data()
{
    QTest::addColumn<int>("table");  // 0 mode, 1 effect, 2 speed, 3 power line
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");

    // Lookups map a device value to its row: tracking mode 1 sits at row 0, mode 0 (Off) at row 3,
    // and a value absent from the table gives -1.
    QTest::newRow("mode Off is last") << 0 << 0 << 3;
    QTest::newRow("mode Auto Framing first") << 0 << 1 << 0;
    QTest::newRow("mode 7 unknown") << 0 << 7 << -1;
    QTest::newRow("effect Immediate") << 1 << 0 << 1;
    QTest::newRow("speed Fast") << 2 << 2 << 2;
    // In the power-line table value 2 sits at row 1, and 0 is not listed.
    QTest::newRow("60Hz") << 3 << 2 << 1;
    QTest::newRow("power line 0 unknown") << 3 << 0 << -1;
}

void TestPageRules::optionLookup()
{
    QFETCH(int, table);
    QFETCH(int, value);
    QFETCH(int, index);
    const OptionTable tables[] = {ControlOptions::trackingMode(false), ControlOptions::trackingEffect(false),
                                  ControlOptions::trackingSpeed(false), ControlOptions::powerLineFrequency(false)};
    QCOMPARE(ControlOptions::indexOfValue(tables[table], value), index);
    // valueAt is the inverse of indexOfValue: for a found row it returns true and writes back the
    // original value.
    if (index >= 0) {
        int back = -1;
        QVERIFY(ControlOptions::valueAt(tables[table], index, &back));
        QCOMPARE(back, value);
    }
    // Out-of-range rows, -1 and size(), return false and leave the output unchanged, which the
    // sentinel 42 detects.
    int untouched = 42;
    QVERIFY(!ControlOptions::valueAt(tables[table], -1, &untouched));
    QVERIFY(!ControlOptions::valueAt(tables[table], tables[table].size(), &untouched));
    QCOMPARE(untouched, 42);
}

void TestPageRules::maximumZoomValues()
{
    // Maximum zoom values are in hundredths of magnification: 150 is labelled 1.5x and 800 is 8x.
    const OptionTable zoom = ControlOptions::maximumZoom();
    QVector<int> values;
    QStringList labels;
    for (const ControlOption& option : zoom) {
        values << option.value;
        labels << option.label;
    }
    QCOMPARE(values, (QVector<int>{150, 200, 300, 400, 500, 800}));
    QCOMPARE(labels, (QStringList{"1.5x", "2x", "3x", "4x", "5x", "8x"}));
}

void TestPageRules::fillSelectorKeepsDeviceValues()
{
    QComboBox box;
    // fillSelector must replace existing items, so the stale entry is gone and only the four mode
    // rows remain.
    box.addItem("stale");
    ControlOptions::fillSelector(&box, ControlOptions::trackingMode(false));
    QCOMPARE(box.count(), 4);
    QCOMPARE(box.itemText(1), QStringLiteral("Speaker Tracking"));
    // Each item's data holds the device value; row 3 carries 0 for Off.
    QCOMPARE(box.itemData(3).toInt(), 0);
    // An unknown device value (7) yields -1, which leaves the box with no current item instead of
    // a wrong mode.
    box.setCurrentIndex(ControlOptions::indexOfValue(ControlOptions::trackingMode(false), 7));
    QCOMPARE(box.currentIndex(), -1);
}

void TestPageRules::trackingRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("zoomArea");
    QTest::addColumn<bool>("effectRow");
    QTest::addColumn<bool>("speedRow");

    // Only mode 0 (Off) shows the zoom area, only mode 1 shows the effect and speed rows, and
    // modes 2 and 3 show none of the three.
    QTest::newRow("Off") << 0 << true << false << false;
    QTest::newRow("Auto Framing") << 1 << false << true << true;
    QTest::newRow("Speaker Tracking") << 2 << false << false << false;
    QTest::newRow("Presenter Tracking") << 3 << false << false << false;
}

void TestPageRules::trackingRows()
{
    QFETCH(int, mode);
    const auto rows = VideoPageRules::trackingRowsFor(mode);
    QTEST(rows.zoomArea, "zoomArea");
    QTEST(rows.effectRow, "effectRow");
    QTEST(rows.speedRow, "speedRow");
}

void TestPageRules::zoomText_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("text");
    // Zoom is in hundredths and shown with one decimal: 100 gives 1.0x, and 155 is expected to
    // round up to 1.6x.
    QTest::newRow("1.0x") << 100 << "1.0x";
    QTest::newRow("1.5x") << 150 << "1.5x";
    QTest::newRow("1.1x") << 110 << "1.1x";
    QTest::newRow("8.0x") << 800 << "8.0x";
    QTest::newRow("rounds 1.55") << 155 << "1.6x";
}

void TestPageRules::zoomText()
{
    QFETCH(int, zoom);
    QTEST(VideoPageRules::zoomText(zoom), "text");
}

void TestPageRules::axisSteps_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("result");
    // stepAxis adds the delta and keeps the result within -30..30; a value already beyond the
    // limit, such as -40 stepped by -1, is pulled back to -30.
    QTest::newRow("up in range") << 0 << 1 << 1;
    QTest::newRow("up at 30 stays") << 30 << 1 << 30;
    QTest::newRow("down at -30 stays") << -30 << -1 << -30;
    QTest::newRow("beyond limit pulled in") << -40 << -1 << -30;
}

void TestPageRules::axisSteps()
{
    QFETCH(int, value);
    QFETCH(int, delta);
    QTEST(VideoPageRules::stepAxis(value, delta), "result");
}

void TestPageRules::arrowsUsable_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("usable");
    // Arrows work only when controls are enabled and zoom is above 100; 110 is enough, while
    // disabled controls block them even at 400.
    QTest::newRow("zoom 100") << true << 100 << false;
    QTest::newRow("zoom 110") << true << 110 << true;
    QTest::newRow("controls off") << false << 400 << false;
}

void TestPageRules::arrowsUsable()
{
    QFETCH(bool, enabled);
    QFETCH(int, zoom);
    QTEST(VideoPageRules::arrowsUsable(enabled, zoom), "usable");
}

void TestPageRules::arrowStyles_data()
{
    QTest::addColumn<int>("arrow");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("disabled");

    using ArrowStyles::Arrow;
    // Light normal icons have no suffix while dark ones end in -dark; disabled icons use -disable
    // in both themes and add a transparent background.
    QTest::newRow("left light") << int(Arrow::Left) << false
                                << "border-image:url(:/qss/light/icon-arrow-left.png) center no-repeat;"
                                << "border-image:url(:/qss/light/icon-arrow-left-disable.png) center no-repeat;background:transparent;";
    QTest::newRow("up dark") << int(Arrow::Up) << true
                             << "border-image:url(:/qss/dark/icon-arrow-up-dark.png) center no-repeat;"
                             << "border-image:url(:/qss/dark/icon-arrow-up-disable.png) center no-repeat;background:transparent;";
    QTest::newRow("down dark") << int(Arrow::Down) << true
                               << "border-image:url(:/qss/dark/icon-arrow-down-dark.png) center no-repeat;"
                               << "border-image:url(:/qss/dark/icon-arrow-down-disable.png) center no-repeat;background:transparent;";
    QTest::newRow("right light") << int(Arrow::Right) << false
                                 << "border-image:url(:/qss/light/icon-arrow-right.png) center no-repeat;"
                                 << "border-image:url(:/qss/light/icon-arrow-right-disable.png) center no-repeat;background:transparent;";
}

void TestPageRules::arrowStyles()
{
    QFETCH(int, arrow);
    QFETCH(bool, dark);
    // The arrow travels through the table as an int and is cast back to ArrowStyles::Arrow here.
    QTEST(ArrowStyles::normal(ArrowStyles::Arrow(arrow), dark), "normal");
    QTEST(ArrowStyles::disabled(ArrowStyles::Arrow(arrow), dark), "disabled");
}

void TestPageRules::tipConditions_data()
{
    // Columns follow the request fields in order: the camera's value differs from the one asked
    // for, the camera is open, a preview runs, defaults are being restored; scheduled is the
    // expected return.
    QTest::addColumn<bool>("differs");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("restoring");
    QTest::addColumn<bool>("scheduled");

    // Only the first row schedules a tip; each later row flips one condition and blocks it.
    QTest::newRow("camera ignored the value") << true << true << false << false << true;
    QTest::newRow("camera took the value") << false << true << false << false << false;
    QTest::newRow("preview running") << true << true << true << false << false;
    QTest::newRow("camera closed") << true << false << false << false << false;
    QTest::newRow("restoring defaults") << true << true << false << true << false;
}

void TestPageRules::tipConditions()
{
    QFETCH(bool, differs);
    QFETCH(bool, open);
    QFETCH(bool, preview);
    QFETCH(bool, restoring);
    // A fresh scheduler per row, so no earlier request is pending.
    TipScheduler tips;
    QTEST(tips.request({differs, open, preview, restoring}), "scheduled");
}

void TestPageRules::tipTimers()
{
    TipScheduler tips;
    // The spies record both signals so the test can wait on each in turn.
    QSignalSpy shown(&tips, &TipScheduler::showTip);
    QSignalSpy over(&tips, &TipScheduler::quietPeriodOver);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(tips.request({true, true, false, false}));
    QVERIFY(tips.isPending());
    // While a tip is pending a second request returns false.
    QVERIFY(!tips.request({true, true, false, false}));  // one tip per quiet period

    QVERIFY(shown.wait(1000));
    // showTip must not come before kShowDelayMs, less 5 ms of slack for timer resolution.
    QVERIFY(clock.elapsed() >= TipScheduler::kShowDelayMs - 5);
    QVERIFY(over.wait(2000));
    // The quiet period ends no earlier than kQuietPeriodMs after the request, and no second
    // showTip is emitted during it.
    QVERIFY(clock.elapsed() >= TipScheduler::kQuietPeriodMs - 5);
    QCOMPARE(shown.count(), 1);
    tips.clearPending();
    // After clearPending a new request is accepted again.
    QVERIFY(tips.request({true, true, false, false}));
}

// QTEST_MAIN creates the application object the QComboBox test needs and runs the private slots in
// declaration order.
QTEST_MAIN(TestPageRules)
#include "test_pagerules.moc"
