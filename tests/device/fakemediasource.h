/*
 * Scripts the media-source port for tests: FakeMediaWorld holds the devices, the statuses to
 * return, the node types and queued property results and replies, and every fake keeps a reference
 * to that one world, so the test fills it before the calls and reads it afterwards, and it must
 * outlive them. Enumeration yields one FakeActivation per device index; activating one records the
 * index and yields a FakeMediaSource, whose topology reports node types and makes node instances,
 * whose control answers property calls from the queues. A status other than Ok for enumeration,
 * activation, topology, node instance or control ends that step before its object is made.
 */
#pragma once

#include "platform/knownguids.h"
#include "platform/mediasource.h"

#include <QByteArray>

#include <deque>
#include <vector>

// A scripted media-source port: devices, a topology and the results of the
// property calls are set up by the test, every property call is recorded.
struct FakeMediaWorld {
    struct Device {
        QString name;
        QString link;
        // Each device's statuses are what friendlyName, symbolicLink, activate and the activated
        // source's createSourceReader return for it.
        Status nameStatus = status::Ok;
        Status linkStatus = status::Ok;
        Status activateStatus = status::Ok;
        Status readerStatus = status::Ok;
    };
    struct Call {
        KsNodeProperty property;
        // The buffer's contents as the caller passed them, all length bytes, taken before any
        // reply is copied in.
        QByteArray sent;
    };

    Status enumerateStatus = status::Ok;
    std::vector<Device> devices;
    // Stays -1 until an activate succeeds, then holds the index of the latest device activated.
    int activated = -1;

    Status topologyStatus = status::Ok;
    // nodeCount writes the node count before returning this status, so the count is set even when
    // the call fails.
    Status nodeCountStatus = status::Ok;
    // By default the topology has a single node, of the device-specific type.
    std::vector<Guid> nodes{knownguids::NodeTypeDevSpecific};
    Status instanceStatus = status::Ok;
    Status controlStatus = status::Ok;

    std::deque<Status> results;     // one per property call; Ok when empty
    // A reply is consumed only by a Get call whose result is Ok; Set calls and failing calls leave
    // the queue as it is.
    std::deque<QByteArray> replies; // what gets answer, in order
    std::vector<Call> calls;
};

class FakeKsControl : public KsControl {
public:
    explicit FakeKsControl(FakeMediaWorld& world) : m_world(world) {}
    Status property(const KsNodeProperty& property, std::uint8_t* buffer, std::uint32_t length,
                    std::uint32_t& bytesReturned) override
    {
        // Recorded before the result is drawn, so calls that are scripted to fail appear in calls
        // too.
        m_world.calls.push_back({property, QByteArray(reinterpret_cast<const char*>(buffer), int(length))});
        Status result = status::Ok;
        if (!m_world.results.empty()) {
            result = m_world.results.front();
            m_world.results.pop_front();
        }
        if (result == status::Ok && (property.flags & KsNodeProperty::FlagGet) && !m_world.replies.empty()) {
            const QByteArray reply = m_world.replies.front();
            m_world.replies.pop_front();
            // At most length bytes are copied: a 4-byte reply into an 8-byte buffer overwrites the
            // first 4 and leaves the rest as sent, yet bytesReturned reports 8; without a reply
            // bytesReturned is left untouched.
            std::copy(reply.begin(), reply.begin() + qMin<int>(reply.size(), int(length)), buffer);
            bytesReturned = length;
        }
        return result;
    }

private:
    FakeMediaWorld& m_world;
};

class FakeNodeInstance : public KsNodeInstance {
public:
    explicit FakeNodeInstance(FakeMediaWorld& world) : m_world(world) {}
    Status queryControl(std::unique_ptr<KsControl>& control) override
    {
        if (m_world.controlStatus != status::Ok) return m_world.controlStatus;
        control = std::make_unique<FakeKsControl>(m_world);
        return status::Ok;
    }

private:
    FakeMediaWorld& m_world;
};

class FakeTopology : public KsTopology {
public:
    explicit FakeTopology(FakeMediaWorld& world) : m_world(world) {}
    Status nodeCount(std::uint32_t& count) override
    {
        count = std::uint32_t(m_world.nodes.size());
        return m_world.nodeCountStatus;
    }
    Status nodeType(std::uint32_t node, Guid& type) override
    {
        // An index at or past the node list's size returns InvalidArgument and leaves type
        // unchanged.
        if (node >= m_world.nodes.size()) return status::InvalidArgument;
        type = m_world.nodes[node];
        return status::Ok;
    }
    // The node index is ignored: every instance, and every control made from it, works on the same
    // world.
    Status createNodeInstance(std::uint32_t, std::unique_ptr<KsNodeInstance>& instance) override
    {
        if (m_world.instanceStatus != status::Ok) return m_world.instanceStatus;
        instance = std::make_unique<FakeNodeInstance>(m_world);
        return status::Ok;
    }

private:
    FakeMediaWorld& m_world;
};

class FakeMediaSource : public MediaSource {
public:
    // The reader status is copied when the device is activated, so changing the device's
    // readerStatus afterwards does not reach this source.
    FakeMediaSource(FakeMediaWorld& world, Status readerStatus) : m_world(world), m_readerStatus(readerStatus) {}
    Status createSourceReader() override { return m_readerStatus; }
    Status queryTopology(std::unique_ptr<KsTopology>& topology) override
    {
        if (m_world.topologyStatus != status::Ok) return m_world.topologyStatus;
        topology = std::make_unique<FakeTopology>(m_world);
        return status::Ok;
    }

private:
    FakeMediaWorld& m_world;
    Status m_readerStatus;
};

class FakeActivation : public MediaSourceActivation {
public:
    FakeActivation(FakeMediaWorld& world, int index) : m_world(world), m_index(index) {}
    Status friendlyName(QString& name) override
    {
        name = device().name;
        // The name is written out even when the scripted status is a failure.
        return device().nameStatus;
    }
    Status symbolicLink(QString& link) override
    {
        link = device().link;
        return device().linkStatus;
    }
    Status activate(std::unique_ptr<MediaSource>& source) override
    {
        if (device().activateStatus != status::Ok) return device().activateStatus;
        m_world.activated = m_index;
        source = std::make_unique<FakeMediaSource>(m_world, device().readerStatus);
        return status::Ok;
    }

private:
    // Reads the world's device entry afresh on each call, so edits the test makes between calls
    // are seen; the index must stay within devices.
    const FakeMediaWorld::Device& device() const { return m_world.devices[m_index]; }
    FakeMediaWorld& m_world;
    int m_index;
};

class FakeMediaSourcePort : public MediaSourcePort {
public:
    explicit FakeMediaSourcePort(FakeMediaWorld& world) : m_world(world) {}
    Status enumerateVideoSources(std::vector<std::unique_ptr<MediaSourceActivation>>& devices) override
    {
        if (m_world.enumerateStatus != status::Ok) return m_world.enumerateStatus;
        // Activations are appended to the caller's vector, whose earlier entries stay.
        for (int i = 0; i < int(m_world.devices.size()); ++i)
            devices.push_back(std::make_unique<FakeActivation>(m_world, i));
        return status::Ok;
    }

private:
    FakeMediaWorld& m_world;
};
