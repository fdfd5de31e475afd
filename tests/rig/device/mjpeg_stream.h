// The bulk IN endpoint's writer: one payload per frame (frame_payload.h), at
// about 30 frames per second, from a thread of its own.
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

private:
    int m_fd = -1;
};

} // namespace rig
