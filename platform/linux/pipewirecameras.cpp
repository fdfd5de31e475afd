#include "platform/linux/pipewirecameras.h"

#include "platform/multipartjpeg.h"
#include "platform/videoinput.h"

#include <QByteArray>
#include <QDebug>
#include <QSize>

#include <pipewire/pipewire.h>
#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// One wait for the daemon before `stopped` is asked again.
const int kWaitSliceMs = 50;
// Finding the nodes: the daemon answers within milliseconds when it runs.
const int kListTimeoutMs = 1000;
// Pictures kept for the preview while it decodes one: older ones go.
const std::size_t kQueuedPictures = 2;
// The daemon and the stream agree on a format within milliseconds once the
// session manager has linked them.
const int kFormatTimeoutMs = 5000;

QString property(const spa_dict* props, const char* key)
{
    const char* value = props ? spa_dict_lookup(props, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// "0x1d6b" (PipeWire's form) or "1d6b" (sysfs'): lower-case hex digits.
QString hexId(QString id)
{
    id = id.trimmed().toLower();
    return id.startsWith(QLatin1String("0x")) ? id.mid(2) : id;
}

void initialisePipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// A connection to the user's daemon on a thread of its own, and what its
// registry says about video sources and their devices. Its callbacks run
// on that thread with the loop's lock held; the others take the lock.
class Connection {
public:
    ~Connection()
    {
        if (m_loop)
            pw_thread_loop_stop(m_loop);
        for (const std::unique_ptr<Global>& global : m_globals)
            pw_proxy_destroy(global->proxy);
        if (m_registry)
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(m_registry));
        if (m_core)
            pw_core_disconnect(m_core);
        if (m_context)
            pw_context_destroy(m_context);
        if (m_loop)
            pw_thread_loop_destroy(m_loop);
    }

    // Null when no daemon runs for this user.
    static std::unique_ptr<Connection> open()
    {
        initialisePipeWire();
        std::unique_ptr<Connection> connection(new Connection);
        connection->m_loop = pw_thread_loop_new("oria-pipewire", nullptr);
        if (!connection->m_loop)
            return nullptr;
        connection->m_context = pw_context_new(pw_thread_loop_get_loop(connection->m_loop), nullptr, 0);
        if (!connection->m_context || pw_thread_loop_start(connection->m_loop) < 0)
            return nullptr;
        Locked lock(*connection);
        connection->m_core = pw_context_connect(connection->m_context, nullptr, 0);
        if (!connection->m_core)
            return nullptr;
        pw_core_add_listener(connection->m_core, &connection->m_coreListener, &kCoreEvents, connection.get());
        connection->m_registry = pw_core_get_registry(connection->m_core, PW_VERSION_REGISTRY, 0);
        pw_registry_add_listener(connection->m_registry, &connection->m_registryListener, &kRegistryEvents,
                                 connection.get());
        return connection;
    }

    struct Locked {
        explicit Locked(Connection& c) : loop(c.m_loop) { pw_thread_loop_lock(loop); }
        ~Locked() { pw_thread_loop_unlock(loop); }
        pw_thread_loop* loop;
    };

    // Waits until the daemon has told every object it had at the call and
    // their properties. False at the time limit, a stop or a broken
    // connection.
    bool roundTrip(int timeoutMs, const std::function<bool()>& stopped)
    {
        // The first answer comes after the objects, the second after the
        // properties of those bound meanwhile.
        return sync(timeoutMs, stopped) && sync(timeoutMs, stopped);
    }

    bool sync(int timeoutMs, const std::function<bool()>& stopped)
    {
        Locked lock(*this);
        m_syncSeq = pw_core_sync(m_core, PW_ID_CORE, m_syncSeq);
        m_synced = false;
        for (int waited = 0; !m_synced && !m_broken && waited < timeoutMs; waited += kWaitSliceMs) {
            if (stopped && stopped())
                return false;
            timespec until{};
            pw_thread_loop_get_time(m_loop, &until, std::int64_t(kWaitSliceMs) * SPA_NSEC_PER_MSEC);
            pw_thread_loop_timed_wait_full(m_loop, &until);
        }
        return m_synced;
    }

    // The video sources with their devices' USB identity. Under the lock.
    std::vector<PipeWireCameraNode> cameras() const
    {
        std::vector<PipeWireCameraNode> cameras;
        for (const std::unique_ptr<Global>& node : m_globals) {
            if (!node->isNode || node->mediaClass != QLatin1String("Video/Source"))
                continue;
            PipeWireCameraNode camera = node->camera;
            for (const std::unique_ptr<Global>& device : m_globals) {
                if (device->isNode || device->camera.id != node->deviceId)
                    continue;
                if (camera.vendorId.isEmpty())
                    camera.vendorId = device->camera.vendorId;
                if (camera.productId.isEmpty())
                    camera.productId = device->camera.productId;
                if (camera.serial.isEmpty())
                    camera.serial = device->camera.serial;
            }
            cameras.push_back(camera);
        }
        return cameras;
    }

    bool nodePresent(unsigned id) const
    {
        for (const std::unique_ptr<Global>& global : m_globals)
            if (global->isNode && global->camera.id == id)
                return true;
        return false;
    }
    bool broken() const { return m_broken; }
    pw_core* core() const { return m_core; }
    pw_thread_loop* loop() const { return m_loop; }

    // Called, under the lock, when a node goes or the connection breaks.
    std::function<void()> changed;

private:
    Connection() = default;

    // A node or device, bound for its whole properties (the registry tells
    // only a few of them).
    struct Global {
        bool isNode = false;
        pw_proxy* proxy = nullptr;
        spa_hook listener{};
        QString mediaClass;
        PipeWireCameraNode camera;
        unsigned deviceId = SPA_ID_INVALID;

        void describe(const spa_dict* props)
        {
            mediaClass = property(props, PW_KEY_MEDIA_CLASS);
            camera.name = property(props, PW_KEY_NODE_NAME);
            camera.v4l2Path = property(props, "api.v4l2.path");
            camera.vendorId = hexId(property(props, "device.vendor.id"));
            camera.productId = hexId(property(props, "device.product.id"));
            camera.serial = property(props, "device.serial");
            bool numeric = false;
            const unsigned device = property(props, PW_KEY_DEVICE_ID).toUInt(&numeric);
            if (numeric)
                deviceId = device;
        }
    };

    // An info event carries the properties only when they changed: one
    // that tells a change of state (another program starting to read the
    // camera) must not wipe them.
    static void onNodeInfo(void* data, const pw_node_info* info)
    {
        if (info->change_mask & PW_NODE_CHANGE_MASK_PROPS)
            static_cast<Global*>(data)->describe(info->props);
    }
    static void onDeviceInfo(void* data, const pw_device_info* info)
    {
        if (info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS)
            static_cast<Global*>(data)->describe(info->props);
    }

    static void onGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props)
    {
        auto* self = static_cast<Connection*>(data);
        const bool isNode = std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0;
        const bool isDevice = std::strcmp(type, PW_TYPE_INTERFACE_Device) == 0;
        if (isNode && property(props, PW_KEY_MEDIA_CLASS) != QLatin1String("Video/Source"))
            return;
        if (!isNode && !isDevice)
            return;
        auto global = std::make_unique<Global>();
        global->isNode = isNode;
        global->camera.id = id;
        global->describe(props);
        global->proxy = static_cast<pw_proxy*>(pw_registry_bind(
            self->m_registry, id, type, isNode ? PW_VERSION_NODE : PW_VERSION_DEVICE, 0));
        if (!global->proxy)
            return;
        if (isNode)
            pw_node_add_listener(reinterpret_cast<pw_node*>(global->proxy), &global->listener, &kNodeEvents,
                                 global.get());
        else
            pw_device_add_listener(reinterpret_cast<pw_device*>(global->proxy), &global->listener, &kDeviceEvents,
                                   global.get());
        self->m_globals.push_back(std::move(global));
    }

    static void onGlobalRemove(void* data, uint32_t id)
    {
        auto* self = static_cast<Connection*>(data);
        for (auto it = self->m_globals.begin(); it != self->m_globals.end();) {
            if ((*it)->camera.id == id) {
                pw_proxy_destroy((*it)->proxy);
                it = self->m_globals.erase(it);
            } else {
                ++it;
            }
        }
        if (self->changed)
            self->changed();
    }

    static void onDone(void* data, uint32_t id, int seq)
    {
        auto* self = static_cast<Connection*>(data);
        if (id == PW_ID_CORE && seq == self->m_syncSeq) {
            self->m_synced = true;
            pw_thread_loop_signal(self->m_loop, false);
        }
    }

    static void onError(void* data, uint32_t id, int, int res, const char* message)
    {
        auto* self = static_cast<Connection*>(data);
        if (id != PW_ID_CORE)
            return;
        qDebug().noquote() << "PipeWire:" << QString::fromUtf8(message) << spa_strerror(res);
        if (res == -EPIPE) {  // the daemon went away
            self->m_broken = true;
            if (self->changed)
                self->changed();
            pw_thread_loop_signal(self->m_loop, false);
        }
    }

    static constexpr pw_core_events kCoreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = &Connection::onDone;
        events.error = &Connection::onError;
        return events;
    }();
    static constexpr pw_node_events kNodeEvents = [] {
        pw_node_events events{};
        events.version = PW_VERSION_NODE_EVENTS;
        events.info = &Connection::onNodeInfo;
        return events;
    }();
    static constexpr pw_device_events kDeviceEvents = [] {
        pw_device_events events{};
        events.version = PW_VERSION_DEVICE_EVENTS;
        events.info = &Connection::onDeviceInfo;
        return events;
    }();
    static constexpr pw_registry_events kRegistryEvents = [] {
        pw_registry_events events{};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global = &Connection::onGlobal;
        events.global_remove = &Connection::onGlobalRemove;
        return events;
    }();

    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_registry* m_registry = nullptr;
    spa_hook m_coreListener{};
    spa_hook m_registryListener{};
    int m_syncSeq = 0;
    bool m_synced = false;
    bool m_broken = false;
    std::vector<std::unique_ptr<Global>> m_globals;
};

