#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <pipewire/pipewire.h>
#include <spa/param/video/raw.h>

// A camera published on a PipeWire daemon as its V4L2 monitor publishes
// one: a video source node with the camera's V4L2 path and USB identity in
// its properties, sending the given pictures in turn, 30 a second: 1920 x
// 1080 JPEG ones, or raw ones of `rawSize` in `rawFormat` (the node then
// offers only that format; its planes one after the other, unpadded).
class PipeWireTestCamera
{
public:
    PipeWireTestCamera(const QList<QByteArray>& pictures, const QString& nodeName, const QString& v4l2Path,
                       const QSize& rawSize = QSize(), spa_video_format rawFormat = SPA_VIDEO_FORMAT_YUY2);
    ~PipeWireTestCamera();

    // False when the daemon could not be reached.
    bool publish();
    // The camera goes away (unplugged): its node leaves the daemon.
    void unplug();
    int picturesSent() const;

private:
    static void onParamChanged(void* data, uint32_t id, const spa_pod* param);
    static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error);
    static void onProcess(void* data);
    static void onTimeout(void* data, uint64_t expirations);

    QList<QByteArray> m_pictures;
    QString m_nodeName;
    QString m_v4l2Path;
    QSize m_rawSize;
    spa_video_format m_rawFormat;
    int m_rawStride;  // bytes of the first plane's rows
    int m_next = 0;
    int m_sent = 0;
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_source* m_timer = nullptr;
    spa_hook m_listener{};
    pw_stream_events m_events{};
};
