/*
 * Walks a chain of USB descriptors, each opening with bLength and bDescriptorType, stepping by
 * bLength. It remembers whether the latest interface descriptor is a video-control interface. Each
 * class-specific extension-unit descriptor under such an interface is copied out with its
 * interface number, unit id and GUID. A malformed descriptor empties the list and returns false
 * with a reason.
 */
#include "platform/linux/usbdescriptors.h"

#include <linux/usb/ch9.h>
#include <linux/usb/video.h>

namespace {

const std::uint8_t kVideoInterfaceClass = 0x0E;  // USB_CLASS_VIDEO
// The fixed fields are bLength, type, subtype, unit id, a 16-byte GUID, bNumControls, bNrInPins,
// bControlSize and iExtension; a unit with 2 pins and a 3-byte control bitmap needs 24 + 2 + 3 =
// 29 bytes.
const int kExtensionUnitFixedLength = 24;        // with no input pin and no control byte

}  // namespace

bool findExtensionUnits(const QByteArray& descriptors, QVector<ExtensionUnitDescriptor>* units, QString* error)
{
    units->clear();
    // Every refusal empties the list, so a caller never sees units gathered before the fault.
    const auto refuse = [&](const QString& reason) {
        units->clear();
        *error = reason;
        return false;
    };
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(descriptors.constData());
    const int size = descriptors.size();
    if (size == 0)
        return refuse(QStringLiteral("no descriptors"));
    // The interface that the descriptors being walked belong to; class-specific
    // descriptors mean different things in audio and video-streaming interfaces.
    int videoControlInterface = -1;
    for (int offset = 0; offset < size;) {
        // Two bytes are needed to read both bLength and the descriptor type.
        if (size - offset < 2)
            return refuse(QStringLiteral("truncated descriptor at offset %1").arg(offset));
        const std::uint8_t* d = bytes + offset;
        const int length = d[0];
        // A bLength of 0 would never advance the offset and loop forever; 1 would not even cover
        // the type byte.
        if (length < 2)
            return refuse(QStringLiteral("descriptor with bLength %1 at offset %2").arg(length).arg(offset));
        if (length > size - offset)
            return refuse(QStringLiteral("descriptor at offset %1 runs past the end (bLength %2, %3 bytes left)")
                         .arg(offset)
                         .arg(length)
                         .arg(size - offset));
        const std::uint8_t type = d[1];
        if (type == USB_DT_INTERFACE) {
            if (length < USB_DT_INTERFACE_SIZE)
                return refuse(QStringLiteral("interface descriptor at offset %1 is too short").arg(offset));
            // Bytes 5 and 6 are bInterfaceClass and bInterfaceSubClass, byte 2 bInterfaceNumber;
            // any other interface resets to -1, so its class-specific descriptors are skipped.
            const bool videoControl = d[5] == kVideoInterfaceClass && d[6] == UVC_SC_VIDEOCONTROL;
            videoControlInterface = videoControl ? d[2] : -1;
        } else if (type == USB_DT_CS_INTERFACE && videoControlInterface >= 0 && length >= 3
                   && d[2] == UVC_VC_EXTENSION_UNIT) {
            // bNrInPins at 21 and bControlSize after the pins fix the real size.
            const int inputPins = length > 21 ? d[21] : 0;
            // With 2 input pins, their source ids sit at bytes 22 and 23 and bControlSize at 24.
            const int controlSize = length > 22 + inputPins ? d[22 + inputPins] : 0;
            // Because the fixed length exceeds 20, this check also keeps the unit id and the GUID
            // bytes 4 to 19 inside the descriptor.
            if (length < kExtensionUnitFixedLength + inputPins + controlSize)
                return refuse(QStringLiteral("extension unit at offset %1 is too short for its fields (bLength %2)")
                             .arg(offset)
                             .arg(length));
            ExtensionUnitDescriptor unit;
            unit.interfaceNumber = videoControlInterface;
            unit.unitId = d[3];
            unit.guid = Guid::fromBytes(d + 4);
            units->append(unit);
        }
        offset += length;
    }
    error->clear();
    return true;
}
