// The Linux platform over a fake kernel: enumeration and identity of the
// capture nodes, the V4L2 control mapping, the uvcvideo extension unit,
// hot-plug through the udev monitor, and the speaker volume over ALSA.
#include "device/camerapropertycache.h"
#include "device/dshowcamerawrapper.h"
#include "device/speakervolume.h"
#include "device/uvcextensionunit.h"
#include "platform/knownguids.h"
#include "platform/linux/busyretry.h"
#include "platform/linux/linuxaudiooutputs.h"
#include "platform/linux/linuxhotplug.h"
#include "platform/linux/linuxmediasources.h"
#include "platform/linux/linuxvideoinputs.h"
#include "platform/linux/v4l2controls.h"
#include "tests/linux/descriptorfixtures.h"
#include "tests/linux/fakekernel.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <limits>
#include <linux/usb/video.h>
#include <linux/videodev2.h>

using simbar::CameraProperty;

namespace {

// One row of a listing, filled from whichever enumeration produced it; rows from listMediaSources
// carry only the name and the path, so their preview, port and serial stay empty.
struct ListedDevice {
    QString name;
    QString path;
    QString preview;  // "format device" of the FFmpeg input
    QString port;     // the USB port path
    QString serial;   // the USB serial number
};

// Returns an empty list when enumeration fails, so a failure looks the same as having no cameras.
// A device without a friendly name or path gets an empty string, and one without a preview input
// gets an empty preview. With a preview of format "video4linux2" and device "/dev/video0", the
// preview column reads "video4linux2 /dev/video0".
QVector<ListedDevice> listVideoInputs(LinuxSystem& system)
{
    LinuxVideoInputs inputs(system);
    std::vector<std::unique_ptr<VideoInputDevice>> devices;
    if (inputs.enumerate(devices) != status::Ok)
        return {};
    QVector<ListedDevice> listed;
    for (const auto& device : devices) {
        VideoInputProperties properties;
        // The status of readProperties is not checked; unset optionals fall back to empty strings
        // below.
        device->readProperties(properties);
        const std::optional<PreviewInput> preview = device->previewInput();
        listed.append({properties.friendlyName.value_or(QString()), properties.devicePath.value_or(QString()),
                       preview ? preview->format + ' ' + preview->device : QString(), properties.usbPortPath,
                       properties.serialNumber});
    }
    return listed;
}

// Lists the same devices through the media-source port, reading each device's name and symbolic
// link into a ListedDevice so the results can be compared with those of listVideoInputs.
QVector<ListedDevice> listMediaSources(LinuxSystem& system)
{
    LinuxMediaSources sources(system);
    std::vector<std::unique_ptr<MediaSourceActivation>> devices;
    if (sources.enumerateVideoSources(devices) != status::Ok)
        return {};
    QVector<ListedDevice> listed;
    for (const auto& device : devices) {
        ListedDevice entry;
        device->friendlyName(entry.name);
        device->symbolicLink(entry.path);
        listed.append(entry);
    }
    return listed;
}

// The id the program cuts out of a device path: between the first and the last "#".
QString idOf(const QString& path)
{
    return path.mid(path.indexOf('#') + 1, path.lastIndexOf('#') - path.indexOf('#') - 1);
}

// A default camera changed only in its USB port, which is what gives it its own instance part in
// the device path.
FakeKernel::UsbCamera barOnPort(const QString& port)
{
    FakeKernel::UsbCamera camera;
    camera.port = port;
    return camera;
}

// Flag sets for a write to, and a read from, a topology node's property; the extension-unit tests
// pass these as the direction of each request.
const std::uint32_t kSet = KsNodeProperty::FlagSet | KsNodeProperty::FlagTopology;
const std::uint32_t kGet = KsNodeProperty::FlagGet | KsNodeProperty::FlagTopology;

// Builds a request aimed at node 0 and at the extension unit's property set. The failure tests
// then spoil one field at a time: the property set, the flags or the node.
KsNodeProperty extensionUnitProperty(std::uint32_t selector, std::uint32_t flags)
{
    KsNodeProperty property;
    property.propertySet = knownguids::ExtensionUnitPropertySet;
    property.selector = selector;
    property.flags = flags;
    property.nodeId = 0;
    return property;
}

// The extension unit of the first media source, reached as the extension-unit
// logic reaches it: activate, topology, node 0, its control.
struct ExtensionUnitPath {
    // Members are destroyed in reverse order, so control goes first, then topology, then source.
    // Each stays null when an earlier step failed.
    std::unique_ptr<MediaSource> source;
    std::unique_ptr<KsTopology> topology;
    std::unique_ptr<KsControl> control;
    Status status = status::Fail;
};

// Each step runs only while the previous one returned Ok, so status holds the first failure. When
// no video source is listed at all, it keeps its initial status::Fail.
ExtensionUnitPath openExtensionUnit(LinuxSystem& system)
{
    ExtensionUnitPath path;
    LinuxMediaSources sources(system);
    std::vector<std::unique_ptr<MediaSourceActivation>> devices;
    sources.enumerateVideoSources(devices);
    if (devices.empty())
        return path;
    std::unique_ptr<KsNodeInstance> instance;
    path.status = devices.front()->activate(path.source);
    if (path.status == status::Ok)
        path.status = path.source->queryTopology(path.topology);
    if (path.status == status::Ok)
        path.status = path.topology->createNodeInstance(0, instance);
    if (path.status == status::Ok)
        path.status = instance->queryControl(path.control);
    return path;
}

// Opens the extension unit of the first camera listed, by the identity the
// window opens it with.
bool openFirstCamera(LinuxSystem& system, UVCExtensionUnit& unit)
{
    // The && means InitVideoDevice runs only when ListCameras returned a count above zero, so
    // entries.at(0) is never read from an empty list.
    LinuxVideoInputs inputs(system);
    QList<CameraEntry> entries;
    return DShowCameraWrapper(inputs).ListCameras(entries) > 0
           && unit.InitVideoDevice(entries.at(0).id, entries.at(0).name);
}

// Returns nullptr when nothing is enumerated. The inputs and the device list are gone once this
// returns, but the returned filter is still used by the tests;
// setsAndReadsPropertiesThroughTransfers expects no descriptor left open only after it resets that
// filter.
std::unique_ptr<CaptureFilter> bindFirst(LinuxSystem& system)
{
    LinuxVideoInputs inputs(system);
    std::vector<std::unique_ptr<VideoInputDevice>> devices;
    inputs.enumerate(devices);
    return devices.empty() ? nullptr : devices.front()->bindFilter();
}

}  // namespace

