#pragma once

#include "platform/linux/pipewirecameras.h"

#include <pipewire/pipewire.h>

#include <functional>
#include <memory>
#include <vector>

// A connection to the user's PipeWire daemon on a thread of its own, and
// what its registry says about video sources and their devices. Its
// callbacks run on that thread with the loop's lock held; the others take
// the lock.
class PipeWireConnection {
public:
    // One wait for the daemon before `stopped` is asked again.
    static constexpr int kWaitSliceMs = 50;

    ~PipeWireConnection();

    // Null when no daemon runs for this user.
    static std::unique_ptr<PipeWireConnection> open();

    struct Locked {
        explicit Locked(PipeWireConnection& c) : loop(c.m_loop) { pw_thread_loop_lock(loop); }
        ~Locked() { pw_thread_loop_unlock(loop); }
        pw_thread_loop* loop;
    };

    // Waits until the daemon has told every object it had at the call and
    // their properties. False at the time limit, a stop or a broken
    // connection.
    bool roundTrip(int timeoutMs, const std::function<bool()>& stopped);

    // The video sources with their devices' USB identity. Under the lock.
    std::vector<PipeWireCameraNode> cameras() const;

    bool nodePresent(unsigned id) const;
    bool broken() const { return m_broken; }
    pw_core* core() const { return m_core; }

    // Called, under the lock, when a node goes or the connection breaks.
    std::function<void()> changed;

private:
    PipeWireConnection() = default;

    // A node or device, bound for its whole properties (the registry tells
    // only a few of them).
    struct Global {
        bool isNode = false;
        pw_proxy* proxy = nullptr;
        spa_hook listener{};
        QString mediaClass;
        PipeWireCameraNode camera;
        unsigned deviceId = SPA_ID_INVALID;

        void describe(const spa_dict* props);
    };

    bool sync(int timeoutMs, const std::function<bool()>& stopped);

    static void onNodeInfo(void* data, const pw_node_info* info);
    static void onDeviceInfo(void* data, const pw_device_info* info);
    static void onGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props);
    static void onGlobalRemove(void* data, uint32_t id);
    static void onDone(void* data, uint32_t id, int seq);
    static void onError(void* data, uint32_t id, int, int res, const char* message);

    static const pw_core_events kCoreEvents;
    static const pw_node_events kNodeEvents;
    static const pw_device_events kDeviceEvents;
    static const pw_registry_events kRegistryEvents;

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

// "0x1d6b" (PipeWire's form) or "1d6b" (sysfs'): lower-case hex digits.
QString pipeWireHexId(QString id);
