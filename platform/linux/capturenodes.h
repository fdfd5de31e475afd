#pragma once

#include <QString>
#include <QVector>

class LinuxSystem;

// A V4L2 node that captures video (not only metadata), with the identity
// the rest of the program sees.
struct CaptureNode {
    QString sysName;       // "video0"
    QString devNode;       // "/dev/video0"
    int index = 0;         // the node's "index" attribute
    QString friendlyName;  // the USB product string, else the V4L2 card name
    QString devicePath;    // Windows-shaped, see devicepath.h
    QString usbDevice;     // sysfs path of the USB device ("/sys/devices/.../1-2")
    int interfaceNumber = -1;  // the video-control interface of the function
    QString usbPortPath;   // the USB device's sysfs name, bus and ports: "1-2.3"
    QString serialNumber;  // the USB device's "serial" attribute; empty when it has none
};

// Every capture node of the system in a stable order (by node number, so
// video2 comes before video10). Only the video nodes of uvcvideo are opened
// at all; nodes that cannot be opened or queried are logged and left out.
QVector<CaptureNode> listCaptureNodes(LinuxSystem& system);

// Describes one node given by its sysfs path ("/sys/class/video4linux/video0"
// or the device path udev reports) and its device node. False, logged, when
// it is no capture node or cannot be queried.
bool describeCaptureNode(LinuxSystem& system, const QString& sysPath, const QString& devNode, CaptureNode* node);
