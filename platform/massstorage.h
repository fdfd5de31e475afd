#pragma once

#include "platform/failure.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// SCSI pass-through to the mass-storage device a video bar presents in its
// boot-loader stages. The transport above builds the commands and decides
// which device is the bar; a port only lists the devices and carries one
// command at a time.

// One command: its CDB, the direction of its data and how long to wait.
struct ScsiCommand {
    enum class Direction { In, Out };

    std::uint8_t cdb[16] = {};
    std::uint8_t cdbLength = 0;
    Direction direction = Direction::Out;
    std::uint32_t timeoutMs = 0;
};

// An open mass-storage device.
class MassStorageDevice {
public:
    virtual ~MassStorageDevice() = default;
    // Sends the command with `length` data bytes; for Direction::In the
    // device's data is written into `data`. The implementation logs the sense
    // data of a failed command; the failure carries the system's errno or the
    // port's status (Kind::Gone: the device left, Kind::AccessDenied: this
    // user may not send it, Kind::TimedOut: no answer in time).
    virtual Failure execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length) = 0;
};

class MassStoragePort {
public:
    virtual ~MassStoragePort() = default;
    // The USB mass-storage devices present now, in the order they are tried.
    virtual QStringList deviceNames() = 0;
    // Opens one of them for reading and writing; on failure `device` stays
    // null and the failure says why, with the system's errno or status
    // (Kind::AccessDenied: this user may not open it).
    virtual Failure open(const QString& name, std::unique_ptr<MassStorageDevice>& device) = 0;
    // The standard INQUIRY data (36 bytes: vendor and product
    // identification) the system learned from the device, read without
    // opening it; false when the system keeps none. Tells whether a device
    // this user may not open is the bar.
    virtual bool storedInquiry(const QString& name, std::uint8_t* data)
    {
        Q_UNUSED(name);
        Q_UNUSED(data);
        return false;
    }
    // The USB port path the device is plugged into ("1-2.3": bus, then the
    // port on each hub, as the camera's); empty when unknown. A bar keeps
    // its port when it comes back as its boot loader.
    virtual QString usbPort(const QString& name)
    {
        Q_UNUSED(name);
        return QString();
    }
    // How many milliseconds ago the device's node appeared (or was last
    // given its owner and mode); -1 when unknown. Right after it appears the
    // system may still be giving this user the access (udev).
    virtual qint64 nodeAgeMs(const QString& name)
    {
        Q_UNUSED(name);
        return -1;
    }
};
