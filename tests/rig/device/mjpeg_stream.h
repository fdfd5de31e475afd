// The bulk IN endpoint's writer: the payloads of each frame (frame_payload.h),
// at about 30 frames per second, from a thread of its own.
#pragma once

#include <string>

namespace rig {

// Writes frames for the rest of the program's life: a write blocks while the
// host is not streaming, so the writer cannot be joined, only left behind.
class MjpegStream {
public:
    // Configures the endpoint file and starts writing frames; false (logged) on failure.
    bool start(const std::string &endpointPath);
    bool running() const { return m_fd >= 0; }

    // Holds the frames back (a camera that stops sending) or lets them go
    // again; safe to call from a signal handler.
    static void setStalled(bool stalled);

private:
    int m_fd = -1;
};

} // namespace rig
