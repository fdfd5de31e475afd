#pragma once

#include <QString>

#include "platform/guid.h"

// The device-interface path Windows gives a USB function, which the
// program's identity rules read (the id between the first and the last "#",
// the vendor and product ids, the "0000" of the capture pin):
//   \\?\usb#vid_343b&pid_010e&mi_00#6&1a2b3c4d&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\global
// The Linux and the simulated platform both build their paths with these.

// "vid_343b&pid_010e&mi_00": the ids and the interface number in lower-case
// hexadecimal.
QString usbHardwareId(int vendorId, int productId, int interfaceNumber);

// Enumeration spells the path in lower case; device-arrival messages spell
// all but the interface class in upper case ("\\?\USB#VID_343B&...\GLOBAL").
enum class PathSpelling { Enumeration, Arrival };

QString usbInterfacePath(const QString& hardwareId, const QString& instance, const Guid& interfaceClass,
                         PathSpelling spelling = PathSpelling::Enumeration);
