// oria-sg-helper /dev/sgN: sends the vendor commands of a firmware upgrade
// to a video bar's boot loader for the program, over standard input and
// output. Installed with the one capability CAP_SYS_RAWIO.
#include "platform/linux/sghelper/sghelpercore.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr unsigned ScsiGenericMajor = 21;

class RealKernel : public sghelper::Kernel {
public:
    int openNode(const std::string& path) override
    {
        // The capability grants no file access: the user's own rights decide.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        return fd < 0 ? -errno : fd;
    }
    bool isScsiGeneric(int fd) override
    {
        struct stat info;
        return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) == ScsiGenericMajor;
    }
    int sgIo(int fd, sg_io_hdr* header) override
    {
        int result;
        do {
            result = ::ioctl(fd, SG_IO, header);
        } while (result < 0 && errno == EINTR);
        return result < 0 ? -errno : 0;
    }
    void closeNode(int fd) override { ::close(fd); }
};

}  // namespace

int main(int argc, char** argv)
{
    // Ctrl-C at a terminal reaches the whole foreground process group, this
    // helper too. The program decides whether its upgrade can stop (past the
    // point of no return it goes on) and ends the helper by closing its input.
    std::signal(SIGINT, SIG_IGN);
    if (argc != 2) {
        std::fprintf(stderr, "usage: oria-sg-helper /dev/sgN\n");
        return sghelper::ExitUsage;
    }
    RealKernel kernel;
    std::string why;
    const int fd = sghelper::openBar(kernel, argv[1], why);
    if (fd < 0) {
        std::fprintf(stderr, "oria-sg-helper: %s\n", why.c_str());
        return -fd;
    }
    const int exitCode = sghelper::serve(kernel, fd, STDIN_FILENO, STDOUT_FILENO);
    kernel.closeNode(fd);
    return exitCode;
}