// Lets VideoPropertyGroup be a QTest column type, as in reportsRangesInProgramUnits_data; the
// other data functions store the group as an int and cast it back.
Q_DECLARE_METATYPE(VideoPropertyGroup)

class TestLinuxPlatform : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs each name_data slot first and then runs the matching slot once per row it added,
    // with QFETCH reading that row's columns.
    void listsCaptureNodesInNodeOrder();
    void opensOnlyTheVideoNodesOfUvcvideo();
    void devicePathHasTheWindowsShape_data();
    void devicePathHasTheWindowsShape();
    void devicePathStaysWithThePort();
    void readsPortPathAndSerialNumber_data();
    void readsPortPathAndSerialNumber();
    void leavesOutNodesThatCannotBeOpened();

    void reportsRangesInProgramUnits_data();
    void reportsRangesInProgramUnits();
    void controlsNotAdjustableAreNotOffered_data();
    void controlsNotAdjustableAreNotOffered();
    void arcSecondsRoundToWholeDegrees_data();
    void arcSecondsRoundToWholeDegrees();
    void setsAndReadsPropertiesThroughTransfers_data();
    void setsAndReadsPropertiesThroughTransfers();
    void propertyFailuresBecomeErrnoStatuses_data();
    void propertyFailuresBecomeErrnoStatuses();
    void changesMadeThroughOtherHandlesAreReported_data();
    void changesMadeThroughOtherHandlesAreReported();

    void extensionUnitCarriesAFullQuery();
    void extensionUnitFailuresBecomeErrnoStatuses_data();
    void extensionUnitFailuresBecomeErrnoStatuses();
    void topologyHoldsOnlyTheFunctionsOwnUnits();
    void topologyRefusesMalformedDescriptors();
    void findsTheVendorUnitBehindOtherMakersUnits();
    void unpluggedCameraFailsAtTheIoctlAndAsksForAReopen();
    void busyControlsAreTriedAgain_data();
    void busyControlsAreTriedAgain();

    void hotplugReportsCaptureNodesComingAndGoing();

    void deviceLogicDrivesABarThroughTheLinuxLayer();

    void speakerVolumeFollowsTheSpeakerphoneCards();
    void oneFailingSpeakerLeavesNoOtherUnset();
    void volumeMapsAnyMixerRange_data();
    void volumeMapsAnyMixerRange();
};

void TestLinuxPlatform::changesMadeThroughOtherHandlesAreReported_data()
{
    // Two V4L2 handles share one capture node. The rows give the value in program units, so pan is
    // in degrees while the kernel works in arc-seconds.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("value");  // in the program's units
    QTest::newRow("zoom") << int(VideoPropertyGroup::CameraControl) << 3 << 250;
    QTest::newRow("pan, arc-seconds to degrees") << int(VideoPropertyGroup::CameraControl) << 0 << -40;
    QTest::newRow("tilt") << int(VideoPropertyGroup::CameraControl) << 1 << 12;
    QTest::newRow("saturation") << int(VideoPropertyGroup::VideoProcAmp) << 3 << 77;
}

void TestLinuxPlatform::changesMadeThroughOtherHandlesAreReported()
{
    QFETCH(int, group);
    QFETCH(int, id);
    QFETCH(int, value);
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    // Two separate opens of the same node. This is needed because change events are reported to
    // the subscribing handle but not for changes that handle made itself.
    const int watching = kernel.openNode(QStringLiteral("/dev/video0"));
    const int other = kernel.openNode(QStringLiteral("/dev/video0"));
    V4l2Controls watcher(kernel, watching);
    V4l2Controls changer(kernel, other);
    QVERIFY(watcher.subscribeChanges());
    std::optional<PropertyChange> change;

    // The watching handle's own change does not come back to it.
    QCOMPARE(watcher.setManual(VideoPropertyGroup(group), id, value), status::Ok);
    QVERIFY(!watcher.nextChange(&change));
    QCOMPARE(changer.setManual(VideoPropertyGroup(group), id, value), status::Ok);
    QVERIFY(watcher.nextChange(&change));
    QVERIFY(change);
    QCOMPARE(int(change->group), group);
    QCOMPARE(change->id, id);
    QCOMPARE(change->value, value);
    // A single change produces exactly one event; a second read finds the queue empty.
    QVERIFY(!watcher.nextChange(&change));
}

void TestLinuxPlatform::listsCaptureNodesInNodeOrder()
{
    // Cameras are plugged in the order 10, 2, 0, yet the listing must come back as video0, video2,
    // video10. The order follows the node numbers, not the order of plugging.
    FakeKernel kernel;
    QVERIFY(kernel.isValid());
    FakeKernel::UsbCamera second = barOnPort(QStringLiteral("3-1.4"));
    second.product = QStringLiteral("VelQuarin Bar Pro with a rather long product name");
    kernel.plugCamera(10, second);
    kernel.plugCamera(2, barOnPort(QStringLiteral("1-3")));
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));

    // Each plugged camera also brings a metadata node numbered one higher, which the listing
    // leaves out.
    const QVector<ListedDevice> inputs = listVideoInputs(kernel);
    QCOMPARE(inputs.size(), 3);  // the metadata nodes video1, video3 and video11 are not cameras
    QCOMPARE(inputs.at(0).name, QStringLiteral("VelQuarin Bar"));
    // The full USB product string, not the 31 characters of the V4L2 card name.
    QCOMPARE(inputs.at(2).name, second.product);
    QVERIFY(inputs.at(0).path.startsWith(QStringLiteral("\\\\?\\usb#vid_343b&pid_010e&mi_00#")));
    // All three bars share vendor, product and interface, so only the port-derived part between
    // the "#" signs tells them apart.
    QVERIFY(idOf(inputs.at(0).path) != idOf(inputs.at(1).path));
    QVERIFY(idOf(inputs.at(0).path) != idOf(inputs.at(2).path));
    // The preview opens the capture node itself.
    QCOMPARE(inputs.at(0).preview, QStringLiteral("video4linux2 /dev/video0"));
    QCOMPARE(inputs.at(1).preview, QStringLiteral("video4linux2 /dev/video2"));
    QCOMPARE(inputs.at(2).preview, QStringLiteral("video4linux2 /dev/video10"));

    // The media sources are the same nodes, with the same names and paths.
    const QVector<ListedDevice> sources = listMediaSources(kernel);
    // The media-source listing is compared row by row, which also checks that it keeps the same
    // node order.
    QCOMPARE(sources.size(), inputs.size());
    for (int i = 0; i < sources.size(); ++i) {
        QCOMPARE(sources.at(i).name, inputs.at(i).name);
        QCOMPARE(sources.at(i).path, inputs.at(i).path);
    }
    // Listing opens nodes to query them, and every one of those opens must be closed again.
    QCOMPARE(kernel.openDescriptors(), 0);
}

