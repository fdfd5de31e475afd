// The window and changes from outside: a bar's default profile restored
// when it is plugged back in, and the pages following property changes that
// another program makes, without sending them back.
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include "cli/simulatorbridge.h"
#include "device/camerapropertycache.h"
#include "simwindowrig.h"
#include "tests/activewindow.h"
#include "tests/cli/oriactlrun.h"

using simbar::CameraProperty;

namespace {

// The window lists the bars of product family 0 (no product.ini).
OriactlResult oriactl(SimWindowRig& rig, const QString& line)
{
    return runInProcess(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), rig.platform(), 0);
}

// Counts the property sets the window makes on the bar through its own handle.
struct SetsFromTheWindow {
    explicit SetsFromTheWindow(simbar::SimBar& bar)
        : m_bar(bar)
    {
        m_listener = bar.addPropertyListener([this](CameraProperty, std::int32_t, bool, const void* origin) {
            if (origin != nullptr)
                ++count;
        });
    }
    ~SetsFromTheWindow() { m_bar.removePropertyListener(m_listener); }
    int count = 0;

private:
    simbar::SimBar& m_bar;
    int m_listener = 0;
};

}  // namespace

class TestWindowProfiles : public QObject {
    Q_OBJECT
private slots:
    void profileComesBackWhenTheBarIsPluggedIn();
    void changesMadeElsewhereMoveTheControls_data();
    void changesMadeElsewhereMoveTheControls();
    void activationReadsTheExtensionUnitAgain();
    void oriactlReachesTheWindowsBars();
};

void TestWindowProfiles::profileComesBackWhenTheBarIsPluggedIn()
{
    SimWindowRig rig;
    const int id = rig.system().plugVideoBar(0);
    MainWindow& window = rig.open();
    QCOMPARE(oriactl(rig, QStringLiteral("set zoom 300 brightness 140 mirror on")).status, 0);
    QCOMPARE(oriactl(rig, QStringLiteral("profile save")).status, 0);

    rig.system().unplug(id);
    rig.system().replug(id, SimSystem::Power::Cycled);
    QCOMPARE(rig.system().bar(id)->propertyValue(CameraProperty::Zoom), 300);
    QVERIFY(rig.logCount(QStringLiteral("applied the default profile")) == 1);
    QTRY_COMPARE(rig.widget<QSlider>("sliderZoom")->value(), 300);
    QCOMPARE(rig.widget<QSlider>("sliderBrightness")->value(), 140);
    QVERIFY(rig.widget<QPushButton>("btnMirror")->isChecked());
    Q_UNUSED(window);
}

void TestWindowProfiles::changesMadeElsewhereMoveTheControls_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<QString>("slider");  // empty: the direction pad's position
    QTest::addColumn<int>("value");
    QTest::newRow("zoom") << int(CameraProperty::Zoom) << "sliderZoom" << 350;
    QTest::newRow("brightness") << int(CameraProperty::Brightness) << "sliderBrightness" << 200;
    QTest::newRow("contrast") << int(CameraProperty::Contrast) << "sliderContract" << 20;
    QTest::newRow("sharpness") << int(CameraProperty::Sharpness) << "sliderSharpness" << 3;
    QTest::newRow("pan") << int(CameraProperty::Pan) << "" << 40;
    QTest::newRow("tilt") << int(CameraProperty::Tilt) << "" << -15;
}

void TestWindowProfiles::changesMadeElsewhereMoveTheControls()
{
    QFETCH(int, property);
    QFETCH(QString, slider);
    QFETCH(int, value);
    SimWindowRig rig;
    const int id = rig.system().plugVideoBar(0);
    rig.open();
    simbar::SimBar& bar = *rig.system().bar(id);
    // Opened with tracking off, the window hands the bar its position once.
    QTest::qWait(300);
    const SetsFromTheWindow sent(bar);
    const QStringList colourSliders{"sliderBrightness", "sliderContract", "sliderHue", "sliderSaturation",
                                    "sliderSharpness"};
    QMap<QString, int> shown;
    for (const QString& name : colourSliders)
        shown[name] = rig.widget<QSlider>(qPrintable(name))->value();

    // As a meeting program (or the Simulator window) would, through no
    // handle of the window's.
    QCOMPARE(bar.propertySet(CameraProperty(property), value, false), status::Ok);
    if (slider.isEmpty()) {
        int& position = CameraProperty(property) == CameraProperty::Pan ? g_pan : g_tilt;
        QTRY_COMPARE(position, value);
    } else {
        QTRY_COMPARE(rig.widget<QSlider>(qPrintable(slider))->value(), value);
    }
    QTest::qWait(150);  // anything the window would send in answer
    QCOMPARE(sent.count, 0);
    // Only the changed value's own row moves.
    for (const QString& name : colourSliders) {
        if (name != slider)
            QCOMPARE(rig.widget<QSlider>(qPrintable(name))->value(), shown[name]);
    }
    QCOMPARE(bar.propertyValue(CameraProperty(property)), value);
}

void TestWindowProfiles::activationReadsTheExtensionUnitAgain()
{
    SimWindowRig rig;
    rig.system().plugVideoBar(0);
    MainWindow& window = rig.open();
    window.show();
    setActiveWindow(&window);
    QVERIFY(!rig.widget<QPushButton>("btnMirror")->isChecked());
    // The user goes to another program, which changes the mirror through the
    // extension unit: no event tells the window.
    setActiveWindow(nullptr);
    QCOMPARE(oriactl(rig, QStringLiteral("set mirror on")).status, 0);
    QVERIFY(!rig.widget<QPushButton>("btnMirror")->isChecked());
    setActiveWindow(&window);
    QTRY_VERIFY(rig.widget<QPushButton>("btnMirror")->isChecked());
}

// oria-sim's way: the oriactl executable, given --sim-window, changes and
// saves the window's own bar; unplugged and plugged back from the
// Simulator, the bar gets its profile again.
void TestWindowProfiles::oriactlReachesTheWindowsBars()
{
    SimWindowRig rig;
    const int id = rig.system().plugVideoBar(0);
    rig.open();
    SimulatorCommandServer server(rig.platform(), 0);
    QVERIFY(server.listen());
    const auto oriactlProcess = [](const QString& line) {
        QProcess process;
        process.start(QStringLiteral(ORIACTL_PATH),
                      QStringList{QStringLiteral("--sim-window")} + line.split(QLatin1Char(' ')));
        // The answer comes from this process's event loop: it keeps running.
        for (int waited = 0; process.state() != QProcess::NotRunning && waited < 20000; waited += 20)
            QTest::qWait(20);
        return process.state() == QProcess::NotRunning ? process.exitCode() : -1;
    };
    QCOMPARE(oriactlProcess(QStringLiteral("set zoom 250 mirror on")), 0);
    QCOMPARE(rig.system().bar(id)->propertyValue(CameraProperty::Zoom), 250);
    QTRY_COMPARE(rig.widget<QSlider>("sliderZoom")->value(), 250);
    QCOMPARE(oriactlProcess(QStringLiteral("profile save")), 0);
    QCOMPARE(oriactlProcess(QStringLiteral("watch")), 2);  // would hold the window

    rig.system().unplug(id);
    rig.system().replug(id, SimSystem::Power::Cycled);
    QCOMPARE(rig.system().bar(id)->propertyValue(CameraProperty::Zoom), 250);
    QCOMPARE(int(rig.system().bar(id)->settings().mirror), 1);
}

QTEST_MAIN(TestWindowProfiles)
#include "test_windowprofiles.moc"
