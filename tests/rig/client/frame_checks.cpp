/*
 * Streams MJPEG from a V4L2 capture node through memory-mapped buffers and compares each frame
 * with what the camera sent. MappedStream opens the node non-blocking, sets the format, maps and
 * queues the buffers and starts streaming. Its next() polls, dequeues and copies one frame, then
 * requeues the buffer, and its destructor stops streaming, unmaps the buffers and closes the node.
 * checkMjpegFrames reads frameCount frames, each of which needs JPEG start and end markers, a
 * counter in its comment that rises from frame to frame, and byte equality with frameJpeg for that
 * counter.
 */
#include "frame_checks.h"

#include "frame_payload.h"
#include "uvc_layout.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace rig {

namespace {

constexpr int kFrameWaitMs = 10000;

std::string errorText(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Retries an ioctl that a signal interrupted, so EINTR is never reported as a failure.
int xioctl(int fd, unsigned long request, void *arg)
{
    int r;
    do
        r = ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

// A capture node streaming into memory-mapped buffers; undone on destruction.
class MappedStream {
public:
    // O_NONBLOCK keeps DQBUF from blocking, and next() waits in poll instead; a failed open leaves
    // m_fd negative for start() to report.
    explicit MappedStream(const std::string &path) : m_fd(open(path.c_str(), O_RDWR | O_NONBLOCK)) {}
    ~MappedStream()
    {
        // Streaming stops before any unmapping, and m_buffers holds only the buffers mapped so
        // far, so a start() that failed partway is also undone.
        if (m_streaming) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            xioctl(m_fd, VIDIOC_STREAMOFF, &type);
        }
        for (const Buffer &b : m_buffers)
            munmap(b.start, b.length);
        if (m_fd >= 0)
            close(m_fd);
    }

    // Sets MJPEG, maps four buffers and starts streaming; an error text on failure.
    std::string start()
    {
        if (m_fd < 0)
            return errorText("open");
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = kFrameWidth;
        format.fmt.pix.height = kFrameHeight;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_MJPEG;
        if (xioctl(m_fd, VIDIOC_S_FMT, &format) < 0)
            return errorText("VIDIOC_S_FMT");
        // VIDIOC_S_FMT may adjust the request to what the driver supports, so the returned format
        // and size are compared with what was asked.
        if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_MJPEG)
            return "the node offers no MJPEG format";
        if (format.fmt.pix.width != kFrameWidth || format.fmt.pix.height != kFrameHeight)
            return "the node offers " + std::to_string(format.fmt.pix.width) + "x" +
                   std::to_string(format.fmt.pix.height) + " instead of the camera's frame size";
        v4l2_requestbuffers request{};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (xioctl(m_fd, VIDIOC_REQBUFS, &request) < 0)
            return errorText("VIDIOC_REQBUFS");
        // The driver may grant a count other than four; the loop maps as many buffers as
        // request.count reports after the call.
        for (unsigned i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.index = i;
            buffer.type = request.type;
            buffer.memory = request.memory;
            if (xioctl(m_fd, VIDIOC_QUERYBUF, &buffer) < 0)
                return errorText("VIDIOC_QUERYBUF");
            // The buffer is recorded before it is queued, so the destructor unmaps it even if QBUF
            // then fails.
            void *start = mmap(nullptr, buffer.length, PROT_READ, MAP_SHARED, m_fd, buffer.m.offset);
            if (start == MAP_FAILED)
                return errorText("mmap");
            m_buffers.push_back({start, buffer.length});
            if (xioctl(m_fd, VIDIOC_QBUF, &buffer) < 0)
                return errorText("VIDIOC_QBUF");
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(m_fd, VIDIOC_STREAMON, &type) < 0)
            return errorText("VIDIOC_STREAMON");
        m_streaming = true;
        return {};
    }

    // Waits for the next frame and copies it out; an error text on failure.
    std::string next(std::vector<uint8_t> &frame)
    {
        pollfd p{m_fd, POLLIN, 0};
        // poll returns 0 on timeout, and 10000 ms then reads as "no frame within 10 s".
        const int ready = poll(&p, 1, kFrameWaitMs);
        if (ready == 0)
            return "no frame within " + std::to_string(kFrameWaitMs / 1000) + " s";
        if (ready < 0)
            return errorText("poll");
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (xioctl(m_fd, VIDIOC_DQBUF, &buffer) < 0)
            return errorText("VIDIOC_DQBUF");
        // buffer.index names the mapped buffer the driver filled, and only its first bytesused
        // bytes are frame data.
        const auto *data = static_cast<const uint8_t *>(m_buffers[buffer.index].start);
        frame.assign(data, data + buffer.bytesused);
        // A buffer flagged as an error yields an empty frame, which fails the marker check, while
        // the buffer is still requeued.
        if (buffer.flags & V4L2_BUF_FLAG_ERROR)
            frame.clear();
        // Requeuing hands the buffer back to the driver; without it the queue would run dry after
        // the mapped buffers were used once.
        if (xioctl(m_fd, VIDIOC_QBUF, &buffer) < 0)
            return errorText("VIDIOC_QBUF");
        return {};
    }

private:
    struct Buffer {
        void *start;
        size_t length;
    };
    int m_fd;
    bool m_streaming = false;
    std::vector<Buffer> m_buffers;
};

// The frame counter the camera writes into the JPEG comment, or -1.
long frameNumber(const std::vector<uint8_t> &frame)
{
    // Searches the whole frame as text; sizeof minus one skips the prefix without its terminating
    // null, and atol reads the digits that follow.
    const std::string text(frame.begin(), frame.end());
    const size_t at = text.find(kFrameCommentPrefix);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + sizeof kFrameCommentPrefix - 1);
}

} // namespace

void checkMjpegFrames(Checklist &checks, const std::string &devicePath, int frameCount)
{
    MappedStream stream(devicePath);
    const std::string error = stream.start();
    if (!checks.check("stream: MJPEG streaming starts on " + devicePath, error.empty(), error))
        return;
    // Starting at -1 lets the first frame pass with any counter of 0 or more; after that counters
    // must strictly rise, though gaps are allowed.
    long previous = -1;
    for (int i = 0; i < frameCount; ++i) {
        std::vector<uint8_t> frame;
        const std::string failure = stream.next(frame);
        const std::string name = "stream: frame " + std::to_string(i + 1) + " dequeued";
        // The first failed dequeue ends the run, so the frames after it get no check lines.
        if (!failure.empty()) {
            checks.check(name, false, failure);
            return;
        }
        const size_t n = frame.size();
        // Requires at least 4 bytes, the start marker FF D8 at the front and the end marker FF D9
        // at the back.
        const bool isJpeg = n >= 4 && frame[0] == 0xFF && frame[1] == 0xD8 && frame[n - 2] == 0xFF &&
                            frame[n - 1] == 0xD9;
        const long number = frameNumber(frame);
        // The frame arrives in several payloads: put back together, it is
        // the very JPEG the camera wrote.
        const bool intact = number >= 0 && frame == frameJpeg(number);
        checks.check(name, isJpeg && number > previous && intact,
                     std::to_string(n) + " bytes, JPEG start/end markers " + (isJpeg ? "present" : "missing") +
                         ", camera frame " + std::to_string(number) + (intact ? ", intact" : ", not as sent"));
        previous = number;
    }
}

} // namespace rig
