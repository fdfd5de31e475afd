// The Video and Color Adjustment pages driving a simulated bar: what each
// control sends, the rows a tracking mode shows, the timeout message, the
// direction pad and the "camera is working" tip.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include "device/camerapropertycache.h"
#include "platform/audiooutput.h"
#include "platform/extensionunitprotocol.h"
#include "platform/platform.h"
#include "simwindowrig.h"

using simbar::CameraProperty;

namespace {

// Compared as an exact entry of rig.messageBoxes(), so this text must match the window's message
// character for character; several tests expect it once, from a single failed or stalled transfer.
const QString kTimeout = QStringLiteral("The operation has timed out, please try again.");
// The message expected when a value asked of the camera was not taken; the zoom, slider and
// default-settings tests check that it shows once, not once per change.
const QString kTip = QStringLiteral("Any change in the setting takes effect only if the camera is working.");
// Expected after btnHD whether its send fails or succeeds; on a failure it follows kTimeout in the
// list of boxes.
const QString kHdNote = QStringLiteral(
    "Turn on for better image quality and turn off for better compatibility.To complete this process, your "
    "device may take a few seconds to restart.");

// Tracking-mode selector rows: Auto Framing, Speaker, Presenter, Off.
constexpr int kAutoFraming = 0;
// Selector rows and bar values differ: row 0 sends tracking mode 1, row 1 sends 2 and row 2 sends
// 3, as the logged lines and data rows show.
constexpr int kSpeakerTracking = 1;
// The last row, yet it stands for the bar's mode 0, so a bar reporting 0 must select row 3.
constexpr int kOff = 3;

// A window with one open bar of the configured branding.
struct OpenBar
{
    // Declared before bar, so it is built first and destroyed last; the constructor body uses its
    // system before opening the window.
    SimWindowRig rig;
    // The handle from plugVideoBar; system().bar(), unplug() and replug() take it.
    int id = 0;
    // A direct handle on the simulated bar, used to read and set properties without going through
    // the window.
    std::shared_ptr<simbar::SimBar> bar;

    // The bar is plugged before open(), so the window finds it as it opens; tests that must
    // configure or fault the bar before the open build their own rig instead.
    OpenBar()
    {
        id = rig.system().plugVideoBar(0);
        bar = rig.system().bar(id);
        rig.open();
    }

    // Looks a child up by object name through the rig, so the names used must match the form
    // exactly, as they stand.
    template <typename T>
    T* widget(const char* name) { return rig.widget<T>(name); }
};

// isHidden() reflects only an explicit hide, so a row's state can be read even while the top-level
// window is not on screen, where isVisible() would be false for every child.
bool rowShown(OpenBar& s, const char* name)
{
    return !s.widget<QWidget>(name)->isHidden();
}

// Clicks a button, or chooses a row of a selector (or a slider's value)
// when `row` is not -1.
void operate(OpenBar& s, const QString& control, int row)
{
    // The slider test comes first: ("sliderBrightness", 77) sets value 77, ("comboBoxAntiFlicker",
    // 1) picks row 1, and ("btnMirror", -1) clicks the button.
    if (row >= 0 && control.startsWith(QLatin1String("slider")))
        s.widget<QSlider>(qPrintable(control))->setValue(row);
    else if (row >= 0)
        s.widget<QComboBox>(qPrintable(control))->setCurrentIndex(row);
    else
        s.widget<QPushButton>(qPrintable(control))->click();
}

// Writes one vendor setting into the bar, as the bar's own firmware would.
void setBarValue(simbar::SimBar& bar, std::uint8_t command, int value)
{
    // Layout: the command byte, then 1, then the value low byte first, then four zeros; for 800
    // (0x320) the value bytes are 0x20 and 0x03.
    xu::Block block{command, 1, std::uint8_t(value & 0xFF), std::uint8_t(value >> 8), 0, 0, 0, 0};
    // Goes straight to the bar through the selector command, bypassing the window, and requires
    // the write to be accepted.
    QCOMPARE(bar.xuSet(xu::SelectorCommand, block.data(), block.size()), status::Ok);
}

}  // namespace

