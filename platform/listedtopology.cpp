/*
 * Each call first asks reachable() and returns its failure unchanged, so a departed device fails
 * every call alike. A node index is checked against the list of types, and an instance is built by
 * the subclass's instanceOf from that node's type. With three types, indexes 0 to 2 are valid and
 * 3 gives InvalidArgument.
 */
#include "platform/listedtopology.h"

ListedTopology::ListedTopology(std::vector<Guid> nodeTypes)
    : m_nodeTypes(std::move(nodeTypes))
{
}

Status ListedTopology::nodeCount(std::uint32_t& count)
{
    if (const Status result = reachable(); result != status::Ok) return result;
    count = static_cast<std::uint32_t>(m_nodeTypes.size());
    return status::Ok;
}

Status ListedTopology::nodeType(std::uint32_t node, Guid& type)
{
    if (const Status result = reachable(); result != status::Ok) return result;
    if (node >= m_nodeTypes.size()) return status::InvalidArgument;
    type = m_nodeTypes[node];
    return status::Ok;
}

Status ListedTopology::createNodeInstance(std::uint32_t node, std::unique_ptr<KsNodeInstance>& instance)
{
    if (const Status result = reachable(); result != status::Ok) return result;
    if (node >= m_nodeTypes.size()) return status::InvalidArgument;
    instance = instanceOf(m_nodeTypes[node]);
    return status::Ok;
}
