#pragma once

#include "platform/linux/pipewireconnection.h"
#include "platform/videoinput.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>

// One PipeWire node's pictures for the preview: MJPEG ones as MultipartJpeg
// parts, or, from a node that offers raw pictures only, those back to back
// in one of the layouts FFmpeg's "rawvideo" input reads (YUY2, UYVY, I420,
// NV12).
class PipeWireStream : public PreviewByteSource {
public:
    enum class Layout { None, Jpeg, Raw };

    // What the daemon and the stream agreed on.
    struct Format {
        Layout layout = Layout::None;
        QSize size;           // of raw pictures
        QString pixelFormat;  // FFmpeg's name for the raw pictures' layout: "yuyv422"
    };

    PipeWireStream(std::unique_ptr<PipeWireConnection> connection, const PipeWireCameraNode& node);
    ~PipeWireStream() override;

    int read(std::uint8_t* buffer, int size, int timeoutMs) override;
    int endReason() const override;

    // The agreed format; its layout None when none came within
    // `timeoutMs`, at a stop or at the stream's end.
    Format waitForFormat(int timeoutMs, const std::function<bool()>& stopped);

private:
    // On the daemon's thread, or under its lock.
    void endLocked(int reason);

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error);
    static void onParamChanged(void* data, uint32_t id, const spa_pod* param);
    static void onProcess(void* data);
    static const pw_stream_events kEvents;

    std::unique_ptr<PipeWireConnection> m_connection;
    unsigned m_nodeId;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
    bool m_wasStreaming = false;  // the daemon's thread's

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    Format m_format;
    std::uint32_t m_rawRowBytes = 0;      // of the first plane, unpadded
    std::uint32_t m_rawPictureBytes = 0;  // every plane, unpadded
    std::deque<QByteArray> m_pictures;
    QByteArray m_pending;  // the part being read out
    int m_offset = 0;
    int m_endReason = 0;
};
