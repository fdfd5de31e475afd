/*
 * Simulates the bar's boot loader behind SCSI commands. execute takes one fault from the plan,
 * then runs INQUIRY or the vendor command, whose sub-commands send an image header, data chunks or
 * script lines, or read the status word. Each of those sets m_answer, which the next status-word
 * read reports. A restart (after the Updater's good image, or "reset") takes the device off the
 * bus for RestartListings calls of listed(). The loader then either comes back, or after "reset"
 * stays away and hands the images' firmware version to the boot listener. One mutex guards every
 * public call.
 */
#include "platform/sim/bar/bootloader.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <set>

namespace simbar {

namespace {

constexpr std::uint8_t InquiryOpcode = 0x12;
constexpr std::uint8_t VendorOpcode = 0xE8;
constexpr std::uint32_t InquiryLength = 36;
constexpr std::uint32_t HeaderLength = 24;

// The words its u-Boot runs; anything else is refused.
const std::set<std::string> KnownCommands = {
    "setenv", "saveenv", "printenv", "reset", "echo", "sleep", "run",  "nand", "mmc",
    "ubi",    "ubifs",   "sf",       "bootm", "go",   "md",    "mw",   "crc32", "usb",
};

std::uint32_t littleEndian32(const char* at)
{
    std::uint32_t value = 0;
    // Little-endian: bytes 01 02 00 00 give 0x0201.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(at[i])) << (8 * i);
    return value;
}

}  // namespace

BootLoader::BootLoader(int productFamily, BootStage stage, VersionTriple firmware)
    : m_family(productFamily)
    , m_stage(stage)
    , m_firmware(firmware)
{
}

Status BootLoader::execute(const std::uint8_t* cdb, std::size_t cdbLength, bool dataIn, std::uint8_t* data,
                           std::uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_present)
        return status::NotConnected;
    // The fault is taken before the arguments are checked, so a malformed command still uses up an
    // armed fault.
    const Outcome outcome = nextFault();
    if (outcome.vanish) {
        // The countdown is left at 0, so listed() keeps reporting it absent until
        // arriveAfterListings.
        m_present = false;
        return status::NotConnected;
    }
    if (outcome.failure != status::Ok)
        return outcome.failure;
    // INQUIRY must be exactly 6 bytes and the vendor command exactly 10, with byte 1 holding the
    // sub-command.
    if (cdb == nullptr || cdbLength < 6 || (length > 0 && data == nullptr))
        return status::InvalidArgument;
    Status result;
    if (cdb[0] == InquiryOpcode && cdbLength == 6)
        result = inquiry(data, length);
    else if (cdb[0] == VendorOpcode && cdbLength == 10)
        result = vendor(cdb[1], dataIn, data, length, outcome.garbage);
    else
        return status::InvalidArgument;
    // Garbage: a reply of noise; for data sent, a corrupted transfer.
    if (outcome.garbage && dataIn) {
        // xorshift32 on m_noise, whose state carries over between calls, so the noise follows from
        // every earlier garbled reply.
        for (std::uint32_t i = 0; i < length; ++i) {
            m_noise ^= m_noise << 13;
            m_noise ^= m_noise >> 17;
            m_noise ^= m_noise << 5;
            data[i] = static_cast<std::uint8_t>(m_noise);
        }
    }
    return result;
}

void BootLoader::storedInquiry(std::uint8_t* data) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    inquiry(data, InquiryLength);
}

