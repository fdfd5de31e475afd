// Camera enumeration, binding and the standard properties over the
// simulated system.
#include "device/camerapropertycache.h"
#include "device/dshowcamerawrapper.h"
#include "tests/logcapture.h"
#include "simfixture.h"

#include <QtTest>

using simbar::CameraProperty;

// Tests DShowCameraWrapper over the simulated desk through three outputs. These are the position
// globals g_pan, g_tilt and g_zoom it writes, the property cache returned by properties(), and the
// log lines it writes, which LogCapture collects.
class TestDShowCameraWrapper : public QObject {
    Q_OBJECT
private slots:
    void init();
    void idIsCutBetweenFirstAndLastHash_data();
    void idIsCutBetweenFirstAndLastHash();
    void listsUsableCamerasCountingSkippedOnes();
    void placeText_data();
    void placeText();
    void listAppendsToTheCallersList();
    void bindsByExactIdentity_data();
    void bindsByExactIdentity();
    void readsEveryPropertyIntoTheCache();
    void unreadableRangeKeepsCachedValues();
    void unreadableValueKeepsCachedValue();
    void unbindableIndexFailsTheRead();
    void propertyTransfersGoToTheBoundCamera();
    void failedTransferKeepsTheCache();
    void transfersNeedABoundCamera();
};

// Runs before each test function, because the globals would otherwise carry one test's readings
// into the next.
void TestDShowCameraWrapper::init()
{
    // The position is the window's, kept across wrappers.
    g_pan = 0;
    g_tilt = 0;
    g_zoom = 100;
}

// deviceIdFromPath keeps the text strictly between the first and the last '#'; with fewer than two
// hashes, or nothing between them, it returns an empty string.
void TestDShowCameraWrapper::idIsCutBetweenFirstAndLastHash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("id");
    QTest::newRow("four segments") << "usb#vid_1&pid_2&mi_00#6&1a&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}"
                                   << "vid_1&pid_2&mi_00#6&1a&0&0000";
    QTest::newRow("windows path")
        << "\\\\?\\usb#vid_343b&pid_010e&mi_00#6&1a2b3c4d&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global"
        << "vid_343b&pid_010e&mi_00#6&1a2b3c4d&0&0000";
    QTest::newRow("one hash") << "usb#vid_1" << "";
    QTest::newRow("no hash") << "usb" << "";
    // In a##b the first and last hash sit next to each other, so nothing lies between them.
    QTest::newRow("adjacent hashes") << "a##b" << "";
}

void TestDShowCameraWrapper::idIsCutBetweenFirstAndLastHash()
{
    QFETCH(QString, path);
    QFETCH(QString, id);
    QCOMPARE(DShowCameraWrapper::deviceIdFromPath(path), id);
}

void TestDShowCameraWrapper::listsUsableCamerasCountingSkippedOnes()
{
    SimDesk desk;
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    LogCapture log;
    QList<CameraEntry> cameras;
    // The return counts the whole list: 5 here from an empty list, 6 in
    // listAppendsToTheCallersList where one entry was already present.
    QCOMPARE(wrapper.ListCameras(cameras), 5);

    const QString barName = QStringLiteral("Velquarin Oria KX10");
    // The microphone is counted but not listed; the unreadable bag is neither.
    const QList<int> indexes{0, 2, 3, 4, 5};
    // The third entry is listed with an empty id, and the long name is kept whole at 255
    // characters.
    const QStringList ids{desk.idOf(desk.bar), desk.idOf(desk.webcam), QString(), desk.idOf(desk.longName),
                          desk.idOf(desk.secondBar)};
    const QStringList names{barName, "HD Pro Webcam C920", "USB2.0 Camera", QString(255, 'n'), barName};
    for (int i = 0; i < cameras.size(); ++i) {
        QCOMPARE(cameras[i].index, indexes[i]);
        QCOMPARE(cameras[i].id, ids[i]);
        QCOMPARE(cameras[i].name, names[i]);
    }
    // Both bars share one name, so the name line is logged twice; the two spaces before id are
    // part of the expected text.
    QCOMPARE(log.count("usb camera name: " + barName + "  id: "), 2);
    // Where each is plugged in and its serial number, for telling the two bars apart.
    QCOMPARE(cameras[0].port, QStringLiteral("1-1"));
    QCOMPARE(cameras[0].serial, desk.serialOf(desk.bar));
    QVERIFY(!cameras[0].serial.isEmpty());
    // The second bar has a port but no serial number.
    QCOMPARE(cameras[4].port, QStringLiteral("1-7"));
    QCOMPARE(cameras[4].serial, QString());
}

