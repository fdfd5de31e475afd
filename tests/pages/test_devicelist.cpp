// The device list over the simulated system: which cameras are listed, which
// one is opened, and how plugging and unplugging change it.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTranslator>
#include <QtTest>

#include "app/language.h"
#include "device/camerapropertycache.h"
#include "platform/knownguids.h"
#include "simwindowrig.h"

namespace {
// Item data role holding the camera's full friendly name. The item's text can be shortened or
// carry a second line, so the tests compare names through this role.
constexpr int kRoleName = Qt::UserRole + 1;

// Reads the model label of the opened camera. It is empty once no camera is open.
QString openedName(SimWindowRig& rig)
{
    return rig.widget<QLabel>("labelDevModel")->text();
}

// Friendly names of the list's rows in row order, taken from kRoleName rather than from the shown
// text.
QStringList listedNames(SimWindowRig& rig)
{
    QStringList names;
    auto* list = rig.widget<QListWidget>("listWidgetCamera");
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->data(kRoleName).toString();
    return names;
}

// The mirror button serves as the sign that the device controls are enabled, which the window does
// only while a camera is open and initialised.
bool controlsEnabled(SimWindowRig& rig)
{
    return rig.widget<QPushButton>("btnMirror")->isEnabled();
}
}  // namespace

class TestDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void opensTheFirstBarAtStart();
    void plugAndUnplugFollowEnumerationOrder();
    void unplugTheOpenAndTheLastCamera();
    void onlyTheConfiguredBrandingIsListed();
    void displayNames_data();
    void displayNames();
    void onlyTheMainCaptureInterfaceCounts();
    void clickingOpensOnlyWhatIsNotOpen();
    void hdModeRestartIsFollowed();
    void stateTextsInChinese();
    void removalWithNoCameraOpened();
    void keyboardOpensTheSelectedBar();
    void identicalBarsDifferInTheirToolTips_data();
    void identicalBarsDifferInTheirToolTips();
};

// One family 0 bar plugged before the window exists is listed, selected and opened, with its
// versions shown and no message box raised.
void TestDeviceList::opensTheFirstBarAtStart()
{
    SimWindowRig rig;
    rig.system().plugVideoBar(0);
    rig.open();

    QCOMPARE(listedNames(rig), QStringList{"QX KV05-000 Video Bar"});
    auto* list = rig.widget<QListWidget>("listWidgetCamera");
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->item(0)->sizeHint(), QSize(150, 54));
    // Qt::UserRole holds the device's position in the system's enumeration, counting devices that
    // are not listed; onlyTheConfiguredBrandingIsListed expects 3 for a list with one row.
    QCOMPARE(list->item(0)->data(Qt::UserRole).toInt(), 0);
    // Qt::UserRole + 2 holds the device's instance path in lower case.
    QCOMPARE(list->item(0)->data(Qt::UserRole + 2).toString(), QStringLiteral("vid_1d6b&pid_010e&mi_00#6&1a3c4d5e&0&0000"));
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("CONNECTED"));
    QCOMPARE(rig.widget<QLabel>("labelState")->styleSheet(), QStringLiteral("color: #57b994;"));
    QCOMPARE(openedName(rig), QStringLiteral("QX KV05-000 Video Bar"));
    QCOMPARE(rig.widget<QLabel>("labelDevVer")->text(), QStringLiteral("V1.2.3"));
    QCOMPARE(rig.widget<QLabel>("label_xmosVer")->text(), QStringLiteral("V2.0.5"));
    QVERIFY(controlsEnabled(rig));
    QVERIFY(rig.messageBoxes().isEmpty());
}

