#include "mjpeg_stream.h"

#include "descriptors.h"
#include "frame_payload.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace rig {

namespace {

std::atomic<bool> g_stalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Sent to the writer to cut its pending write short (not restarted).
constexpr int kInterruptSignal = SIGALRM;
constexpr useconds_t kInterruptIntervalMicroseconds = 10000;
// A restart signals the writer for at most this many intervals: a writer
// asleep between frames or held back clears the request at its next frame.
constexpr int kRestartSignals = 5;

void onInterrupt(int) {}

// False (logged) when the host did not take a payload: not connected, not
// configured yet, or the frame was cut off by the host stopping the stream
// or by a new stream (`restart`).
bool writeFrame(int fd, unsigned long number, std::atomic<bool> &restart)
{
    restart = false;  // a frame's start is where a new stream begins
    for (const std::vector<uint8_t> &payload : framePayloads(number)) {
        if (restart || write(fd, payload.data(), payload.size()) < 0) {
            std::printf("stream: frame %lu: %s\n", number,
                        restart.exchange(false) ? "dropped for a new stream" : std::strerror(errno));
            std::fflush(stdout);
            return false;
        }
    }
    return true;
}

void writeFrames(int fd, const std::atomic<bool> &stop, std::atomic<bool> &ended, std::atomic<bool> &restart)
{
    bool wasStalled = false;
    for (unsigned long number = 0; !stop;) {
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
        usleep(writeFrame(fd, number++, restart) ? 30000 : 100000);
    }
    close(fd);
    ended = true;
}

} // namespace

void MjpegStream::setStalled(bool stalled)
{
    g_stalled = stalled;
}

MjpegStream::~MjpegStream()
{
    stop();
}

bool MjpegStream::start(const std::string &endpointPath)
{
    if (m_writer.joinable())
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
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigaction(kInterruptSignal, &action, nullptr);
    m_stop = false;
    m_ended = false;
    m_restart = false;
    m_writer = std::thread(writeFrames, fd, std::cref(m_stop), std::ref(m_ended), std::ref(m_restart));
    std::printf("stream: %s enabled, writing frames\n", endpointPath.c_str());
    return true;
}

void MjpegStream::restartFrame()
{
    if (!m_writer.joinable())
        return;
    m_restart = true;
    // A write blocked on a payload is cut short; one that has just begun is
    // not, and takes the next signal.
    for (int i = 0; m_restart && i < kRestartSignals; ++i) {
        pthread_kill(m_writer.native_handle(), kInterruptSignal);
        usleep(kInterruptIntervalMicroseconds);
    }
}

void MjpegStream::stop()
{
    if (!m_writer.joinable())
        return;
    m_stop = true;
    // Until it has seen m_stop: a signal that comes just before a write
    // does not cut that write short.
    while (!m_ended) {
        pthread_kill(m_writer.native_handle(), kInterruptSignal);
        usleep(kInterruptIntervalMicroseconds);
    }
    m_writer.join();
    std::printf("stream: stopped\n");
}

} // namespace rig
