#include "platform/linux/capturenodes.h"

#include "platform/linux/devicepath.h"
#include "platform/linux/linuxsystem.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <linux/videodev2.h>

namespace {

const QString kVideoClass = QStringLiteral("/sys/class/video4linux");

struct NodeCapabilities {
    quint32 deviceCaps = 0;
    QString card;
};

bool queryCapabilities(LinuxSystem& system, const QString& devNode, NodeCapabilities* caps)
{
    const int fd = system.openNode(devNode);
    if (fd < 0) {
        qWarning().noquote() << "v4l2:" << devNode << "open failed:" << std::strerror(-fd);
        return false;
    }
    v4l2_capability capability;
    std::memset(&capability, 0, sizeof capability);
    const int result = system.ioctl(fd, VIDIOC_QUERYCAP, &capability);
    system.closeNode(fd);
    if (result < 0) {
        qWarning().noquote() << "v4l2:" << devNode << "VIDIOC_QUERYCAP failed:" << std::strerror(-result);
        return false;
    }
    // device_caps describes this node; drivers before it only had capabilities.
    caps->deviceCaps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    const auto* card = reinterpret_cast<const char*>(capability.card);
    caps->card = QString::fromUtf8(card, int(strnlen(card, sizeof capability.card)));
    return true;
}

int nodeNumber(const QString& sysName)
{
    static const QRegularExpression trailingDigits(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch match = trailingDigits.match(sysName);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The device node named in the uevent file ("DEVNAME=video0"), so that a
// node renamed by the system is still found.
QString deviceNodeOf(LinuxSystem& system, const QString& sysPath, const QString& sysName)
{
    const QStringList lines = system.readSysfsText(sysPath + QStringLiteral("/uevent")).split('\n');
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("DEVNAME=")))
            return QStringLiteral("/dev/") + line.mid(8);
    }
    return QStringLiteral("/dev/") + sysName;
}

bool readHex(LinuxSystem& system, const QString& path, int* value)
{
    bool ok = false;
    *value = system.readSysfsText(path).toInt(&ok, 16);
    return ok;
}

// Opening a node can power its hardware up, and sub-devices, radios and other
// drivers' nodes are none of the program's business: only the video nodes of
// uvcvideo, the USB video class driver, are opened.
bool isUvcVideoNode(LinuxSystem& system, const QString& sysPath)
{
    static const QRegularExpression videoNode(QStringLiteral("^video\\d+$"));
    return videoNode.match(sysPath.section('/', -1)).hasMatch()
           && system.resolveSysfs(sysPath + QStringLiteral("/device/driver")).section('/', -1)
                  == QLatin1String("uvcvideo");
}

}  // namespace

bool describeCaptureNode(LinuxSystem& system, const QString& sysPath, const QString& devNode, CaptureNode* node)
{
    if (!isUvcVideoNode(system, sysPath)) {
        qDebug().noquote() << "v4l2:" << sysPath.section('/', -1) << "is no uvcvideo video node, left unopened";
        return false;
    }
    NodeCapabilities caps;
    if (!queryCapabilities(system, devNode, &caps))
        return false;
    if (!(caps.deviceCaps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)))
        return false;

    CaptureNode result;
    result.sysName = sysPath.section('/', -1);
    result.devNode = devNode;
    result.index = system.readSysfsText(sysPath + QStringLiteral("/index")).toInt();
    result.friendlyName = caps.card;

    // The node's parent is the USB interface uvcvideo is bound to (the
    // video-control interface); its parent is the USB device.
    const QString interfaceDir = system.resolveSysfs(sysPath + QStringLiteral("/device"));
    const QString usbDevice = interfaceDir.section('/', 0, -2);
    UsbVideoFunction function;
    if (!readHex(system, interfaceDir + QStringLiteral("/bInterfaceNumber"), &function.interfaceNumber)
        || !readHex(system, usbDevice + QStringLiteral("/idVendor"), &function.vendorId)
        || !readHex(system, usbDevice + QStringLiteral("/idProduct"), &function.productId)) {
        qWarning().noquote() << "v4l2:" << devNode << "has no readable USB interface and ids in" << interfaceDir;
        return false;
    }
    // The kernel names a USB device by its bus and the port on each hub from
    // the root ("1-2.3": port 3 of the hub on port 2 of bus 1).
    function.portPath = usbDevice.section('/', -1);
    result.usbDevice = usbDevice;
    result.usbPortPath = function.portPath;
    // A device without a serial number has no "serial" attribute at all.
    result.serialNumber = system.readSysfsText(usbDevice + QStringLiteral("/serial")).trimmed();
    result.interfaceNumber = function.interfaceNumber;
    result.devicePath = usbCaptureDevicePath(function, result.index);
    const QString product = system.readSysfsText(usbDevice + QStringLiteral("/product"));
    if (!product.isEmpty())
        result.friendlyName = product;
    *node = result;
    return true;
}

QVector<CaptureNode> listCaptureNodes(LinuxSystem& system)
{
    QStringList names = system.listSysfs(kVideoClass);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return nodeNumber(a) < nodeNumber(b); });
    QVector<CaptureNode> nodes;
    for (const QString& name : names) {
        const QString sysPath = kVideoClass + '/' + name;
        CaptureNode node;
        if (describeCaptureNode(system, sysPath, deviceNodeOf(system, sysPath, name), &node))
            nodes.append(node);
    }
    return nodes;
}