// QtTest runs each private slot as a test, feeding a slot the rows of its _data twin one at a
// time; each test builds its own window rig.
class TestVideoPage : public QObject
{
    Q_OBJECT

private slots:
    void openShowsTheCameraSettings();
    void openShowsTrackingAsReported_data();
    void openShowsTrackingAsReported();
    void handlersSendReadBackAndLog_data();
    void handlersSendReadBackAndLog();
    void garbledRepliesKeepTheZoomSliderSane();
    void aFailedQueryAtOpenIsSkipped();
    void aStalledBarCostsOneTimeoutPerRefresh();
    void maxZoomRepliesAtTheEdges_data();
    void maxZoomRepliesAtTheEdges();
    void reappliedPositionIsClamped_data();
    void reappliedPositionIsClamped();
    void trackingOffShowsZoomAndResendsPosition();
    void trackingEffectRows();
    void failedSendShowsTimeout_data();
    void failedSendShowsTimeout();
    void arrowsFollowZoom();
    void upAtTiltLimit();
    void zoomTipOncePerQuietPeriod();
    void sliderTipFallsBackToCameraValue();
    void slidersReShowTheCameraValues();
    void autoBoxesSendWithTheirFlags();
    void speakerVolumeSlotSetsTheBarsSpeaker();
    void defaultSettingsRestoreTheCamera();
};

void TestVideoPage::openShowsTheCameraSettings()
{
    // A freshly plugged bar reports tracking off, so only the zoom area row is shown and the
    // effect and speed rows stay hidden.
    OpenBar s;
    QCOMPARE(s.widget<QComboBox>("comboBoxTrackMode")->currentText(), QStringLiteral("Off"));
    QVERIFY(rowShown(s, "widgetTrackOff"));
    QVERIFY(!rowShown(s, "widgetEffect"));
    QVERIFY(!rowShown(s, "widgetSpeed"));
    // The item data is the bar's value: the first row carries 1, while row 1 sends Flicker 2 in
    // handlersSendReadBackAndLog.
    QCOMPARE(s.widget<QComboBox>("comboBoxAntiFlicker")->currentData().toInt(), 1);
    // Zoom slider units are hundredths of x: 500 is 5.0x, and value 100 reads "1.0x" on the label.
    QCOMPARE(s.widget<QSlider>("sliderZoom")->maximum(), 500);
    QCOMPARE(s.widget<QSlider>("sliderBrightness")->maximum(), 255);
    // The slider starts from what the camera reports, not from the form's default.
    QCOMPARE(s.widget<QSlider>("sliderBrightness")->value(), s.bar->propertyValue(CameraProperty::Brightness));
    QCOMPARE(s.widget<QLabel>("labelZoomValue")->text(), QStringLiteral("1.0x"));
    // The automatic modes of brightness, saturation and sharpness are never offered.
    QVERIFY(s.widget<QCheckBox>("checkBoxContract")->isEnabled());
    // Only the contrast box is usable; the brightness and sharpness boxes are checked by the names
    // as the form has them.
    QVERIFY(!s.widget<QCheckBox>("checkBoxBrigtness")->isEnabled());
    QVERIFY(!s.widget<QCheckBox>("checkBoxSharpness")->isEnabled());
}

void TestVideoPage::openShowsTrackingAsReported_data()
{
    // mode and effect are the raw values written into the bar before the open; modeRow and
    // effectRow are the selector rows expected to show them.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("modeRow");
    QTest::addColumn<int>("effectRow");
    QTest::addColumn<bool>("zoomArea");
    QTest::addColumn<bool>("effectShown");
    QTest::addColumn<bool>("speedShown");

    // Mode 0 selects the last row, and effect 1 selects effect row 0: bar effect 1 is Smooth at
    // row 0 and 0 is Immediate at row 1.
    QTest::newRow("Off") << 0 << 1 << kOff << 0 << true << false << false;
    // Speed is shown only for Auto Framing with the Smooth effect; Immediate hides it, as the next
    // row checks.
    QTest::newRow("Auto Framing, Smooth") << 1 << 1 << kAutoFraming << 0 << false << true << true;
    QTest::newRow("Auto Framing, Immediate") << 1 << 0 << kAutoFraming << 1 << false << true << false;
    QTest::newRow("Speaker Tracking") << 2 << 1 << kSpeakerTracking << 0 << false << false << false;
    QTest::newRow("Presenter Tracking") << 3 << 0 << 2 << 0 << false << false << false;
    // An unknown mode leaves the selector with no row (-1) and hides every row, the zoom area
    // included.
    QTest::newRow("a mode the tables lack") << 7 << 1 << -1 << 0 << false << false << false;
}

