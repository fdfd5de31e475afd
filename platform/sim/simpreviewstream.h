#pragma once

#include "platform/sim/barpicture.h"
#include "platform/sim/simsystem.h"
#include "platform/videoinput.h"

#include <QByteArray>

#include <chrono>
#include <memory>

// The simulated bar's capture stream: JPEG frames of its picture one after
// another, each a MultipartJpeg part, paced at 30 per second. A frame is
// encoded only when the picture changes; otherwise the last one is sent
// again. The stream ends when the bar is unplugged and delivers nothing
// while the bar's video is stalled. While another program holds the bar's
// stream, it ends before its first byte (EBUSY).
class SimPreviewStream : public PreviewByteSource {
public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;
    static constexpr int kFramesPerSecond = 30;
    static constexpr int kJpegQuality = 85;

    SimPreviewStream(std::shared_ptr<simbar::SimBar> bar, SimSystem::Presence presence);

    int read(std::uint8_t* buffer, int size, int timeoutMs) override;
    int endReason() const override { return m_endReason; }

private:
    using Clock = std::chrono::steady_clock;

    bool present() const;
    void takeNextFrame();
    int copyOut(std::uint8_t* buffer, int size);

    std::shared_ptr<simbar::SimBar> m_bar;
    SimSystem::Presence m_presence;
    Clock::time_point m_nextFrameDue;
    BarPictureState m_encodedState;
    bool m_encodedAny = false;
    QByteArray m_frame;  // the part being sent
    int m_sent = 0;      // bytes of it already read
    int m_endReason = ENODEV;
};