Status BootLoader::inquiry(std::uint8_t* data, std::uint32_t length) const
{
    // A buffer longer than 36 bytes is zeroed past them.
    if (length < InquiryLength)
        return status::InvalidArgument;
    std::memset(data, 0, length);
    data[0] = 0x00;  // direct-access block device
    data[1] = 0x80;  // removable
    data[2] = 0x02;
    // The additional length counts the bytes after byte 4: 36 - 5 = 31.
    data[4] = InquiryLength - 5;
    // The boot ROM answers with the chip maker's vendor, the later stages
    // with the branding's.
    const char* vendor = m_stage == BootStage::Rom ? "GC      " : (m_family == 1 ? "ORIA    " : "QX      ");
    std::memcpy(data + 8, vendor, 8);
    const char* product = m_stage == BootStage::Rom ? "" : (m_stage == BootStage::Updater ? "UPDATER" : "UBOOT");
    std::memset(data + 16, ' ', 16);
    // In ROM the product field starts with a zero byte, so it reads as empty; the later stages'
    // names are padded with spaces to 16 bytes.
    if (m_stage == BootStage::Rom)
        data[16] = 0;
    else
        std::memcpy(data + 16, product, std::strlen(product));
    std::memcpy(data + 32, "1.00", 4);
    return status::Ok;
}

Status BootLoader::vendor(std::uint8_t subCommand, bool dataIn, std::uint8_t* data, std::uint32_t length,
                          bool corrupt)
{
    switch (subCommand) {
    case 2: {  // status word
        if (!dataIn || length < 4)
            return status::InvalidArgument;
        std::memset(data, 0, length);
        // Reports what the last header, data or script command left. None reads as a NAK too, with
        // 0x02 in byte 1 where Bad has 0x01.
        if (m_answer == Answer::Good) {
            data[0] = 0x0D;
        } else {
            data[0] = 0x15;  // NAK
            data[1] = m_answer == Answer::Bad ? 0x01 : 0x02;
        }
        // The Updater restarts only after a good status has been read, so the host sees the
        // acknowledgement before the device drops off; restartInto also resets m_answer.
        if (m_restartAfterStatus && m_answer == Answer::Good) {
            m_restartAfterStatus = false;
            restartInto(BootStage::UBoot);
        }
        return status::Ok;
    }
    case 5:  // image header
        // A header read back, of the wrong size or sent to the boot ROM is refused through the
        // status word, while the SCSI status stays Ok.
        if (dataIn || length != HeaderLength || m_stage == BootStage::Rom) {
            m_answer = Answer::Bad;
            return status::Ok;
        }
        {
            // Header layout: load address at byte 0, image size at byte 4, and the image's MD5
            // digest in bytes 8 to 23.
            const char* header = reinterpret_cast<const char*>(data);
            m_imageAddress = littleEndian32(header);
            m_imageSize = littleEndian32(header + 4);
            m_imageDigest = QByteArray(header + 8, 16);
        }
        m_expectingImage = true;
        m_received.clear();
        m_answer = Answer::None;
        // A zero-size image has no chunks to follow, so it is closed at once with an empty last
        // chunk; it is good only if the digest is MD5 of nothing.
        if (m_imageSize == 0)
            receiveData(4, data, 0, false);
        return status::Ok;
    // Sub-command 1 carries a chunk, and 4 carries the last chunk of an image.
    case 1:
    case 4:
        if (dataIn)
            return status::InvalidArgument;
        receiveData(subCommand, data, length, corrupt);
        return status::Ok;
    case 6:  // script command
        if (dataIn)
            return status::InvalidArgument;
        if (m_stage != BootStage::UBoot) {
            // Kept, so that a command sent to an earlier stage shows.
            m_commands.emplace_back(reinterpret_cast<const char*>(data), length);
            m_answer = Answer::Bad;
            return status::Ok;
        }
        runCommand(std::string(reinterpret_cast<const char*>(data), length));
        return status::Ok;
    default:
        return status::InvalidArgument;
    }
}