// The selectors and rows show what the bar reports when it is opened, and
// the handlers run by that send nothing back.
void TestVideoPage::openShowsTrackingAsReported()
{
    QFETCH(int, mode);
    QFETCH(int, effect);
    QFETCH(int, modeRow);
    QFETCH(int, effectRow);
    // Not OpenBar, because the tracking values must be in the bar before the window opens and
    // reads them.
    SimWindowRig rig;
    const int id = rig.system().plugVideoBar(0);
    auto bar = rig.system().bar(id);
    setBarValue(*bar, xu::CmdTrackingMode, mode);
    setBarValue(*bar, xu::CmdTrackingEffect, effect);
    rig.open();

    QCOMPARE(rig.widget<QComboBox>("comboBoxTrackMode")->currentIndex(), modeRow);
    QCOMPARE(rig.widget<QComboBox>("comboBoxTrackEffect")->currentIndex(), effectRow);
    // QTEST compares against the named column of the current data row.
    QTEST(!rig.widget<QWidget>("widgetTrackOff")->isHidden(), "zoomArea");
    QTEST(!rig.widget<QWidget>("widgetEffect")->isHidden(), "effectShown");
    QTEST(!rig.widget<QWidget>("comboBoxTrackEffect")->isHidden(), "effectShown");
    QTEST(!rig.widget<QWidget>("widgetSpeed")->isHidden(), "speedShown");
    QTEST(!rig.widget<QWidget>("comboBoxTrackSpeend")->isHidden(), "speedShown");
    // The bar still holds what was written, so filling the selectors at open sent nothing back.
    QCOMPARE(int(bar->settings().trackingMode), mode);
    QCOMPARE(int(bar->settings().trackingEffect), effect);
    // No "Set tracking" log line at all: the handlers triggered by the open must stay quiet.
    QCOMPARE(SimWindowRig::logCount("Set tracking"), 0);
}

void TestVideoPage::handlersSendReadBackAndLog_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("logLine");

    // The log line pairs the value sent with the value read back afterwards; both being equal
    // shows the bar took it.
    QTest::newRow("mirror") << "btnMirror" << -1 << "Set mirror: 1 , query value: 1";
    QTest::newRow("HDR") << "btnHDR" << -1 << "Set HDR: 1 , query value: 1";
    // Anti-flicker row 1 sends 2, the bar's value for 60Hz.
    QTest::newRow("60Hz") << "comboBoxAntiFlicker" << 1 << "Set Flicker: 2 , query value: 2";
    QTest::newRow("Speaker Tracking") << "comboBoxTrackMode" << kSpeakerTracking
                                      << "Set tracking mode: 2 , query value: 2";
    QTest::newRow("Auto Framing") << "comboBoxTrackMode" << kAutoFraming << "Set tracking mode: 1 , query value: 1";
    QTest::newRow("preset 1 set") << "btnPreset1Set" << -1 << "Set preset1.";
    QTest::newRow("preset 2 load") << "btnPreset2Load" << -1 << "Load preset2.";
    // The colour rows log the camera's value as it is read back.
    QTest::newRow("brightness") << "sliderBrightness" << 77 << "ID: 0 devCtl.Value: 77";
    QTest::newRow("hue") << "sliderHue" << 9 << "ID: 2 devCtl.Value: 9";
}

void TestVideoPage::handlersSendReadBackAndLog()
{
    QFETCH(QString, control);
    QFETCH(int, row);
    QFETCH(QString, logLine);
    OpenBar s;
    // Cleared after the open, so only lines from the one operation are counted, and exactly one
    // must match.
    SimWindowRig::clearLog();
    operate(s, control, row);
    QCOMPARE(SimWindowRig::logCount(logLine), 1);
    // A successful send shows no message box.
    QVERIFY(s.rig.messageBoxes().isEmpty());
}

void TestVideoPage::garbledRepliesKeepTheZoomSliderSane()
{
    SimWindowRig rig;
    const int id = rig.system().plugVideoBar(0);
    // Set up before the open, so the queries the open makes get garbled replies.
    rig.system().bar(id)->answerGarbage(1000);
    rig.open();
    auto* zoom = rig.widget<QSlider>("sliderZoom");
    // Whatever the garbled max-zoom reply is, the slider maximum stays within 100..800, the range
    // maxZoomRepliesAtTheEdges accepts.
    QVERIFY(zoom->maximum() >= 100 && zoom->maximum() <= 800);
    QVERIFY(rig.messageBoxes().isEmpty());
}

void TestVideoPage::aFailedQueryAtOpenIsSkipped()
{
    SimWindowRig rig;
    const int id = rig.system().plugVideoBar(0);
    // One failure is used up by the first transfer of the open; the later queries succeed.
    rig.system().bar(id)->failNextTransfers(1, status::GeneralFailure);  // the firmware-version query
    rig.open();
    // The failed query leaves its label empty while the rest of the open carries on: the other
    // version, the state and the mirror button are all filled in, with no message box.
    QCOMPARE(rig.widget<QLabel>("labelDevVer")->text(), QString());
    QCOMPARE(rig.widget<QLabel>("label_xmosVer")->text(), QStringLiteral("V2.0.5"));
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("CONNECTED"));
    QVERIFY(rig.widget<QPushButton>("btnMirror")->isEnabled());
    QVERIFY(rig.messageBoxes().isEmpty());
}

