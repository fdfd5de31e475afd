/*
 * Connects a PipeWire capture stream to one camera node and turns the pictures the daemon delivers
 * into bytes the preview reads. The constructor offers MJPEG first and the layouts of kRawLayouts
 * second. onParamChanged records which one the daemon picked and a raw picture's byte sizes, and
 * onProcess copies each buffer into a short queue, wrapping JPEG ones as multipart parts. read
 * hands queued pictures out in pieces of the caller's size, and waitForFormat blocks until the
 * format is known. The callbacks run on the connection's thread and the readers on another, so the
 * format, queue and end reason sit under m_mutex, and each new picture, format or end wakes
 * m_arrived.
 */
#include "platform/linux/pipewirestream.h"

#include "platform/multipartjpeg.h"

#include <QDebug>

#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Pictures kept for the preview while it decodes one: older ones go.
const std::size_t kQueuedPictures = 2;

// The raw layouts taken from a node without MJPEG, the first preferred, as
// FFmpeg's "rawvideo" input names them. Each comes as one block, its planes
// one after the other.
struct RawLayout {
    spa_video_format format;
    // Handed to FFmpeg through Format::pixelFormat once the daemon agrees on this layout.
    const char* ffmpegName;
    std::uint32_t lumaBytes;  // per pixel of the first plane
    bool halfChroma;          // chroma planes at half width and height, after the luma plane
};
// Order matters: the first entry is also the default of the offer built in rawFormats.
const RawLayout kRawLayouts[] = {
    {SPA_VIDEO_FORMAT_YUY2, "yuyv422", 2, false},
    {SPA_VIDEO_FORMAT_UYVY, "uyvy422", 2, false},
    {SPA_VIDEO_FORMAT_I420, "yuv420p", 1, true},
    {SPA_VIDEO_FORMAT_NV12, "nv12", 1, true},
};

// Null for a format not in the table, which leaves the stream's format as it was.
const RawLayout* rawLayout(std::uint32_t format)
{
    for (const RawLayout& layout : kRawLayouts)
        if (layout.format == format)
            return &layout;
    return nullptr;
}

// A source's EnumFormat for raw pictures of any of kRawLayouts.
const spa_pod* rawFormats(spa_pod_builder* builder, spa_rectangle* size, spa_rectangle* smallest,
                          spa_rectangle* largest, spa_fraction* rate, spa_fraction* slowest, spa_fraction* fastest)
{
    spa_pod_frame object{}, choice{};
    spa_pod_builder_push_object(builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
    // An SPA enum choice lists its default before its alternatives, so the preferred layout is
    // written twice: once as the default and once among the options.
    spa_pod_builder_prop(builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_builder_push_choice(builder, &choice, SPA_CHOICE_Enum, 0);
    spa_pod_builder_id(builder, kRawLayouts[0].format);  // the default
    for (const RawLayout& layout : kRawLayouts)
        spa_pod_builder_id(builder, layout.format);
    spa_pod_builder_pop(builder, &choice);
    // The same size and rate ranges as the MJPEG offer, so either format can be agreed at the same
    // picture sizes.
    spa_pod_builder_add(builder, SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(size, smallest, largest),
                        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(rate, slowest, fastest), 0);
    // Popping the outer frame closes the object; the pod lives in the builder's buffer, so that
    // buffer must outlive its use.
    return static_cast<const spa_pod*>(spa_pod_builder_pop(builder, &object));
}

}  // namespace

PipeWireStream::PipeWireStream(std::unique_ptr<PipeWireConnection> connection, const PipeWireCameraNode& node)
    : m_connection(std::move(connection))
    , m_nodeId(node.id)
{
    // Held for the whole setup, as endLocked and the listener calls expect the connection's lock
    // or its thread.
    PipeWireConnection::Locked lock(*m_connection);
    // A broken connection or the node's disappearance ends the stream with ENODEV, which read
    // reports as -1 once the queued pictures are gone.
    m_connection->changed = [this] {
        if (m_connection->broken() || !m_connection->nodePresent(m_nodeId))
            endLocked(ENODEV);
    };
    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_APP_NAME, "VelQuarin Oria",
                                             PW_KEY_NODE_NAME, "oria-preview", nullptr);
    // Targets the chosen node by its name; with AUTOCONNECT below the daemon links the stream to
    // it.
    pw_properties_set(props, PW_KEY_TARGET_OBJECT, node.name.toUtf8().constData());
    m_stream = pw_stream_new(m_connection->core(), "oria-preview", props);
    // m_stream stays null, which the destructor checks before destroying it.
    if (!m_stream) {
        endLocked(ENOMEM);
        return;
    }
    // this is the callbacks' data pointer, so the object must stay where it is while the stream
    // exists.
    pw_stream_add_listener(m_stream, &m_listener, &kEvents, this);

    // MJPEG first, as the capture device is asked; raw pictures where the
    // node has no MJPEG.
    std::uint8_t buffer[1024];
    // Both offers are built in this stack buffer and formats points into it, so it must stay in
    // scope until pw_stream_connect has taken them.
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    // Defaults of 1920x1080 at 30/1, within any size up to 8192x8192 and any rate up to 1000/1.
    spa_rectangle size{1920, 1080}, smallest{1, 1}, largest{8192, 8192};
    spa_fraction rate{30, 1}, slowest{0, 1}, fastest{1000, 1};
    const spa_pod* formats[2];
    formats[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_mjpg),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
    formats[1] = rawFormats(&builder, &size, &smallest, &largest, &rate, &slowest, &fastest);
    // MAP_BUFFERS has each buffer mapped, so onProcess can read datas[0].data directly.
    const int connected =
        pw_stream_connect(m_stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                          pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), formats, 2);
    // pw_stream_connect returns a negative errno, so its negation becomes the end reason.
    if (connected < 0)
        endLocked(-connected);
}