// One node's pictures for the preview: MJPEG ones as MultipartJpeg parts,
// or, from a node that offers raw pictures only, YUY2 ones back to back.
class Stream : public PreviewByteSource {
public:
    enum class Layout { None, Jpeg, Raw };

    Stream(std::unique_ptr<Connection> connection, const PipeWireCameraNode& node)
        : m_connection(std::move(connection))
        , m_nodeId(node.id)
    {
        Connection::Locked lock(*m_connection);
        m_connection->changed = [this] {
            if (m_connection->broken() || !m_connection->nodePresent(m_nodeId))
                endLocked(ENODEV);
        };
        pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                 PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_APP_NAME, "VelQuarin Oria",
                                                 PW_KEY_NODE_NAME, "oria-preview", nullptr);
        pw_properties_set(props, PW_KEY_TARGET_OBJECT, node.name.toUtf8().constData());
        m_stream = pw_stream_new(m_connection->core(), "oria-preview", props);
        if (!m_stream) {
            endLocked(ENOMEM);
            return;
        }
        pw_stream_add_listener(m_stream, &m_listener, &kEvents, this);

        // MJPEG first, as the capture device is asked; raw YUY2 where the
        // node has no MJPEG.
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_rectangle size{1920, 1080}, smallest{1, 1}, largest{8192, 8192};
        spa_fraction rate{30, 1}, slowest{0, 1}, fastest{1000, 1};
        const spa_pod* formats[2];
        formats[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_mjpg),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
        formats[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_YUY2), SPA_FORMAT_VIDEO_size,
            SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest), SPA_FORMAT_VIDEO_framerate,
            SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
        const int connected =
            pw_stream_connect(m_stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                              pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), formats, 2);
        if (connected < 0)
            endLocked(-connected);
    }

    ~Stream() override
    {
        {
            Connection::Locked lock(*m_connection);
            m_connection->changed = nullptr;
            if (m_stream)
                pw_stream_destroy(m_stream);
        }
        m_connection.reset();  // stops its thread: no callback comes after this
    }

    int read(std::uint8_t* buffer, int size, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_pending.isEmpty()) {
            m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return !m_pictures.empty() || m_endReason != 0; });
            if (m_pictures.empty())
                return m_endReason != 0 ? -1 : 0;
            m_pending = std::move(m_pictures.front());
            m_pictures.pop_front();
            m_offset = 0;
        }
        const int count = qMin(size, int(m_pending.size()) - m_offset);
        std::memcpy(buffer, m_pending.constData() + m_offset, std::size_t(count));
        m_offset += count;
        if (m_offset >= m_pending.size())
            m_pending.clear();
        return count;
    }

    int endReason() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_endReason;
    }

    // The format the daemon and the stream agreed on; None when none came
    // within `timeoutMs`, at a stop or at the stream's end.
    Layout waitForFormat(int timeoutMs, const std::function<bool()>& stopped, QSize* size)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (int waited = 0; m_layout == Layout::None && m_endReason == 0 && waited < timeoutMs;
             waited += kWaitSliceMs) {
            if (stopped && stopped())
                break;
            m_arrived.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs));
        }
        *size = m_size;
        return m_layout;
    }

