#pragma once

#include "platform/mediasource.h"

#include <vector>

// A topology whose nodes are a list of node types: it counts them, names
// their types and refuses a node outside the list. What a node's instance is,
// and whether the device is still there, is the implementation's.
class ListedTopology : public KsTopology {
public:
    explicit ListedTopology(std::vector<Guid> nodeTypes);

    Status nodeCount(std::uint32_t& count) override;
    Status nodeType(std::uint32_t node, Guid& type) override;
    Status createNodeInstance(std::uint32_t node, std::unique_ptr<KsNodeInstance>& instance) override;

protected:
    // status::NotConnected once the device is gone: every call then fails so.
    virtual Status reachable() const { return status::Ok; }
    virtual std::unique_ptr<KsNodeInstance> instanceOf(const Guid& nodeType) = 0;

private:
    std::vector<Guid> m_nodeTypes;
};
