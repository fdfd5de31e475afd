// The uvcvideo extension unit over a fake kernel: the query it carries, its
// failures as statuses, the topology of the camera's own function, an unplug;
// and the program's device classes driving a bar through the Linux layer.
#include "device/camerapropertycache.h"
#include "tests/linux/descriptorfixtures.h"
#include "tests/linux/linuxplatformfixtures.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <linux/usb/video.h>

using namespace linuxtest;
using simbar::CameraProperty;

class TestLinuxExtensionUnit : public QObject {
    Q_OBJECT

private slots:
    void extensionUnitCarriesAFullQuery();
    void extensionUnitFailuresBecomeErrnoStatuses_data();
    void extensionUnitFailuresBecomeErrnoStatuses();
    void topologyHoldsOnlyTheFunctionsOwnUnits();
    void topologyRefusesMalformedDescriptors();
    void findsTheVendorUnitBehindOtherMakersUnits();
    void unpluggedCameraFailsAtTheIoctlAndAsksForAReopen();
    void deviceLogicDrivesABarThroughTheLinuxLayer();
};

void TestLinuxExtensionUnit::extensionUnitCarriesAFullQuery()
{
    FakeKernel kernel;
    simbar::SimBar& bar = kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    // The reply must carry these three numbers as 0x0003, 0x000e and 0x009f.
    bar.setFirmwareVersion({3, 14, 159});
    {
        ExtensionUnitPath unit = openExtensionUnit(kernel);
        QCOMPARE(unit.status, status::Ok);
        std::uint32_t count = 0;
        Guid type;
        QCOMPARE(unit.topology->nodeCount(count), status::Ok);
        QCOMPARE(count, 1u);
        QCOMPARE(unit.topology->nodeType(0, type), status::Ok);
        // The bar's topology is a single node, its vendor-specific extension unit.
        QCOMPARE(type, knownguids::NodeTypeDevSpecific);

        // The firmware-version query: the command block, then the reply.
        std::uint8_t block[8] = {0x80, 1, 0, 0, 0, 0, 0, 0};
        // returned starts at 99, so the check below proves that a set writes 0.
        std::uint32_t returned = 99;
        QCOMPARE(unit.control->property(extensionUnitProperty(1, kSet), block, 8, returned), status::Ok);
        QCOMPARE(returned, 0u);
        std::uint8_t reply[8] = {0x80, 2, 0, 0, 0, 0, 0, 0};
        // The get reads the 8-byte reply into the same buffer and reports all 8 bytes.
        QCOMPARE(unit.control->property(extensionUnitProperty(2, kGet), reply, 8, returned), status::Ok);
        QCOMPARE(returned, 8u);
        // Three big-endian 16-bit numbers in bytes 2..7.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(reply) + 2, 6), QByteArray::fromHex("0003000e009f"));
    }
    // The kernel records each query that reached it, in order of arrival.
    const QVector<FakeKernel::ExtensionUnitQuery>& queries = kernel.extensionUnitQueries();
    QCOMPARE(queries.size(), 2);
    // Both queries target unit 4, the bar's extension unit, with the selector given in the
    // property.
    QCOMPARE(queries.at(0).unit, 4);
    QCOMPARE(queries.at(0).selector, 1);
    QCOMPARE(queries.at(0).query, UVC_SET_CUR);
    // The set query hands the block to the device byte for byte.
    QCOMPARE(queries.at(0).data, QByteArray::fromHex("8001000000000000"));
    QCOMPARE(queries.at(1).unit, 4);
    QCOMPARE(queries.at(1).selector, 2);
    QCOMPARE(queries.at(1).query, UVC_GET_CUR);
    // Leaving the block above closed the unit path, so nothing may still be open.
    QCOMPARE(kernel.openDescriptors(), 0);
}

void TestLinuxExtensionUnit::extensionUnitFailuresBecomeErrnoStatuses_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<quint32>("expected");
    QTest::addColumn<int>("kernelQueries");

    // Only the stall row leaves a recorded query; every other row is turned away before one is
    // recorded.
    QTest::newRow("device stalls the request: EPIPE") << QStringLiteral("stall") << 0x80070020u << 1;
    QTest::newRow("device unplugged: ENODEV") << QStringLiteral("unplug") << 0x80070013u << 0;
    // The unit answers only its own property set, so asking under the VideoProcAmp set gives
    // ENOENT, errno 2.
    QTest::newRow("another property set: ENOENT") << QStringLiteral("foreign set") << 0x80070002u << 0;
    // Topology alone, with neither the get nor the set flag, is no direction and gives EINVAL.
    QTest::newRow("neither get nor set: EINVAL") << QStringLiteral("no direction") << 0x80070016u << 0;
    // The topology holds node 0 only, so node 3 is refused with EINVAL, errno 22.
    QTest::newRow("no such node: EINVAL") << QStringLiteral("node 3") << 0x80070016u << 0;
}

