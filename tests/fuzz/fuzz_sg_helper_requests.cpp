// oria-sg-helper's request stream, which crosses into a program holding
// CAP_SYS_RAWIO: whatever bytes arrive, only the upgrade's vendor commands
// with bounded lengths reach the device, and the helper never reads or
// writes beyond its buffers.
//
// Input: the bytes the program would write to the helper's standard input.
#include "platform/linux/sghelper/sghelpercore.h"
#include "upgrade/scsiprotocol.h"

#include <cstdlib>
#include <cstring>
#include <scsi/sg.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class CheckingKernel : public sghelper::Kernel {
public:
    int openNode(const std::string&) override { return 3; }
    bool isScsiGeneric(int) override { return true; }
    int sgIo(int, sg_io_hdr* header) override
    {
        const std::uint8_t* cdb = header->cmdp;
        const std::uint8_t sub = cdb[1];
        const bool allowed = header->cmd_len == 10 && cdb[0] == scsi::VendorOpcode
                             && (sub == 1 || sub == 2 || sub == 4 || sub == 5 || sub == 6)
                             && header->dxfer_len <= scsi::MaxDataLength
                             && header->dxfer_len == scsi::vendorCdbLength(cdb)
                             && (header->dxfer_direction == SG_DXFER_FROM_DEV) == (sub == 2 && header->dxfer_len > 0);
        if (!allowed)
            std::abort();
        if (header->dxfer_direction == SG_DXFER_FROM_DEV)
            std::memset(header->dxferp, 0x0D, header->dxfer_len);
        return 0;
    }
    void closeNode(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int in = memfd_create("requests", MFD_CLOEXEC);
    const int out = memfd_create("replies", MFD_CLOEXEC);
    if (in < 0 || out < 0 || write(in, data, size) != static_cast<ssize_t>(size) || lseek(in, 0, SEEK_SET) != 0)
        std::abort();
    CheckingKernel kernel;
    sghelper::serve(kernel, 3, in, out);
    close(in);
    close(out);
    return 0;
}