void TestDeviceList::plugAndUnplugFollowEnumerationOrder()
{
    SimWindowRig rig;
    // plugBar gives each bar its own friendly name so that the rows and the opened camera can be
    // told apart.
    const int first = rig.plugBar("QX KV05 Room A");
    rig.open();
    QCOMPARE(openedName(rig), QStringLiteral("QX KV05 Room A"));

    // A camera enumerated after the open one: listed, nothing re-opened.
    SimWindowRig::clearLog();
    const int second = rig.plugBar("QX KV05 Room B");
    QCOMPARE(listedNames(rig), (QStringList{"QX KV05 Room A", "QX KV05 Room B"}));
    QCOMPARE(openedName(rig), QStringLiteral("QX KV05 Room A"));
    // The log counts only from clearLog on, so zero "Close camera!" lines shows that the open
    // camera was not closed to open another.
    QCOMPARE(SimWindowRig::logCount("Close camera!"), 0);

    // Unplugging the open camera opens the first remaining one.
    rig.system().unplug(first);
    QCOMPARE(listedNames(rig), QStringList{"QX KV05 Room B"});
    QCOMPARE(openedName(rig), QStringLiteral("QX KV05 Room B"));
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("CONNECTED"));

    // Back again it comes first in the enumeration, so it is opened instead.
    rig.system().replug(first);
    QCOMPARE(listedNames(rig), (QStringList{"QX KV05 Room A", "QX KV05 Room B"}));
    QCOMPARE(openedName(rig), QStringLiteral("QX KV05 Room A"));
    QVERIFY(controlsEnabled(rig));

    // Unplugging a camera that is not the open one leaves the open one alone.
    SimWindowRig::clearLog();
    rig.system().unplug(second);
    QCOMPARE(listedNames(rig), QStringList{"QX KV05 Room A"});
    QCOMPARE(openedName(rig), QStringLiteral("QX KV05 Room A"));
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("CONNECTED"));
    QCOMPARE(SimWindowRig::logCount("Close camera!"), 0);
    QVERIFY(controlsEnabled(rig));
}

void TestDeviceList::unplugTheOpenAndTheLastCamera()
{
    SimWindowRig rig;
    const int bar = rig.system().plugVideoBar(0);
    rig.open();

    // Unplugging the only camera empties the list, clears every device label, disables the
    // controls and resets the parameters once, without a message box.
    rig.system().unplug(bar);
    QCOMPARE(rig.widget<QListWidget>("listWidgetCamera")->count(), 0);
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("DISCONNECTED"));
    QCOMPARE(rig.widget<QLabel>("labelState")->styleSheet(), QStringLiteral("color: #f2813b;"));
    QCOMPARE(openedName(rig), QString());
    QCOMPARE(rig.widget<QLabel>("labelDevVer")->text(), QString());
    QCOMPARE(rig.widget<QLabel>("labelDevice")->text(), QString());
    QVERIFY(rig.widget<QLabel>("labelIcon")->isHidden());
    QVERIFY(!controlsEnabled(rig));
    QCOMPARE(SimWindowRig::logCount("plug out reset param"), 1);
    QVERIFY(rig.messageBoxes().isEmpty());
    // The colour sliders have no value to show: disabled, without a handle
    // (the style sheets select on "empty") and without a number.
    for (const char* row : {"Brightness", "Contract", "Hue", "Saturation", "Sharpness"}) {
        // Slider and value-label names are built from the row name, so "Contract" stays as the
        // widgets spell it.
        QWidget* slider = rig.widget<QWidget>(qPrintable(QStringLiteral("slider%1").arg(QLatin1String(row))));
        QVERIFY(!slider->isEnabled());
        QVERIFY(slider->property("empty").toBool());
        QCOMPARE(rig.widget<QLabel>(qPrintable(QStringLiteral("label%1Value").arg(QLatin1String(row))))->text(),
                 QString());
    }
    // A bar plugged in again fills them.
    rig.system().replug(bar);
    // A handle and a number come back as soon as the bar is open again, without reopening the
    // window.
    QVERIFY(!rig.widget<QWidget>("sliderHue")->property("empty").toBool());
    QVERIFY(!rig.widget<QLabel>("labelHueValue")->text().isEmpty());
}

