#include "mjpeg_stream.h"

#include "descriptors.h"
#include "frame_payload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace rig {

namespace {

void writeFramesForever(int fd)
{
    for (unsigned long number = 0;; ++number) {
        const std::vector<uint8_t> payload = framePayload(number);
        if (write(fd, payload.data(), payload.size()) < 0) {
            // Not connected or not configured yet: try again shortly.
            std::printf("stream: frame %lu: %s\n", number, std::strerror(errno));
            std::fflush(stdout);
            usleep(100000);
            continue;
        }
        usleep(30000);
    }
}

} // namespace

bool MjpegStream::start(const std::string &endpointPath)
{
    if (m_fd >= 0)
        return true;
    const int fd = ::open(endpointPath.c_str(), O_RDWR);
    if (fd < 0) {
        std::printf("stream: open %s: %s\n", endpointPath.c_str(), std::strerror(errno));
        return false;
    }
    // gadgetfs endpoint set-up: tag 1, then the full- and high-speed descriptors.
    const uint8_t config[] = {1, 0, 0, 0,
                              7, 0x05, kStreamingEndpointAddress, 0x02, 64, 0, 0,
                              7, 0x05, kStreamingEndpointAddress, 0x02, 0, 2, 0};
    if (write(fd, config, sizeof config) != ssize_t(sizeof config)) {
        std::printf("stream: configure %s: %s\n", endpointPath.c_str(), std::strerror(errno));
        close(fd);
        return false;
    }
    m_fd = fd;
    std::thread(writeFramesForever, fd).detach();
    std::printf("stream: %s enabled, writing frames\n", endpointPath.c_str());
    return true;
}

} // namespace rig