// Opening a node can power its hardware up: nothing but uvcvideo's video
// nodes is opened, not another driver's camera, a virtual one or a
// sub-device.
void TestLinuxPlatform::opensOnlyTheVideoNodesOfUvcvideo()
{
    // Plugged here: a uvcvideo bar on video0 with its metadata node video1, a sub-device beside
    // it, an em28xx device on video4 and a virtual camera on video2.
    FakeKernel kernel;
    QVERIFY(kernel.isValid());
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    kernel.addNodeBeside(0, QStringLiteral("v4l-subdev0"));
    FakeKernel::UsbCamera tuner = barOnPort(QStringLiteral("1-4"));
    tuner.driver = QStringLiteral("em28xx");
    kernel.plugCamera(4, tuner);
    kernel.addVirtualCamera(2, QStringLiteral("Dummy video device"));

    QCOMPARE(listVideoInputs(kernel).size(), 1);
    // Only the bar's capture node and its metadata node are ever opened; the em28xx node, the
    // virtual camera and the sub-device are skipped without being opened.
    QCOMPARE(kernel.openedNodes(), QStringList({QStringLiteral("/dev/video0"), QStringLiteral("/dev/video1")}));
}

void TestLinuxPlatform::devicePathHasTheWindowsShape_data()
{
    // Each row feeds vendor, product and interface number into the fake USB device, along with the
    // hardware part expected in the path. Interface 10 shows that the mi_ field is two lower-case
    // hex digits, "0a".
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<int>("interfaceNumber");
    QTest::addColumn<QString>("hardware");

    QTest::newRow("bar") << 0x343B << 0x010E << 0 << QStringLiteral("usb#vid_343b&pid_010e&mi_00");
    QTest::newRow("hex digits lower-case") << 0xABCD << 0x00EF << 0 << QStringLiteral("usb#vid_abcd&pid_00ef&mi_00");
    QTest::newRow("second function") << 0x343B << 0x0120 << 10 << QStringLiteral("usb#vid_343b&pid_0120&mi_0a");
}

void TestLinuxPlatform::devicePathHasTheWindowsShape()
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
    // The C++ literal "^\\\\\\\\\\?\\\\" becomes the regex ^\\\\\?\\, which matches the literal
    // prefix \\?\. After the escaped hardware part comes "#6&", then eight lower-case hex digits,
    // "&0&0000#", the fixed class GUID in escaped braces, and "\global" at the end.
    const QRegularExpression shape(QStringLiteral("^\\\\\\\\\\?\\\\") + QRegularExpression::escape(hardware)
                                   + QStringLiteral("#6&[0-9a-f]{8}&0&0000#"
                                                    "\\{65e8773d-8f56-11d0-a3b9-00a0c9223196\\}\\\\global$"));
    QVERIFY2(shape.match(inputs.at(0).path).hasMatch(), qPrintable(inputs.at(0).path));
}

void TestLinuxPlatform::devicePathStaysWithThePort()
{
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    // value(0) returns a default ListedDevice with an empty path if the listing is empty, so a
    // missing camera makes the comparisons below fail instead of crashing.
    const QString before = listVideoInputs(kernel).value(0).path;
    // Re-plugged into the same port, the kernel numbers its nodes anew.
    kernel.unplugCamera(0);
    // Same port, new node number 6: the path must not change, so it cannot be derived from the
    // node number.
    kernel.plugCamera(6, barOnPort(QStringLiteral("1-2")));
    QCOMPARE(listVideoInputs(kernel).value(0).path, before);
    // Another port is another instance.
    kernel.unplugCamera(6);
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-3")));
    // Vendor, product and interface are unchanged, so the new path differs only because the port
    // changed.
    QVERIFY(listVideoInputs(kernel).value(0).path != before);
}

