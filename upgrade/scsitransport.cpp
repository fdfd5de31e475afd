#include "upgrade/scsitransport.h"

#include "upgrade/scsiprotocol.h"
#include "upgrade/upgradesleep.h"

#include <QDebug>
#include <QMutex>

#include <cstring>
#include <vector>

namespace {

constexpr int CommandFailurePause = 500;
constexpr int RetryPause = 100;
constexpr int DefaultStatusAttempts = 10;
constexpr int DataRetryBudget = 100;

// Serialises single exchanges of every transport in the process.
QMutex& exchangeLock()
{
    static QMutex lock;
    return lock;
}

ScsiCommand inquiryCommand()
{
    ScsiCommand command;
    scsi::fillInquiryCdb(command.cdb);
    command.cdbLength = 6;
    command.direction = ScsiCommand::Direction::In;
    command.timeoutMs = scsi::InquiryTimeoutMs;
    return command;
}

ScsiCommand vendorCommand(std::uint8_t opcode, std::uint8_t subCommand, ScsiCommand::Direction direction,
                          std::uint32_t length)
{
    ScsiCommand command;
    scsi::fillVendorCdb(command.cdb, opcode, subCommand, length);
    command.cdbLength = 10;
    command.direction = direction;
    command.timeoutMs = scsi::VendorTimeoutMs;
    return command;
}

}  // namespace

ScsiTransport::ScsiTransport(MassStoragePort& port)
    : m_port(port)
{
}

ScsiTransport::~ScsiTransport()
{
    closeDevice();
}

Status ScsiTransport::execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length)
{
    QMutexLocker lock(&exchangeLock());
    const Status result = m_device->execute(command, data, length);
    if (result == status::AccessDenied)
        m_accessDenied = true;
    return result;
}

bool ScsiTransport::probeDevice(int productFamily, DeviceState& state)
{
    state = DeviceStateUnrecognised;
    closeDevice();
    m_unopenableNode.clear();
    m_unopenableState = DeviceStateUnrecognised;
    for (const QString& name : m_port.deviceNames()) {
        const Status opened = m_port.open(name, m_device);
        if (opened != status::Ok || !m_device) {
            m_device.reset();
            // Another user's disk is passed over; the bar is not.
            if (opened == status::AccessDenied)
                noteUnopenable(productFamily, name);
            continue;
        }
        std::uint8_t inquiry[scsi::InquiryLength] = {};
        if (execute(inquiryCommand(), inquiry, scsi::InquiryLength) != status::Ok) {
            closeDevice();
            continue;
        }
        const scsi::InquiryVerdict verdict = scsi::judgeInquiry(productFamily, inquiry, sizeof inquiry);
        if (!verdict.vendorAccepted) {
            closeDevice();
            continue;
        }
        state = verdict.state;
        if (state == DeviceStateRom)
            qInfo() << "device state: ROM";
        else if (state == DeviceStateUpdater)
            qInfo() << "device state: Updater";
        else if (state == DeviceStateUBoot)
            qInfo() << "device state: u-Boot";
        return true;
    }
    return false;
}

void ScsiTransport::noteUnopenable(int productFamily, const QString& name)
{
    std::uint8_t inquiry[scsi::InquiryLength] = {};
    if (!m_unopenableNode.isEmpty() || !m_port.storedInquiry(name, inquiry))
        return;
    const scsi::InquiryVerdict verdict = scsi::judgeInquiry(productFamily, inquiry, sizeof inquiry);
    if (!verdict.vendorAccepted || verdict.state == DeviceStateUnrecognised)
        return;
    m_unopenableNode = name;
    m_unopenableState = verdict.state;
    m_accessDenied = true;
    if (m_reportedUnopenable.contains(name))
        return;
    m_reportedUnopenable.append(name);
    qCritical().noquote() << QStringLiteral("scsi: %1 is the bar's boot loader (state %2) but this user may not open"
                                            " it: its udev rule is not installed, or the bar was plugged in before it was")
                                 .arg(name)
                                 .arg(int(verdict.state));
}

