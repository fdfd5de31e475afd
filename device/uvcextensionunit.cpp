/*
 * Drives the camera's vendor extension unit through a media source. InitVideoDevice opens the
 * device whose link contains the id and whose name matches; every command after that travels as a
 * block through SetGetExtensionUnit. A command writes the command selector; a query sends its code
 * and then reads the reply selector, and each block carries a number from m_sequence.
 * SetGetExtensionUnit walks the source's topology to the first device-specific node on every call
 * and emits reInitUvc when the property call fails, so the owner can reopen. Release closes the
 * source and resets the device list, names and sequence.
 */
#include "device/uvcextensionunit.h"

#include "device/camerarefresh.h"
#include "device/failurelog.h"
#include "platform/knownguids.h"

#include <QDebug>

namespace {
constexpr char TransferFunction[] = "UVCExtensionUnit::SetGetExtensionUnit";
}  // namespace

// The port is held by address, not owned, so it must outlive the unit.
UVCExtensionUnit::UVCExtensionUnit(MediaSourcePort& port, QObject* parent)
    : QObject(parent)
    , m_port(&port)
{
}

UVCExtensionUnit::~UVCExtensionUnit()
{
    Release();
}

void UVCExtensionUnit::Release()
{
    // With the source gone, SetGetExtensionUnit returns NullPointer until InitVideoDevice succeeds
    // again.
    m_mediaSource.reset();
    m_devices.clear();
    m_friendlyName.clear();
    m_symbolicLink.clear();
    m_deviceCount = 0;
    // The sequence restarts, so the first block after a reopen carries 1.
    m_sequence = 0;
}

void UVCExtensionUnit::GetVideoDevices()
{
    m_devices.clear();
    m_deviceCount = 0;
    // A missing port is logged as a NullPointer failure. The count stays 0 on any failure, so
    // InitVideoDevice then finds no device.
    const Status result = m_port ? m_port->enumerateVideoSources(m_devices) : status::NullPointer;
    if (result != status::Ok) {
        logDeviceFailure("UVCExtensionUnit::GetVideoDevices", "Device enumeration", result);
        m_devices.clear();
        return;
    }
    m_deviceCount = static_cast<std::uint32_t>(m_devices.size());
}

void UVCExtensionUnit::GetVideoDeviceFriendlyNames(std::uint32_t index)
{
    // On failure the name is left empty, so it can only match an empty requested name.
    m_friendlyName.clear();
    const Status result = m_devices[index]->friendlyName(m_friendlyName);
    if (result != status::Ok) {
        logDeviceFailure("UVCExtensionUnit::GetVideoDeviceFriendlyNames", "Get video device friendly name", result);
        m_friendlyName.clear();
    }
}

void UVCExtensionUnit::GetVideoDevicePath(std::uint32_t index)
{
    // On failure the link is left empty and so contains no non-empty id.
    m_symbolicLink.clear();
    const Status result = m_devices[index]->symbolicLink(m_symbolicLink);
    if (result != status::Ok) {
        logDeviceFailure("UVCExtensionUnit::GetVideoDevicePath", "Get video device path", result);
        m_symbolicLink.clear();
    }
}

bool UVCExtensionUnit::InitVideoDevice(const QString& id, const QString& name)
{
    // An empty id is contained in every link: it would open whichever camera
    // of that name comes first.
    if (id.isEmpty()) return false;
    GetVideoDevices();
    for (std::uint32_t index = 0; index < m_deviceCount; ++index) {
        GetVideoDeviceFriendlyNames(index);
        qDebug().noquote() << "uvc camera index:" << index << " name:" << m_friendlyName;
        GetVideoDevicePath(index);
        qDebug().noquote() << "uvc path:" << m_symbolicLink;
        // The DirectShow identity: the device-instance segment of its path
        // and its exact friendly name.
        if (!m_symbolicLink.contains(id, Qt::CaseSensitive) || m_friendlyName != name) continue;

        // The first device that passes both tests is opened, even if a later one would match too.
        Status result = m_devices[index]->activate(m_mediaSource);
        if (result != status::Ok) {
            logDeviceFailure("UVCExtensionUnit::InitVideoDevice", "Activating video device", result);
            return false;
        }
        result = m_mediaSource->createSourceReader();
        if (result != status::Ok) {
            logDeviceFailure("UVCExtensionUnit::InitVideoDevice", "Creating video source reader", result);
            // A failed open leaves the unit closed: no transfer may reach a
            // camera the caller was told it could not open.
            m_mediaSource.reset();
            return false;
        }
        return true;
    }
    return false;
}

