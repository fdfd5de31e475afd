/*
 * Holds the helper's checks and its loop. openBar keeps an sg node open only when an INQUIRY
 * answer passes judgeInquiry for either family. serve then reads fixed-size Request records from
 * its input, with any outgoing data after them, checks each with refusal and sends allowed ones
 * through Kernel::sgIo. Each request gets one Reply record, followed by the data of a successful
 * inbound command; a refused request gets EINVAL and the loop goes on.
 */
#include "platform/linux/sghelper/sghelpercore.h"

#include "upgrade/scsiprotocol.h"

#include <cerrno>
#include <cstring>
#include <scsi/sg.h>
#include <unistd.h>
#include <vector>

namespace sghelper {

namespace {

// False at end of input or on a read error, which serve treats as the program hanging up; EINTR is
// retried.
bool readExactly(int fd, void* into, std::size_t size)
{
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeExactly(int fd, const void* from, std::size_t size)
{
    const auto* at = static_cast<const char*>(from);
    while (size > 0) {
        const ssize_t put = ::write(fd, at, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

int execute(Kernel& kernel, int fd, const std::uint8_t* cdb, std::uint8_t cdbLength, bool dataIn,
            std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs, Reply& reply)
{
    sg_io_hdr_t header;
    std::memset(&header, 0, sizeof header);
    std::uint8_t command[16];
    // Sixteen bytes are copied whatever cdbLength is, so cdb must point at a 16-byte array, as
    // openBar's and Request's are.
    std::memcpy(command, cdb, sizeof command);
    header.interface_id = 'S';
    header.cmd_len = cdbLength;
    header.cmdp = command;
    // Sense goes straight into the reply, mx_sb_len bounding what the kernel writes.
    header.mx_sb_len = sizeof reply.sense;
    header.sbp = reply.sense;
    header.dxfer_len = length;
    header.dxferp = length > 0 ? data : nullptr;
    // Length 0 means no transfer at all, whatever dataIn says.
    header.dxfer_direction = length == 0 ? SG_DXFER_NONE : dataIn ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    header.timeout = timeoutMs;
    const int result = kernel.sgIo(fd, &header);
    // A failed ioctl gives its errno; a completed command with a bad status gives EIO, its sense
    // kept in the reply.
    if (result < 0)
        return -result;
    reply.senseLength = header.sb_len_wr;
    return (header.info & SG_INFO_OK_MASK) == SG_INFO_OK ? 0 : EIO;
}

}  // namespace

// Example: /dev/sg0 and /dev/sg12345 pass; /dev/sg, /dev/sg123456 (six digits) and /dev/sg1a fail.
bool isScsiGenericPath(const std::string& path)
{
    const std::string prefix = "/dev/sg";
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size() || path.size() > prefix.size() + 5)
        return false;
    for (std::size_t i = prefix.size(); i < path.size(); ++i)
        if (path[i] < '0' || path[i] > '9')
            return false;
    return true;
}

int openBar(Kernel& kernel, const std::string& path, std::string& why)
{
    if (!isScsiGenericPath(path)) {
        why = "not an sg node path: " + path;
        return -ExitUsage;
    }
    const int fd = kernel.openNode(path);
    if (fd < 0) {
        why = path + ": " + std::strerror(-fd);
        return -ExitOpen;
    }
    if (!kernel.isScsiGeneric(fd)) {
        kernel.closeNode(fd);
        why = path + ": not a SCSI generic device";
        return -ExitOpen;
    }
    std::uint8_t cdb[16] = {};
    scsi::fillInquiryCdb(cdb);
    std::uint8_t data[scsi::InquiryLength] = {};
    Reply reply;
    std::memset(&reply, 0, sizeof reply);
    // INQUIRY takes a 6-byte CDB; a failed command closes the node even when its data looks right.
    const int error = execute(kernel, fd, cdb, 6, true, data, sizeof data, scsi::InquiryTimeoutMs, reply);
    // Either branding's bar, in one of its boot stages.
    bool bar = false;
    // A bar counts when either family's vendor is accepted in a recognised state.
    for (int family : {0, 1}) {
        const scsi::InquiryVerdict verdict = scsi::judgeInquiry(family, data, sizeof data);
        bar = bar || (verdict.vendorAccepted && verdict.state != DeviceStateUnrecognised);
    }
    if (error != 0 || !bar) {
        kernel.closeNode(fd);
        why = path + ": not a video bar's boot loader";
        return -ExitNotTheBar;
    }
    return fd;
}

const char* refusal(const Request& request)
{
    if (request.cdbLength != 10 || request.cdb[0] != scsi::VendorOpcode)
        return "not the vendor command";
    const std::uint8_t sub = request.cdb[1];
    if (sub != scsi::SubData && sub != scsi::SubStatus && sub != scsi::SubLastData && sub != scsi::SubImageHeader
        && sub != scsi::SubCommandText)
        return "not one of the upgrade's sub-commands";
    for (int i = 2; i < 6; ++i)
        if (request.cdb[i] != 0)
            return "reserved CDB bytes set";
    for (int i = 10; i < 16; ++i)
        if (request.cdb[i] != 0)
            return "bytes beyond the CDB set";
    // Only SubStatus reads from the device; every other sub-command sends data, and dataIn must be
    // 0 or 1.
    if ((sub == scsi::SubStatus) != (request.dataIn == 1) || request.dataIn > 1)
        return "wrong direction for the sub-command";
    // The length must equal the one the CDB itself states, so the transfer is exactly what the
    // command describes.
    if (request.length > MaxLength || request.length != scsi::vendorCdbLength(request.cdb))
        return "length out of bounds or not the CDB's";
    // Zero is refused along with anything over MaxTimeoutMs.
    if (request.timeoutMs == 0 || request.timeoutMs > MaxTimeoutMs)
        return "timeout out of bounds";
    return nullptr;
}

int serve(Kernel& kernel, int fd, int in, int out)
{
    std::vector<std::uint8_t> data(MaxLength);
    Request request;
    while (readExactly(in, &request, sizeof request)) {
        Reply reply;
        std::memset(&reply, 0, sizeof reply);
        // A length beyond the bound leaves the stream's framing unknown.
        if (request.length > MaxLength) {
            reply.error = EINVAL;
            writeExactly(out, &reply, sizeof reply);
            return ExitUsage;
        }
        // Outgoing data is read before refusal, so a refused request still consumes its data and
        // the next header lands in place; input ending mid-data ends the loop with 0.
        if (!request.dataIn && request.length > 0 && !readExactly(in, data.data(), request.length))
            return 0;
        if (refusal(request) != nullptr) {
            reply.error = EINVAL;
        } else {
            reply.error = execute(kernel, fd, request.cdb, request.cdbLength, request.dataIn == 1, data.data(),
                                  request.length, request.timeoutMs, reply);
            // reply.length stays 0 for outgoing commands and failures, so only successful reads
            // append data.
            if (reply.error == 0 && request.dataIn)
                reply.length = request.length;
        }
        // A failed write means the program is gone, so serving ends.
        if (!writeExactly(out, &reply, sizeof reply) || (reply.length > 0 && !writeExactly(out, data.data(), reply.length)))
            return 0;
    }
    return 0;
}

}  // namespace sghelper
