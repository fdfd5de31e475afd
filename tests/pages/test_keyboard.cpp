// The window from the keyboard: Tab reaches the controls of each page in
// order and the control it reaches shows it in both themes; the direction
// pad, the switches and the preview work from the keyboard; the controls
// that show only an icon have a name and a tool tip in both languages.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "device/camerapropertycache.h"
#include "simwindowrig.h"
#include "tests/activewindow.h"
#include "tests/labelpixmap.h"

using simbar::CameraProperty;

namespace {

constexpr int kOff = 3;  // tracking-mode row "Off": the direction pad and zoom show

// A shown, active window with one open bar, tracking off.
struct KeyboardWindow
{
    SimWindowRig rig;
    std::shared_ptr<simbar::SimBar> bar;

    KeyboardWindow()
    {
        bar = rig.system().bar(rig.system().plugVideoBar(0));
        MainWindow& window = rig.open();
        // The size of a 1440 x 900 screen's window, whatever the test's screen.
        window.setMinimumSize(0, 0);
        window.showNormal();
        window.resize(1440, 860);
        window.show();
        QCoreApplication::processEvents();  // the layout at that size
        setActiveWindow(&window);
        rig.widget<QComboBox>("comboBoxTrackMode")->setCurrentIndex(kOff);
    }

    template <typename T = QWidget>
    T* widget(const char* name) { return rig.widget<T>(name); }

    // The object names focus visits from `start` on, Tab after Tab, until
    // it comes back to where it started.
    QStringList tabWalk(const char* start)
    {
        QWidget* first = widget(start);
        first->setFocus(Qt::TabFocusReason);
        QStringList visited{QString::fromLatin1(start)};
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == first)
                break;
            visited.append(now->objectName());
        }
        return visited;
    }
};

const QStringList kFrame = {"btnModeLight", "btnLanguage", "btnMinimize", "btnMaximize", "btnCloseWindow",
                            "listWidgetCamera", "btnNavControl", "btnNavSupport"};

}  // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void tabVisitsEachPageInOrder_data();
    void tabVisitsEachPageInOrder();
    void focusedControlShows_data();
    void focusedControlShows();
    void arrowKeysMoveTheCamera_data();
    void arrowKeysMoveTheCamera();
    void spaceFlipsASwitch_data();
    void spaceFlipsASwitch();
    void spaceStartsAndStopsThePreview();
    void iconOnlyControlsAreNamed_data();
    void iconOnlyControlsAreNamed();
    void previewRingShowsOverThePicture();
    void openSelectorShowsItsHighlightedRow_data();
    void openSelectorShowsItsHighlightedRow();
};

void TestKeyboard::tabVisitsEachPageInOrder_data()
{
    QTest::addColumn<QString>("page");  // the page button clicked first
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Controls, Video")
        << "btnVideoControl"
        << kFrame + QStringList{"labPreview",    "btnVideoControl", "btnColorControl", "comboBoxTrackMode",
                                "widgetDirectionBg", "sliderZoom",  "btnPreset1Set",   "btnPreset1Load",
                                "btnPreset2Set", "btnPreset2Load",  "btnMirror",       "comboBoxAntiFlicker",
                                "btnHD"};
    QTest::newRow("Controls, Color Adjustment")
        << "btnColorControl"
        << kFrame + QStringList{"labPreview",     "btnVideoControl",  "btnColorControl", "sliderBrightness",
                                "sliderContract", "sliderHue",        "sliderSaturation", "sliderSharpness",
                                "btnDefaultColor"};
    QTest::newRow("Support") << "btnNavSupport"
                             << kFrame + QStringList{"btnDevInfoExtend",     "btnAudioVersionPrompt", "btnUpgrade",
                                                     "btnDevUpdateExtend",   "btnRestoreDefaults",
                                                     "btnDevSupportExtend",  "labelHyperlinksUserGuide",
                                                     "labelHyperlinksQuickStartGuide",
                                                     "labelHyperlinksContactSupport"};
}

