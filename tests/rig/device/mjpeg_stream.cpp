#include "mjpeg_stream.h"

#include "descriptors.h"
#include "frame_payload.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace rig {

namespace {

std::atomic<bool> g_stalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// False (logged) when the host did not take a payload: not connected, not
// configured yet, or the frame was cut off by the host stopping the stream.
bool writeFrame(int fd, unsigned long number)
{
    for (const std::vector<uint8_t> &payload : framePayloads(number)) {
        if (write(fd, payload.data(), payload.size()) < 0) {
            std::printf("stream: frame %lu: %s\n", number, std::strerror(errno));
            std::fflush(stdout);
            return false;
        }
    }
    return true;
}

void writeFramesForever(int fd)
{
    bool wasStalled = false;
    for (unsigned long number = 0;;) {
        if (g_stalled != wasStalled) {
            wasStalled = g_stalled;
            std::printf("stream: %s at frame %lu\n", wasStalled ? "stalled" : "resumed", number);
            std::fflush(stdout);
        }
        if (wasStalled) {
            usleep(30000);
            continue;
        }
        // After a failed frame, try again shortly.
        usleep(writeFrame(fd, number++) ? 30000 : 100000);
    }
}

} // namespace

void MjpegStream::setStalled(bool stalled)
{
    g_stalled = stalled;
}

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