void TestDShowCameraWrapper::placeText_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("text");
    // placeText joins port and serial when both are known and drops the serial part when it is
    // empty. Without a port it shows the id as the location, even if a serial exists.
    QTest::newRow("port and serial") << "1-2.3" << "VQ00000001" << "USB port 1-2.3, serial number VQ00000001";
    QTest::newRow("no serial number") << "3-1" << "" << "USB port 3-1";
    QTest::newRow("port unknown") << "" << "VQ00000001" << "USB location: vid_343b&pid_010e&mi_00#6&1a2b3c4d&0&0000";
}

void TestDShowCameraWrapper::placeText()
{
    QFETCH(QString, port);
    QFETCH(QString, serial);
    QFETCH(QString, text);
    CameraEntry entry{0, QStringLiteral("vid_343b&pid_010e&mi_00#6&1a2b3c4d&0&0000"), QStringLiteral("Bar"), port,
                      serial};
    QCOMPARE(entry.placeText(), text);
}

void TestDShowCameraWrapper::listAppendsToTheCallersList()
{
    SimDesk desk;
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    // Entries already in the list stay first; new cameras are appended after them.
    QList<CameraEntry> cameras{{9, "earlier", "entry", QString(), QString()}};
    QCOMPARE(wrapper.ListCameras(cameras), 6);
    QCOMPARE(cameras.first().name, QStringLiteral("entry"));
}

void TestDShowCameraWrapper::bindsByExactIdentity_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("index");
    // The binding walk counts every device, the unreadable one included.
    QTest::newRow("first bar") << "bar" << "Velquarin Oria KX10" << true << 0;
    // The second bar shares the first one's name, so only its id picks it; its index 6 counts the
    // microphone and the unreadable device before it.
    QTest::newRow("same name, second path") << "secondBar" << "Velquarin Oria KX10" << true << 6;
    // The name must match exactly, case included, as well as the id.
    QTest::newRow("name differs by case") << "bar" << "velquarin oria kx10" << false << -1;
    QTest::newRow("id of another device") << "webcam" << "Velquarin Oria KX10" << false << -1;
}

void TestDShowCameraWrapper::bindsByExactIdentity()
{
    QFETCH(QString, which);
    QFETCH(QString, name);
    QFETCH(bool, bound);
    QFETCH(int, index);
    SimDesk desk;
    const int device = which == "bar" ? desk.bar : which == "secondBar" ? desk.secondBar : desk.webcam;
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    LogCapture log;
    int foundIndex = -1;
    // foundIndex stays -1 when no device matches both id and name.
    QCOMPARE(wrapper.BindCamera(desk.idOf(device), name, foundIndex), bound);
    QCOMPARE(foundIndex, index);
    // The camera name is logged only when a camera was bound.
    QCOMPARE(log.contains("get camera name:"), bound);
    // The bound camera is the one property transfers reach.
    if (bound) {
        // Control 0 is pan, so writing 25 must show up on the device that was bound.
        QVERIFY(wrapper.SetCameraControl(0, 25));
        QCOMPARE(desk.system().bar(device)->propertyValue(CameraProperty::Pan), 25);
    }
}