void TestLinuxExtensionUnit::extensionUnitFailuresBecomeErrnoStatuses()
{
    QFETCH(QString, fault);
    QFETCH(quint32, expected);
    QFETCH(int, kernelQueries);

    FakeKernel kernel;
    simbar::SimBar& bar = kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    ExtensionUnitPath unit = openExtensionUnit(kernel);
    QCOMPARE(unit.status, status::Ok);

    KsNodeProperty property = extensionUnitProperty(1, kSet);
    if (fault == QLatin1String("stall"))
        bar.failNextTransfers(1, status::GeneralFailure);
    else if (fault == QLatin1String("unplug"))
        kernel.unplugCamera(0);
    else if (fault == QLatin1String("foreign set"))
        property.propertySet = knownguids::VideoProcAmpPropertySet;
    else if (fault == QLatin1String("no direction"))
        property.flags = KsNodeProperty::FlagTopology;
    else
        property.nodeId = 3;

    std::uint8_t block[8] = {0x81, 1, 0, 0, 0, 0, 0, 0};
    std::uint32_t returned = 0;
    // Every row logs a warning naming node and selector; the pattern takes any node digit because
    // the last row asks for node 3.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^uvc: /dev/video0 node \\d selector 1:")));
    QCOMPARE(quint32(unit.control->property(property, block, 8, returned)), expected);
    QCOMPARE(returned, 0u);
    QCOMPARE(kernel.extensionUnitQueries().size(), kernelQueries);
}

void TestLinuxExtensionUnit::topologyHoldsOnlyTheFunctionsOwnUnits()
{
    // The fixture describes a camera with two video functions, each with its own extension unit.
    const QByteArray descriptors = loadDescriptorFixture(QStringLiteral("two-video-functions.hex"));
    QVERIFY(!descriptors.isEmpty());
    FakeKernel kernel;
    FakeKernel::UsbCamera camera = barOnPort(QStringLiteral("1-2"));
    camera.interfaceNumber = 2;  // the second function: unit 5 only
    camera.descriptors = descriptors;
    kernel.plugCamera(0, camera);
    ExtensionUnitPath unit = openExtensionUnit(kernel);
    QCOMPARE(unit.status, status::Ok);
    std::uint32_t count = 0;
    QCOMPARE(unit.topology->nodeCount(count), status::Ok);
    // Only unit 5 counts; the first function's unit is not part of this topology.
    QCOMPARE(count, 1u);
    // Unit 5 has its own GUID: the bar's property set is not its.
    std::uint8_t block[8] = {};
    std::uint32_t returned = 0;
    const QString foreign = QStringLiteral("is not the unit's {A8BD5DF2-1A98-474E-8DD0-D92672D194FA}");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(foreign)));
    // 0x80070002 carries ENOENT, errno 2.
    QCOMPARE(quint32(unit.control->property(extensionUnitProperty(1, kSet), block, 8, returned)), 0x80070002u);
}

void TestLinuxExtensionUnit::topologyRefusesMalformedDescriptors()
{
    FakeKernel kernel;
    FakeKernel::UsbCamera camera = barOnPort(QStringLiteral("1-2"));
    // The bar's descriptor set is built for vendor 0x343b and product 0x010e.
    QByteArray descriptors = FakeKernel::barDescriptors(0x343b, 0x010e);
    // A USB descriptor's first byte is its length; writing 0xF0 = 240 there makes the extension
    // unit claim more bytes than remain.
    descriptors[descriptors.indexOf(QByteArray::fromHex("1a2406"))] = char(0xF0);  // the unit runs past the end
    camera.descriptors = descriptors;
    kernel.plugCamera(0, camera);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^uvc: /sys/devices/.*/usb1/1-2/descriptors "
                                                                         "refused: descriptor at offset \\d+ runs "
                                                                         "past the end")));
    ExtensionUnitPath unit = openExtensionUnit(kernel);
    // EBADMSG is errno 74, 0x4A; refused descriptors leave no topology at all.
    QCOMPARE(quint32(unit.status), 0x8007004Au);  // EBADMSG
    QVERIFY(!unit.topology);
}

// A camera built on a chip whose maker's extension units come first: the
// node search still lands on the vendor's unit, and no command fails.
void TestLinuxExtensionUnit::findsTheVendorUnitBehindOtherMakersUnits()
{
    FakeKernel kernel;
    FakeKernel::UsbCamera camera = barOnPort(QStringLiteral("1-2"));
    camera.descriptors = loadDescriptorFixture(QStringLiteral("sunplus-camera-with-vendor-unit.hex"));
    QVERIFY(!camera.descriptors.isEmpty());
    // The vendor's unit is number 6, placed after the chip maker's own units.
    camera.extensionUnitId = 6;
    // plugCamera returns the bar, so its firmware version is set directly on it.
    kernel.plugCamera(0, camera).setFirmwareVersion({2, 0, 7});
    LinuxMediaSources sources(kernel);
    UVCExtensionUnit unit(sources);
    QSignalSpy reopens(&unit, &UVCExtensionUnit::reInitUvc);
    QVERIFY(openFirstCamera(kernel, unit));

    QString version;
    QVERIFY(unit.QueryFirmwareVersion(version));
    QCOMPARE(version, QStringLiteral("2.0.7"));
    // No re-open request means no command along the way failed.
    QCOMPARE(reopens.count(), 0);
    // Every recorded query went to unit 6, none to the chip maker's units.
    for (const FakeKernel::ExtensionUnitQuery& query : kernel.extensionUnitQueries())
        QCOMPARE(query.unit, 6);
}