PipeWireStream::~PipeWireStream()
{
    {
        PipeWireConnection::Locked lock(*m_connection);
        // Cleared first, so a change arriving during destruction no longer calls into this object.
        m_connection->changed = nullptr;
        // Destroyed under the lock, so no callback runs against the stream while it goes.
        if (m_stream)
            pw_stream_destroy(m_stream);
    }
    m_connection.reset();  // stops its thread: no callback comes after this
}

int PipeWireStream::read(std::uint8_t* buffer, int size, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A waiting caller waits only when no picture is partly read; otherwise the rest of m_pending
    // comes back at once.
    if (m_pending.isEmpty()) {
        m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return !m_pictures.empty() || m_endReason != 0; });
        // Queued pictures are drained before an end is reported: 0 means the timeout passed with
        // nothing, -1 that the stream has ended.
        if (m_pictures.empty())
            return m_endReason != 0 ? -1 : 0;
        // onProcess drops only queued pictures, never m_pending, so a part is never cut off in the
        // middle of being read.
        m_pending = std::move(m_pictures.front());
        m_pictures.pop_front();
        m_offset = 0;
    }
    // Example: a 5000-byte part read with size 4096 gives 4096 bytes, then 904 on the next call,
    // which clears m_pending so the following call takes the next picture.
    const int count = qMin(size, int(m_pending.size()) - m_offset);
    std::memcpy(buffer, m_pending.constData() + m_offset, std::size_t(count));
    m_offset += count;
    if (m_offset >= m_pending.size())
        m_pending.clear();
    return count;
}

int PipeWireStream::endReason() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_endReason;
}

PipeWireStream::Format PipeWireStream::waitForFormat(int timeoutMs, const std::function<bool()>& stopped)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits in slices of kWaitSliceMs so `stopped` is asked between them; waited counts slices,
    // not real time, so a wake-up that cuts a slice short still counts it whole.
    for (int waited = 0; m_format.layout == Layout::None && m_endReason == 0 && waited < timeoutMs;
         waited += PipeWireConnection::kWaitSliceMs) {
        if (stopped && stopped())
            break;
        m_arrived.wait_for(lock, std::chrono::milliseconds(PipeWireConnection::kWaitSliceMs));
    }
    // A copy made under the lock.
    return m_format;
}

void PipeWireStream::endLocked(int reason)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the first reason is kept, so a later ENODEV does not hide an earlier EIO.
    if (m_endReason == 0)
        m_endReason = reason;
    // Wakes both read and waitForFormat, so each sees the end.
    m_arrived.notify_all();
}

void PipeWireStream::onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error)
{
    auto* self = static_cast<PipeWireStream*>(data);
    if (state == PW_STREAM_STATE_ERROR) {
        qDebug().noquote() << "PipeWire stream:" << QString::fromUtf8(error ? error : "error");
        self->endLocked(EIO);
    } else if (state == PW_STREAM_STATE_UNCONNECTED && self->m_wasStreaming) {
        self->endLocked(ENODEV);
    } else if (state == PW_STREAM_STATE_STREAMING) {
        // Set and read only on the daemon's thread, so it needs no m_mutex.
        self->m_wasStreaming = true;
    }
}