void TestLinuxPlatform::readsPortPathAndSerialNumber_data()
{
    // The rows cover ports nested behind hubs and a missing serial, which comes back as an empty
    // string. The last row shows that surrounding whitespace is trimmed: "  0001 " is shown as
    // "0001".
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
void TestLinuxPlatform::readsPortPathAndSerialNumber()
{
    // The second bar on port 4-1, serial OTHER, checks that each listed node gets the port and
    // serial of its own USB device and not its neighbour's.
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

void TestLinuxPlatform::leavesOutNodesThatCannotBeOpened()
{
    // The open of video0 fails with EACCES. That node is dropped from the listing with a warning,
    // while video2 is still listed.
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    kernel.plugCamera(2, barOnPort(QStringLiteral("1-3")));
    kernel.failOpen(QStringLiteral("/dev/video0"), EACCES);
    // ignoreMessage also makes the test fail if this exact warning is never logged.
    QTest::ignoreMessage(QtWarningMsg, "v4l2: /dev/video0 open failed: Permission denied");
    const QVector<ListedDevice> inputs = listVideoInputs(kernel);
    QCOMPARE(inputs.size(), 1);
    // The one surviving entry is the bar on video2; only the end of its path shape is checked
    // here.
    QVERIFY(inputs.at(0).path.endsWith(QStringLiteral("&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global")));
}

void TestLinuxPlatform::reportsRangesInProgramUnits_data()
{
    // The expected values are in program units: pan -612000..612000 arc-seconds divided by 3600
    // gives -170..170 degrees. In the last column, 2 marks a control that is manual only and 3 one
    // that also has an automatic mode, as hue does through its auto control.
    QTest::addColumn<VideoPropertyGroup>("group");
    QTest::addColumn<int>("id");
    QTest::addColumn<QVector<int>>("expected");  // minimum, maximum, step, default, flags

    const auto camera = VideoPropertyGroup::CameraControl;
    const auto procAmp = VideoPropertyGroup::VideoProcAmp;
    // The kernel reports pan and tilt in arc-seconds (-612000..612000 for pan).
    QTest::newRow("pan in degrees") << camera << 0 << QVector<int>{-170, 170, 1, 0, 2};
    QTest::newRow("tilt in degrees") << camera << 1 << QVector<int>{-30, 90, 1, 0, 2};
    QTest::newRow("zoom in hundredths") << camera << 3 << QVector<int>{100, 500, 10, 100, 2};
    QTest::newRow("brightness") << procAmp << 0 << QVector<int>{0, 255, 1, 128, 2};
    QTest::newRow("hue, with its automatic mode") << procAmp << 2 << QVector<int>{-180, 180, 1, 0, 3};
    QTest::newRow("sharpness") << procAmp << 4 << QVector<int>{0, 15, 1, 8, 2};
}

void TestLinuxPlatform::reportsRangesInProgramUnits()
{
    QFETCH(VideoPropertyGroup, group);
    QFETCH(int, id);
    QFETCH(QVector<int>, expected);

    // getRange goes through the V4L2 query of the control and converts the units, so each row
    // tests a single control's mapping.
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    VideoPropertyRange range;
    QCOMPARE(filter->getRange(group, id, range), status::Ok);
    QCOMPARE((QVector<int>{range.minimum, range.maximum, range.step, range.defaultValue, range.flags}), expected);
}

void TestLinuxPlatform::controlsNotAdjustableAreNotOffered_data()
{
    // Each row sets one of the V4L2 flags that make a control unusable for setting or reading, on
    // both pan and the hue-auto switch.
    QTest::addColumn<quint32>("flags");
    QTest::newRow("read-only") << quint32(V4L2_CTRL_FLAG_READ_ONLY);
    QTest::newRow("write-only") << quint32(V4L2_CTRL_FLAG_WRITE_ONLY);
    QTest::newRow("inactive") << quint32(V4L2_CTRL_FLAG_INACTIVE);
    QTest::newRow("disabled") << quint32(V4L2_CTRL_FLAG_DISABLED);
}

// A control the kernel flags as not adjustable has no range to offer, and an
// automatic switch so flagged is no automatic mode.
void TestLinuxPlatform::controlsNotAdjustableAreNotOffered()
{
    QFETCH(quint32, flags);
    // Pan gets the flag directly, and so does hue's automatic switch, while hue itself keeps its
    // normal flags.
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    kernel.setControlFlags(QStringLiteral("/dev/video0"), V4L2_CID_PAN_ABSOLUTE, flags);
    kernel.setControlFlags(QStringLiteral("/dev/video0"), V4L2_CID_HUE_AUTO, flags);
    const std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    VideoPropertyRange range;
    // Pan with such a flag has no range and fails with the EACCES status. Hue still has a range,
    // but its flags fall from manual plus automatic to manual only.
    QCOMPARE(quint32(filter->getRange(VideoPropertyGroup::CameraControl, 0, range)), 0x8007000Du);  // EACCES
    QCOMPARE(filter->getRange(VideoPropertyGroup::VideoProcAmp, 2, range), status::Ok);
    QCOMPARE(range.flags, std::int32_t(VideoPropertyTransfer::FlagManual));  // hue without its automatic mode
}

void TestLinuxPlatform::arcSecondsRoundToWholeDegrees_data()
{
    // At 3600 arc-seconds per degree: 5400 is 1.5 and becomes 2, -5400 is -1.5 and becomes -2
    // (halves round away from zero), and 1799 is just under 0.5 and becomes 0.
    QTest::addColumn<int>("arcSeconds");
    QTest::addColumn<int>("degrees");
    QTest::newRow("1.5 degrees") << 5400 << 2;
    QTest::newRow("-1.5 degrees") << -5400 << -2;
    QTest::newRow("just under half a degree") << 1799 << 0;
}

// A camera that moved by itself may stand between whole degrees; the value
// is rounded, not cut.
void TestLinuxPlatform::arcSecondsRoundToWholeDegrees()
{
    // reportRawValue makes the fake kernel return this arc-second value for pan on the next read,
    // as a camera that moved by itself would. getValue must then round it.
    QFETCH(int, arcSeconds);
    QFETCH(int, degrees);
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    kernel.reportRawValue(QStringLiteral("/dev/video0"), V4L2_CID_PAN_ABSOLUTE, arcSeconds);
    const std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    std::int32_t value = 0;
    std::int32_t flags = 0;
    QCOMPARE(filter->getValue(VideoPropertyGroup::CameraControl, 0, value, flags), status::Ok);
    QCOMPARE(value, degrees);
}

void TestLinuxPlatform::setsAndReadsPropertiesThroughTransfers_data()
{
    // Each row sets a value with flags (1 automatic, 2 manual) and reads it back. The logged
    // column holds the info line expected on the set, or is empty when none is expected.
    QTest::addColumn<Guid>("propertySet");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("readBack");
    QTest::addColumn<int>("readFlags");
    QTest::addColumn<QString>("logged");

    const Guid camera = knownguids::CameraControlPropertySet;
    const Guid procAmp = knownguids::VideoProcAmpPropertySet;
    QTest::newRow("pan 45 degrees") << camera << 0 << 45 << 2 << 45 << 2 << QString();
    QTest::newRow("pan -170 degrees, the end stop") << camera << 0 << -170 << 2 << -170 << 2 << QString();
    // -200 degrees is below tilt's lower end of -30 and comes back as -30.
    QTest::newRow("tilt beyond the end stop is clamped") << camera << 1 << -200 << 2 << -30 << 2 << QString();
    // Zoom runs from 100 in steps of 10, so 333 gives (333 - 100) / 10 = 23.3 steps, which is cut
    // to 23 and comes back as 100 + 230 = 330.
    QTest::newRow("zoom onto the step grid") << camera << 3 << 333 << 2 << 330 << 2 << QString();
    QTest::newRow("brightness") << procAmp << 0 << 200 << 2 << 200 << 2 << QString();
    QTest::newRow("hue automatic switches hue auto on") << procAmp << 2 << 30 << 1 << 0 << 1 << QString();
    QTest::newRow("hue manual") << procAmp << 2 << 30 << 2 << 30 << 2 << QString();
    // Sharpness has no automatic mode. An automatic set stores the value, logs an info line, and
    // reads back as manual (flags 2).
    QTest::newRow("sharpness automatic: no such mode, the value is set")
        << procAmp << 4 << 12 << 1 << 12 << 2
        << QStringLiteral("v4l2: sharpness has no automatic mode, value 12 set instead");
}

void TestLinuxPlatform::setsAndReadsPropertiesThroughTransfers()
{
    QFETCH(Guid, propertySet);
    QFETCH(int, id);
    QFETCH(int, value);
    QFETCH(int, flags);
    QFETCH(int, readBack);
    QFETCH(int, readFlags);
    QFETCH(QString, logged);

    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    // The property-transfer path encodes a request into a fixed byte buffer, the way the program
    // hands it to the filter, instead of calling getRange or getValue.
    QVERIFY(filter->offersPropertyTransfer());

    VideoPropertyTransfer set;
    set.propertySet = propertySet;
    set.id = std::uint32_t(id);
    set.type = VideoPropertyTransfer::TypeSet;
    set.value = value;
    set.flags = std::uint32_t(flags);
    // capabilities is given the same value as flags.
    set.capabilities = std::uint32_t(flags);
    VideoPropertyTransfer::Bytes buffer = set.encode();
    std::uint32_t returned = 0;
    // The info line is expected only in rows that name one; ignoreMessage would fail the other
    // rows if it were set there too.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, qPrintable(logged));
    QCOMPARE(filter->transferProperty(buffer, returned), status::Ok);

    VideoPropertyTransfer get = set;
    get.type = VideoPropertyTransfer::TypeGet;
    get.value = 0;
    get.flags = VideoPropertyTransfer::FlagManual;
    buffer = get.encode();
    QCOMPARE(filter->transferProperty(buffer, returned), status::Ok);
    // A get fills the whole buffer, so returned equals the full transfer size.
    QCOMPARE(returned, std::uint32_t(VideoPropertyTransfer::ByteSize));
    const VideoPropertyTransfer answer = VideoPropertyTransfer::decode(buffer);
    // An automatic control's value is not compared, only its flags.
    if (readFlags == int(VideoPropertyTransfer::FlagManual))
        QCOMPARE(answer.value, readBack);
    QCOMPARE(int(answer.flags), readFlags);

    // Resetting the filter closes the node it keeps open, so no descriptor should remain
    // afterwards.
    filter.reset();
    QCOMPARE(kernel.openDescriptors(), 0);
}

void TestLinuxPlatform::propertyFailuresBecomeErrnoStatuses_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<quint32>("expected");
    QTest::addColumn<QString>("logged");

    // The expected warning shows the set value in kernel units: 10 degrees of pan times 3600 gives
    // 36000 arc-seconds.
    QTest::newRow("camera stalls the request: EPIPE")
        << QStringLiteral("stall") << 0x80070020u << QStringLiteral("v4l2: setting pan to 36000 failed: Broken pipe");
    QTest::newRow("camera unplugged while bound: ENODEV") << QStringLiteral("unplug") << 0x80070013u << QString();
}

void TestLinuxPlatform::propertyFailuresBecomeErrnoStatuses()
{
    QFETCH(QString, fault);
    QFETCH(quint32, expected);
    QFETCH(QString, logged);

    FakeKernel kernel;
    // plugCamera returns the simulated bar, whose failNextTransfers makes the next transfer fail
    // as a stall would.
    simbar::SimBar& bar = kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    // The fault is applied after binding, so the filter already holds the node when the camera
    // stalls or goes away.
    if (fault == QLatin1String("stall"))
        bar.failNextTransfers(1, status::GeneralFailure);
    else
        kernel.unplugCamera(0);

    VideoPropertyTransfer set;
    set.propertySet = knownguids::CameraControlPropertySet;
    set.id = 0;
    set.type = VideoPropertyTransfer::TypeSet;
    set.value = 10;
    set.flags = VideoPropertyTransfer::FlagManual;
    VideoPropertyTransfer::Bytes buffer = set.encode();
    std::uint32_t returned = 0;
    // In the unplug row the exact error text is not fixed, so only the start of the warning is
    // matched.
    QTest::ignoreMessage(QtWarningMsg, logged.isEmpty() ? QRegularExpression(QStringLiteral("^v4l2: setting pan"))
                                                        : QRegularExpression(QRegularExpression::escape(logged)));
    QCOMPARE(quint32(filter->transferProperty(buffer, returned)), expected);
    // A failed transfer reports zero bytes returned.
    QCOMPARE(returned, 0u);
    VideoPropertyRange range;
    // Once the camera is gone, querying a range fails with the same ENODEV status, after a
    // QUERYCTRL warning.
    if (fault == QLatin1String("unplug")) {
        QTest::ignoreMessage(QtWarningMsg, "v4l2: VIDIOC_QUERYCTRL of pan failed: No such device");
        QCOMPARE(quint32(filter->getRange(VideoPropertyGroup::CameraControl, 0, range)), expected);
    }
}

void TestLinuxPlatform::extensionUnitCarriesAFullQuery()
{
    // Sets firmware 3.14.159 on the simulated bar and sends the query as two node properties: the
    // command block is written with a set, then the reply is read with a get.
    FakeKernel kernel;
    simbar::SimBar& bar = kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    bar.setFirmwareVersion({3, 14, 159});
    {
        ExtensionUnitPath unit = openExtensionUnit(kernel);
        QCOMPARE(unit.status, status::Ok);
        std::uint32_t count = 0;
        Guid type;
        QCOMPARE(unit.topology->nodeCount(count), status::Ok);
        // The topology exposes one node, and it is the device-specific extension unit that node 0
        // requests go to.
        QCOMPARE(count, 1u);
        QCOMPARE(unit.topology->nodeType(0, type), status::Ok);
        QCOMPARE(type, knownguids::NodeTypeDevSpecific);

        // The firmware-version query: the command block, then the reply.
        std::uint8_t block[8] = {0x80, 1, 0, 0, 0, 0, 0, 0};
        // Starts at 99 so the check below shows that a set really writes zero to returned.
        std::uint32_t returned = 99;
        QCOMPARE(unit.control->property(extensionUnitProperty(1, kSet), block, 8, returned), status::Ok);
        QCOMPARE(returned, 0u);
        std::uint8_t reply[8] = {0x80, 2, 0, 0, 0, 0, 0, 0};
        QCOMPARE(unit.control->property(extensionUnitProperty(2, kGet), reply, 8, returned), status::Ok);
        QCOMPARE(returned, 8u);
        // Three big-endian 16-bit numbers in bytes 2..7.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(reply) + 2, 6), QByteArray::fromHex("0003000e009f"));
    }
    // The fake kernel records each UVC query it received: the unit id, the selector, the query
    // type and the data. The set becomes SET_CUR with selector 1, and the get becomes GET_CUR with
    // selector 2.
    const QVector<FakeKernel::ExtensionUnitQuery>& queries = kernel.extensionUnitQueries();
    QCOMPARE(queries.size(), 2);
    QCOMPARE(queries.at(0).unit, 4);
    QCOMPARE(queries.at(0).selector, 1);
    QCOMPARE(queries.at(0).query, UVC_SET_CUR);
    QCOMPARE(queries.at(0).data, QByteArray::fromHex("8001000000000000"));
    QCOMPARE(queries.at(1).unit, 4);
    QCOMPARE(queries.at(1).selector, 2);
    QCOMPARE(queries.at(1).query, UVC_GET_CUR);
    QCOMPARE(kernel.openDescriptors(), 0);
}

void TestLinuxPlatform::extensionUnitFailuresBecomeErrnoStatuses_data()
{
    // kernelQueries is the number of UVC queries the fake kernel records. Only the stall row has
    // one; in the other rows the request fails without a query being recorded.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<quint32>("expected");
    QTest::addColumn<int>("kernelQueries");

    QTest::newRow("device stalls the request: EPIPE") << QStringLiteral("stall") << 0x80070020u << 1;
    QTest::newRow("device unplugged: ENODEV") << QStringLiteral("unplug") << 0x80070013u << 0;
    QTest::newRow("another property set: ENOENT") << QStringLiteral("foreign set") << 0x80070002u << 0;
    QTest::newRow("neither get nor set: EINVAL") << QStringLiteral("no direction") << 0x80070016u << 0;
    QTest::newRow("no such node: EINVAL") << QStringLiteral("node 3") << 0x80070016u << 0;
}

void TestLinuxPlatform::extensionUnitFailuresBecomeErrnoStatuses()
{
    QFETCH(QString, fault);
    QFETCH(quint32, expected);
    QFETCH(int, kernelQueries);

    FakeKernel kernel;
    simbar::SimBar& bar = kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    ExtensionUnitPath unit = openExtensionUnit(kernel);
    QCOMPARE(unit.status, status::Ok);

    KsNodeProperty property = extensionUnitProperty(1, kSet);
    // Exactly one fault per row: the bar stalls its next transfer, the camera is unplugged, or a
    // single field of the request is spoilt.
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
    // \d accepts any node number, so the same pattern matches the "node 3" row.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^uvc: /dev/video0 node \\d selector 1:")));
    QCOMPARE(quint32(unit.control->property(property, block, 8, returned)), expected);
    // Whatever the failure, returned stays 0.
    QCOMPARE(returned, 0u);
    QCOMPARE(kernel.extensionUnitQueries().size(), kernelQueries);
}

void TestLinuxPlatform::topologyHoldsOnlyTheFunctionsOwnUnits()
{
    // A descriptor set holding two video functions. Interface 2 selects the second one, whose
    // topology must list only that function's unit.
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
    QCOMPARE(count, 1u);
    // Unit 5 has its own GUID: the bar's property set is not its.
    std::uint8_t block[8] = {};
    std::uint32_t returned = 0;
    // Requests under the bar's property set must be refused by unit 5, whose own GUID differs; the
    // result is the ENOENT status.
    const QString foreign = QStringLiteral("is not the unit's {A8BD5DF2-1A98-474E-8DD0-D92672D194FA}");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(foreign)));
    QCOMPARE(quint32(unit.control->property(extensionUnitProperty(1, kSet), block, 8, returned)), 0x80070002u);
}

