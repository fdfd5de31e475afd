#pragma once

#include <QString>

// The device-interface path of a camera's capture node, shaped like the one
// Windows gives the same USB video function (platform/usbinterfacepath.h).

struct UsbVideoFunction {
    int vendorId = 0;
    int productId = 0;
    int interfaceNumber = 0;  // the video-control interface ("mi_00")
    QString portPath;         // the USB device's sysfs name, bus and ports: "1-2.3"
};

// `nodeIndex` is the V4L2 node's "index" attribute: 0 for a function's
// capture node, 1 for its metadata node.
QString usbCaptureDevicePath(const UsbVideoFunction& function, int nodeIndex);