void PipeWireStream::onParamChanged(void* data, uint32_t id, const spa_pod* param)
{
    auto* self = static_cast<PipeWireStream*>(data);
    std::uint32_t mediaType = 0, subtype = 0;
    // Only a Format param that parses is handled; anything else leaves the last format in place.
    if (!param || id != SPA_PARAM_Format || spa_format_parse(param, &mediaType, &subtype) < 0)
        return;
    std::lock_guard<std::mutex> lock(self->m_mutex);
    spa_video_info_raw raw{};
    const RawLayout* layout = nullptr;
    if (subtype == SPA_MEDIA_SUBTYPE_mjpg) {
        // For MJPEG only the layout changes; size and pixel format keep whatever they held.
        self->m_format.layout = Layout::Jpeg;
    } else if (subtype == SPA_MEDIA_SUBTYPE_raw && spa_format_video_raw_parse(param, &raw) >= 0 &&
               (layout = rawLayout(raw.format))) {
        // Example: I420 at 640x480 gives rows of 640 bytes and a luma plane of 307200, plus two
        // 320x240 chroma planes of 76800 each, 460800 in all; YUY2 at 640x480 gives rows of 1280
        // and 614400 bytes; odd sizes round the chroma up, 641 wide giving 321 columns.
        const std::uint32_t width = raw.size.width, height = raw.size.height;
        self->m_format = Format{Layout::Raw, QSize(int(width), int(height)), QLatin1String(layout->ffmpegName)};
        self->m_rawRowBytes = width * layout->lumaBytes;
        self->m_rawPictureBytes = self->m_rawRowBytes * height;
        if (layout->halfChroma)
            self->m_rawPictureBytes += 2 * ((width + 1) / 2) * ((height + 1) / 2);
    }
    // Wakes waitForFormat even for an unusable format, which then sees layout still None and waits
    // on.
    self->m_arrived.notify_all();
}

void PipeWireStream::onProcess(void* data)
{
    auto* self = static_cast<PipeWireStream*>(data);
    // A null dequeue means no buffer is ready, and then nothing is queued back.
    pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_stream);
    if (!buffer)
        return;
    // Only the first data block is read, as each layout taken comes as one block.
    const spa_data& bytes = buffer->buffer->datas[0];
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // A raw picture goes whole or not at all (its rows unpadded), so that
    // the pictures stay in step with their size.
    const Layout layout = self->m_format.layout;
    // JPEG sizes vary, so any chunk is taken; a raw one needs at least m_rawPictureBytes, with
    // rows of exactly m_rawRowBytes, a stride of 0 counting as unpadded. With layout None nothing
    // is taken.
    const bool whole = layout == Layout::Jpeg ||
                       (layout == Layout::Raw && bytes.chunk && bytes.chunk->size >= self->m_rawPictureBytes &&
                        (bytes.chunk->stride == 0 || std::uint32_t(bytes.chunk->stride) == self->m_rawRowBytes));
    // Offset plus size is summed in 64 bits, so it cannot wrap before being compared with the
    // mapped size.
    if (whole && bytes.data && bytes.chunk && bytes.chunk->size > 0 &&
        std::uint64_t(bytes.chunk->offset) + bytes.chunk->size <= bytes.maxsize) {
        const char* start = static_cast<const char*>(bytes.data) + bytes.chunk->offset;
        // With two pictures already queued the oldest goes, so a preview that falls behind gets
        // the newest ones.
        if (self->m_pictures.size() >= kQueuedPictures)
            self->m_pictures.pop_front();
        // Raw pictures are cut to exactly m_rawPictureBytes, dropping any tail the chunk carries,
        // so each one read out has the size its format gives.
        self->m_pictures.push_back(layout == Layout::Jpeg
                                       ? MultipartJpeg::part(QByteArray(start, int(bytes.chunk->size)))
                                       : QByteArray(start, int(self->m_rawPictureBytes)));
        self->m_arrived.notify_all();
    }
    // Each dequeued buffer goes back, taken or not, so the daemon can fill it again.
    pw_stream_queue_buffer(self->m_stream, buffer);
}

// Built once by a lambda, so only the three handled events are set and the rest stay null; version
// tells the daemon which layout of the struct it gets.
const pw_stream_events PipeWireStream::kEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = &PipeWireStream::onStateChanged;
    events.param_changed = &PipeWireStream::onParamChanged;
    events.process = &PipeWireStream::onProcess;
    return events;
}();