// The title bar, the device list, the page buttons, then the page's own
// controls from the top down; hidden rows are passed over.
void TestKeyboard::tabVisitsEachPageInOrder()
{
    QFETCH(QString, page);
    QFETCH(QStringList, order);
    KeyboardWindow w;
    if (page == QLatin1String("btnNavSupport"))
        w.widget<QAbstractButton>("btnNavSupport")->click();
    else
        w.widget<QAbstractButton>(qPrintable(page))->click();
    QCOMPARE(w.tabWalk("btnModeLight").join(QLatin1Char(' ')), order.join(QLatin1Char(' ')));
}

void TestKeyboard::focusedControlShows_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("page");  // a page button that shows the control
    const QList<QPair<const char*, const char*>> controls = {
        {"btnModeLight", "btnNavControl"},      {"listWidgetCamera", "btnNavControl"},
        {"btnNavSupport", "btnNavControl"},     {"labPreview", "btnNavControl"},
        {"comboBoxTrackMode", "btnVideoControl"}, {"widgetDirectionBg", "btnVideoControl"},
        {"sliderZoom", "btnVideoControl"},      {"btnPreset1Load", "btnVideoControl"},
        {"btnPreset1Set", "btnVideoControl"},   {"btnMirror", "btnVideoControl"},
        {"sliderHue", "btnColorControl"},       {"btnDevInfoExtend", "btnNavSupport"},
        {"btnUpgrade", "btnNavSupport"},        {"labelHyperlinksContactSupport", "btnNavSupport"}};
    for (bool dark : {false, true})
        for (const auto& [control, page] : controls)
            QTest::addRow("%s, %s", control, dark ? "dark" : "light") << dark << control << page;
}

// Each kind of control looks different with the focus than without it.
void TestKeyboard::focusedControlShows()
{
    QFETCH(bool, dark);
    QFETCH(QString, control);
    QFETCH(QString, page);
    KeyboardWindow w;
    if (dark)
        w.widget<QAbstractButton>("btnModeLight")->click();
    w.widget<QAbstractButton>(qPrintable(page))->click();
    QWidget* target = w.widget(qPrintable(control));
    QVERIFY(target->isVisible());
    w.widget("btnCloseWindow")->setFocus(Qt::TabFocusReason);
    const QImage without = target->grab().toImage();
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());
    QVERIFY2(target->grab().toImage() != without, "the focus leaves no mark");
}

void TestKeyboard::arrowKeysMoveTheCamera_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("panMoves");
    QTest::addColumn<int>("tiltMoves");
    QTest::newRow("up") << 200 << int(Qt::Key_Up) << 0 << 1;
    QTest::newRow("down") << 200 << int(Qt::Key_Down) << 0 << -1;
    QTest::newRow("left") << 200 << int(Qt::Key_Left) << -1 << 0;
    QTest::newRow("right") << 200 << int(Qt::Key_Right) << 1 << 0;
    // At 1.0x the arrows are grey and the keys, like clicks, do nothing.
    QTest::newRow("up at 1.0x") << 100 << int(Qt::Key_Up) << 0 << 0;
}

void TestKeyboard::arrowKeysMoveTheCamera()
{
    QFETCH(int, zoom);
    QFETCH(int, key);
    QFETCH(int, panMoves);
    QFETCH(int, tiltMoves);
    KeyboardWindow w;
    w.widget<QSlider>("sliderZoom")->setValue(zoom);
    const int pan = w.bar->propertyValue(CameraProperty::Pan);
    const int tilt = w.bar->propertyValue(CameraProperty::Tilt);
    QWidget* pad = w.widget("widgetDirectionBg");
    pad->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pad, Qt::Key(key));
    QCOMPARE(w.bar->propertyValue(CameraProperty::Pan), pan + panMoves);
    QCOMPARE(w.bar->propertyValue(CameraProperty::Tilt), tilt + tiltMoves);
    QVERIFY(pad->hasFocus());
}

void TestKeyboard::spaceFlipsASwitch_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("mirror") << "btnMirror";
    QTest::newRow("HD") << "btnHD";
}

void TestKeyboard::spaceFlipsASwitch()
{
    QFETCH(QString, control);
    KeyboardWindow w;
    auto* button = w.widget<QPushButton>(qPrintable(control));
    const bool before = button->isChecked();
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(button->isChecked(), !before);
}

