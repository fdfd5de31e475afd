/*
 * Publishes a fake camera on a PipeWire daemon as a driving output stream on its own thread loop,
 * fed pictures by a timer. publish builds the loop, context, core connection, disarmed timer and
 * stream, offers one format and connects. The daemon's negotiation then calls onParamChanged,
 * which asks for buffers sized to the largest picture. onStateChanged arms the timer once
 * streaming, and each tick triggers onProcess, which copies the next picture into a dequeued
 * buffer. The test thread reads shared state only under the thread loop's lock, and unplug removes
 * the stream before the destructor stops the loop.
 */
#include "pipewiretestcamera.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <cstring>

PipeWireTestCamera::PipeWireTestCamera(const QList<QByteArray>& pictures, const QString& nodeName,
                                       const QString& v4l2Path, const QSize& rawSize, spa_video_format rawFormat)
    : m_pictures(pictures)
    , m_nodeName(nodeName)
    , m_v4l2Path(v4l2Path)
    , m_rawSize(rawSize)
    , m_rawFormat(rawFormat)
    , m_rawStride(rawSize.width() *
                  (rawFormat == SPA_VIDEO_FORMAT_YUY2 || rawFormat == SPA_VIDEO_FORMAT_UYVY ? 2 : 1))
{
    pw_init(nullptr, nullptr);
}

PipeWireTestCamera::~PipeWireTestCamera()
{
    // The stream and timer go first, while the loop still runs and its lock can be taken.
    unplug();
    // The loop thread stops before the core and context it dispatches for are freed; the loop
    // itself is destroyed last.
    if (m_loop)
        pw_thread_loop_stop(m_loop);
    if (m_core)
        pw_core_disconnect(m_core);
    if (m_context)
        pw_context_destroy(m_context);
    if (m_loop)
        pw_thread_loop_destroy(m_loop);
}

bool PipeWireTestCamera::publish()
{
    m_loop = pw_thread_loop_new("test-camera", nullptr);
    m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
    // On failure the members already set stay set, and the destructor frees them.
    if (pw_thread_loop_start(m_loop) < 0)
        return false;
    pw_thread_loop_lock(m_loop);
    m_core = pw_context_connect(m_context, nullptr, 0);
    if (!m_core) {
        pw_thread_loop_unlock(m_loop);
        return false;
    }
    // Created disarmed: nothing fires until onStateChanged sees the stream streaming.
    m_timer = pw_loop_add_timer(pw_thread_loop_get_loop(m_loop), &PipeWireTestCamera::onTimeout, this);
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_ROLE, "Camera", "device.vendor.id",
                          "0x1d6b", "device.product.id", "0x010e", "device.serial", "TEST0001", nullptr);
    pw_properties_set(props, PW_KEY_NODE_NAME, m_nodeName.toUtf8().constData());
    pw_properties_set(props, "api.v4l2.path", m_v4l2Path.toUtf8().constData());
    m_stream = pw_stream_new(m_core, "test-camera", props);
    m_events.version = PW_VERSION_STREAM_EVENTS;
    m_events.param_changed = &PipeWireTestCamera::onParamChanged;
    m_events.state_changed = &PipeWireTestCamera::onStateChanged;
    m_events.process = &PipeWireTestCamera::onProcess;
    pw_stream_add_listener(m_stream, &m_listener, &m_events, this);

    std::uint8_t buffer[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_rectangle size{1920, 1080};
    spa_fraction rate{30, 1};
    const spa_pod* format = nullptr;
    // An empty raw size picks 1920 x 1080 JPEG; otherwise the one raw format and size given.
    if (m_rawSize.isEmpty()) {
        format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_mjpg),
            SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
    } else {
        size = spa_rectangle{std::uint32_t(m_rawSize.width()), std::uint32_t(m_rawSize.height())};
        format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format, SPA_POD_Id(m_rawFormat), SPA_FORMAT_VIDEO_size,
            SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
    }
    // As a driver the stream sets its own pace, so frames come only when the timer triggers
    // onProcess; mapped buffers make datas[0].data writable memory.
    const int connected = pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                                            pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS),
                                            &format, 1);
    pw_thread_loop_unlock(m_loop);
    // Only the connect request is judged here; format negotiation happens later on the loop
    // thread.
    return connected >= 0;
}

void PipeWireTestCamera::unplug()
{
    // Nothing published or already unplugged: nothing to do, so the destructor may follow an
    // unplug.
    if (!m_loop || !m_stream)
        return;
    pw_thread_loop_lock(m_loop);
    // Disarms the timer before the stream goes; onTimeout also checks for a null stream.
    pw_loop_update_timer(pw_thread_loop_get_loop(m_loop), m_timer, nullptr, nullptr, false);
    pw_stream_destroy(m_stream);
    m_stream = nullptr;
    pw_thread_loop_unlock(m_loop);
}

int PipeWireTestCamera::picturesSent() const
{
    // m_sent is incremented on the loop thread, so it is read under the loop's lock.
    pw_thread_loop_lock(m_loop);
    const int sent = m_sent;
    pw_thread_loop_unlock(m_loop);
    return sent;
}

void PipeWireTestCamera::onParamChanged(void* data, uint32_t id, const spa_pod* param)
{
    auto* self = static_cast<PipeWireTestCamera*>(data);
    // Buffers are requested only for a fixed format; a null param clears the format.
    if (!param || id != SPA_PARAM_Format)
        return;
    // Every buffer fits the largest picture: pictures of 10 and 25 KB ask for 25 KB buffers.
    int largest = 0;
    for (const QByteArray& picture : self->m_pictures)
        largest = std::max(largest, int(picture.size()));
    std::uint8_t buffer[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
        SPA_POD_Int(largest), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(self->m_rawStride)));
    pw_stream_update_params(self->m_stream, &buffers, 1);
}

void PipeWireTestCamera::onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*)
{
    auto* self = static_cast<PipeWireTestCamera*>(data);
    pw_loop* loop = pw_thread_loop_get_loop(self->m_loop);
    if (state == PW_STREAM_STATE_STREAMING) {
        // The first tick comes 1 ns after arming, then one every 33 ms, about 30 a second.
        timespec first{0, 1};
        timespec interval{0, 33 * 1000 * 1000};
        pw_loop_update_timer(loop, self->m_timer, &first, &interval, false);
    } else {
        pw_loop_update_timer(loop, self->m_timer, nullptr, nullptr, false);
    }
}

void PipeWireTestCamera::onTimeout(void* data, uint64_t)
{
    auto* self = static_cast<PipeWireTestCamera*>(data);
    if (self->m_stream)
        pw_stream_trigger_process(self->m_stream);
}

void PipeWireTestCamera::onProcess(void* data)
{
    auto* self = static_cast<PipeWireTestCamera*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_stream);
    if (!buffer)
        return;
    spa_data& bytes = buffer->buffer->datas[0];
    const QByteArray& picture = self->m_pictures[self->m_next];
    // A picture that does not fit, or an unmapped buffer, is neither sent nor counted, and the
    // same picture is tried next time.
    if (bytes.data && bytes.maxsize >= std::uint32_t(picture.size())) {
        std::memcpy(bytes.data, picture.constData(), std::size_t(picture.size()));
        bytes.chunk->offset = 0;
        bytes.chunk->size = std::uint32_t(picture.size());
        bytes.chunk->stride = self->m_rawStride;
        // Pictures cycle in turn: with three, indices 0, 1, 2, 0 and so on.
        self->m_next = (self->m_next + 1) % self->m_pictures.size();
        ++self->m_sent;
    }
    pw_stream_queue_buffer(self->m_stream, buffer);
}
