#pragma once

#include <QString>

// The device-interface path of a camera's capture node, shaped like the one
// Windows gives the same USB video function, so that the program's identity
// rules (the id between the first and the last "#", the vendor and product
// ids, the "0000" of the capture pin) apply unchanged:
//   \\?\usb#vid_343b&pid_010e&mi_00#6&1a2b3c4d&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\global

struct UsbVideoFunction {
    int vendorId = 0;
    int productId = 0;
    int interfaceNumber = 0;  // the video-control interface ("mi_00")
    QString portPath;         // the USB device's sysfs name, bus and ports: "1-2.3"
};

// `nodeIndex` is the V4L2 node's "index" attribute: 0 for a function's
// capture node, 1 for its metadata node.
QString usbCaptureDevicePath(const UsbVideoFunction& function, int nodeIndex);
