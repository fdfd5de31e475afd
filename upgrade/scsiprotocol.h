#pragma once

#include "upgrade/devicestate.h"

#include <cstddef>
#include <cstdint>

// The vendor command set of the bar's boot loader over SCSI: the CDBs, the
// status word and what the standard INQUIRY data says about the device.
namespace scsi {

constexpr std::uint8_t InquiryOpcode = 0x12;
constexpr std::uint32_t InquiryLength = 36;
constexpr std::uint8_t VendorOpcode = 0xE8;
constexpr std::uint32_t MaxDataLength = 65536;  // the pass-through data area
constexpr std::uint32_t InquiryTimeoutMs = 2000;
constexpr std::uint32_t VendorTimeoutMs = 120000;

enum SubCommand : std::uint8_t {
    SubData = 1,         // out: a chunk of an image, not the last
    SubStatus = 2,       // in: the status word
    SubLastData = 4,     // out: the last chunk of an image
    SubImageHeader = 5,  // out: the 24-byte image header
    SubCommandText = 6,  // out: one script command, no terminator
};

constexpr std::uint32_t StatusWordLength = 4;
constexpr std::uint32_t ImageHeaderLength = 24;

// The product identification the boot loader's later stages answer INQUIRY
// with (blank-padded); the boot ROM's begins with a NUL.
constexpr char UpdaterProduct[] = "UPDATER";
constexpr char UBootProduct[] = "UBOOT";

// The device accepted the preceding command: 0x0D 0x00 (bytes 2, 3 unread).
inline bool isGoodStatus(const std::uint8_t* word)
{
    return word[0] == 0x0D && word[1] == 0x00;
}

// The CDBs: the standard INQUIRY (6 bytes), and a vendor command (10 bytes)
// with its sub-command and the transfer length, big-endian, in bytes 6..9.
void fillInquiryCdb(std::uint8_t* cdb);
void fillVendorCdb(std::uint8_t* cdb, std::uint8_t opcode, std::uint8_t subCommand, std::uint32_t length);

// What 36 bytes of INQUIRY data say for a product family: whether the
// vendor identification is the family's, and the boot stage. Only a device
// that answers with one of the boot stages' identities (the family's vendor
// and a stage's product identification) is the bar's boot loader: a disk
// whose vendor merely begins with the same letters is not.
struct InquiryVerdict {
    bool vendorAccepted = false;
    DeviceState state = DeviceStateUnrecognised;

    bool isBootLoader() const { return vendorAccepted && state != DeviceStateUnrecognised; }
};
InquiryVerdict judgeInquiry(int productFamily, const std::uint8_t* data, std::size_t length);

}  // namespace scsi