void TestDeviceList::onlyTheConfiguredBrandingIsListed()
{
    SimWindowRig rig;
    // Three devices are plugged before the window opens and none is listed: a family 1 bar, a
    // family 1 description renamed to another vendor's name that still contains "KV05", and a
    // generic webcam with other vendor and product ids.
    rig.system().plugVideoBar(1);
    SimSystem::DeviceDescription otherVendorWithToken = SimSystem::videoBarDescription(1);
    otherVendorWithToken.friendlyName = QStringLiteral("Velquarin KV05 Bar");
    rig.system().plugDevice(otherVendorWithToken);
    SimSystem::DeviceDescription webcam;
    webcam.friendlyName = QStringLiteral("USB2.0 HD UVC WebCam");
    webcam.vendorId = 0x0BDA;
    webcam.productId = 0x58F4;
    rig.system().plugDevice(webcam);
    rig.open();

    QCOMPARE(listedNames(rig), QStringList());
    QVERIFY(!controlsEnabled(rig));

    rig.system().plugVideoBar(0);
    QCOMPARE(listedNames(rig), QStringList{"QX KV05-000 Video Bar"});
    // The family 0 bar plugged last comes fourth in the enumeration, after the three unlisted
    // devices, so its UserRole is 3 although it is the list's only row.
    QCOMPARE(rig.widget<QListWidget>("listWidgetCamera")->item(0)->data(Qt::UserRole).toInt(), 3);
    QVERIFY(controlsEnabled(rig));
}

void TestDeviceList::displayNames_data()
{
    QTest::addColumn<QString>("friendlyName");
    QTest::addColumn<QString>("listed");
    // Fifteen characters are shown whole. At sixteen, the listed text loses its leading "QX ",
    // giving "KV05 Cam 1234", while kRoleName keeps the full name.
    QTest::newRow("15 characters") << "QX KV05 Cam 123" << "QX KV05 Cam 123";
    QTest::newRow("16 characters") << "QX KV05 Cam 1234" << "KV05 Cam 1234";
}

void TestDeviceList::displayNames()
{
    QFETCH(QString, friendlyName);
    QFETCH(QString, listed);
    SimWindowRig rig;
    rig.plugBar(friendlyName);
    rig.open();
    auto* item = rig.widget<QListWidget>("listWidgetCamera")->item(0);
    QCOMPARE(item->text(), listed);
    QCOMPARE(item->data(kRoleName).toString(), friendlyName);
    // The device label shows the same shortened text as the list.
    QCOMPARE(rig.widget<QLabel>("labelDevice")->text(), listed);
}

void TestDeviceList::onlyTheMainCaptureInterfaceCounts()
{
    SimWindowRig rig;
    rig.system().plugVideoBar(0);
    rig.open();
    SimWindowRig::clearLog();

    // Another interface instance of the same bar, differing from the opened one only in its final
    // instance number.
    const QString second = QStringLiteral(
        "\\\\?\\USB#VID_1D6B&PID_010E&MI_00#6&1A3C4D5E&0&0002#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\GLOBAL");
    // Neither its arrival as a video-capture interface nor its removal as a USB device may be
    // taken as a camera or close the open one.
    emit rig.hotplug().deviceInterfaceChanged(true, knownguids::InterfaceClassVideoCapture, second);
    emit rig.hotplug().deviceInterfaceChanged(false, knownguids::InterfaceClassUsbDevice, second);
    QCOMPARE(SimWindowRig::logCount("usb camera"), 0);
    QCOMPARE(SimWindowRig::logCount("Close camera!"), 0);

    // A path without the expected parts logs one error and leaves the open camera connected.
    emit rig.hotplug().deviceInterfaceChanged(true, knownguids::InterfaceClassVideoCapture, "a#b#c");
    QCOMPARE(SimWindowRig::logCount("camera logic error"), 1);
    QCOMPARE(SimWindowRig::logCount("Close camera!"), 0);
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("CONNECTED"));
}

