#pragma once

#include "platform/guid.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

// An extension unit of a USB video function, as its descriptor states it.
struct ExtensionUnitDescriptor {
    int interfaceNumber = -1;  // the video-control interface that holds it
    std::uint8_t unitId = 0;
    // guidExtensionCode; on the wire its first three fields are little-endian.
    Guid guid;
};

// Walks the raw descriptors of a USB device (sysfs "descriptors": the device
// descriptor followed by the configuration descriptors) and collects the
// extension units of its video-control interfaces, in descriptor order.
// Refuses, with a reason in `error`, any input that is not a clean chain of
// descriptors: a zero or one-byte bLength, a descriptor running past the end,
// an extension unit too short for its own fields. Never reads out of bounds.
bool findExtensionUnits(const QByteArray& descriptors, QVector<ExtensionUnitDescriptor>* units, QString* error);
