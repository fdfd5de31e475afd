/*
 * Presents each plugged simulated bar as a video source whose topology leads to the bar's
 * extension unit. enumerateVideoSources makes one activation per plugged device with a bar. From
 * it come the media source, then the topology, then a node instance, then a control, each holding
 * a copy of the same SourceLink. Every step checks alive() first and answers NotConnected once the
 * device's presence reads false, so handles taken before an unplug fail rather than reach the bar.
 */
#include "platform/sim/simmediasource.h"

#include "platform/knownguids.h"
#include "platform/listedtopology.h"
#include "platform/sim/simsystem.h"

namespace {

constexpr Status SetNotFound = static_cast<Status>(0x80070492);  // ERROR_SET_NOT_FOUND

// The nodes of a UVC camera's topology, in the order the class driver lists
// them; a bar has its extension unit between the processing unit and the
// streaming output.
const Guid NodeTypeCameraTerminal{0xDFF229E5, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
const Guid NodeTypeProcessing{0xDFF229E6, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
const Guid NodeTypeStreaming{0xDFF229E1, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

std::vector<Guid> topologyOf(const simbar::SimBar& bar)
{
    // Without an extension unit no node has the device-specific type, so no node instance can
    // reach xuSet or xuGet.
    if (bar.hasExtensionUnit())
        return {NodeTypeCameraTerminal, NodeTypeProcessing, knownguids::NodeTypeDevSpecific, NodeTypeStreaming};
    return {NodeTypeCameraTerminal, NodeTypeProcessing, NodeTypeStreaming};
}

// Shared by every handle taken from one activated source.
struct SourceLink {
    std::shared_ptr<simbar::SimBar> bar;
    SimSystem::Presence presence;
    bool alive() const { return *presence; }
};

class SimKsControl : public KsControl {
public:
    SimKsControl(SourceLink link, bool isExtensionUnit)
        : m_link(std::move(link)), m_isExtensionUnit(isExtensionUnit)
    {
    }

    Status property(const KsNodeProperty& property, std::uint8_t* buffer, std::uint32_t length,
                    std::uint32_t& bytesReturned) override
    {
        // Zeroed first so every failure path reports no bytes.
        bytesReturned = 0;
        if (!m_link.alive()) return status::NotConnected;
        // Only the extension-unit node answers, and only for its property set; any other node or
        // set gets SetNotFound.
        if (!m_isExtensionUnit || property.propertySet != knownguids::ExtensionUnitPropertySet) return SetNotFound;
        const auto selector = static_cast<std::uint8_t>(property.selector);
        // Set is tested before Get, so a request carrying both flags is treated as a set.
        if (property.flags & KsNodeProperty::FlagSet) return m_link.bar->xuSet(selector, buffer, length);
        if (!(property.flags & KsNodeProperty::FlagGet)) return status::InvalidArgument;
        const Status result = m_link.bar->xuGet(selector, buffer, length);
        // On success the whole requested length counts as returned.
        if (result == status::Ok) bytesReturned = length;
        return result;
    }

private:
    SourceLink m_link;
    bool m_isExtensionUnit;
};

class SimNodeInstance : public KsNodeInstance {
public:
    SimNodeInstance(SourceLink link, bool isExtensionUnit)
        : m_link(std::move(link)), m_isExtensionUnit(isExtensionUnit)
    {
    }

    Status queryControl(std::unique_ptr<KsControl>& control) override
    {
        if (!m_link.alive()) return status::NotConnected;
        control = std::make_unique<SimKsControl>(m_link, m_isExtensionUnit);
        return status::Ok;
    }

private:
    SourceLink m_link;
    bool m_isExtensionUnit;
};

class SimTopology : public ListedTopology {
public:
    explicit SimTopology(SourceLink link)
        : ListedTopology(topologyOf(*link.bar)), m_link(std::move(link))
    {
    }

private:
    Status reachable() const override { return m_link.alive() ? status::Ok : status::NotConnected; }

    std::unique_ptr<KsNodeInstance> instanceOf(const Guid& nodeType) override
    {
        // Every node type gets an instance; only the device-specific one gets controls that reach
        // the bar.
        return std::make_unique<SimNodeInstance>(m_link, nodeType == knownguids::NodeTypeDevSpecific);
    }

    SourceLink m_link;
};

class SimMediaSource : public MediaSource {
public:
    explicit SimMediaSource(SourceLink link)
        : m_link(std::move(link))
    {
    }

    // A source reader succeeds whenever the device is still present; nothing else is checked.
    Status createSourceReader() override { return m_link.alive() ? status::Ok : status::NotConnected; }

    Status queryTopology(std::unique_ptr<KsTopology>& topology) override
    {
        if (!m_link.alive()) return status::NotConnected;
        topology = std::make_unique<SimTopology>(m_link);
        return status::Ok;
    }

private:
    SourceLink m_link;
};

class SimActivation : public MediaSourceActivation {
public:
    // Name and link are copied here, so friendlyName and symbolicLink keep answering after an
    // unplug; only activate checks presence.
    explicit SimActivation(const SimSystem::Device& device)
        : m_name(device.mediaFoundationName), m_link(device.symbolicLink()), m_source{device.bar, device.presence}
    {
    }

    Status friendlyName(QString& name) override
    {
        name = m_name;
        return status::Ok;
    }

    Status symbolicLink(QString& link) override
    {
        link = m_link;
        return status::Ok;
    }

    Status activate(std::unique_ptr<MediaSource>& source) override
    {
        if (!m_source.alive()) return status::NotConnected;
        source = std::make_unique<SimMediaSource>(m_source);
        return status::Ok;
    }

private:
    QString m_name;
    QString m_link;
    SourceLink m_source;
};

}  // namespace

SimMediaSourcePort::SimMediaSourcePort(const SimSystem& system)
    : m_system(system)
{
}

Status SimMediaSourcePort::enumerateVideoSources(std::vector<std::unique_ptr<MediaSourceActivation>>& devices)
{
    // Cleared first, so the result lists only the devices plugged at this call.
    devices.clear();
    for (const SimSystem::Device& device : m_system.devices())
        if (device.isPlugged() && device.bar) devices.push_back(std::make_unique<SimActivation>(device));
    return status::Ok;
}
