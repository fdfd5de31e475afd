/*
 * Serves the clip's frames, each turned into a stream part once at construction, to the preview
 * reader piece by piece. Each read copies as much of the current part as fits, moves to the next
 * frame once a part is fully copied, and returns -1 after the last frame. Pacing is checked only
 * when a part begins, measured from the first read.
 */
#include "bench/clipstream.h"

#include "platform/multipartjpeg.h"

#include <algorithm>
#include <cstring>
#include <thread>

ClipStream::ClipStream(const QList<QByteArray>& frames, int framesPerSecond, int stallAtFrame)
    : m_framesPerSecond(framesPerSecond)
    , m_stallAtFrame(stallAtFrame)
{
    m_parts.reserve(frames.size());
    for (const QByteArray& jpeg : frames)
        m_parts.append(MultipartJpeg::part(jpeg));
}

int ClipStream::read(std::uint8_t* buffer, int size, int timeoutMs)
{
    if (!m_started) {
        m_start = Clock::now();
        m_started = true;
    }
    if (m_frame >= m_parts.size())
        return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // At the stalled frame every read waits out its whole timeout and returns 0, so no later frame
    // is ever delivered.
    if (m_frame == m_stallAtFrame) {
        std::this_thread::sleep_until(deadline);
        return 0;
    }
    if (m_framesPerSecond > 0 && m_sent == 0) {
        // For example, frame 45 at 30 frames per second is due 1.5 s after the first read.
        const Clock::time_point due = m_start + std::chrono::microseconds(1000000LL * m_frame / m_framesPerSecond);
        // If the frame is due after this read's timeout, the read returns 0 and the next read
        // tries the same frame again.
        if (due > deadline) {
            std::this_thread::sleep_until(deadline);
            return 0;
        }
        std::this_thread::sleep_until(due);
    }
    const QByteArray& part = m_parts[m_frame];
    const int count = std::min(size, int(part.size()) - m_sent);
    std::memcpy(buffer, part.constData() + m_sent, size_t(count));
    m_sent += count;
    if (m_sent == part.size()) {
        m_sent = 0;
        ++m_frame;
        ++m_framesSent;
    }
    return count;
}
