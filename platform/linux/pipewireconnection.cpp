/*
 * Keeps a PipeWire connection on its own loop thread and mirrors the registry's video source nodes
 * and all of its devices. open starts the loop and attaches the core and registry listeners under
 * the loop lock. Each node or device the registry announces is bound, so its full properties
 * arrive in info events, and a removal drops it. sync asks the core for a done event and waits for
 * it in slices; roundTrip does this twice. cameras then merges each node with its device's USB
 * identity, and it must be called under the lock.
 */
#include "platform/linux/pipewireconnection.h"

#include <QDebug>

#include <spa/utils/result.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

QString property(const spa_dict* props, const char* key)
{
    const char* value = props ? spa_dict_lookup(props, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

void initialisePipeWire()
{
    static std::once_flag once;
    // pw_init runs once per process, however many connections are opened.
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

QString pipeWireHexId(QString id)
{
    // " 0x1D6B" becomes "1d6b"; an id without the prefix only loses its case and surrounding
    // spaces.
    id = id.trimmed().toLower();
    return id.startsWith(QLatin1String("0x")) ? id.mid(2) : id;
}

PipeWireConnection::~PipeWireConnection()
{
    // The loop thread is stopped first, so no callback runs while the proxies, registry, core and
    // context are torn down in reverse order of creation.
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

std::unique_ptr<PipeWireConnection> PipeWireConnection::open()
{
    initialisePipeWire();
    // Each early return below destroys the partly built connection, and its destructor skips
    // members left null.
    std::unique_ptr<PipeWireConnection> connection(new PipeWireConnection);
    connection->m_loop = pw_thread_loop_new("oria-pipewire", nullptr);
    if (!connection->m_loop)
        return nullptr;
    connection->m_context = pw_context_new(pw_thread_loop_get_loop(connection->m_loop), nullptr, 0);
    if (!connection->m_context || pw_thread_loop_start(connection->m_loop) < 0)
        return nullptr;
    // Holding the lock keeps the loop thread from delivering events before the listeners are
    // attached. The lock is destroyed before the connection, so it is released before the caller
    // gets it.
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

bool PipeWireConnection::roundTrip(int timeoutMs, const std::function<bool()>& stopped)
{
    // The first answer comes after the objects, the second after the
    // properties of those bound meanwhile.
    return sync(timeoutMs, stopped) && sync(timeoutMs, stopped);
}

bool PipeWireConnection::sync(int timeoutMs, const std::function<bool()>& stopped)
{
    Locked lock(*this);
    // The new sequence number is kept so that onDone accepts only the answer to this request.
    m_syncSeq = pw_core_sync(m_core, PW_ID_CORE, m_syncSeq);
    m_synced = false;
    // waited counts slices, not real time: 1000 ms allows at most 20 waits of 50 ms. The timed
    // wait releases the loop lock while it waits, so callbacks can run and signal.
    for (int waited = 0; !m_synced && !m_broken && waited < timeoutMs; waited += kWaitSliceMs) {
        if (stopped && stopped())
            return false;
        timespec until{};
        pw_thread_loop_get_time(m_loop, &until, std::int64_t(kWaitSliceMs) * SPA_NSEC_PER_MSEC);
        pw_thread_loop_timed_wait_full(m_loop, &until);
    }
    // A broken connection or a timeout leaves m_synced false.
    return m_synced;
}

std::vector<PipeWireCameraNode> PipeWireConnection::cameras() const
{
    std::vector<PipeWireCameraNode> cameras;
    for (const std::unique_ptr<Global>& node : m_globals) {
        if (!node->isNode || node->mediaClass != QLatin1String("Video/Source"))
            continue;
        PipeWireCameraNode camera = node->camera;
        for (const std::unique_ptr<Global>& device : m_globals) {
            // A device is matched when its global id equals the node's device.id. It fills only
            // the fields the node left empty, so a node without a serial takes its device's.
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

bool PipeWireConnection::nodePresent(unsigned id) const
{
    for (const std::unique_ptr<Global>& global : m_globals)
        if (global->isNode && global->camera.id == id)
            return true;
    return false;
}

void PipeWireConnection::Global::describe(const spa_dict* props)
{
    // Every field is rewritten from the new properties, so a key missing from them leaves its
    // field empty.
    mediaClass = property(props, PW_KEY_MEDIA_CLASS);
    camera.name = property(props, PW_KEY_NODE_NAME);
    camera.v4l2Path = property(props, "api.v4l2.path");
    camera.vendorId = pipeWireHexId(property(props, "device.vendor.id"));
    camera.productId = pipeWireHexId(property(props, "device.product.id"));
    camera.serial = property(props, "device.serial");
    bool numeric = false;
    const unsigned device = property(props, PW_KEY_DEVICE_ID).toUInt(&numeric);
    // A missing or non-numeric device.id keeps the previous deviceId, which starts as
    // SPA_ID_INVALID.
    if (numeric)
        deviceId = device;
}

// An info event carries the properties only when they changed: one that
// tells a change of state (another program starting to read the camera)
// must not wipe them.
void PipeWireConnection::onNodeInfo(void* data, const pw_node_info* info)
{
    if (info->change_mask & PW_NODE_CHANGE_MASK_PROPS)
        static_cast<Global*>(data)->describe(info->props);
}

void PipeWireConnection::onDeviceInfo(void* data, const pw_device_info* info)
{
    if (info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS)
        static_cast<Global*>(data)->describe(info->props);
}

void PipeWireConnection::onGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                                  const spa_dict* props)
{
    auto* self = static_cast<PipeWireConnection*>(data);
    const bool isNode = std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0;
    const bool isDevice = std::strcmp(type, PW_TYPE_INTERFACE_Device) == 0;
    // Nodes other than video sources are ignored. Every device is kept, so cameras can look up a
    // node's device.
    if (isNode && property(props, PW_KEY_MEDIA_CLASS) != QLatin1String("Video/Source"))
        return;
    if (!isNode && !isDevice)
        return;
    // Held by pointer, so the listener hook and the data pointer given to PipeWire keep their
    // addresses when m_globals grows.
    auto global = std::make_unique<Global>();
    global->isNode = isNode;
    global->camera.id = id;
    global->describe(props);
    global->proxy = static_cast<pw_proxy*>(
        pw_registry_bind(self->m_registry, id, type, isNode ? PW_VERSION_NODE : PW_VERSION_DEVICE, 0));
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

void PipeWireConnection::onGlobalRemove(void* data, uint32_t id)
{
    auto* self = static_cast<PipeWireConnection*>(data);
    for (auto it = self->m_globals.begin(); it != self->m_globals.end();) {
        // Nodes and devices share one space of global ids, so a match removes either kind.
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

void PipeWireConnection::onDone(void* data, uint32_t id, int seq)
{
    auto* self = static_cast<PipeWireConnection*>(data);
    // Done events for other sequences, such as the answer to an earlier sync that timed out, are
    // ignored.
    if (id == PW_ID_CORE && seq == self->m_syncSeq) {
        self->m_synced = true;
        pw_thread_loop_signal(self->m_loop, false);
    }
}

void PipeWireConnection::onError(void* data, uint32_t id, int, int res, const char* message)
{
    auto* self = static_cast<PipeWireConnection*>(data);
    // Only core errors matter. Of those, just EPIPE marks the connection broken; the others are
    // only logged.
    if (id != PW_ID_CORE)
        return;
    qDebug().noquote() << "PipeWire:" << QString::fromUtf8(message) << spa_strerror(res);
    if (res == -EPIPE) {  // the daemon went away
        self->m_broken = true;
        if (self->changed)
            self->changed();
        // Wakes a waiting sync so that it sees m_broken at once instead of at the end of its
        // slice.
        pw_thread_loop_signal(self->m_loop, false);
    }
}

const pw_core_events PipeWireConnection::kCoreEvents = [] {
    // Value-initialised, so every callback not set here stays null.
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = &PipeWireConnection::onDone;
    events.error = &PipeWireConnection::onError;
    return events;
}();

const pw_node_events PipeWireConnection::kNodeEvents = [] {
    pw_node_events events{};
    events.version = PW_VERSION_NODE_EVENTS;
    events.info = &PipeWireConnection::onNodeInfo;
    return events;
}();

const pw_device_events PipeWireConnection::kDeviceEvents = [] {
    pw_device_events events{};
    events.version = PW_VERSION_DEVICE_EVENTS;
    events.info = &PipeWireConnection::onDeviceInfo;
    return events;
}();

const pw_registry_events PipeWireConnection::kRegistryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global = &PipeWireConnection::onGlobal;
    events.global_remove = &PipeWireConnection::onGlobalRemove;
    return events;
}();