void TestDShowCameraWrapper::readsEveryPropertyIntoTheCache()
{
    SimDesk desk;
    // Pan is moved on the device before reading, so -45 can only come from the read, not from
    // init.
    desk.system().bar(desk.bar)->propertySet(CameraProperty::Pan, -45, false);
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    LogCapture log;
    // ReadCameraProperties binds by index and reads range and value of each property. Camera
    // controls put their current value in the globals, while picture settings put theirs in the
    // cache's current field.
    QVERIFY(wrapper.ReadCameraProperties(0));

    const PropertyLimits pan = wrapper.properties().pan;
    QCOMPARE((QList<int>{pan.minimum, pan.maximum, pan.defaultValue, g_pan}), (QList<int>{-170, 170, 0, -45}));
    QCOMPARE(wrapper.properties().zoom.maximum, 500);
    QCOMPARE(wrapper.properties().hue.minimum, -180);
    QCOMPARE(wrapper.properties().sharpness.current, 8);
    QVERIFY(log.contains("directshow camera info:  0 Velquarin Oria KX10"));
    QVERIFY(log.contains("Zoom---> Min: 100 Max: 500 Default: 100 Cur: 100"));
    QVERIFY(log.contains("Pan---> Min: -170 Max: 170 Default: 0 Cur: -45"));
    QStringList heads;
    for (const QString& line : log.lines())
        if (line.contains("--->")) heads.append(line.section("--->", 0, 0));
    QCOMPARE(heads, (QStringList{"Zoom", "Pan", "Tilt", "Brightness", "Contrast", "Sharpness", "Hue", "Saturation"}));
}

void TestDShowCameraWrapper::unreadableRangeKeepsCachedValues()
{
    SimDesk desk;
    desk.system().bar(desk.bar)->failNextTransfers(1, status::GeneralFailure);  // the zoom range
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    LogCapture log;
    // A failed range read is logged but does not fail the whole read.
    QVERIFY(wrapper.ReadCameraProperties(0));
    QVERIFY(log.contains("Get Zoom Parameter Error."));
    const PropertyLimits zoom = wrapper.properties().zoom;
    // The cache's starting zoom limits (100, 800, default 0) and g_zoom's 100 from init are left
    // as they were.
    QCOMPARE((QList<int>{zoom.minimum, zoom.maximum, zoom.defaultValue, g_zoom}), (QList<int>{100, 800, 0, 100}));
    QCOMPARE(wrapper.properties().pan.maximum, 170);  // the rest is read
}

// The zoom range reads, its value does not (the bar drops off in between):
// the range is taken and the last known value kept, so the slider stays.
void TestDShowCameraWrapper::unreadableValueKeepsCachedValue()
{
    SimDesk desk;
    // A value init would not set, so finding it unchanged shows the value read never landed.
    g_zoom = 321;
    // One transfer, the zoom range, succeeds; the bar is gone before the zoom value is read.
    desk.system().bar(desk.bar)->vanishAfterTransfers(1);
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    QVERIFY(wrapper.ReadCameraProperties(0));
    // The range from the one successful transfer is taken: maximum 500.
    QCOMPARE(wrapper.properties().zoom.maximum, 500);
    QCOMPARE(g_zoom, 321);
}

void TestDShowCameraWrapper::unbindableIndexFailsTheRead()
{
    SimDesk desk;
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    LogCapture log;
    QVERIFY(!wrapper.ReadCameraProperties(2));   // the device whose bag cannot be opened
    QVERIFY(!wrapper.ReadCameraProperties(42));  // past the end
    // Each failed bind logs its error once, and the cache keeps its starting pan maximum of 20.
    QCOMPARE(log.count("directshow BindFilter error"), 2);
    QCOMPARE(wrapper.properties().pan.maximum, 20);
}