private:
    // On the daemon's thread, or under its lock.
    void endLocked(int reason)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_endReason == 0)
            m_endReason = reason;
        m_arrived.notify_all();
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error)
    {
        auto* self = static_cast<Stream*>(data);
        if (state == PW_STREAM_STATE_ERROR) {
            qDebug().noquote() << "PipeWire stream:" << QString::fromUtf8(error ? error : "error");
            self->endLocked(EIO);
        } else if (state == PW_STREAM_STATE_UNCONNECTED && self->m_wasStreaming) {
            self->endLocked(ENODEV);
        } else if (state == PW_STREAM_STATE_STREAMING) {
            self->m_wasStreaming = true;
        }
    }

    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Stream*>(data);
        std::uint32_t mediaType = 0, subtype = 0;
        if (!param || id != SPA_PARAM_Format || spa_format_parse(param, &mediaType, &subtype) < 0)
            return;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        spa_video_info_raw raw{};
        if (subtype == SPA_MEDIA_SUBTYPE_mjpg) {
            self->m_layout = Layout::Jpeg;
        } else if (subtype == SPA_MEDIA_SUBTYPE_raw && spa_format_video_raw_parse(param, &raw) >= 0 &&
                   raw.format == SPA_VIDEO_FORMAT_YUY2) {
            self->m_layout = Layout::Raw;
            self->m_size = QSize(int(raw.size.width), int(raw.size.height));
        }
        self->m_arrived.notify_all();
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<Stream*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_stream);
        if (!buffer)
            return;
        const spa_data& bytes = buffer->buffer->datas[0];
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // A raw picture goes whole or not at all (its rows unpadded), so
        // that the pictures stay in step with their size.
        const std::uint32_t rawSize = std::uint32_t(self->m_size.width()) * std::uint32_t(self->m_size.height()) * 2;
        const std::uint32_t rowBytes = std::uint32_t(self->m_size.width()) * 2;
        const bool whole = self->m_layout == Layout::Jpeg ||
                           (self->m_layout == Layout::Raw && bytes.chunk && bytes.chunk->size >= rawSize &&
                            (bytes.chunk->stride == 0 || std::uint32_t(bytes.chunk->stride) == rowBytes));
        if (whole && bytes.data && bytes.chunk && bytes.chunk->size > 0 &&
            std::uint64_t(bytes.chunk->offset) + bytes.chunk->size <= bytes.maxsize) {
            const char* start = static_cast<const char*>(bytes.data) + bytes.chunk->offset;
            if (self->m_pictures.size() >= kQueuedPictures)
                self->m_pictures.pop_front();
            self->m_pictures.push_back(self->m_layout == Layout::Jpeg
                                           ? MultipartJpeg::part(QByteArray(start, int(bytes.chunk->size)))
                                           : QByteArray(start, int(rawSize)));
            self->m_arrived.notify_all();
        }
        pw_stream_queue_buffer(self->m_stream, buffer);
    }

    static constexpr pw_stream_events kEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &Stream::onStateChanged;
        events.param_changed = &Stream::onParamChanged;
        events.process = &Stream::onProcess;
        return events;
    }();

    std::unique_ptr<Connection> m_connection;
    unsigned m_nodeId;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
    bool m_wasStreaming = false;  // the daemon's thread's

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    Layout m_layout = Layout::None;
    QSize m_size;  // of the raw pictures
    std::deque<QByteArray> m_pictures;
    QByteArray m_pending;  // the part being read out
    int m_offset = 0;
    int m_endReason = 0;
};

}  // namespace