// A bar whose firmware hangs: the first request of the open times out, the
// rest of the open is skipped and the message shows once. The next refresh
// (coming to the Color Adjustment page) asks the bar again.
void TestVideoPage::aStalledBarCostsOneTimeoutPerRefresh()
{
    SimWindowRig rig;
    const int id = rig.system().plugVideoBar(0);
    const std::shared_ptr<simbar::SimBar> bar = rig.system().bar(id);
    // Enough timeouts for every request of the open, so only the skip after the first one keeps it
    // to a single failure.
    bar->failNextTransfers(1000, status::TimedOut);
    rig.open();
    // QTRY because the box can appear after the open returns; the one-entry list proves it showed
    // once.
    QTRY_COMPARE(rig.messageBoxes(), QStringList{kTimeout});
    QCOMPARE(SimWindowRig::logCount(QStringLiteral("failed, Error code")), 1);
    QCOMPARE(SimWindowRig::logCount(QStringLiteral("did not answer in time")), 1);

    // From here the bar answers again, and its brightness is changed behind the window so that the
    // refresh is visible.
    bar->clearFaults();
    bar->propertySet(CameraProperty::Brightness, 42, false);
    rig.clearMessageBoxes();
    SimWindowRig::clearLog();
    // Going to the Color Adjustment page refreshes from the bar, so the slider picks up 42.
    QTest::mouseClick(rig.widget<QAbstractButton>("btnColorControl"), Qt::LeftButton);
    QCOMPARE(rig.widget<QSlider>("sliderBrightness")->value(), 42);
    // Gives any delayed box time to appear before checking that none did.
    QTest::qWait(50);
    QCOMPARE(rig.messageBoxes(), QStringList());
    QCOMPARE(SimWindowRig::logCount(QStringLiteral("failed, Error code")), 0);
}

void TestVideoPage::maxZoomRepliesAtTheEdges_data()
{
    QTest::addColumn<int>("maxZoom");
    QTest::addColumn<bool>("accepted");
    // The limits are inclusive: 100 and 800 are taken, 99 and 801 are rejected with one log line.
    QTest::newRow("1.0x") << 100 << true;
    QTest::newRow("8.0x") << 800 << true;
    QTest::newRow("below 1.0x") << 99 << false;
    QTest::newRow("above 8.0x") << 801 << false;
}

// The bar's maximum zoom sets the slider's maximum only within 1.0x..8.0x.
void TestVideoPage::maxZoomRepliesAtTheEdges()
{
    QFETCH(int, maxZoom);
    QFETCH(bool, accepted);
    SimWindowRig rig;
    const int id = rig.system().plugVideoBar(0);
    setBarValue(*rig.system().bar(id), xu::CmdMaxZoom, maxZoom);
    rig.open();
    QCOMPARE(SimWindowRig::logCount(QStringLiteral("query max zoom: reply out of range")), accepted ? 0 : 1);
    // A rejected reply is not checked further; the slider keeps whatever maximum it had.
    if (accepted)
        QCOMPARE(rig.widget<QSlider>("sliderZoom")->maximum(), maxZoom);
}

void TestVideoPage::reappliedPositionIsClamped_data()
{
    QTest::addColumn<int>("pan");
    QTest::addColumn<int>("tilt");
    QTest::addColumn<int>("sentPan");
    QTest::addColumn<int>("sentTilt");
    // Pan -45 becomes -30 and tilt 45 becomes 30.
    QTest::newRow("tilt above 30, pan below -30: clamped") << -45 << 45 << -30 << 30;
    // The clamp is one-sided: pan 45 and tilt -20 are sent unchanged.
    QTest::newRow("pan above 30, tilt below 30: kept") << 45 << -20 << 45 << -20;
}

// Re-applying the stored position (tracking off, a preset) limits tilt to at
// most 30 and pan to at least -30 degrees, and nothing on the other side.
void TestVideoPage::reappliedPositionIsClamped()
{
    QFETCH(int, pan);
    QFETCH(int, tilt);
    QFETCH(int, sentPan);
    QFETCH(int, sentTilt);
    OpenBar s;
    // g_pan and g_tilt hold the stored position the window re-applies; setting them directly
    // stands in for a user's earlier moves.
    g_pan = pan;
    g_tilt = tilt;
    // Called by name, so the slot must stay known to Qt's meta-object system; invokeMethod returns
    // false if it is not found.
    QVERIFY(QMetaObject::invokeMethod(&s.rig.window(), "slotOnUpdateYuntaiValue"));
    QCOMPARE(s.bar->propertyValue(CameraProperty::Pan), sentPan);
    QCOMPARE(s.bar->propertyValue(CameraProperty::Tilt), sentTilt);
}

