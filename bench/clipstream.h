#pragma once

#include "platform/videoinput.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>

// A recorded clip played to the preview as the simulated bar streams its
// pictures (each a MultipartJpeg part): every frame once, then the end of
// the stream. Paced at a frame rate, or as fast as it is read; a stalled
// stream delivers nothing from the given frame on.
class ClipStream : public PreviewByteSource {
public:
    ClipStream(const QList<QByteArray>& frames, int framesPerSecond, int stallAtFrame = -1);

    int read(std::uint8_t* buffer, int size, int timeoutMs) override;

    // Frames handed out completely so far (any thread).
    int framesSent() const { return m_framesSent; }

private:
    using Clock = std::chrono::steady_clock;

    QList<QByteArray> m_parts;  // the frames as the stream's parts
    int m_framesPerSecond;
    int m_stallAtFrame;
    int m_frame = 0;
    int m_sent = 0;
    std::atomic<int> m_framesSent{0};
    Clock::time_point m_start;
    bool m_started = false;
};