void TestLinuxPlatform::topologyRefusesMalformedDescriptors()
{
    FakeKernel kernel;
    FakeKernel::UsbCamera camera = barOnPort(QStringLiteral("1-2"));
    // Takes the default bar descriptors and changes one byte of the unit found by that search. As
    // a result the topology parser has to refuse the whole set.
    QByteArray descriptors = FakeKernel::barDescriptors(0x343b, 0x010e);
    descriptors[descriptors.indexOf(QByteArray::fromHex("1a2406"))] = char(0xF0);  // the unit runs past the end
    camera.descriptors = descriptors;
    kernel.plugCamera(0, camera);
    // The warning names the sysfs descriptors file of the USB device on port 1-2 and the offset
    // where the parse stopped.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^uvc: /sys/devices/.*/usb1/1-2/descriptors "
                                                                         "refused: descriptor at offset \\d+ runs "
                                                                         "past the end")));
    ExtensionUnitPath unit = openExtensionUnit(kernel);
    // The parse failure ends the chain at queryTopology with the EBADMSG status, and topology
    // stays null.
    QCOMPARE(quint32(unit.status), 0x8007004Au);  // EBADMSG
    QVERIFY(!unit.topology);
}

// A camera built on a chip whose maker's extension units come first: the
// node search still lands on the vendor's unit, and no command fails.
void TestLinuxPlatform::findsTheVendorUnitBehindOtherMakersUnits()
{
    // The fixture puts other extension units before the vendor's; extensionUnitId 6 tells the fake
    // kernel which unit answers as the bar.
    FakeKernel kernel;
    FakeKernel::UsbCamera camera = barOnPort(QStringLiteral("1-2"));
    camera.descriptors = loadDescriptorFixture(QStringLiteral("sunplus-camera-with-vendor-unit.hex"));
    QVERIFY(!camera.descriptors.isEmpty());
    camera.extensionUnitId = 6;
    kernel.plugCamera(0, camera).setFirmwareVersion({2, 0, 7});
    LinuxMediaSources sources(kernel);
    UVCExtensionUnit unit(sources);
    QSignalSpy reopens(&unit, &UVCExtensionUnit::reInitUvc);
    // The camera is opened through the window's own path, so the search for the node is the one
    // the program uses.
    QVERIFY(openFirstCamera(kernel, unit));

    QString version;
    QVERIFY(unit.QueryFirmwareVersion(version));
    QCOMPARE(version, QStringLiteral("2.0.7"));
    // No reInitUvc was emitted, which shows that no command failed during the search or the
    // firmware query.
    QCOMPARE(reopens.count(), 0);
    // Every recorded query went to unit 6 and none to the units in front of it.
    for (const FakeKernel::ExtensionUnitQuery& query : kernel.extensionUnitQueries())
        QCOMPARE(query.unit, 6);
}

