// The Linux video inputs over a fake kernel: which nodes are listed and opened,
// and the identity (device path, port, serial number) each is listed with.
#include "tests/linux/linuxplatformfixtures.h"

#include <QRegularExpression>
#include <QtTest>

#include <cerrno>

using namespace linuxtest;

class TestLinuxVideoInputs : public QObject {
    Q_OBJECT

private slots:
    void listsCaptureNodesInNodeOrder();
    void opensOnlyTheVideoNodesOfUvcvideo();
    void devicePathHasTheWindowsShape_data();
    void devicePathHasTheWindowsShape();
    void devicePathStaysWithThePort();
    void readsPortPathAndSerialNumber_data();
    void readsPortPathAndSerialNumber();
    void leavesOutNodesThatCannotBeOpened();
};

void TestLinuxVideoInputs::listsCaptureNodesInNodeOrder()
{
    FakeKernel kernel;
    QVERIFY(kernel.isValid());
    FakeKernel::UsbCamera second = barOnPort(QStringLiteral("3-1.4"));
    second.product = QStringLiteral("VelQuarin Bar Pro with a rather long product name");
    kernel.plugCamera(10, second);
    kernel.plugCamera(2, barOnPort(QStringLiteral("1-3")));
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));

    const QVector<ListedDevice> inputs = listVideoInputs(kernel);
    QCOMPARE(inputs.size(), 3);  // the metadata nodes video1, video3 and video11 are not cameras
    QCOMPARE(inputs.at(0).name, QStringLiteral("VelQuarin Bar"));
    // The full USB product string, not the 31 characters of the V4L2 card name.
    QCOMPARE(inputs.at(2).name, second.product);
    QVERIFY(inputs.at(0).path.startsWith(QStringLiteral("\\\\?\\usb#vid_343b&pid_010e&mi_00#")));
    QVERIFY(idOf(inputs.at(0).path) != idOf(inputs.at(1).path));
    QVERIFY(idOf(inputs.at(0).path) != idOf(inputs.at(2).path));
    // The preview opens the capture node itself.
    QCOMPARE(inputs.at(0).preview, QStringLiteral("video4linux2 /dev/video0"));
    QCOMPARE(inputs.at(1).preview, QStringLiteral("video4linux2 /dev/video2"));
    QCOMPARE(inputs.at(2).preview, QStringLiteral("video4linux2 /dev/video10"));

    // The media sources are the same nodes, with the same names and paths.
    const QVector<ListedDevice> sources = listMediaSources(kernel);
    QCOMPARE(sources.size(), inputs.size());
    for (int i = 0; i < sources.size(); ++i) {
        QCOMPARE(sources.at(i).name, inputs.at(i).name);
        QCOMPARE(sources.at(i).path, inputs.at(i).path);
    }
    QCOMPARE(kernel.openDescriptors(), 0);
}

// Opening a node can power its hardware up: nothing but uvcvideo's video
// nodes is opened, not another driver's camera, a virtual one or a
// sub-device.
void TestLinuxVideoInputs::opensOnlyTheVideoNodesOfUvcvideo()
{
    FakeKernel kernel;
    QVERIFY(kernel.isValid());
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    kernel.addNodeBeside(0, QStringLiteral("v4l-subdev0"));
    FakeKernel::UsbCamera tuner = barOnPort(QStringLiteral("1-4"));
    tuner.driver = QStringLiteral("em28xx");
    kernel.plugCamera(4, tuner);
    kernel.addVirtualCamera(2, QStringLiteral("Dummy video device"));

    QCOMPARE(listVideoInputs(kernel).size(), 1);
    QCOMPARE(kernel.openedNodes(), QStringList({QStringLiteral("/dev/video0"), QStringLiteral("/dev/video1")}));
}

void TestLinuxVideoInputs::devicePathHasTheWindowsShape_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<int>("interfaceNumber");
    QTest::addColumn<QString>("hardware");

    QTest::newRow("bar") << 0x343B << 0x010E << 0 << QStringLiteral("usb#vid_343b&pid_010e&mi_00");
    QTest::newRow("hex digits lower-case") << 0xABCD << 0x00EF << 0 << QStringLiteral("usb#vid_abcd&pid_00ef&mi_00");
    QTest::newRow("second function") << 0x343B << 0x0120 << 10 << QStringLiteral("usb#vid_343b&pid_0120&mi_0a");
}