void TestVideoPage::trackingOffShowsZoomAndResendsPosition()
{
    OpenBar s;
    auto* mode = s.widget<QComboBox>("comboBoxTrackMode");
    mode->setCurrentIndex(kAutoFraming);
    // Row 0 sends mode 1, and Auto Framing with the default Smooth effect shows both the effect
    // and speed rows.
    QCOMPARE(int(s.bar->settings().trackingMode), 1);
    QVERIFY(!rowShown(s, "widgetTrackOff"));
    QVERIFY(rowShown(s, "widgetEffect"));
    QVERIFY(rowShown(s, "widgetSpeed"));

    mode->setCurrentIndex(kSpeakerTracking);
    QVERIFY(!rowShown(s, "widgetEffect"));
    QVERIFY(!rowShown(s, "widgetSpeed"));

    // The camera moved while it was tracking; Off puts back the user's position.
    s.bar->propertySet(CameraProperty::Pan, 12, false);
    s.bar->propertySet(CameraProperty::Tilt, -7, false);
    mode->setCurrentIndex(kOff);
    QCOMPARE(int(s.bar->settings().trackingMode), 0);
    QVERIFY(rowShown(s, "widgetTrackOff"));
    QVERIFY(!rowShown(s, "widgetEffect"));
    // Just after Off is chosen the pan is still 12: the stored position is sent later, within the
    // second the next check waits.
    QCOMPARE(s.bar->propertyValue(CameraProperty::Pan), 12);
    QTRY_COMPARE_WITH_TIMEOUT(s.bar->propertyValue(CameraProperty::Pan), g_pan, 1000);
    QCOMPARE(s.bar->propertyValue(CameraProperty::Tilt), g_tilt);
    // Zoom is put back along with pan and tilt.
    QCOMPARE(s.bar->propertyValue(CameraProperty::Zoom), g_zoom);
    QVERIFY(s.rig.messageBoxes().isEmpty());
}

void TestVideoPage::trackingEffectRows()
{
    OpenBar s;
    auto* effect = s.widget<QComboBox>("comboBoxTrackEffect");
    s.widget<QComboBox>("comboBoxTrackMode")->setCurrentIndex(kAutoFraming);

    // Row 1 is Immediate, bar value 0, and hides the speed row; row 0 is Smooth, value 1, and
    // shows it.
    effect->setCurrentIndex(1);  // Immediate
    QCOMPARE(int(s.bar->settings().trackingEffect), 0);
    QVERIFY(!rowShown(s, "widgetSpeed"));
    effect->setCurrentIndex(0);  // Smooth
    QCOMPARE(int(s.bar->settings().trackingEffect), 1);
    QVERIFY(rowShown(s, "widgetSpeed"));

    // The speed row sends its index unchanged: row 2 gives speed 2.
    s.widget<QComboBox>("comboBoxTrackSpeend")->setCurrentIndex(2);
    QCOMPARE(int(s.bar->settings().trackingSpeed), 2);

    // Outside Auto Framing the camera keeps its effect and speed.
    s.widget<QComboBox>("comboBoxTrackMode")->setCurrentIndex(kSpeakerTracking);
    // In Speaker Tracking neither the effect nor the speed is sent: the bar keeps effect 1 and
    // speed 2.
    effect->setCurrentIndex(1);
    QCOMPARE(int(s.bar->settings().trackingEffect), 1);
    s.widget<QComboBox>("comboBoxTrackSpeend")->setCurrentIndex(0);
    QCOMPARE(int(s.bar->settings().trackingSpeed), 2);
}

void TestVideoPage::failedSendShowsTimeout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QStringList>("boxes");

    // failures counts the transfers made to fail, starting with the next one the operation makes.
    QTest::newRow("mirror fails") << "btnMirror" << -1 << 1 << QStringList{kTimeout};
    QTest::newRow("HDR fails") << "btnHDR" << -1 << 1 << QStringList{kTimeout};
    QTest::newRow("preset load fails") << "btnPreset1Load" << -1 << 1 << QStringList{kTimeout};
    QTest::newRow("preset save fails") << "btnPreset2Set" << -1 << 1 << QStringList{kTimeout};
    // A failed HD send still shows the note, after the timeout message.
    QTest::newRow("HD fails, note still shown") << "btnHD" << -1 << 1 << QStringList{kTimeout, kHdNote};
    QTest::newRow("HD succeeds") << "btnHD" << -1 << 0 << QStringList{kHdNote};
    QTest::newRow("mirror succeeds") << "btnMirror" << -1 << 0 << QStringList{};
    QTest::newRow("60Hz fails") << "comboBoxAntiFlicker" << 1 << 1 << QStringList{kTimeout};
    QTest::newRow("tracking mode fails") << "comboBoxTrackMode" << kSpeakerTracking << 1 << QStringList{kTimeout};
    // The effect is only sent after the mode query, which is what fails here.
    QTest::newRow("effect after a failed mode query") << "comboBoxTrackEffect" << 1 << 1 << QStringList{};
}