void TestDShowCameraWrapper::propertyTransfersGoToTheBoundCamera()
{
    SimDesk desk;
    auto bar = desk.system().bar(desk.bar);
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    int index = -1;
    // BindCamera comes before any transfer; the log capture starts after it so only the transfers'
    // lines are seen.
    QVERIFY(wrapper.BindCamera(desk.idOf(desk.bar), "Velquarin Oria KX10", index));
    LogCapture log;

    QVERIFY(wrapper.SetCameraControl(0, 500));  // beyond the pan range: the bar clamps
    QVERIFY(wrapper.GetCameraControl(0));
    // GetCameraControl stores the value read into g_pan: 170, the pan maximum.
    QCOMPARE(g_pan, 170);
    QVERIFY(log.contains("devCtl.Value: 170"));
    // Control 3 is zoom; 230 lies in range and comes back unchanged.
    QVERIFY(wrapper.SetCameraControl(3, 230));
    QVERIFY(wrapper.GetCameraControl(3));
    QCOMPARE(g_zoom, 230);

    // Picture setting 2 is hue; SetVideoProcAmpAuto writes the value and switches the device to
    // automatic.
    QVERIFY(wrapper.SetVideoProcAmpAuto(2, 30));
    std::int32_t hue = 0;
    bool automatic = false;
    bar->propertyGet(CameraProperty::Hue, hue, automatic);
    QCOMPARE(hue, 30);
    QVERIFY(automatic);
    // Picture setting 3 is saturation, written with automatic off.
    QVERIFY(wrapper.SetVideoProcAmpManual(3, 150));
    std::int32_t saturation = 0;
    bar->propertyGet(CameraProperty::Saturation, saturation, automatic);
    QCOMPARE(saturation, 150);
    QVERIFY(!automatic);
    QVERIFY(wrapper.SetVideoProcAmpManual(2, 10));  // back from automatic
    bar->propertyGet(CameraProperty::Hue, hue, automatic);
    QVERIFY(!automatic);
    QCOMPARE(wrapper.properties().saturation.current, 63);  // a set leaves the cache alone
    // Only a get refreshes the cache's current value.
    QVERIFY(wrapper.GetVideoProcAmp(3));
    QCOMPARE(wrapper.properties().saturation.current, 150);
    QVERIFY(log.contains("ID: 3 devCtl.Value: 150"));
}

void TestDShowCameraWrapper::failedTransferKeepsTheCache()
{
    SimDesk desk;
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    int index = -1;
    QVERIFY(wrapper.BindCamera(desk.idOf(desk.bar), "Velquarin Oria KX10", index));
    // The return is not checked here; the get after it confirms tilt 12 reached the device.
    wrapper.SetCameraControl(1, 12);
    QVERIFY(wrapper.GetCameraControl(1));
    QCOMPARE(g_tilt, 12);

    // Both following transfers fail: the get and then the set.
    desk.system().bar(desk.bar)->failNextTransfers(2, status::GeneralFailure);
    LogCapture log;
    QVERIFY(!wrapper.GetCameraControl(1));
    QVERIFY(!wrapper.SetCameraControl(1, 40));
    // Neither the failed get nor the failed set moves g_tilt.
    QCOMPARE(g_tilt, 12);
    // The failure is logged with the function name and a hex error code; the text must match
    // exactly, including the space and newline at its end.
    QVERIFY(log.contains("info: Function: DShowCameraWrapper::GetCameraControl, KsProperty failed, "
                         "Error code: 0x8007001f \n"));
    // An unplugged camera answers nothing either.
    desk.system().unplug(desk.bar);
    // The get fails and g_tilt keeps 12.
    QVERIFY(!wrapper.GetCameraControl(1));
    QCOMPARE(g_tilt, 12);
}

void TestDShowCameraWrapper::transfersNeedABoundCamera()
{
    SimDesk desk;
    DShowCameraWrapper wrapper(desk.platform.videoInputs());
    // Before any BindCamera, both kinds of transfer fail.
    QVERIFY(!wrapper.GetCameraControl(0));
    QVERIFY(!wrapper.SetVideoProcAmpManual(0, 1));
    int index = -1;
    QVERIFY(wrapper.BindCamera(desk.idOf(desk.bar), "Velquarin Oria KX10", index));
    // ReleaseCamera undoes the binding, so transfers fail again.
    wrapper.ReleaseCamera();
    QVERIFY(!wrapper.SetCameraControl(0, 1));
}

QTEST_GUILESS_MAIN(TestDShowCameraWrapper)
#include "test_dshowcamerawrapper.moc"
