/*
 * Scans the port's mass-storage nodes for the bar's boot loader and carries the vendor commands to
 * it. probeDevice opens each node, waiting for udev where needed, then sends an INQUIRY and judges
 * it. It keeps the first boot loader open and records every one it sees. Every vendor operation
 * goes through scsiTransfer and then execute, which holds a process-wide lock for a single
 * exchange and records the failure. Once m_accessDenied is set it stays set, so every later retry
 * loop stops at its first failure.
 */
#include "upgrade/scsitransport.h"

#include "upgrade/scsiprotocol.h"

#include <QDebug>
#include <QMutex>

#include <cstring>
#include <vector>

namespace {

// Pauses in milliseconds: after a failed command text or header, and between retries or udev
// checks.
constexpr int CommandFailurePause = 500;
constexpr int RetryPause = 100;
constexpr int DefaultStatusAttempts = 10;
// One budget for the whole image: after the first failure, 100 more failures are allowed, so at
// most 101 failed transfers in all.
constexpr int DataRetryBudget = 100;
// How long after its node appears udev may take to give this user a bar's
// node (devtmpfs makes it 0600, udev's ACL follows a moment later).
constexpr qint64 UdevGrace = 5000;

// Serialises single exchanges of every transport in the process.
QMutex& exchangeLock()
{
    // A function-local static, created once and shared by every transport in the process.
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
    m_ownPause.begin();
}

ScsiTransport::~ScsiTransport()
{
    // Destroying the transport closes the device it holds.
    closeDevice();
}

Failure ScsiTransport::execute(MassStorageDevice& device, const ScsiCommand& command, std::uint8_t* data,
                               std::uint32_t length)
{
    // Held only for one exchange, so multi-step sequences from different transports can still
    // interleave between their exchanges.
    QMutexLocker lock(&exchangeLock());
    const Failure result = device.execute(command, data, length);
    if (result.kind == Failure::Kind::AccessDenied)
        m_accessDenied = true;
    return result;
}

bool ScsiTransport::probeDevice(int productFamily, DeviceState& state)
{
    // Each probe starts fresh: any device opened earlier is closed even when this probe then finds
    // nothing.
    state = DeviceStateUnrecognised;
    closeDevice();
    m_failure = Failure();
    m_unopenableNode.clear();
    m_unopenableState = DeviceStateUnrecognised;
    m_sightings.clear();
    std::unique_ptr<MassStorageDevice> found;  // the first boot loader, when it opened
    Failure denied;  // why a boot loader's node did not open
    for (const QString& name : m_port.deviceNames()) {
        const QString usbPort = m_port.usbPort(name);
        // With a bar port set, nodes on other ports are skipped before they are opened or queried.
        if (!m_barPort.isEmpty() && usbPort != m_barPort)
            continue;  // another bar's, or no bar's: not even an INQUIRY
        std::unique_ptr<MassStorageDevice> device;
        const Failure opened = openWhenGranted(productFamily, name, device);
        // A node that failed to open is still sighted if it was refused access and the system's
        // stored INQUIRY shows a boot loader; `denied` keeps that refusal for its error code.
        if (opened.failed() || !device) {
            // Another user's disk is passed over; the bar is not.
            const scsi::InquiryVerdict verdict = opened.kind == Failure::Kind::AccessDenied
                                                     ? storedVerdict(productFamily, name)
                                                     : scsi::InquiryVerdict();
            if (verdict.isBootLoader()) {
                m_sightings.append({name, usbPort, verdict.state});
                denied = opened;
            }
            continue;
        }
        std::uint8_t inquiry[scsi::InquiryLength] = {};
        // Skipped devices are closed when `device` goes out of scope at the end of the iteration.
        if (execute(*device, inquiryCommand(), inquiry, scsi::InquiryLength).failed())
            continue;
        const scsi::InquiryVerdict verdict = scsi::judgeInquiry(productFamily, inquiry, sizeof inquiry);
        if (!verdict.isBootLoader())
            continue;
        m_sightings.append({name, usbPort, verdict.state});
        // Only the first sighting's device is kept. If the first sighting was an unopenable one, a
        // later opened boot loader makes two sightings and the probe ends with SeveralBars.
        if (m_sightings.size() == 1)
            found = std::move(device);
    }
    if (m_sightings.size() > 1) {
        // Which bar to upgrade is the user's choice, never the scan order's.
        logSeveral();
        m_failure = Failure::of(Failure::Kind::SeveralBars, QStringLiteral("several boot loaders"), sightedPorts());
        return false;
    }
    // Cleared so that the same set of several bars is logged again if it comes back after a probe
    // without it.
    m_loggedSeveral.clear();
    if (m_sightings.isEmpty()) {
        m_failure = Failure::of(Failure::Kind::NotFound, QStringLiteral("no boot loader"), m_barPort);
        return false;
    }
    const Sighting& sighting = m_sightings.first();
    // No open device means the only sighting came from the refused-access path.
    if (!found) {
        noteUnopenable(sighting);
        m_failure = Failure::of(Failure::Kind::AccessDenied, QStringLiteral("boot loader not open to this user"),
                                sighting.node, denied.code);
        return false;
    }
    m_device = std::move(found);
    m_deviceName = sighting.node;
    state = sighting.state;
    if (state == DeviceStateRom)
        qInfo() << "device state: ROM";
    else if (state == DeviceStateUpdater)
        qInfo() << "device state: Updater";
    else if (state == DeviceStateUBoot)
        qInfo() << "device state: u-Boot";
    return true;
}

Failure ScsiTransport::openWhenGranted(int productFamily, const QString& name,
                                       std::unique_ptr<MassStorageDevice>& device)
{
    Failure opened = m_port.open(name, device);
    if (opened.kind != Failure::Kind::AccessDenied || !storedVerdict(productFamily, name).isBootLoader())
        return opened;
    // A negative age, or one already past the grace, returns the first refusal at once.
    const qint64 age = m_port.nodeAgeMs(name);
    if (age < 0 || age >= UdevGrace)
        return opened;
    qInfo().noquote() << QStringLiteral("scsi: %1 appeared %2 ms ago and is not open to this user yet; waiting for"
                                        " udev to give the access")
                             .arg(name)
                             .arg(age);
    // Counts from the node's age, not from a clock. For example, at 1,200 ms it makes up to 38
    // waits of 100 ms, and each open attempt adds its own time.
    for (qint64 waited = age; waited < UdevGrace; waited += RetryPause) {
        // A false return from the wait, such as on the caller's stop, ends with the last refusal.
        if (!m_pause->wait(RetryPause))
            return opened;
        opened = m_port.open(name, device);
        if (opened.kind != Failure::Kind::AccessDenied)
            return opened;
    }
    return opened;
}

scsi::InquiryVerdict ScsiTransport::storedVerdict(int productFamily, const QString& name)
{
    std::uint8_t inquiry[scsi::InquiryLength] = {};
    // Without a stored record, the verdict is the default one, which is no boot loader.
    if (!m_port.storedInquiry(name, inquiry))
        return scsi::InquiryVerdict();
    return scsi::judgeInquiry(productFamily, inquiry, sizeof inquiry);
}

void ScsiTransport::noteUnopenable(const Sighting& sighting)
{
    m_unopenableNode = sighting.node;
    m_unopenableState = sighting.state;
    m_accessDenied = true;
    // m_reportedUnopenable lives across probes, so each node is logged at most once in the
    // transport's life.
    if (m_reportedUnopenable.contains(sighting.node))
        return;
    m_reportedUnopenable.append(sighting.node);
    qCritical().noquote() << QStringLiteral("scsi: %1 is the bar's boot loader (state %2) but this user may not open"
                                            " it: its udev rule is not installed, or the bar was plugged in before it was")
                                 .arg(sighting.node)
                                 .arg(int(sighting.state));
}

QString ScsiTransport::sightedPorts() const
{
    QStringList ports;
    for (const Sighting& sighting : m_sightings)
        ports.append(sighting.usbPort.isEmpty() ? sighting.node : sighting.usbPort);
    return ports.join(QStringLiteral(", "));
}

void ScsiTransport::logSeveral()
{
    QStringList seen;
    for (const Sighting& sighting : m_sightings)
        seen.append(QStringLiteral("%1 (USB port %2, state %3)").arg(sighting.node, sighting.usbPort).arg(int(sighting.state)));
    const QString line = seen.join(QStringLiteral(", "));
    // The same set of bars is logged once until the line changes.
    if (line == m_loggedSeveral)
        return;
    m_loggedSeveral = line;
    qWarning().noquote() << "scsi: several bars are in their boot loaders, none taken without its USB port:" << line;
}

int ScsiTransport::scsiTransfer(std::uint8_t opcode, std::uint8_t subCommand, int direction, int length,
                                std::uint8_t* buffer)
{
    if (!m_device) {
        m_failure = Failure::of(Failure::Kind::NotFound, QStringLiteral("vendor command %1").arg(subCommand));
        return -1;
    }
    // A negative length, one over 65,536, or a null buffer with data fails as BadFile before
    // anything is sent; a length of 0 with a null buffer is allowed.
    if (length < 0 || static_cast<std::uint32_t>(length) > scsi::MaxDataLength || (length > 0 && !buffer)) {
        qWarning("scsi: vendor command %d refused: length %d is out of bounds", subCommand, length);
        m_failure = Failure::of(Failure::Kind::BadFile, QStringLiteral("vendor command %1").arg(subCommand), m_deviceName);
        return -1;
    }
    // Every value other than 1 is treated as a write.
    const auto direction_ = direction == 1 ? ScsiCommand::Direction::In : ScsiCommand::Direction::Out;
    // The device writes into a copy, so a failed read leaves the caller's
    // buffer as it was.
    std::vector<std::uint8_t> area(buffer, buffer + length);
    const Failure result = execute(*m_device, vendorCommand(opcode, subCommand, direction_, static_cast<std::uint32_t>(length)),
                                   area.data(), static_cast<std::uint32_t>(length));
    if (result.failed()) {
        qDebug("scsi: vendor command %d (%d bytes) failed, %s", subCommand, length, qPrintable(result.logText()));
        m_failure = Failure::of(result.kind, QStringLiteral("vendor command %1").arg(subCommand), m_deviceName,
                                result.code);
        return -1;
    }
    // A success clears the failure left by an earlier command.
    m_failure = Failure();
    if (direction_ == ScsiCommand::Direction::In && length > 0)
        std::memcpy(buffer, area.data(), area.size());
    return 0;
}

int ScsiTransport::sendCommandText(const char* text, int length)
{
    if (scsiTransfer(scsi::VendorOpcode, scsi::SubCommandText, 0, length,
                     reinterpret_cast<std::uint8_t*>(const_cast<char*>(text)))
        != 0)
        m_pause->sleep(CommandFailurePause);
    // The result is 0 even on failure; the caller learns the outcome from the status word.
    return 0;
}

int ScsiTransport::readStatus(std::uint8_t* buffer, int length, int attempts)
{
    if (!buffer)
        return -1;
    // A word that is never read stays 0xFF, which isGoodStatus rejects. Only the first four bytes
    // are preset, whatever `length` is.
    std::memset(buffer, 0xFF, scsi::StatusWordLength);
    int left = attempts != 0 ? attempts : DefaultStatusAttempts;
    while (scsiTransfer(scsi::VendorOpcode, scsi::SubStatus, 1, length, buffer) != 0) {
        m_pause->sleep(RetryPause);
        // A negative `attempts` also stops after the first failure, because `left` is already
        // below 1.
        if (--left <= 0 || m_accessDenied)
            break;
    }
    // Returns 0 even when every attempt failed; the preset word then reads as not good.
    return 0;
}

int ScsiTransport::sendImageHeader(const std::uint8_t* buffer, int length)
{
    if (scsiTransfer(scsi::VendorOpcode, scsi::SubImageHeader, 0, length, const_cast<std::uint8_t*>(buffer)) != 0)
        m_pause->sleep(CommandFailurePause);
    return 0;
}

int ScsiTransport::sendData(const std::uint8_t* buffer, std::uint32_t totalSize, std::uint32_t chunkSize,
                            const std::function<void(std::uint32_t bytes)>& chunkSent)
{
    // A total of 0 passes this check, skips the loop and returns 0 without sending anything.
    if (totalSize > 0 && (chunkSize == 0 || chunkSize > scsi::MaxDataLength))
        return -1;
    std::uint32_t remaining = totalSize;
    std::uint32_t offset = 0;
    int failures = 0;
    while (remaining != 0) {
        std::uint8_t subCommand = scsi::SubData;
        std::uint32_t chunk = chunkSize;
        // Example: 150,000 bytes in 65,536-byte chunks go out as two SubData chunks and one
        // SubLastData chunk of 18,928 bytes. An exact multiple makes its final full chunk the last
        // one.
        if (chunk >= remaining) {
            chunk = remaining;
            subCommand = scsi::SubLastData;
        }
        // The retry budget is shared by all chunks of the image.
        while (scsiTransfer(scsi::VendorOpcode, subCommand, 0, static_cast<int>(chunk),
                            const_cast<std::uint8_t*>(buffer) + offset)
               != 0) {
            m_pause->sleep(RetryPause);
            // A retry resends the same chunk from the same offset.
            if (failures == DataRetryBudget || m_accessDenied)
                return -1;
            ++failures;
        }
        offset += chunk;
        remaining -= chunk;
        // Called only after the chunk's transfer succeeded, with the chunk's size.
        if (chunkSent)
            chunkSent(chunk);
    }
    return 0;
}

void ScsiTransport::closeDevice()
{
    // Closes the handle; m_failure and the sightings are kept.
    m_device.reset();
    m_deviceName.clear();
}
