// The bulk IN endpoint's writer: the payloads of each frame (frame_payload.h),
// at about 30 frames per second, from a thread of its own.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace rig {

class MjpegStream {
public:
    ~MjpegStream();

    // Configures the endpoint file and starts writing frames; false (logged) on failure.
    bool start(const std::string &endpointPath);
    // Ends the writer and closes the endpoint file; a later start() opens it
    // anew. A write blocks, holding the endpoint, until the host takes the
    // payload, and gadgetfs cannot unbind the gadget meanwhile: the writer is
    // interrupted by a signal until it has seen that it is to end.
    void stop();

    // Holds the frames back (a camera that stops sending) or lets them go
    // again; safe to call from a signal handler.
    static void setStalled(bool stalled);

    // The host has committed a stream: as a camera does, the next payload
    // starts a frame. A frame the last stream left half sent (a write blocks
    // until the host takes its payload) is dropped, so that the new stream
    // does not begin with its rest.
    void restartFrame();

private:
    std::thread m_writer;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_restart{false};  // cleared by the writer at a frame's start
};

} // namespace rig