void TestLinuxVideoInputs::devicePathHasTheWindowsShape()
{
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(int, interfaceNumber);
    QFETCH(QString, hardware);

    FakeKernel kernel;
    FakeKernel::UsbCamera camera = barOnPort(QStringLiteral("2-1"));
    camera.vendorId = vendorId;
    camera.productId = productId;
    camera.interfaceNumber = interfaceNumber;
    kernel.plugCamera(0, camera);
    const QVector<ListedDevice> inputs = listVideoInputs(kernel);
    QCOMPARE(inputs.size(), 1);
    const QRegularExpression shape(QStringLiteral("^\\\\\\\\\\?\\\\") + QRegularExpression::escape(hardware)
                                   + QStringLiteral("#6&[0-9a-f]{8}&0&0000#"
                                                    "\\{65e8773d-8f56-11d0-a3b9-00a0c9223196\\}\\\\global$"));
    QVERIFY2(shape.match(inputs.at(0).path).hasMatch(), qPrintable(inputs.at(0).path));
}

void TestLinuxVideoInputs::devicePathStaysWithThePort()
{
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    const QString before = listVideoInputs(kernel).value(0).path;
    // Re-plugged into the same port, the kernel numbers its nodes anew.
    kernel.unplugCamera(0);
    kernel.plugCamera(6, barOnPort(QStringLiteral("1-2")));
    QCOMPARE(listVideoInputs(kernel).value(0).path, before);
    // Another port is another instance.
    kernel.unplugCamera(6);
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-3")));
    QVERIFY(listVideoInputs(kernel).value(0).path != before);
}

void TestLinuxVideoInputs::readsPortPathAndSerialNumber_data()
{
    QTest::addColumn<QString>("port");    // where the fake kernel plugs the bar
    QTest::addColumn<QString>("serial");  // its "serial" attribute; empty: none
    QTest::addColumn<QString>("shownPort");
    QTest::addColumn<QString>("shownSerial");

    QTest::newRow("with serial") << "1-2" << "VQ00012345" << "1-2" << "VQ00012345";
    QTest::newRow("without serial") << "1-3" << "" << "1-3" << "";
    QTest::newRow("nested hub port path") << "3-1.4.2" << "A1B2C3" << "3-1.4.2" << "A1B2C3";
    QTest::newRow("nested, without serial") << "2-4.1" << "" << "2-4.1" << "";
    QTest::newRow("serial with spaces around") << "1-2" << "  0001 " << "1-2" << "0001";
}

// What tells identical bars apart comes from the USB device the capture node
// belongs to: its sysfs name and its "serial" attribute, also for a bar
// behind hubs, whose device sits below each hub's folder.
void TestLinuxVideoInputs::readsPortPathAndSerialNumber()
{
    QFETCH(QString, port);
    QFETCH(QString, serial);
    QFETCH(QString, shownPort);
    QFETCH(QString, shownSerial);

    FakeKernel kernel;
    QVERIFY(kernel.isValid());
    FakeKernel::UsbCamera camera = barOnPort(port);
    camera.serial = serial;
    kernel.plugCamera(0, camera);
    // Another bar of the same model on another port, with its own serial.
    FakeKernel::UsbCamera other = barOnPort(QStringLiteral("4-1"));
    other.serial = QStringLiteral("OTHER");
    kernel.plugCamera(2, other);

    const QVector<ListedDevice> inputs = listVideoInputs(kernel);
    QCOMPARE(inputs.size(), 2);
    QCOMPARE(inputs.at(0).port, shownPort);
    QCOMPARE(inputs.at(0).serial, shownSerial);
    QCOMPARE(inputs.at(1).port, QStringLiteral("4-1"));
    QCOMPARE(inputs.at(1).serial, QStringLiteral("OTHER"));

    // The device layer lists them with the camera, for the window and oriactl.
    LinuxVideoInputs inputsPort(kernel);
    QList<CameraEntry> entries;
    QCOMPARE(DShowCameraWrapper(inputsPort).ListCameras(entries), 2);
    QCOMPARE(entries.at(0).port, shownPort);
    QCOMPARE(entries.at(0).serial, shownSerial);
    QCOMPARE(entries.at(0).id, idOf(inputs.at(0).path));
    QCOMPARE(kernel.openDescriptors(), 0);
}

void TestLinuxVideoInputs::leavesOutNodesThatCannotBeOpened()
{
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    kernel.plugCamera(2, barOnPort(QStringLiteral("1-3")));
    kernel.failOpen(QStringLiteral("/dev/video0"), EACCES);
    QTest::ignoreMessage(QtWarningMsg, "v4l2: /dev/video0 open failed: Permission denied");
    const QVector<ListedDevice> inputs = listVideoInputs(kernel);
    QCOMPARE(inputs.size(), 1);
    QVERIFY(inputs.at(0).path.endsWith(QStringLiteral("&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global")));
}

QTEST_GUILESS_MAIN(TestLinuxVideoInputs)
#include "test_linuxvideoinputs.moc"