// The descriptors are read when the camera is opened: once it is unplugged,
// a transfer reaches the ioctl, fails there with ENODEV and asks for the
// re-open that lets go of the dead node.
void TestLinuxPlatform::unpluggedCameraFailsAtTheIoctlAndAsksForAReopen()
{
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    LinuxMediaSources sources(kernel);
    UVCExtensionUnit unit(sources);
    QSignalSpy reopens(&unit, &UVCExtensionUnit::reInitUvc);
    QVERIFY(openFirstCamera(kernel, unit));
    kernel.unplugCamera(0);

    // The remaining five bytes are zero-filled by aggregate initialisation.
    std::uint8_t block[8] = {xu::CmdMirror, 1, 1};
    std::uint32_t returned = 0;
    const Status result = unit.SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, xu::SelectorCommand,
                                                   KsNodeProperty::FlagSet | KsNodeProperty::FlagTopology, block,
                                                   sizeof block, returned);
    QCOMPARE(quint32(result), 0x80070013u);  // ENODEV
    // Exactly one re-open request for the failed transfer.
    QCOMPARE(reopens.count(), 1);
}

void TestLinuxPlatform::busyControlsAreTriedAgain_data()
{
    // Each row is run against either pan on the bound filter or the mirror command of the
    // extension unit. busyAnswers is how many EBUSY replies the node gives before it answers
    // normally.
    QTest::addColumn<bool>("extensionUnit");
    QTest::addColumn<int>("busyAnswers");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("pan, busy twice") << false << 2 << true;
    // kBusyRetryAttempts busy answers use up every attempt, so the request fails; with 2 a later
    // attempt succeeds.
    QTest::newRow("pan, busy throughout") << false << kBusyRetryAttempts << false;
    QTest::newRow("extension unit, busy twice") << true << 2 << true;
    QTest::newRow("extension unit, busy throughout") << true << kBusyRetryAttempts << false;
}