// The descriptors are read when the camera is opened: once it is unplugged,
// a transfer reaches the ioctl, fails there with ENODEV and asks for the
// re-open that lets go of the dead node.
void TestLinuxExtensionUnit::unpluggedCameraFailsAtTheIoctlAndAsksForAReopen()
{
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    LinuxMediaSources sources(kernel);
    UVCExtensionUnit unit(sources);
    QSignalSpy reopens(&unit, &UVCExtensionUnit::reInitUvc);
    QVERIFY(openFirstCamera(kernel, unit));
    // The camera is unplugged after opening, so its descriptors are already read and the request
    // gets as far as the ioctl.
    kernel.unplugCamera(0);

    std::uint8_t block[8] = {xu::CmdMirror, 1, 1};
    std::uint32_t returned = 0;
    const Status result = unit.SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, xu::SelectorCommand,
                                                   KsNodeProperty::FlagSet | KsNodeProperty::FlagTopology, block,
                                                   sizeof block, returned);
    QCOMPARE(quint32(result), 0x80070013u);  // ENODEV
    // The failure asks for exactly one re-open.
    QCOMPARE(reopens.count(), 1);
}

// The program's own device classes over the Linux ports: list and bind the
// bar, open its extension unit by the same identity, query and command it.
void TestLinuxExtensionUnit::deviceLogicDrivesABarThroughTheLinuxLayer()
{
    FakeKernel kernel;
    FakeKernel::UsbCamera webcam = barOnPort(QStringLiteral("1-1"));
    // A webcam of another vendor on port 1-1 sits at node 0, ahead of the bar at node 2.
    webcam.vendorId = 0x046d;
    webcam.product = QStringLiteral("HD Pro Webcam C920");
    kernel.plugCamera(0, webcam);
    simbar::SimBar& bar = kernel.plugCamera(2, barOnPort(QStringLiteral("1-2")));
    bar.setFirmwareVersion({1, 4, 20});
    LinuxVideoInputs videoInputs(kernel);
    LinuxMediaSources mediaSources(kernel);
    {
        DShowCameraWrapper cameras(videoInputs);
        // The bound camera is process-wide: let it go before the kernel goes,
        // also when a check below fails.
        const std::unique_ptr<DShowCameraWrapper, void (*)(DShowCameraWrapper*)> releaseAtEnd(
            &cameras, [](DShowCameraWrapper* wrapper) { wrapper->ReleaseCamera(); });
        QList<CameraEntry> entries;
        // ListCameras returns the count of cameras it filled in; the bar is the second.
        QCOMPARE(cameras.ListCameras(entries), 2);
        const CameraEntry entry = entries.at(1);
        QCOMPARE(entry.name, QStringLiteral("VelQuarin Bar"));
        // The id is built from the bar's vendor and product ids, matching its descriptors.
        QVERIFY(entry.id.startsWith(QStringLiteral("vid_343b&pid_010e&mi_00#6&")));
        QVERIFY(entry.id.endsWith(QStringLiteral("&0&0000")));
        int index = -1;
        QVERIFY(cameras.BindCamera(entry.id, entry.name, index));
        // The index is the bar's position in the list.
        QCOMPARE(index, 1);

        QVERIFY(cameras.SetCameraControl(0, 45));
        // GetCameraControl stores the pan it reads in g_pan.
        QVERIFY(cameras.GetCameraControl(0));
        QCOMPARE(g_pan, 45);
        // The simulated bar itself now holds 45 degrees of pan.
        QCOMPARE(bar.propertyValue(CameraProperty::Pan), 45);

        UVCExtensionUnit extensionUnit(mediaSources);
        // The extension unit is opened by the same id and name the camera was bound with.
        QVERIFY(extensionUnit.InitVideoDevice(entry.id, entry.name));
        QString version;
        QVERIFY(extensionUnit.QueryFirmwareVersion(version));
        QCOMPARE(version, QStringLiteral("1.4.20"));
        QVERIFY(extensionUnit.SetMirror(1));
        int mirror = 0;
        QVERIFY(extensionUnit.QueryMirror(mirror));
        QCOMPARE(mirror, 1);
        // The mirror setting reached the bar's own settings.
        QCOMPARE(bar.settings().mirror, std::uint8_t(1));
        extensionUnit.Release();
        // The deleter calls ReleaseCamera again when the block ends, so a second release must do
        // no harm.
        cameras.ReleaseCamera();
    }
    QCOMPARE(kernel.openDescriptors(), 0);
}

QTEST_GUILESS_MAIN(TestLinuxExtensionUnit)
#include "test_linuxextensionunit.moc"