void TestKeyboard::spaceStartsAndStopsThePreview()
{
    KeyboardWindow w;
    QWidget* preview = w.widget("labPreview");
    preview->setFocus(Qt::TabFocusReason);
    QTest::keyClick(preview, Qt::Key_Space);
    QVERIFY(w.widget("labelTips")->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!labelPixmap(*w.widget<QLabel>("labPreview")).isNull(), 10000);
    QTest::keyClick(preview, Qt::Key_Return);
    QTRY_VERIFY(!w.widget("labelTips")->isHidden());
}

void TestKeyboard::iconOnlyControlsAreNamed_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English") << false;
    QTest::newRow("Chinese") << true;
}

// Screen readers say their names, the pointer shows them; in Chinese both
// are translated.
void TestKeyboard::iconOnlyControlsAreNamed()
{
    QFETCH(bool, chinese);
    const QStringList controls = {"btnModeLight", "btnLanguage", "btnMinimize", "btnMaximize", "btnCloseWindow",
                                  "labelTips",    "labelStop",   "btnAudioVersionPrompt", "btnDevInfoExtend"};
    QMap<QString, QString> english;
    {
        KeyboardWindow w;
        for (const QString& name : controls)
            english[name] = w.widget(qPrintable(name))->toolTip();
    }
    QTranslator translator;
    if (chinese) {
        QVERIFY(translator.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    KeyboardWindow w;
    for (const QString& name : controls) {
        QWidget* control = w.widget(qPrintable(name));
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(name));
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(name));
        if (chinese)
            QVERIFY2(control->toolTip() != english[name], qPrintable(name + " is not translated"));
    }
    QCoreApplication::removeTranslator(&translator);
}

namespace {

// The contrast ratio of two colours as WCAG defines it (1 to 21).
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// The picture fills the preview area; the ring that shows its focus is
// drawn over it, not under it.
void TestKeyboard::previewRingShowsOverThePicture()
{
    KeyboardWindow w;
    auto* preview = w.widget<QLabel>("labPreview");
    preview->setFocus(Qt::TabFocusReason);
    QTest::keyClick(preview, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!labelPixmap(*preview).isNull(), 10000);
    preview->setFocus(Qt::TabFocusReason);
    const QImage focused = preview->grab().toImage();
    const QColor ring = focused.pixelColor(1, focused.height() / 2);
    QVERIFY2(contrast(ring, QColor(0x1f, 0x8a, 0x63)) < 1.3, qPrintable(ring.name()));
    w.widget("btnCloseWindow")->setFocus(Qt::TabFocusReason);
    QVERIFY(preview->grab().toImage().pixelColor(1, focused.height() / 2) != ring);
    QTest::keyClick(preview, Qt::Key_Return);
}

void TestKeyboard::openSelectorShowsItsHighlightedRow_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The row the arrow keys reach in an open selector stands out from the
// other rows, and its white text from it.
void TestKeyboard::openSelectorShowsItsHighlightedRow()
{
    QFETCH(bool, dark);
    KeyboardWindow w;
    if (dark)
        w.widget<QAbstractButton>("btnModeLight")->click();
    auto* selector = w.widget<QComboBox>("comboBoxAntiFlicker");
    selector->setFocus(Qt::TabFocusReason);
    selector->showPopup();
    QAbstractItemView* rows = selector->view();
    QTRY_VERIFY(rows->isVisible());
    QTest::keyClick(rows, Qt::Key_Down);
    const int highlighted = rows->currentIndex().row();
    const int other = highlighted == 0 ? 1 : 0;
    const QImage shown = rows->viewport()->grab().toImage();
    const auto background = [&](int row) {
        const QRect area = rows->visualRect(rows->model()->index(row, 0));
        return shown.pixelColor(qMin(area.right(), shown.width() - 1) - 4, area.center().y());
    };
    QVERIFY2(contrast(background(highlighted), background(other)) >= 2.0,
             qPrintable(background(highlighted).name() + " on " + background(other).name()));
    QVERIFY2(contrast(background(highlighted), Qt::white) >= 4.5, qPrintable(background(highlighted).name()));
    selector->hidePopup();
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