void TestDeviceList::clickingOpensOnlyWhatIsNotOpen()
{
    SimWindowRig rig;
    const int bar = rig.system().plugVideoBar(0);
    // Media Foundation names the device differently: the extension unit cannot open.
    rig.system().setMediaFoundationName(bar, QStringLiteral("Another Camera"));
    rig.open();
    // Opening fails once at start, so the controls stay disabled while the bar is still listed.
    QCOMPARE(SimWindowRig::logCount("UVC init failed!"), 1);
    QVERIFY(!controlsEnabled(rig));

    auto* list = rig.widget<QListWidget>("listWidgetCamera");
    // With matching names, a click on the row opens the bar that failed before.
    rig.system().setMediaFoundationName(bar, QStringLiteral("QX KV05-000 Video Bar"));
    emit list->itemClicked(list->item(0));
    QVERIFY(controlsEnabled(rig));
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("CONNECTED"));

    SimWindowRig::clearLog();
    // A second click on the row that is already open must not close and reopen it.
    emit list->itemClicked(list->item(0));
    QCOMPARE(SimWindowRig::logCount("Close camera!"), 0);
    QVERIFY(controlsEnabled(rig));
}

// HD mode restarts the bar: it leaves the list and is opened again on its return.
void TestDeviceList::hdModeRestartIsFollowed()
{
    SimWindowRig rig;
    const int bar = rig.system().plugVideoBar(0);
    rig.open();
    SimWindowRig::clearLog();

    // The HD switch raises one message box, which the rig answers with OK. The bar then restarts
    // after the simulator's restart delay, so the checks that follow wait with QTRY.
    rig.widget<QPushButton>("btnHD")->click();
    QCOMPARE(rig.messageBoxes().size(), 1);
    QTRY_COMPARE(SimWindowRig::logCount("plug out reset param"), 1);
    QTRY_VERIFY(rig.system().device(bar)->isPlugged());
    QTRY_COMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("CONNECTED"));
    QCOMPARE(listedNames(rig), QStringList{"QX KV05-000 Video Bar"});
    QVERIFY(controlsEnabled(rig));
    // The switch stays checked after the restart, and the bar's own settings record HD mode as 1.
    QVERIFY(rig.widget<QPushButton>("btnHD")->isChecked());
    QCOMPARE(int(rig.system().bar(bar)->settings().hdMode), 1);
}

void TestDeviceList::stateTextsInChinese()
{
    // The language flag is global and read when the window builds its texts, so it is set before
    // the rig exists and put back at the end.
    g_languageCN = true;
    SimWindowRig rig;
    const int bar = rig.system().plugVideoBar(0);
    rig.open();
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("已连接"));
    QCOMPARE(rig.widget<QComboBox>("comboBoxTrackMode")->currentText(), QStringLiteral("关闭"));
    // The tracking mode selected at start carries data 0.
    QCOMPARE(rig.widget<QComboBox>("comboBoxTrackMode")->currentData().toInt(), 0);
    rig.system().unplug(bar);
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("未连接"));
    g_languageCN = false;
}

void TestDeviceList::identicalBarsDifferInTheirToolTips_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("withSerial");  // %1 the port, %2 the serial number
    QTest::addColumn<QString>("withoutSerial");
    QTest::addColumn<QString>("serialLine");  // the list's second lines
    QTest::addColumn<QString>("portLine");
    QTest::newRow("English") << false << "QX KV05-000 Video Bar\nUSB port %1, serial number %2"
                             << "QX KV05-000 Video Bar\nUSB port %1" << "Serial %1" << "USB port %1";
    QTest::newRow("Chinese") << true << "QX KV05-000 Video Bar\nUSB 端口 %1，序列号 %2"
                             << "QX KV05-000 Video Bar\nUSB 端口 %1" << "序列号 %1" << "USB 端口 %1";
}