void TestVideoPage::failedSendShowsTimeout()
{
    QFETCH(QString, control);
    QFETCH(int, row);
    QFETCH(int, failures);
    QFETCH(QStringList, boxes);
    OpenBar s;
    // Without a fault the same operation must show only the boxes listed, such as the HD note or
    // nothing.
    if (failures > 0)
        s.bar->failNextTransfers(failures, status::GeneralFailure);
    operate(s, control, row);
    QCOMPARE(s.rig.messageBoxes(), boxes);
    // The failed transfer re-opened the extension unit behind the message.
    s.rig.clearMessageBoxes();
    // A later mirror click with no fault armed must show nothing, so the window has to recover
    // from the failure.
    s.widget<QPushButton>("btnMirror")->click();
    QCOMPARE(s.rig.messageBoxes(), QStringList());
}

void TestVideoPage::arrowsFollowZoom()
{
    OpenBar s;
    auto* zoom = s.widget<QSlider>("sliderZoom");
    // At 100 (1.0x) all four arrows are disabled.
    QCOMPARE(zoom->value(), 100);
    for (const char* arrow : {"btnCameraUp", "btnCameraDown", "btnCameraLeft", "btnCameraRight"})
        QVERIFY(!s.widget<QPushButton>(arrow)->isEnabled());
    // The grey arrows ignore clicks; the pad says why.
    QWidget* pad = s.widget<QWidget>("widgetDirectionBg");
    QCOMPARE(pad->toolTip(), QStringLiteral("Pan and tilt work once the camera is zoomed in."));

    // 110 is sent to the bar as it is and shown as "1.1x"; any zoom above 1.0x enables the arrows
    // and drops the pad's hint.
    zoom->setValue(110);
    QCOMPARE(s.bar->propertyValue(CameraProperty::Zoom), 110);
    QCOMPARE(s.widget<QLabel>("labelZoomValue")->text(), QStringLiteral("1.1x"));
    for (const char* arrow : {"btnCameraUp", "btnCameraDown", "btnCameraLeft", "btnCameraRight"})
        QVERIFY(s.widget<QPushButton>(arrow)->isEnabled());
    QVERIFY(!pad->toolTip().contains(QStringLiteral("zoomed in")));

    // A theme change gives the usable arrows the dark images, and back.
    s.rig.window().on_btnModeLight_clicked();
    QCOMPARE(s.widget<QPushButton>("btnCameraLeft")->styleSheet(),
             QStringLiteral("border-image:url(:/qss/dark/icon-arrow-left-dark.png) center no-repeat;"));
    s.rig.window().on_btnModeLight_clicked();
    QCOMPARE(s.widget<QPushButton>("btnCameraLeft")->styleSheet(),
             QStringLiteral("border-image:url(:/qss/light/icon-arrow-left.png) center no-repeat;"));

    // Back at 1.0x the arrows are disabled again, with the disabled image on a transparent
    // background.
    zoom->setValue(100);
    QVERIFY(!s.widget<QPushButton>("btnCameraUp")->isEnabled());
    QCOMPARE(s.widget<QPushButton>("btnCameraUp")->styleSheet(),
             QStringLiteral("border-image:url(:/qss/light/icon-arrow-up-disable.png) center no-repeat;background:transparent;"));
}

void TestVideoPage::upAtTiltLimit()
{
    OpenBar s;
    // Zoom above 1.0x, so the arrows are enabled before the tilt limit is tried.
    s.widget<QSlider>("sliderZoom")->setValue(200);
    // Tilt is put at its limit behind the window; the click must first pick up that position.
    s.bar->propertySet(CameraProperty::Tilt, 30, false);

    auto* up = s.widget<QPushButton>("btnCameraUp");
    up->click();  // re-reads the position after the zoom change, then stays at 30
    // Up at the limit moves nothing: the stored tilt and the bar both stay at 30, and the up arrow
    // takes its disabled image while down keeps its normal one.
    QCOMPARE(g_tilt, 30);
    QCOMPARE(s.bar->propertyValue(CameraProperty::Tilt), 30);
    QCOMPARE(up->styleSheet(),
             QStringLiteral("border-image:url(:/qss/light/icon-arrow-up-disable.png) center no-repeat;background:transparent;"));
    QCOMPARE(s.widget<QPushButton>("btnCameraDown")->styleSheet(),
             QStringLiteral("border-image:url(:/qss/light/icon-arrow-down.png) center no-repeat;"));

    // One click moves one degree, 30 to 29, which enables the up arrow again.
    s.widget<QPushButton>("btnCameraDown")->click();
    QCOMPARE(s.bar->propertyValue(CameraProperty::Tilt), 29);
    QCOMPARE(up->styleSheet(), QStringLiteral("border-image:url(:/qss/light/icon-arrow-up.png) center no-repeat;"));
    QVERIFY(s.rig.messageBoxes().isEmpty());
}