// A request the camera answers EBUSY (an asynchronous control still being
// carried out) is tried again a few times before it counts as a failure,
// and only then asks for a re-open.
void TestLinuxPlatform::busyControlsAreTriedAgain()
{
    QFETCH(bool, extensionUnit);
    QFETCH(int, busyAnswers);
    QFETCH(bool, succeeds);
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));
    const QString devNode = QStringLiteral("/dev/video0");
    // The extension-unit branch returns early, so its UVCExtensionUnit and spy are destroyed
    // inside the branch while the kernel still exists.
    if (extensionUnit) {
        LinuxMediaSources sources(kernel);
        UVCExtensionUnit unit(sources);
        QSignalSpy reopens(&unit, &UVCExtensionUnit::reInitUvc);
        QVERIFY(openFirstCamera(kernel, unit));
        kernel.answerBusy(devNode, busyAnswers);
        QCOMPARE(unit.SetMirror(1), succeeds);
        // A re-open is requested only once every attempt has failed.
        QCOMPARE(reopens.count(), succeeds ? 0 : 1);
        return;
    }
    const std::unique_ptr<CaptureFilter> filter = bindFirst(kernel);
    QVERIFY(filter);
    kernel.answerBusy(devNode, busyAnswers);
    VideoPropertyTransfer request;
    request.propertySet = knownguids::CameraControlPropertySet;
    request.id = 0;  // pan
    request.type = VideoPropertyTransfer::TypeSet;
    request.value = 10;
    request.flags = VideoPropertyTransfer::FlagManual;
    VideoPropertyTransfer::Bytes buffer = request.encode();
    std::uint32_t returned = 0;
    const Status result = filter->transferProperty(buffer, returned);
    // Pan failing after all its retries gives the EBUSY status.
    QCOMPARE(quint32(result), succeeds ? quint32(status::Ok) : 0x80070010u);  // EBUSY
}

void TestLinuxPlatform::hotplugReportsCaptureNodesComingAndGoing()
{
    // Registers Guid so QSignalSpy can store the signal's Guid argument as a QVariant.
    qRegisterMetaType<Guid>();
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));  // there before the program started
    // This camera was never announced by hot-plug; its removal later must still carry this same
    // path.
    const QString presentPath = listVideoInputs(kernel).value(0).path;

    LinuxHotplug hotplug(kernel);
    QSignalSpy changes(&hotplug, &HotplugPort::deviceInterfaceChanged);
    // Two interface classes are registered, but only capture nodes should produce signals; the
    // disk class only checks that another registration does not add events.
    QVERIFY(hotplug.registerInterfaceClass(knownguids::InterfaceClassVideoCapture));
    QVERIFY(hotplug.registerInterfaceClass(knownguids::InterfaceClassDisk));

    kernel.plugCamera(4, barOnPort(QStringLiteral("1-3")), true);
    // wait blocks for up to 2000 ms for the first signal. QTRY_COMPARE then keeps processing
    // events for a while, so a second signal from the metadata node would show up in the count.
    QVERIFY(changes.wait(2000));
    QTRY_COMPARE(changes.size(), 1);  // the capture node only, not the metadata node
    // The signal arguments are whether the node arrived, its interface class and its device path.
    // The path must match the one the listing gives for the new node.
    const QString pluggedPath = changes.at(0).at(2).toString();
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QCOMPARE(changes.at(0).at(1).value<Guid>(), knownguids::InterfaceClassVideoCapture);
    QCOMPARE(pluggedPath, listVideoInputs(kernel).value(1).path);

    changes.clear();
    // Unplugged in the order 4, then 0, and the removals are expected in that same order.
    kernel.unplugCamera(4, true);
    kernel.unplugCamera(0, true);
    QTRY_COMPARE(changes.size(), 2);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    QCOMPARE(changes.at(0).at(2).toString(), pluggedPath);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    QCOMPARE(changes.at(1).at(2).toString(), presentPath);
    QCOMPARE(kernel.openDescriptors(), 0);
}

void TestLinuxPlatform::speakerVolumeFollowsTheSpeakerphoneCards()
{
    FakeKernel kernel;
    // Three cards, given as name, minimum, maximum and current value. Only the two whose names
    // contain "Speakerphone" may change; the first keeps 40.
    kernel.addSoundCard(QStringLiteral("HDA Intel PCH"), 0, 87, 40);
    kernel.addSoundCard(QStringLiteral("VelQuarin Speakerphone"), 0, 127, 64);
    kernel.addSoundCard(QStringLiteral("Conference Speakerphone"), -20, 80, 80);
    LinuxAudioOutputs outputs(kernel);
    SpeakerVolume speaker(QStringLiteral("Speakerphone"), &outputs);

    // The level is read from the first matching card: 64 of 0..127 is 50.4 %, reported as 50.
    QCOMPARE(speaker.getVolume(), 50);  // the first match: 64 of 0..127

    // Both matching cards are set. On 0..127, 30 % gives 38.1, stored as 38, and 38 of 127 reads
    // back as 30.
    QCOMPARE(speaker.setVolume(30), 0);
    QCOMPARE(speaker.getVolume(), 30);  // a level set is the level read back
    QCOMPARE(kernel.soundCardValue(2), 10L);  // 30 % of -20..80

    // Levels out of range are clamped: 150 sets each matching card to its maximum, and -5 below
    // sets each to its minimum.
    QCOMPARE(speaker.setVolume(150), 0);
    QCOMPARE(kernel.soundCardValue(1), 127L);
    QCOMPARE(kernel.soundCardValue(2), 80L);
    QCOMPARE(speaker.setVolume(-5), 0);
    QCOMPARE(kernel.soundCardValue(1), 0L);
    QCOMPARE(kernel.soundCardValue(2), -20L);
    QCOMPARE(kernel.soundCardValue(0), 40L);  // the computer's own card is never touched

    // The filter is case-sensitive, as on Windows.
    SpeakerVolume other(QStringLiteral("speakerphone"), &outputs);
    QCOMPARE(other.getVolume(), -100);
    QCOMPARE(other.setVolume(50), -1);
}