// Two bars of one model have the same name: a second line in the list
// tells them apart by serial number, or by USB port where a bar has none;
// the tool tip has the whole name, the port and the serial number.
void TestDeviceList::identicalBarsDifferInTheirToolTips()
{
    QFETCH(bool, chinese);
    QFETCH(QString, withSerial);
    QFETCH(QString, withoutSerial);
    QFETCH(QString, serialLine);
    QFETCH(QString, portLine);
    // The translator is installed before the rig so that the window builds its texts already
    // translated.
    QTranslator translator;
    if (chinese) {
        QVERIFY(translator.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    SimWindowRig rig;
    const int first = rig.system().plugVideoBar(0);
    // Same description as the first bar but without the serial number that plugVideoBar gives, so
    // only the USB port tells it apart.
    const int second = rig.system().plugDevice(SimSystem::videoBarDescription(0));  // no serial number
    rig.open();
    auto* list = rig.widget<QListWidget>("listWidgetCamera");
    QCOMPARE(list->count(), 2);
    const SimSystem::Device* one = rig.system().device(first);
    const SimSystem::Device* other = rig.system().device(second);
    // The list itself tells them apart on a second line.
    QCOMPARE(list->item(0)->text(), "KV05-000 Video Bar\n" + serialLine.arg(one->description.serialNumber));
    QCOMPARE(list->item(1)->text(), "KV05-000 Video Bar\n" + portLine.arg(other->usbPortPath));
    QVERIFY(!one->description.serialNumber.isEmpty());
    QVERIFY(one->usbPortPath != other->usbPortPath);
    // The tool tip keeps the whole name and gives the port first, then the serial number.
    QCOMPARE(list->item(0)->toolTip(), withSerial.arg(one->usbPortPath, one->description.serialNumber));
    QCOMPARE(list->item(1)->toolTip(), withoutSerial.arg(other->usbPortPath));
    QCoreApplication::removeTranslator(&translator);
}

void TestDeviceList::removalWithNoCameraOpened()
{
    SimWindowRig rig;
    SimSystem::DeviceDescription webcam;
    webcam.friendlyName = QStringLiteral("USB2.0 HD UVC WebCam");
    webcam.vendorId = 0x0BDA;
    webcam.productId = 0x58F4;
    const int other = rig.system().plugDevice(webcam);
    rig.open();
    // With only a webcam of another brand, nothing is listed or opened, so the state label stays
    // empty.
    QVERIFY(rig.widget<QLabel>("labelState")->text().isEmpty());

    rig.system().unplug(other);
    // Removing even an unlisted device switches the state to DISCONNECTED and logs the parameter
    // reset once.
    QCOMPARE(rig.widget<QLabel>("labelState")->text(), QStringLiteral("DISCONNECTED"));
    QCOMPARE(rig.widget<QLabel>("labelDevice")->text(), QString());
    QCOMPARE(SimWindowRig::logCount("plug out reset param"), 1);
    QVERIFY(!controlsEnabled(rig));
}

// Down moves the list's current row to the second bar: that bar opens, and
// a setting changed afterwards reaches it and not the first one.
void TestDeviceList::keyboardOpensTheSelectedBar()
{
    SimWindowRig rig;
    const int first = rig.plugBar("QX KV05 Room A");
    const int second = rig.plugBar("QX KV05 Room B");
    rig.open();
    auto* list = rig.widget<QListWidget>("listWidgetCamera");
    QCOMPARE(openedName(rig), QStringLiteral("QX KV05 Room A"));
    // Read before switching, so that later the first bar's brightness can be shown unchanged.
    const int firstBrightness = rig.system().bar(first)->propertyValue(simbar::CameraProperty::Brightness);

    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(openedName(rig), QStringLiteral("QX KV05 Room B"));
    QVERIFY(controlsEnabled(rig));

    auto* brightness = rig.widget<QSlider>("sliderBrightness");
    // Moves by 2 in the direction that has room: at a maximum of, say, 100 the value becomes 98;
    // otherwise it rises by 2.
    const int value = brightness->value() == brightness->maximum() ? brightness->value() - 2 : brightness->value() + 2;
    brightness->setValue(value);
    QCOMPARE(rig.system().bar(second)->propertyValue(simbar::CameraProperty::Brightness), value);
    // The change reaches only the bar opened through the keyboard.
    QCOMPARE(rig.system().bar(first)->propertyValue(simbar::CameraProperty::Brightness), firstBrightness);

    // Up goes back to the first row and opens that bar again.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(openedName(rig), QStringLiteral("QX KV05 Room A"));
}

QTEST_MAIN(TestDeviceList)
#include "test_devicelist.moc"