int ScsiTransport::scsiTransfer(std::uint8_t opcode, std::uint8_t subCommand, int direction, int length,
                                std::uint8_t* buffer)
{
    if (!m_device)
        return -1;
    if (length < 0 || static_cast<std::uint32_t>(length) > scsi::MaxDataLength || (length > 0 && !buffer)) {
        qWarning("scsi: vendor command %d refused: length %d is out of bounds", subCommand, length);
        return -1;
    }
    const auto direction_ = direction == 1 ? ScsiCommand::Direction::In : ScsiCommand::Direction::Out;
    // The device writes into a copy, so a failed read leaves the caller's
    // buffer as it was.
    std::vector<std::uint8_t> area(buffer, buffer + length);
    const Status result = execute(vendorCommand(opcode, subCommand, direction_, static_cast<std::uint32_t>(length)),
                                  area.data(), static_cast<std::uint32_t>(length));
    if (result != status::Ok) {
        qDebug("scsi: vendor command %d (%d bytes) failed, status 0x%08x", subCommand, length,
               static_cast<unsigned>(result));
        return -1;
    }
    if (direction_ == ScsiCommand::Direction::In && length > 0)
        std::memcpy(buffer, area.data(), area.size());
    return 0;
}

int ScsiTransport::sendCommandText(const char* text, int length)
{
    if (scsiTransfer(scsi::VendorOpcode, scsi::SubCommandText, 0, length,
                     reinterpret_cast<std::uint8_t*>(const_cast<char*>(text)))
        != 0)
        upgradeSleep(CommandFailurePause);
    return 0;
}

int ScsiTransport::readStatus(std::uint8_t* buffer, int length, int attempts)
{
    if (!buffer)
        return -1;
    std::memset(buffer, 0xFF, scsi::StatusWordLength);
    int left = attempts != 0 ? attempts : DefaultStatusAttempts;
    while (scsiTransfer(scsi::VendorOpcode, scsi::SubStatus, 1, length, buffer) != 0) {
        upgradeSleep(RetryPause);
        if (--left <= 0 || m_accessDenied)
            break;
    }
    return 0;
}

int ScsiTransport::sendImageHeader(const std::uint8_t* buffer, int length)
{
    if (scsiTransfer(scsi::VendorOpcode, scsi::SubImageHeader, 0, length, const_cast<std::uint8_t*>(buffer)) != 0)
        upgradeSleep(CommandFailurePause);
    return 0;
}

int ScsiTransport::sendData(const std::uint8_t* buffer, std::uint32_t totalSize, std::uint32_t chunkSize,
                            const std::function<void(std::uint32_t bytes)>& chunkSent)
{
    if (totalSize > 0 && (chunkSize == 0 || chunkSize > scsi::MaxDataLength))
        return -1;
    std::uint32_t remaining = totalSize;
    std::uint32_t offset = 0;
    int failures = 0;
    while (remaining != 0) {
        std::uint8_t subCommand = scsi::SubData;
        std::uint32_t chunk = chunkSize;
        if (chunk >= remaining) {
            chunk = remaining;
            subCommand = scsi::SubLastData;
        }
        // The retry budget is shared by all chunks of the image.
        while (scsiTransfer(scsi::VendorOpcode, subCommand, 0, static_cast<int>(chunk),
                            const_cast<std::uint8_t*>(buffer) + offset)
               != 0) {
            upgradeSleep(RetryPause);
            if (failures == DataRetryBudget || m_accessDenied)
                return -1;
            ++failures;
        }
        offset += chunk;
        remaining -= chunk;
        if (chunkSent)
            chunkSent(chunk);
    }
    return 0;
}

void ScsiTransport::closeDevice()
{
    m_device.reset();
}