void TestVideoPage::zoomTipOncePerQuietPeriod()
{
    OpenBar s;
    // The camera's maximum zoom drops to 2.0x behind the window's back.
    xu::Block maxZoom{xu::CmdMaxZoom, 1, 200 & 0xFF, 200 >> 8, 0, 0, 0, 0};
    QCOMPARE(s.bar->xuSet(xu::SelectorCommand, maxZoom.data(), maxZoom.size()), status::Ok);

    auto* zoom = s.widget<QSlider>("sliderZoom");
    // 400 is asked, but the window ends at the camera's 200, and g_zoom records that.
    zoom->setValue(400);
    QCOMPARE(g_zoom, 200);
    // At 300 ms no tip has shown yet; it comes later, within the next second.
    QTest::qWait(300);
    QVERIFY(s.rig.messageBoxes().isEmpty());  // shown only after 500 ms
    QTRY_COMPARE_WITH_TIMEOUT(s.rig.messageBoxes(), QStringList{kTip}, 1000);
    // The slider returns to the value the camera reported.
    QCOMPARE(zoom->value(), 200);  // back to what the camera reported

    // A second value the camera cannot take soon after adds no second tip.
    zoom->setValue(450);
    QTest::qWait(700);
    QCOMPARE(s.rig.messageBoxes(), QStringList{kTip});
}

void TestVideoPage::sliderTipFallsBackToCameraValue()
{
    OpenBar s;
    auto* brightness = s.widget<QSlider>("sliderBrightness");
    const int before = s.bar->propertyValue(CameraProperty::Brightness);
    // The one failure hits the brightness set that follows.
    s.bar->failNextTransfers(1, status::GeneralFailure);
    brightness->setValue(before + 40);
    // The label shows the asked value at once; only later do the tip and the fall back to the
    // camera's value follow.
    QCOMPARE(s.widget<QLabel>("labelBrightnessValue")->text(), QString::number(before + 40));
    QTRY_COMPARE_WITH_TIMEOUT(s.rig.messageBoxes(), QStringList{kTip}, 1000);
    QCOMPARE(brightness->value(), before);
    QCOMPARE(s.widget<QLabel>("labelBrightnessValue")->text(), QString::number(before));

    // A set the camera takes brings no tip, so the list still holds only the first one after the
    // wait.
    brightness->setValue(before + 10);  // taken by the camera: no tip
    QCOMPARE(s.bar->propertyValue(CameraProperty::Brightness), before + 10);
    QTest::qWait(700);
    QCOMPARE(s.rig.messageBoxes(), QStringList{kTip});
}

// Without an argument the sliders read the camera first; slotupdateValue
// only shows again what was last read.
void TestVideoPage::slidersReShowTheCameraValues()
{
    OpenBar s;
    auto* brightness = s.widget<QSlider>("sliderBrightness");
    const int shown = brightness->value();
    // Changed behind the window, so the slider is now out of date.
    QCOMPARE(s.bar->propertySet(CameraProperty::Brightness, shown + 21, false), status::Ok);

    // Only re-shows the last read value, so the slider keeps the old one.
    s.rig.window().slotupdateValue();
    QCOMPARE(brightness->value(), shown);

    // Reads the camera first, so the slider and its label pick up the new value; the read sends
    // nothing back, as the bar keeps it.
    s.rig.window().slotUpdateSliderValue();
    QCOMPARE(brightness->value(), shown + 21);
    QCOMPARE(s.widget<QLabel>("labelBrightnessValue")->text(), QString::number(shown + 21));
    QCOMPARE(s.bar->propertyValue(CameraProperty::Brightness), shown + 21);
}

