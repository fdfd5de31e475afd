#pragma once

#include "platform/linux/sghelperprotocol.h"

#include <string>

struct sg_io_hdr;

// oria-sg-helper: runs with CAP_SYS_RAWIO and sends the bar's boot loader
// the vendor commands the kernel refuses to an unprivileged process, and
// nothing else. It opens only an sg node the calling user may open itself,
// serves only a device that INQUIRY shows to be a bar in a boot stage, and
// passes only the vendor opcode with the upgrade's five sub-commands and
// bounded lengths. Plain C++ over a small kernel seam, for the tests.
namespace sghelper {

class Kernel {
public:
    virtual ~Kernel() = default;
    // Opens read-write as the calling user; the fd or -errno.
    virtual int openNode(const std::string& path) = 0;
    // Whether the open file is a SCSI generic character device.
    virtual bool isScsiGeneric(int fd) = 0;
    virtual int sgIo(int fd, sg_io_hdr* header) = 0;  // 0 or -errno
    virtual void closeNode(int fd) = 0;
};

// "/dev/sg" followed by a number.
bool isScsiGenericPath(const std::string& path);

// Opens the node and checks by INQUIRY that a bar's boot loader answers:
// the fd, or the negated exit code (with the reason in `why`).
int openBar(Kernel& kernel, const std::string& path, std::string& why);

// Why the helper will not send this request, or null.
const char* refusal(const Request& request);

// Serves requests from `in` until it closes; replies go to `out`.
// Returns the exit code.
int serve(Kernel& kernel, int fd, int in, int out);

}  // namespace sghelper