void BootLoader::receiveData(std::uint8_t subCommand, const std::uint8_t* data, std::uint32_t length, bool corrupt)
{
    QByteArray chunk(reinterpret_cast<const char*>(data), static_cast<int>(length));
    // Flipping the first byte makes the digest check fail later.
    if (corrupt && !chunk.isEmpty())
        chunk[0] = static_cast<char>(chunk.at(0) ^ 0x5A);
    // The boot ROM takes any data without a header; its last chunk makes it the Updater at once,
    // without leaving the bus.
    if (m_stage == BootStage::Rom) {
        m_raw.append(chunk);
        if (subCommand == 4)
            m_stage = BootStage::Updater;  // the loader runs in place
        return;
    }
    // Data with no header before it is refused.
    if (!m_expectingImage) {
        m_answer = Answer::Bad;
        return;
    }
    m_received.append(chunk);
    if (subCommand != 4)
        return;
    m_expectingImage = false;
    // The chunks joined must match both the header's size and its digest.
    const bool good = static_cast<std::uint32_t>(m_received.size()) == m_imageSize
                      && QCryptographicHash::hash(m_received, QCryptographicHash::Md5) == m_imageDigest;
    m_answer = good ? Answer::Good : Answer::Bad;
    if (!good)
        return;
    // Only good images are kept, with their load address.
    m_images.push_back({m_imageAddress, m_received});
    // The Updater starts the boot loader it was given once it has said so.
    if (m_stage == BootStage::Updater)
        m_restartAfterStatus = true;
}

void BootLoader::runCommand(const std::string& line)
{
    m_commands.push_back(line);
    // Only the first word is checked: "setenv bootargs x" passes as "setenv". An unknown word is
    // still recorded above.
    const std::string word = line.substr(0, line.find(' '));
    if (KnownCommands.count(word) == 0) {
        m_answer = Answer::Bad;
        return;
    }
    m_answer = Answer::Good;
    if (word == "reset") {
        // Reboots at once: the status word is never read.
        m_bootPending = true;
        // m_bootPending makes listed() fire the listener and keep the loader absent, since the bar
        // comes back as a camera.
        m_present = false;
        m_absentListings = RestartListings;
    }
}

void BootLoader::restartInto(BootStage stage)
{
    m_stage = stage;
    m_present = false;
    m_absentListings = RestartListings;
    m_answer = Answer::None;
}

bool BootLoader::listed()
{
    BootListener listener;
    VersionTriple firmware;
    bool present;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each listing while absent ticks the countdown once; with RestartListings of 2 the second
        // call ends it.
        if (!m_present && m_absentListings > 0 && --m_absentListings == 0) {
            if (m_bootPending) {
                m_bootPending = false;
                listener = m_listener;
                firmware = versionOfImages();
            } else {
                m_present = true;
            }
        }
        present = m_present;
    }
    // Called after the lock is released, so the listener may call back into this object.
    if (listener)
        listener(firmware);
    return present;
}

VersionTriple BootLoader::versionOfImages() const
{
    // The simulated system image names its version as "firmware_version=a.b.c".
    static const QRegularExpression pattern(QStringLiteral("firmware_version=(\\d+)\\.(\\d+)\\.(\\d+)"));
    // Later images override earlier ones; an image naming no version keeps the one found so far,
    // starting from the firmware given at construction.
    VersionTriple version = m_firmware;
    for (const Image& image : m_images) {
        // Latin-1 maps each byte to one character, so binary image data can be searched as text.
        const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(image.data));
        if (match.hasMatch())
            version = {static_cast<std::uint16_t>(match.captured(1).toUInt()),
                       static_cast<std::uint16_t>(match.captured(2).toUInt()),
                       static_cast<std::uint16_t>(match.captured(3).toUInt())};
    }
    return version;
}

void BootLoader::arriveAfterListings(int listings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A count of zero or less means present at once; otherwise listed() counts the listings down.
    m_present = listings <= 0;
    m_absentListings = std::max(0, listings);
}

void BootLoader::pullCable()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_present = false;
    // With no countdown and no pending boot, listed() never brings it back or fires the listener;
    // only arriveAfterListings can.
    m_absentListings = 0;
    m_bootPending = false;
}

void BootLoader::setBootListener(BootListener listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

BootStage BootLoader::stage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stage;
}

std::vector<std::string> BootLoader::commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<BootLoader::Image> BootLoader::images() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_images;
}

QByteArray BootLoader::rawImage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_raw;
}

}  // namespace simbar
