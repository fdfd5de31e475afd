/*
 * Serves a simulated bar's preview as a stream of multipart JPEG parts. read() hands out the part
 * in progress across calls, then sleeps until a frame is due and the bar is not stalled.
 * takeNextFrame() re-encodes the picture only when its state changed, and otherwise sends the last
 * part again.
 */
#include "platform/sim/simpreviewstream.h"

#include "platform/multipartjpeg.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Integer microseconds: 1000000 / 30 gives 33333, so frames come a touch faster than exactly 30 a
// second.
const std::chrono::microseconds kFrameInterval(1000000 / SimPreviewStream::kFramesPerSecond);
// A stalled bar is asked again this often until the caller's time is up.
const std::chrono::milliseconds kStallPoll(10);

QByteArray encodeJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(SimPreviewStream::kJpegQuality);
    writer.write(image);
    return bytes;
}

}  // namespace

SimPreviewStream::SimPreviewStream(std::shared_ptr<simbar::SimBar> bar, SimSystem::Presence presence)
    : m_bar(std::move(bar))
    , m_presence(std::move(presence))
    , m_nextFrameDue(Clock::now())
{
}

bool SimPreviewStream::present() const
{
    return m_presence && *m_presence && m_bar->isAttached();
}

int SimPreviewStream::read(std::uint8_t* buffer, int size, int timeoutMs)
{
    // A part larger than the caller's buffer is handed out over several reads before any new frame
    // is taken.
    if (m_sent < m_frame.size())
        return copyOut(buffer, size);
    // Another holder only blocks a stream that has not started: once a frame has been encoded,
    // reads go on regardless.
    if (!m_encodedAny && !m_bar->streamHolder().empty()) {
        m_endReason = EBUSY;
        return -1;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Ends with m_endReason still ENODEV when the device's flag is cleared or the bar is
        // detached.
        if (!present())
            return -1;
        const Clock::time_point now = Clock::now();
        if (!m_bar->videoStalled() && now >= m_nextFrameDue) {
            // Late frames are not made up for: the pace restarts from now.
            m_nextFrameDue = std::max(m_nextFrameDue + kFrameInterval, now);
            takeNextFrame();
            return copyOut(buffer, size);
        }
        if (now >= deadline)
            return 0;
        // A stall gives no due time to wait for, so it is polled; otherwise sleep until the frame
        // is due, never past the deadline.
        const Clock::time_point wake = m_bar->videoStalled() ? now + kStallPoll : m_nextFrameDue;
        std::this_thread::sleep_until(std::min(wake, deadline));
    }
}

void SimPreviewStream::takeNextFrame()
{
    const BarPictureState state = BarPictureState::of(*m_bar, QDateTime::currentSecsSinceEpoch());
    // An unchanged state reuses the encoded part, so a still picture costs no JPEG encoding per
    // frame.
    if (!m_encodedAny || state != m_encodedState) {
        m_frame = MultipartJpeg::part(encodeJpeg(drawBarPicture(state, QSize(kWidth, kHeight))));
        m_encodedState = state;
        m_encodedAny = true;
    }
    m_sent = 0;
}

int SimPreviewStream::copyOut(std::uint8_t* buffer, int size)
{
    const int count = std::min(size, int(m_frame.size()) - m_sent);
    std::memcpy(buffer, m_frame.constData() + m_sent, size_t(count));
    m_sent += count;
    return count;
}
