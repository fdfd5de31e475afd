/*
 * Stands in for the Linux kernel under the program's Linux layer, rooted at a temporary folder. It
 * builds a fake sysfs tree of files and symlinks for plugged USB cameras and virtual cameras, and
 * keeps the matching /dev nodes as Node records, each capture and metadata pair sharing one
 * simulated bar. openNode hands out descriptors, and ioctl serves V4L2, UVC extension unit and
 * SG_IO requests from the bar, scaling values into kernel units. Hotplug events are queued and
 * signalled through a nonblocking pipe, so a monitor must be opened before plugging for the events
 * to be heard. Setters on Node records inject open failures, busy answers and raw values.
 */
#include "tests/linux/fakekernel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>
#include <scsi/sg.h>
#include <unistd.h>

using simbar::CameraProperty;

namespace {

// Camera devices are placed below this path; only nodes below it get a device link, and unplugging
// one removes its whole USB device folder.
const QString kUsbHost = QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0");
// V4L2 absolute pan and tilt count arc seconds while the bar counts degrees, so a bar range of
// -170..170 is reported as -612000..612000.
const int kArcSecondsPerDegree = 3600;

// One control the fake answers: its V4L2 id, the bar property behind it, the factor to kernel
// units and the name VIDIOC_QUERYCTRL reports.
struct ControlOfBar {
    quint32 control;
    CameraProperty property;
    int scale;  // kernel units per bar unit
    const char* name;
};

// Only these ids, plus Hue Auto where the node has it, are answered; any other control id gets
// EINVAL from queries, reads, writes and subscriptions.
const ControlOfBar kControls[] = {
    {V4L2_CID_PAN_ABSOLUTE, CameraProperty::Pan, kArcSecondsPerDegree, "Pan, Absolute"},
    {V4L2_CID_TILT_ABSOLUTE, CameraProperty::Tilt, kArcSecondsPerDegree, "Tilt, Absolute"},
    {V4L2_CID_ZOOM_ABSOLUTE, CameraProperty::Zoom, 1, "Zoom, Absolute"},
    {V4L2_CID_BRIGHTNESS, CameraProperty::Brightness, 1, "Brightness"},
    {V4L2_CID_CONTRAST, CameraProperty::Contrast, 1, "Contrast"},
    {V4L2_CID_HUE, CameraProperty::Hue, 1, "Hue"},
    {V4L2_CID_SATURATION, CameraProperty::Saturation, 1, "Saturation"},
    {V4L2_CID_SHARPNESS, CameraProperty::Sharpness, 1, "Sharpness"},
};

// Linear search of kControls; a null result for an unknown id is turned into EINVAL by every
// caller.
const ControlOfBar* controlOfBar(quint32 control)
{
    for (const ControlOfBar& c : kControls) {
        if (c.control == control)
            return &c;
    }
    return nullptr;
}

// What uvcvideo makes of a failed USB control request: a stall (EPIPE),
// ETIMEDOUT when the camera does not answer, or ENODEV once it is gone.
int errnoOf(Status status)
{
    if (status == status::TimedOut)
        return ETIMEDOUT;
    // Any other failing status, InvalidArgument included, becomes a stall.
    return status == status::NotConnected ? ENODEV : EPIPE;
}

// Appends descriptor fields in order, multi-byte ones low byte first as USB stores them:
// u16(0x0200) appends 0x00 then 0x02, and u32 appends two such halves, low half first.
class DescriptorWriter {
public:
    DescriptorWriter& u8(int value)
    {
        bytes.append(char(value));
        return *this;
    }
    DescriptorWriter& u16(int value) { return u8(value & 0xFF).u8((value >> 8) & 0xFF); }
    DescriptorWriter& u32(quint32 value) { return u16(int(value & 0xFFFF)).u16(int(value >> 16)); }
    // The 16 bytes go in exactly as given, so the array must already be in the order the
    // descriptor carries.
    DescriptorWriter& raw(const std::array<std::uint8_t, 16>& data)
    {
        bytes.append(reinterpret_cast<const char*>(data.data()), int(data.size()));
        return *this;
    }
    QByteArray bytes;
};

}  // namespace