PipeWireCameraList listPipeWireCameras(int timeoutMs, const std::function<bool()>& stopped)
{
    PipeWireCameraList list;
    std::unique_ptr<Connection> connection = Connection::open();
    if (!connection)
        return list;
    list.daemonFound = true;
    if (connection->roundTrip(timeoutMs, stopped)) {
        Connection::Locked lock(*connection);
        list.nodes = connection->cameras();
    }
    return list;
}

const PipeWireCameraNode* findCameraNode(const PipeWireCameraList& list, const PipeWireCameraMatch& camera)
{
    if (!camera.v4l2Path.isEmpty())
        for (const PipeWireCameraNode& node : list.nodes)
            if (node.v4l2Path == camera.v4l2Path)
                return &node;
    if (camera.vendorId.isEmpty() || camera.productId.isEmpty())
        return nullptr;
    for (const PipeWireCameraNode& node : list.nodes)
        if (node.vendorId == hexId(camera.vendorId) && node.productId == hexId(camera.productId) &&
            (camera.serial.isEmpty() || node.serial == camera.serial))
            return &node;
    return nullptr;
}

SharedCameraLookup openPipeWireCamera(const PipeWireCameraMatch& camera, const std::function<bool()>& stopped)
{
    SharedCameraLookup lookup;
    std::unique_ptr<Connection> connection = Connection::open();
    if (!connection)
        return lookup;
    lookup.daemonFound = true;
    if (!connection->roundTrip(kListTimeoutMs, stopped))
        return lookup;
    PipeWireCameraList list;
    {
        Connection::Locked lock(*connection);
        list.nodes = connection->cameras();
    }
    const PipeWireCameraNode* node = findCameraNode(list, camera);
    if (!node)
        return lookup;
    lookup.node = node->name;
    auto stream = std::make_shared<Stream>(std::move(connection), *node);
    QSize size;
    const Stream::Layout layout = stream->waitForFormat(kFormatTimeoutMs, stopped, &size);
    if (stream->endReason() != 0) {
        lookup.error = QString::fromLocal8Bit(std::strerror(stream->endReason()));
    } else if (layout == Stream::Layout::Jpeg) {
        lookup.format = QString::fromLatin1(MultipartJpeg::kInputFormat);
        lookup.stream = std::move(stream);
    } else if (layout == Stream::Layout::Raw) {
        lookup.format = QStringLiteral("rawvideo");
        lookup.options = {{QStringLiteral("pixel_format"), QStringLiteral("yuyv422")},
                          {QStringLiteral("video_size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())},
                          {QStringLiteral("framerate"), QStringLiteral("30")}};
        lookup.stream = std::move(stream);
    } else {
        lookup.error = QStringLiteral("no format agreed (MJPEG or YUY2)");
    }
    return lookup;
}
