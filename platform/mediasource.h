#pragma once

#include "platform/guid.h"
#include "platform/status.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Media sources of video-capture devices and the kernel-streaming topology
// through which the vendor extension unit is reached. Every call may fail
// with a status; the extension-unit logic logs and returns it.

// The property descriptor of a call on one topology node (KSP_NODE).
struct KsNodeProperty {
    static constexpr std::uint32_t FlagGet = 0x00000001;
    static constexpr std::uint32_t FlagSet = 0x00000002;
    static constexpr std::uint32_t FlagTopology = 0x10000000;

    Guid propertySet;
    std::uint32_t selector = 0;  // the property id: the extension unit's control selector
    std::uint32_t flags = 0;
    std::uint32_t nodeId = 0;
    std::uint32_t reserved = 0;
};

// Property calls on one node instance (IKsControl).
class KsControl {
public:
    virtual ~KsControl() = default;
    // For a set, `length` bytes are read from `buffer`; for a get, the
    // device's answer is written into it. `bytesReturned` is the count moved.
    virtual Status property(const KsNodeProperty& property, std::uint8_t* buffer, std::uint32_t length,
                            std::uint32_t& bytesReturned) = 0;
};

// An instance created for one topology node.
class KsNodeInstance {
public:
    virtual ~KsNodeInstance() = default;
    virtual Status queryControl(std::unique_ptr<KsControl>& control) = 0;
};

// The node list of a media source (IKsTopologyInfo).
class KsTopology {
public:
    virtual ~KsTopology() = default;
    virtual Status nodeCount(std::uint32_t& count) = 0;
    virtual Status nodeType(std::uint32_t node, Guid& type) = 0;
    virtual Status createNodeInstance(std::uint32_t node, std::unique_ptr<KsNodeInstance>& instance) = 0;
};

// An activated capture source.
class MediaSource {
public:
    virtual ~MediaSource() = default;
    // Opens the source for reading; the reader lives as long as the source.
    virtual Status createSourceReader() = 0;
    virtual Status queryTopology(std::unique_ptr<KsTopology>& topology) = 0;
};

// One enumerated capture device, not yet activated.
class MediaSourceActivation {
public:
    virtual ~MediaSourceActivation() = default;
    virtual Status friendlyName(QString& name) = 0;
    virtual Status symbolicLink(QString& link) = 0;
    virtual Status activate(std::unique_ptr<MediaSource>& source) = 0;
};

class MediaSourcePort {
public:
    virtual ~MediaSourcePort() = default;
    // The video-capture device sources in enumeration order; on failure the
    // list is left empty and the status says why.
    virtual Status enumerateVideoSources(std::vector<std::unique_ptr<MediaSourceActivation>>& devices) = 0;
};