// Every sysfs and /dev path the program reads resolves inside the temporary folder; the
// video4linux class folder exists even before any camera is plugged.
FakeKernel::FakeKernel()
    : LinuxSystem(folder.path())
{
    QDir(folder.path()).mkpath(QStringLiteral("sys/class/video4linux"));
}

FakeKernel::~FakeKernel()
{
    // Closes both pipe ends so no descriptor outlives the fake.
    closeHotplugMonitor();
}

// The descriptor blob of a bar as its sysfs "descriptors" file holds it; the ids are parameters so
// tests can present other devices, and the extension unit id is also written as the output
// terminal's source.
QByteArray FakeKernel::barDescriptors(int vendorId, int productId, int extensionUnitId)
{
    DescriptorWriter w;
    // Device: composite with interface association.
    w.u8(18).u8(1).u16(0x0200).u8(0xEF).u8(0x02).u8(0x01).u8(64).u16(vendorId).u16(productId).u16(0x0100);
    w.u8(1).u8(2).u8(0).u8(1);
    // Configuration (total length left as the walker does not use it).
    w.u8(9).u8(2).u16(0).u8(2).u8(1).u8(0).u8(0x80).u8(250);
    w.u8(8).u8(11).u8(0).u8(2).u8(0x0E).u8(0x03).u8(0).u8(0);  // IAD
    // Video control interface 0 and its class-specific descriptors.
    w.u8(9).u8(4).u8(0).u8(0).u8(0).u8(0x0E).u8(0x01).u8(0).u8(0);
    w.u8(13).u8(0x24).u8(0x01).u16(0x0110).u16(0).u32(48000000).u8(1).u8(1);
    w.u8(18).u8(0x24).u8(0x02).u8(1).u16(0x0201).u8(0).u8(0).u16(0).u16(0).u16(0);  // camera terminal
    w.u8(3).u8(0x00).u8(0x0A).u8(0x00);                                             // zoom, pan/tilt abs
    w.u8(11).u8(0x24).u8(0x05).u8(2).u8(1).u16(0).u8(2).u8(0x0F).u8(0x18).u8(0);    // processing unit
    // The vendor extension unit, GUID {23E49ED0-1178-4F31-AE52-D2FB8A8D3B48}.
    w.u8(26).u8(0x24).u8(0x06).u8(extensionUnitId);
    w.raw({0xD0, 0x9E, 0xE4, 0x23, 0x78, 0x11, 0x31, 0x4F, 0xAE, 0x52, 0xD2, 0xFB, 0x8A, 0x8D, 0x3B, 0x48});
    w.u8(8).u8(1).u8(2).u8(1).u8(0xFF).u8(0);
    w.u8(9).u8(0x24).u8(0x03).u8(3).u16(0x0101).u8(0).u8(extensionUnitId).u8(0);  // output terminal
    // Video streaming interface 1: its MJPEG format is subtype 0x06 as well.
    w.u8(9).u8(4).u8(1).u8(0).u8(1).u8(0x0E).u8(0x02).u8(0).u8(0);
    // A walker that matched subtype 0x06 without regard to the interface would see a second
    // extension unit here.
    w.u8(14).u8(0x24).u8(0x01).u8(1).u16(0).u8(0x81).u8(0).u8(3).u8(0).u8(0).u8(0).u8(1).u8(0);
    w.u8(11).u8(0x24).u8(0x06).u8(1).u8(1).u8(1).u8(1).u8(0).u8(0).u8(0).u8(0);
    w.u8(7).u8(5).u8(0x81).u8(2).u16(512).u8(0);
    return w.bytes;
}

