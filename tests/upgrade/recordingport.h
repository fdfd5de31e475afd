/*
 * A fake mass-storage port for tests. RecordingPort holds the fake devices and the counters, and
 * each RecordingDevice it opens writes its commands and counts into that port through a reference,
 * so the port must outlive its devices. INQUIRY (opcode 0x12) is answered from the device's stored
 * bytes. Every other command is a vendor command, numbered from 0, that fails where `failsAt` says
 * or else while `failures` is positive.
 */
#pragma once

#include "platform/massstorage.h"

#include <QByteArray>
#include <QVector>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

// A mass-storage port whose devices answer INQUIRY with set data and record
// every command; vendor commands fail while `failures` lasts.
class RecordingPort : public MassStoragePort {
public:
    struct Sent {
        QString device;
        QByteArray cdb;
        bool dataIn;
        QByteArray data;  // what was written, or what the caller's buffer held
    };
    struct FakeDevice {
        QString name;
        QByteArray inquiry;  // 36 bytes
        bool opens = true;
        QString usbPort;
        int deniedOpens = 0;  // opens refused before udev gives the access
        qint64 ageMs = -1;    // since the node appeared; -1: unknown
    };

    // Puts the vendor at offset 8 and the product at offset 16 of 36 zero bytes, replacing only as
    // many bytes as each string holds, so the size stays 36 while they fit. For example,
    // inquiry("AB", "X") sets bytes 8–9 and 16 and leaves the rest NUL.
    static QByteArray inquiry(const char* vendor, const QByteArray& product)
    {
        QByteArray data(36, '\0');
        data.replace(8, int(std::strlen(vendor)), vendor);
        data.replace(16, product.size(), product);
        return data;
    }

    QVector<FakeDevice> devices;
    QVector<Sent> sent;
    int failures = 0;         // vendor commands to fail from now on
    // Whether the vendor command with this number (from 0) fails, instead.
    std::function<bool(int)> failsAt;
    int vendorCommands = 0;
    QByteArray statusWord = QByteArray("\x0D\x00\x00\x00", 4);
    int opened = 0;
    int closed = 0;

    QStringList deviceNames() override
    {
        QStringList names;
        for (const FakeDevice& device : devices) names << device.name;
        return names;
    }

    Failure open(const QString& name, std::unique_ptr<MassStorageDevice>& device) override;
    // Copies 36 bytes, so each device's `inquiry` must hold at least that many, as inquiry() makes
    // them.
    bool storedInquiry(const QString& name, std::uint8_t* data) override
    {
        for (const FakeDevice& candidate : devices) {
            if (candidate.name == name) {
                std::memcpy(data, candidate.inquiry.constData(), 36);
                return true;
            }
        }
        return false;
    }
    QString usbPort(const QString& name) override
    {
        for (const FakeDevice& candidate : devices)
            if (candidate.name == name) return candidate.usbPort;
        return QString();
    }
    qint64 nodeAgeMs(const QString& name) override
    {
        for (const FakeDevice& candidate : devices)
            if (candidate.name == name) return candidate.ageMs;
        return -1;
    }
};

class RecordingDevice : public MassStorageDevice {
public:
    RecordingDevice(RecordingPort& port, const RecordingPort::FakeDevice& device)
        : m_port(port)
        , m_device(device)
    {
        ++m_port.opened;
    }
    ~RecordingDevice() override { ++m_port.closed; }

    Failure execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length) override
    {
        const bool in = command.direction == ScsiCommand::Direction::In;
        // Recorded before the command runs, so for a data-in command `data` is the caller's buffer
        // before it is filled.
        m_port.sent.append({m_device.name, QByteArray(reinterpret_cast<const char*>(command.cdb), command.cdbLength),
                            in, QByteArray(reinterpret_cast<const char*>(data), int(length))});
        if (command.cdb[0] == 0x12) {
            std::memcpy(data, m_device.inquiry.constData(), std::min<std::size_t>(length, 36));
            return Failure();
        }
        const int number = m_port.vendorCommands++;
        // With `failsAt` set, `failures` is neither read nor decremented, and the number still
        // advances on each vendor command, failed or not.
        if (m_port.failsAt ? m_port.failsAt(number) : m_port.failures > 0) {
            if (!m_port.failsAt) --m_port.failures;
            return Failure::ofStatus(QStringLiteral("SCSI command"), m_device.name, status::GeneralFailure);
        }
        // Only a data-in vendor command with 2 in its second CDB byte gets `statusWord`, at most 4
        // bytes of it.
        if (in && command.cdb[1] == 2)
            std::memcpy(data, m_port.statusWord.constData(), std::min<std::size_t>(length, 4));
        return Failure();
    }

private:
    RecordingPort& m_port;
    RecordingPort::FakeDevice m_device;
};

inline Failure RecordingPort::open(const QString& name, std::unique_ptr<MassStorageDevice>& device)
{
    const Failure denied = Failure::of(Failure::Kind::AccessDenied, QStringLiteral("open"), name, EACCES);
    for (FakeDevice& candidate : devices) {
        // Refused opens are used up before `opens` is looked at. An unknown name or a device with
        // `opens` false gets the same AccessDenied with EACCES.
        if (candidate.name == name && candidate.deniedOpens > 0) {
            --candidate.deniedOpens;
            return denied;
        }
        if (candidate.name == name && candidate.opens) {
            // The device gets its own copy of the entry, so later changes to `devices` do not
            // reach an open device. Construction counts `opened` and destruction counts `closed`.
            device = std::make_unique<RecordingDevice>(*this, candidate);
            return Failure();
        }
    }
    return denied;
}