void TestVideoPage::autoBoxesSendWithTheirFlags()
{
    OpenBar s;
    auto* contrast = s.widget<QSlider>("sliderContract");
    // Minimum plus 7 so the chosen value differs from the default, which the next check makes sure
    // of.
    contrast->setValue(contrast->minimum() + 7);
    const int chosen = contrast->value();
    const int defaultContrast = simbar::CameraProperties::range(CameraProperty::Contrast).defaultValue;
    QVERIFY(chosen != defaultContrast);

    // Reads only the automatic flag; the status and value of the read are ignored.
    auto isAutomatic = [&s] {
        std::int32_t value = 0;
        bool automatic = false;
        s.bar->propertyGet(CameraProperty::Contrast, value, automatic);
        return automatic;
    };
    // Checking the box disables the slider and puts the camera into automatic contrast, where it
    // reads as the range default.
    s.widget<QCheckBox>("checkBoxContract")->setChecked(true);
    QVERIFY(!contrast->isEnabled());
    QVERIFY(isAutomatic());
    QCOMPARE(s.bar->propertyValue(CameraProperty::Contrast), defaultContrast);

    // Closing and opening the camera again keeps the box, its slider and the
    // camera's automatic mode.
    s.rig.system().unplug(s.id);
    s.rig.system().replug(s.id);
    QCOMPARE(s.widget<QLabel>("labelState")->text(), QStringLiteral("CONNECTED"));
    QVERIFY(s.widget<QCheckBox>("checkBoxContract")->isChecked());
    QVERIFY(!contrast->isEnabled());
    QVERIFY(s.widget<QSlider>("sliderBrightness")->isEnabled());
    QVERIFY(isAutomatic());

    // Unchecking enables the slider again and sends its value, taking the camera out of automatic
    // mode.
    s.widget<QCheckBox>("checkBoxContract")->setChecked(false);
    QVERIFY(contrast->isEnabled());
    QVERIFY(!isAutomatic());
    QCOMPARE(s.bar->propertyValue(CameraProperty::Contrast), contrast->value());
    QVERIFY(s.rig.messageBoxes().isEmpty());
}

// The form has no volume control, but the slot sets the bar's speaker and
// leaves the computer's own speakers alone.
void TestVideoPage::speakerVolumeSlotSetsTheBarsSpeaker()
{
    OpenBar s;
    // The simulated platform's playback devices, found by name pattern below.
    AudioOutputPort& outputs = s.rig.platform().audioOutputs();
    const QStringList devices = outputs.playbackDevices();
    // An exact match on the whole name: the first device whose name starts with "Speakerphone",
    // and the first starting with "Speakers ".
    const int speakerphone = devices.indexOf(QRegularExpression(QStringLiteral("Speakerphone.*")));
    const int other = devices.indexOf(QRegularExpression(QStringLiteral("Speakers .*")));
    QVERIFY(speakerphone >= 0 && other >= 0);
    int before = 0;
    // The other device's volume before the call, to show afterwards that it did not change.
    QVERIFY(outputs.volume(other, before));

    // 37 percent must land on the speakerphone only.
    s.rig.window().slotOnSetsliderSpeakerVolumeValue(37);
    int percent = 0;
    QVERIFY(outputs.volume(speakerphone, percent));
    QCOMPARE(percent, 37);
    QVERIFY(outputs.volume(other, percent));
    QCOMPARE(percent, before);
}

void TestVideoPage::defaultSettingsRestoreTheCamera()
{
    OpenBar s;
    // Non-default values first, so the button has something to restore.
    s.widget<QSlider>("sliderBrightness")->setValue(3);
    s.widget<QSlider>("sliderSharpness")->setValue(1);
    // The button puts the bar and the sliders back to each property's range default, with no tip
    // after the wait.
    s.widget<QPushButton>("btnDefaultColor")->click();
    using simbar::CameraProperties;
    QCOMPARE(s.bar->propertyValue(CameraProperty::Brightness), CameraProperties::range(CameraProperty::Brightness).defaultValue);
    QCOMPARE(s.widget<QSlider>("sliderSharpness")->value(), CameraProperties::range(CameraProperty::Sharpness).defaultValue);
    QTest::qWait(700);
    QVERIFY(s.rig.messageBoxes().isEmpty());

    // A camera that keeps a value: one tip, from the button itself.
    s.widget<QSlider>("sliderBrightness")->setValue(3);
    // The one failure hits a value the button restores, so the camera keeps it.
    s.bar->failNextTransfers(1, status::GeneralFailure);
    s.widget<QPushButton>("btnDefaultColor")->click();
    // The tip is already shown when click() returns, and no second one follows after the wait.
    QCOMPARE(s.rig.messageBoxes(), QStringList{kTip});
    QTest::qWait(700);
    QCOMPARE(s.rig.messageBoxes(), QStringList{kTip});
}

// Supplies main() to run every slot; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestVideoPage)
#include "test_videopage.moc"