Status UVCExtensionUnit::FindExtensionNode(KsTopology* topology, std::uint32_t& node)
{
    // Only a negative count status is passed on; zero nodes, or no device-specific node, gives
    // Fail.
    if (topology == nullptr) return status::NullPointer;
    std::uint32_t count = 0;
    const Status countResult = topology->nodeCount(count);
    if (countResult < 0) return countResult;
    if (count == 0) return status::Fail;
    for (std::uint32_t index = 0; index < count; ++index) {
        Guid type;
        const Status typeResult = topology->nodeType(index, type);
        if (typeResult != status::Ok) return typeResult;
        if (type == knownguids::NodeTypeDevSpecific) {
            qDebug("found one ext uint node\n");
            node = index;
            return status::Ok;
        }
    }
    return status::Fail;
}

Status UVCExtensionUnit::SetGetExtensionUnit(const Guid& propertySet, std::uint32_t selector, std::uint32_t flags,
                                             std::uint8_t* buffer, std::uint32_t length,
                                             std::uint32_t& bytesReturned)
{
    if (!m_mediaSource) return status::NullPointer;
    // No device call is made while refresh skips requests, and the TimedOut returned here does not
    // emit reInitUvc.
    if (CameraRefresh::skipsRequests()) return status::TimedOut;

    std::unique_ptr<KsTopology> topology;
    // The topology, node instance and control are fetched anew on every transfer, so no node
    // handle outlives one call.
    Status result = m_mediaSource->queryTopology(topology);
    if (result != status::Ok) {
        logDeviceFailure(TransferFunction, "IMFMediaSource::QueryInterface(IKsTopologyInfo)", result);
        return result;
    }
    std::uint32_t node = 0;
    result = FindExtensionNode(topology.get(), node);
    if (result != status::Ok) {
        logDeviceFailure(TransferFunction, "FindExtensionNode", result);
        return result;
    }
    Guid nodeType;
    result = topology->nodeType(node, nodeType);
    if (result != status::Ok) {
        logDeviceFailure(TransferFunction, "IKsTopologyInfo->get_NodeType(...)", result);
        return result;
    }
    std::unique_ptr<KsNodeInstance> instance;
    result = topology->createNodeInstance(node, instance);
    if (result != status::Ok) {
        logDeviceFailure(TransferFunction, "ks_topology_info->CreateNodeInstance(...)", result);
        return result;
    }
    std::unique_ptr<KsControl> control;
    result = instance->queryControl(control);
    if (result != status::Ok) {
        logDeviceFailure(TransferFunction, "ks_topology_info->QueryInterface(...)", result);
        return result;
    }

    // The node found above addresses the property, and selector picks which control of the unit
    // the buffer goes to.
    const KsNodeProperty property{propertySet, selector, flags, node, 0};
    result = control->property(property, buffer, length, bytesReturned);
    CameraRefresh::noteResult(result);
    // The node handles go before anyone hears of a failure: the re-open that
    // answers reInitUvc() replaces the media source they came from.
    control.reset();
    instance.reset();
    topology.reset();
    if (result != status::Ok) {
        qDebug("Set FAIL REINITUVC");
        emit reInitUvc();
        logDeviceFailure(TransferFunction, "ks_control->KsProperty(...)", result);
    }
    return result;
}

std::uint8_t UVCExtensionUnit::nextSequence()
{
    // Counts 1 to 255 and then wraps: after 255 the next number is 0, then 1.
    if (++m_sequence > 255) m_sequence = 0;
    return static_cast<std::uint8_t>(m_sequence);
}

bool UVCExtensionUnit::transferBlock(xu::Selector selector, std::uint32_t flags, xu::Block& block)
{
    std::uint32_t bytesReturned = 0;
    return SetGetExtensionUnit(knownguids::ExtensionUnitPropertySet, selector, flags, block.data(),
                               static_cast<std::uint32_t>(block.size()), bytesReturned)
           == status::Ok;
}

bool UVCExtensionUnit::SendCommand(std::uint8_t code, std::uint16_t argument)
{
    // Layout: code, sequence, low byte and high byte of the argument, then zeros; argument 0x0102
    // goes out as 2, 1.
    xu::Block block{code, nextSequence(), static_cast<std::uint8_t>(argument),
                    static_cast<std::uint8_t>(argument >> 8), 0, 0, 0, 0};
    return transferBlock(xu::SelectorCommand, FlagsSet, block);
}

bool UVCExtensionUnit::QueryCommand(std::uint8_t code, xu::Block& reply)
{
    // A query is two transfers with two sequence numbers: the code is first sent as a command,
    // then the reply selector is read with a block that carries the same code.
    if (!SendCommand(code)) return false;
    xu::Block block{code, nextSequence(), 0, 0, 0, 0, 0, 0};
    if (!transferBlock(xu::SelectorReply, FlagsGet, block)) return false;
    // reply is written only when both transfers succeed.
    reply = block;
    return true;
}

bool UVCExtensionUnit::EnterUpgradeMode()
{
    // Sent as it stands, without a sequence number, to its own selector.
    xu::Block block = xu::UpgradeEntryCode;
    return transferBlock(xu::SelectorUpgradeEntry, FlagsSet, block);
}