// The path is relative to the fake root and its folders are made first; a file that cannot be
// opened is left unwritten without any error.
void FakeKernel::writeFile(const QString& sysPath, const QByteArray& content)
{
    const QString path = folder.path() + sysPath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// The target is stored as given, so a relative target resolves from the link's own folder, as
// sysfs links do.
void FakeKernel::link(const QString& sysPath, const QString& target)
{
    const QString path = folder.path() + sysPath;
    QDir().mkpath(QFileInfo(path).path());
    QFile::link(target, path);
}

// The node is taken by value, given its sysfs path and stored under /dev/<sysName>, replacing any
// node of that name. For video0 below interface folder "1-2:1.0", the device link
// "../../../1-2:1.0" climbs out of video0, video4linux and the interface to reach the interface
// again, and the class link gets "../../devices/…", the sysPath without its leading "/sys/", which
// resolves from /sys/class/video4linux back to /sys.
void FakeKernel::addNode(const QString& sysName, const QString& parentSysPath, Node node, int index)
{
    node.sysPath = parentSysPath + QStringLiteral("/video4linux/") + sysName;
    writeFile(node.sysPath + QStringLiteral("/name"), node.card.toUtf8() + '\n');
    writeFile(node.sysPath + QStringLiteral("/index"), QByteArray::number(index) + '\n');
    writeFile(node.sysPath + QStringLiteral("/uevent"), "MAJOR=81\nDEVNAME=" + sysName.toUtf8() + '\n');
    if (parentSysPath.startsWith(kUsbHost))
        link(node.sysPath + QStringLiteral("/device"), QStringLiteral("../../../") + parentSysPath.section('/', -1));
    link(QStringLiteral("/sys/class/video4linux/") + sysName, QStringLiteral("../../") + node.sysPath.mid(5));
    m_nodes.insert(QStringLiteral("/dev/") + sysName, node);
}

simbar::SimBar& FakeKernel::plugCamera(int nodeNumber, const UsbCamera& camera, bool announceIt)
{
    // The USB device below the root hub and every hub on its way.
    const QString busNumber = camera.port.section('-', 0, 0);
    const QString devpath = camera.port.section('-', 1);
    QString usbDevice = kUsbHost + QStringLiteral("/usb") + busNumber;
    const QStringList ports = devpath.split('.');
    for (int depth = 1; depth <= ports.size(); ++depth)
        usbDevice += '/' + busNumber + '-' + QStringList(ports.mid(0, depth)).join('.');
    const QString interfaceDir =
        usbDevice + '/' + camera.port + QStringLiteral(":1.%1").arg(camera.interfaceNumber);
    // Lower-case hex padded to four digits with a newline, as sysfs writes ids: 0x1a2 becomes
    // "01a2\n".
    const auto hex4 = [](int value) { return QByteArray::number(value, 16).rightJustified(4, '0') + '\n'; };
    writeFile(usbDevice + QStringLiteral("/idVendor"), hex4(camera.vendorId));
    writeFile(usbDevice + QStringLiteral("/idProduct"), hex4(camera.productId));
    writeFile(usbDevice + QStringLiteral("/product"), camera.product.toUtf8() + '\n');
    // Power control and serial are written only when given, so an empty field leaves the file
    // absent.
    if (!camera.power.isEmpty())
        writeFile(usbDevice + QStringLiteral("/power/control"), camera.power.toUtf8() + '\n');
    if (!camera.serial.isEmpty())
        writeFile(usbDevice + QStringLiteral("/serial"), camera.serial.toUtf8() + '\n');
    // Empty descriptors mean the default bar layout for the camera's ids.
    const QByteArray descriptors =
        camera.descriptors.isEmpty() ? barDescriptors(camera.vendorId, camera.productId) : camera.descriptors;
    writeFile(usbDevice + QStringLiteral("/descriptors"), descriptors);
    // Written as two hex digits, so interface 10 reads "0a\n", while the folder name above uses
    // the decimal number.
    writeFile(interfaceDir + QStringLiteral("/bInterfaceNumber"),
              QByteArray::number(camera.interfaceNumber, 16).rightJustified(2, '0') + '\n');
    const QString driverDir = QStringLiteral("/sys/bus/usb/drivers/") + camera.driver;
    QDir().mkpath(folder.path() + driverDir);
    // Unlike the other links this one is absolute inside the fake root; its last component names
    // the driver folder.
    link(interfaceDir + QStringLiteral("/driver"), folder.path() + driverDir);

    Node capture;
    capture.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
    // At most 31 characters, so the card name fits v4l2_capability's 32-byte field with its
    // terminating NUL.
    capture.card = camera.product.left(31);
    capture.bar = std::make_shared<simbar::SimBar>();
    capture.extensionUnitId = camera.extensionUnitId;
    capture.hasHueAuto = camera.hasHueAuto;
    // The metadata node copies the capture node, sharing its bar and extension unit, but without
    // video capture it is refused by QUERYCTRL and the extended control requests.
    Node metadata = capture;
    metadata.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    addNode(QStringLiteral("video%1").arg(nodeNumber), interfaceDir, capture, 0);
    addNode(QStringLiteral("video%1").arg(nodeNumber + 1), interfaceDir, metadata, 1);
    // Both nodes exist before either is announced, so an event never names a node that cannot be
    // opened.
    if (announceIt) {
        for (int number : {nodeNumber, nodeNumber + 1}) {
            const QString devNode = QStringLiteral("/dev/video%1").arg(number);
            announce(QStringLiteral("add"), devNode, m_nodes.value(devNode).sysPath);
        }
    }
    return *capture.bar;
}

// Without a bar the node reports the loopback driver, has no device link and refuses every control
// request.
void FakeKernel::addVirtualCamera(int nodeNumber, const QString& name)
{
    Node node;
    node.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    node.card = name;
    addNode(QStringLiteral("video%1").arg(nodeNumber), QStringLiteral("/sys/devices/virtual"), node, 0);
}

// Copies the node numbered nodeNumber, sharing its bar, into the same parent: section(0, -3) drops
// "video4linux/videoN" from its path. For an unknown number the default Node has no path, so the
// copy lands at /video4linux/<sysName> in the root.
void FakeKernel::addNodeBeside(int nodeNumber, const QString& sysName)
{
    Node node = m_nodes.value(QStringLiteral("/dev/video%1").arg(nodeNumber));
    addNode(sysName, node.sysPath.section('/', 0, -3), node, 0);
}

// Removes nodeNumber and nodeNumber + 1; numbers with no node are skipped. Descriptors still open
// on a removed node remain, and ioctl then answers ENODEV.
void FakeKernel::unplugCamera(int nodeNumber, bool announceIt)
{
    for (int number : {nodeNumber, nodeNumber + 1}) {
        const QString devNode = QStringLiteral("/dev/video%1").arg(number);
        const Node node = m_nodes.take(devNode);
        if (node.sysPath.isEmpty())
            continue;
        // A USB device goes with everything below it.
        const bool onUsb = node.sysPath.startsWith(kUsbHost);
        // For …/usb1/1-2/1-2:1.0/video4linux/video0, section(0, -4) is …/usb1/1-2, so every
        // interface of the device goes while its hubs and the driver folder stay.
        QDir(folder.path() + (onUsb ? node.sysPath.section('/', 0, -4) : node.sysPath)).removeRecursively();
        QFile::remove(folder.path() + QStringLiteral("/sys/class/video4linux/video%1").arg(number));
        if (announceIt)
            announce(QStringLiteral("remove"), devNode, node.sysPath);
    }
}

// operator[] adds a default Node for a name not yet known, and openNode would then find it. A
// nonzero error fails every open of the node with that errno.
void FakeKernel::failOpen(const QString& devNode, int error)
{
    m_nodes[devNode].openError = error;
}

// The next count opens fail with EACCES, after which opens succeed again.
void FakeKernel::denyOpens(const QString& devNode, int count)
{
    m_nodes[devNode].deniedOpens = count;
}

void FakeKernel::setNodeAge(const QString& devNode, qint64 milliseconds)
{
    m_nodes[devNode].ageMs = milliseconds;
}

// The next count control requests (reading or writing extended controls, extension unit queries)
// answer EBUSY; other requests are unaffected.
void FakeKernel::answerBusy(const QString& devNode, int count)
{
    m_nodes[devNode].busyAnswers = count;
}

// Reading this control returns the value as given, in place of the bar's value scaled to kernel
// units.
void FakeKernel::reportRawValue(const QString& devNode, quint32 control, qint32 value)
{
    m_nodes[devNode].rawValues.insert(control, value);
}

// Flags reported by VIDIOC_QUERYCTRL for this control.
void FakeKernel::setControlFlags(const QString& devNode, quint32 control, quint32 flags)
{
    m_nodes[devNode].controlFlags.insert(control, flags);
}

// Like udev, only a monitor open at the time hears of the event.
void FakeKernel::announce(const QString& action, const QString& devNode, const QString& sysPath)
{
    // With no monitor open the event is dropped, not kept for a later monitor.
    if (m_monitorPipe[1] < 0)
        return;
    m_events.enqueue({action, devNode, sysPath});
    const char wake = 1;
    // A full pipe already wakes the monitor, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(m_monitorPipe[1], &wake, 1);
}

void FakeKernel::addSoundCard(const QString& name, long minimum, long maximum, long value)
{
    // A card's number is its position in the order of adding.
    m_cards.append({name, {minimum, maximum, value}});
}

// Every path asked for is recorded, including ones that fail. Errors are returned as negative
// errno; an open error is checked before denied opens. Descriptors count up from m_nextFd and are
// never reused.
int FakeKernel::openNode(const QString& path)
{
    m_openedNodes.append(path);
    const auto node = m_nodes.constFind(path);
    if (node == m_nodes.constEnd())
        return -ENOENT;
    if (node->openError)
        return -node->openError;
    if (node->deniedOpens > 0) {
        --m_nodes[path].deniedOpens;
        return -EACCES;
    }
    const int fd = m_nextFd++;
    m_openFds.insert(fd, path);
    return fd;
}

qint64 FakeKernel::nodeAgeMs(const QString& path)
{
    return m_nodes.value(path).ageMs;
}

// Subscriptions and undelivered events go with the descriptor; an unknown descriptor is ignored.
void FakeKernel::closeNode(int fd)
{
    m_openFds.remove(fd);
    m_subscriptions.remove(fd);
    m_pendingEvents.remove(fd);
}

// Checked in order: an unknown descriptor gives EBADF, a node unplugged since opening ENODEV, and
// a pending busy answer EBUSY before the request is even looked at.
int FakeKernel::ioctl(int fd, unsigned long request, void* argument)
{
    if (!m_openFds.contains(fd))
        return -EBADF;
    const auto node = m_nodes.find(m_openFds.value(fd));
    if (node == m_nodes.end())
        return -ENODEV;  // unplugged while open
    const bool controlRequest =
        request == VIDIOC_G_EXT_CTRLS || request == VIDIOC_S_EXT_CTRLS || request == UVCIOC_CTRL_QUERY;
    if (controlRequest && node->busyAnswers > 0) {
        --node->busyAnswers;
        return -EBUSY;
    }
    switch (request) {
    case VIDIOC_QUERYCAP:
        return queryCapabilities(*node, argument);
    case VIDIOC_QUERYCTRL:
        return queryControl(*node, argument);
    case VIDIOC_G_EXT_CTRLS:
        return extendedControls(*node, argument, false, fd);
    case VIDIOC_S_EXT_CTRLS:
        return extendedControls(*node, argument, true, fd);
    case VIDIOC_SUBSCRIBE_EVENT:
        return subscribeEvent(fd, argument);
    case VIDIOC_DQEVENT:
        return dequeueEvent(fd, argument);
    case UVCIOC_CTRL_QUERY:
        return extensionUnitQuery(*node, argument);
    case SG_IO:
        return scsiGenericIo(node.key(), *node, argument);
    default:
        return -ENOTTY;
    }
}

// Zeroed first, and each string copied to one short of its field, so both end in NUL. The driver
// name depends only on whether the node has a bar.
int FakeKernel::queryCapabilities(const Node& node, void* argument)
{
    auto* capability = static_cast<v4l2_capability*>(argument);
    std::memset(capability, 0, sizeof *capability);
    std::strncpy(reinterpret_cast<char*>(capability->driver), node.bar ? "uvcvideo" : "v4l2 loopback",
                 sizeof capability->driver - 1);
    const QByteArray card = node.card.toUtf8();
    std::strncpy(reinterpret_cast<char*>(capability->card), card.constData(), sizeof capability->card - 1);
    capability->device_caps = node.deviceCaps;
    capability->capabilities = V4L2_CAP_DEVICE_CAPS | V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE
                               | V4L2_CAP_STREAMING;
    return 0;
}

// Keeps only the asked id in the reply. Hue Auto is a boolean 0..1; every other control is read
// from the bar and scaled, so a pan range of -170..170 step 1 reads -612000..612000 step 3600. A
// failed bar read becomes the matching errno.
int FakeKernel::queryControl(const Node& node, void* argument)
{
    auto* query = static_cast<v4l2_queryctrl*>(argument);
    const quint32 id = query->id;
    std::memset(query, 0, sizeof *query);
    query->id = id;
    if (!node.bar || !(node.deviceCaps & V4L2_CAP_VIDEO_CAPTURE))
        return -EINVAL;
    if (id == V4L2_CID_HUE_AUTO && node.hasHueAuto) {
        query->type = V4L2_CTRL_TYPE_BOOLEAN;
        query->maximum = 1;
        query->step = 1;
        std::strncpy(reinterpret_cast<char*>(query->name), "Hue, Auto", sizeof query->name - 1);
        query->flags = node.controlFlags.value(id);
        return 0;
    }
    const ControlOfBar* control = controlOfBar(id);
    if (!control)
        return -EINVAL;
    simbar::PropertyRange range;
    const Status result = node.bar->propertyRange(control->property, range);
    if (result != status::Ok)
        return -errnoOf(result);
    query->type = V4L2_CTRL_TYPE_INTEGER;
    query->minimum = range.minimum * control->scale;
    query->maximum = range.maximum * control->scale;
    query->step = range.step * control->scale;
    query->default_value = range.defaultValue * control->scale;
    query->flags = node.controlFlags.value(id);
    std::strncpy(reinterpret_cast<char*>(query->name), control->name, sizeof query->name - 1);
    return 0;
}

// Controls are handled one at a time; the first failure sets error_idx and returns, leaving
// controls before it already written. Each control is read first even when setting, so a write
// keeps the bar's automatic flag. Hue Auto maps onto the Hue property: writing it keeps the value
// and changes only the automatic flag, reading it gives that flag as 0 or 1.
int FakeKernel::extendedControls(const Node& node, void* argument, bool set, int fd)
{
    auto* controls = static_cast<v4l2_ext_controls*>(argument);
    if (!node.bar || !(node.deviceCaps & V4L2_CAP_VIDEO_CAPTURE))
        return -EINVAL;
    for (quint32 i = 0; i < controls->count; ++i) {
        v4l2_ext_control& item = controls->controls[i];
        if (V4L2_CTRL_ID2CLASS(item.id) != controls->ctrl_class) {
            controls->error_idx = i;
            return -EINVAL;
        }
        const bool hueAuto = item.id == V4L2_CID_HUE_AUTO && node.hasHueAuto;
        const ControlOfBar* control = hueAuto ? controlOfBar(V4L2_CID_HUE) : controlOfBar(item.id);
        if (!control) {
            controls->error_idx = i;
            return -EINVAL;
        }
        std::int32_t value = 0;
        bool automatic = false;
        Status result = node.bar->propertyGet(control->property, value, automatic);
        if (result == status::Ok && set) {
            result = hueAuto ? node.bar->propertySet(control->property, value, item.value != 0)
                             : node.bar->propertySet(control->property, item.value / control->scale, automatic);
            if (result == status::Ok)
                raiseControlEvent(m_openFds.value(fd), fd, item.id, item.value);
        } else if (result == status::Ok) {
            // A raw value injected for this control wins over the bar's.
            item.value = hueAuto ? std::int32_t(automatic) : node.rawValues.value(item.id, value * control->scale);
        }
        if (result != status::Ok) {
            controls->error_idx = i;
            return -errnoOf(result);
        }
    }
    return 0;
}

// Only control events for the ids in kControls can be subscribed, so Hue Auto cannot; subscribing
// twice is the same as once.
int FakeKernel::subscribeEvent(int fd, void* argument)
{
    const auto* subscription = static_cast<const v4l2_event_subscription*>(argument);
    if (subscription->type != V4L2_EVENT_CTRL || !controlOfBar(subscription->id))
        return -EINVAL;
    m_subscriptions[fd].insert(subscription->id);
    return 0;
}

// Events come out in the order raised; ENOENT when none is waiting.
int FakeKernel::dequeueEvent(int fd, void* argument)
{
    QList<v4l2_event>& pending = m_pendingEvents[fd];
    if (pending.isEmpty())
        return -ENOENT;
    *static_cast<v4l2_event*>(argument) = pending.takeFirst();
    return 0;
}

// As uvcvideo: every other handle of the node that subscribed to the
// control hears of the new value; the setter does not (no feedback asked).
void FakeKernel::raiseControlEvent(const QString& devNode, int setter, quint32 control, qint32 value)
{
    for (auto it = m_openFds.constBegin(); it != m_openFds.constEnd(); ++it) {
        if (it.key() == setter || it.value() != devNode || !m_subscriptions.value(it.key()).contains(control))
            continue;
        v4l2_event event;
        std::memset(&event, 0, sizeof event);
        event.type = V4L2_EVENT_CTRL;
        event.id = control;
        event.u.ctrl.changes = V4L2_EVENT_CTRL_CH_VALUE;
        event.u.ctrl.value = value;
        // The value is the one written, in kernel units; events pile up until dequeued or the
        // descriptor is closed.
        m_pendingEvents[it.key()].append(event);
    }
}

// A node without a bar or a different unit id gives ENOENT. Only SET_CUR and GET_CUR reach the
// bar; any other query fails as InvalidArgument, hence EPIPE. Each query to the matching unit is
// recorded, failed ones too, with its data as it stands after the call.
int FakeKernel::extensionUnitQuery(const Node& node, void* argument)
{
    auto* query = static_cast<uvc_xu_control_query*>(argument);
    if (!node.bar || query->unit != node.extensionUnitId)
        return -ENOENT;
    Status result = status::InvalidArgument;
    if (query->query == UVC_SET_CUR)
        result = node.bar->xuSet(query->selector, query->data, query->size);
    else if (query->query == UVC_GET_CUR)
        result = node.bar->xuGet(query->selector, query->data, query->size);
    m_xuQueries.append({query->unit, query->selector, query->query,
                        QByteArray(reinterpret_cast<const char*>(query->data), query->size)});
    return result == status::Ok ? 0 : -errnoOf(result);
}

// An earlier monitor is closed first, which also drops its queued events. Returns the read end, or
// a negative errno.
int FakeKernel::openHotplugMonitor()
{
    closeHotplugMonitor();
    if (::pipe2(m_monitorPipe, O_NONBLOCK | O_CLOEXEC) < 0)
        return -errno;
    return m_monitorPipe[0];
}

// One wake byte is read per event; false when no monitor is open, the nonblocking pipe is empty or
// the queue is empty.
bool FakeKernel::nextHotplugEvent(HotplugEvent* event)
{
    char wake;
    if (m_monitorPipe[0] < 0 || ::read(m_monitorPipe[0], &wake, 1) != 1 || m_events.isEmpty())
        return false;
    *event = m_events.dequeue();
    return true;
}

void FakeKernel::closeHotplugMonitor()
{
    m_events.clear();
    for (int& fd : m_monitorPipe) {
        if (fd >= 0)
            ::close(fd);
        // Both ends are set to -1, so a second call closes nothing and announce drops events until
        // a monitor is opened again.
        fd = -1;
    }
}

QList<SoundCard> FakeKernel::soundCards()
{
    QList<SoundCard> cards;
    for (int i = 0; i < m_cards.size(); ++i)
        cards.append({i, m_cards.at(i).name});
    return cards;
}

// Card numbers outside the added cards give false and leave level untouched.
bool FakeKernel::readPlaybackVolume(int card, MixerLevel* level)
{
    if (card < 0 || card >= m_cards.size())
        return false;
    *level = m_cards.at(card).level;
    return true;
}

bool FakeKernel::writePlaybackVolume(int card, long value)
{
    if (card < 0 || card >= m_cards.size())
        return false;
    Card& target = m_cards[card];
    // Clamped to the card's range: with 0..100, writing 150 stores 100 and still returns true.
    target.level.value = qBound(target.level.minimum, value, target.level.maximum);
    return true;
}