// Every matching speaker is set, even after one that fails; the failure
// is still reported.
void TestLinuxPlatform::oneFailingSpeakerLeavesNoOtherUnset()
{
    // A port with three matching devices. Setting device 0 fails, while every setting is recorded
    // in levels; volume always fails, and the set path tested here does not need it.
    class Outputs : public AudioOutputPort {
    public:
        QStringList playbackDevices() override { return {"A Speakerphone", "B Speakerphone", "C Speakerphone"}; }
        bool volume(int, int&) override { return false; }
        bool setVolume(int device, int percent) override
        {
            levels[device] = percent;
            return device != 0;
        }
        QMap<int, int> levels;
    } outputs;
    SpeakerVolume speaker(QStringLiteral("Speakerphone"), &outputs);
    // The single failure makes the overall result -1, yet all three devices, including the failing
    // one, received 40.
    QCOMPARE(speaker.setVolume(40), -1);
    QCOMPARE(outputs.levels, (QMap<int, int>{{0, 40}, {1, 40}, {2, 40}}));
}

void TestLinuxPlatform::volumeMapsAnyMixerRange_data()
{
    // Each row gives a mixer range, a percentage and the raw value expected. For the full 64-bit
    // range at 1 %, (2^64 - 1) / 100 cut to a whole number is 184467440737095516, and added to the
    // lowest value it gives -9038904596117680292.
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("raw");
    const qint64 huge = qint64(1) << 62;
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    QTest::newRow("0..127, 30 %") << qint64(0) << qint64(127) << 30 << qint64(38);
    QTest::newRow("-20..80, 30 %") << qint64(-20) << qint64(80) << 30 << qint64(10);
    QTest::newRow("+-2^62, 100 %") << -huge << huge << 100 << huge;
    QTest::newRow("+-2^62, 0 %") << -huge << huge << 0 << -huge;
    // The middle of -2^62..2^62 is 0, so 50 % gives raw 0.
    QTest::newRow("+-2^62, 50 %") << -huge << huge << 50 << qint64(0);
    QTest::newRow("whole 64 bits, 100 %") << lowest << highest << 100 << highest;
    QTest::newRow("whole 64 bits, 1 %") << lowest << highest << 1 << qint64(-9038904596117680292LL);
}

// Any range the mixer reports maps without overflow, and a level set is the
// level read back.
void TestLinuxPlatform::volumeMapsAnyMixerRange()
{
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(int, percent);
    QFETCH(qint64, raw);
    FakeKernel kernel;
    // The card starts at its minimum, so the raw value checked below can only come from this set.
    kernel.addSoundCard(QStringLiteral("VelQuarin Speakerphone"), minimum, maximum, minimum);
    LinuxAudioOutputs outputs(kernel);
    SpeakerVolume speaker(QStringLiteral("Speakerphone"), &outputs);
    QCOMPARE(speaker.setVolume(percent), 0);
    QCOMPARE(qint64(kernel.soundCardValue(0)), raw);
    // The percentage read back must equal the one set, also at the ends of the full 64-bit range.
    QCOMPARE(speaker.getVolume(), percent);
}

// The program's own device classes over the Linux ports: list and bind the
// bar, open its extension unit by the same identity, query and command it.
void TestLinuxPlatform::deviceLogicDrivesABarThroughTheLinuxLayer()
{
    FakeKernel kernel;
    // A webcam of another vendor sits on video0, so the bar is the second entry and its index must
    // come out as 1.
    FakeKernel::UsbCamera webcam = barOnPort(QStringLiteral("1-1"));
    webcam.vendorId = 0x046d;
    webcam.product = QStringLiteral("HD Pro Webcam C920");
    kernel.plugCamera(0, webcam);
    // The bar's firmware version is set before the extension unit queries it.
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
        QCOMPARE(cameras.ListCameras(entries), 2);
        const CameraEntry entry = entries.at(1);
        QCOMPARE(entry.name, QStringLiteral("VelQuarin Bar"));
        // The id has the shape of the path part cut out by idOf: hardware, "#6&", the port-derived
        // part, then "&0&0000".
        QVERIFY(entry.id.startsWith(QStringLiteral("vid_343b&pid_010e&mi_00#6&")));
        QVERIFY(entry.id.endsWith(QStringLiteral("&0&0000")));
        int index = -1;
        QVERIFY(cameras.BindCamera(entry.id, entry.name, index));
        QCOMPARE(index, 1);

        // Pan is set to 45 degrees, read back into the global g_pan, and checked against the
        // simulated bar.
        QVERIFY(cameras.SetCameraControl(0, 45));
        QVERIFY(cameras.GetCameraControl(0));
        QCOMPARE(g_pan, 45);
        QCOMPARE(bar.propertyValue(CameraProperty::Pan), 45);

        UVCExtensionUnit extensionUnit(mediaSources);
        // The extension unit is opened by the id and name from the camera listing, the same
        // identity the window uses.
        QVERIFY(extensionUnit.InitVideoDevice(entry.id, entry.name));
        QString version;
        QVERIFY(extensionUnit.QueryFirmwareVersion(version));
        QCOMPARE(version, QStringLiteral("1.4.20"));
        // The mirror setting is checked three ways: through the command, by querying it back, and
        // in the bar's own settings.
        QVERIFY(extensionUnit.SetMirror(1));
        int mirror = 0;
        QVERIFY(extensionUnit.QueryMirror(mirror));
        QCOMPARE(mirror, 1);
        QCOMPARE(bar.settings().mirror, std::uint8_t(1));
        // Both handles are let go explicitly before the block ends; the deleter's ReleaseCamera
        // then runs once more at the closing brace.
        extensionUnit.Release();
        cameras.ReleaseCamera();
    }
    // Once the block is left, every descriptor opened for listing, binding and extension-unit
    // access must be closed.
    QCOMPARE(kernel.openDescriptors(), 0);
}

QTEST_GUILESS_MAIN(TestLinuxPlatform)
#include "test_linuxplatform.moc"
