#include "platform/linux/linuxmediasources.h"

#include "platform/knownguids.h"
#include "platform/linux/capturenodes.h"
#include "platform/linux/errnostatus.h"
#include "platform/linux/extensionunitcontrol.h"
#include "platform/listedtopology.h"

#include <QDebug>

#include <cerrno>

namespace {

class ExtensionUnitInstance : public KsNodeInstance {
public:
    explicit ExtensionUnitInstance(ExtensionUnits units)
        : m_units(std::move(units))
    {
    }

    Status queryControl(std::unique_ptr<KsControl>& control) override
    {
        control = std::make_unique<ExtensionUnitControl>(m_units);
        return status::Ok;
    }

private:
    ExtensionUnits m_units;
};

// Cameras often carry other makers' extension units beside the vendor's, in
// any order. Only a unit whose GUID the program speaks counts as the
// device-specific node that the program searches for; the others are listed
// under their own GUID.
std::vector<Guid> nodeTypesOf(const ExtensionUnits& units)
{
    std::vector<Guid> types;
    for (const ExtensionUnitDescriptor& unit : units.units)
        types.push_back(unit.guid == knownguids::ExtensionUnitPropertySet ? knownguids::NodeTypeDevSpecific
                                                                          : unit.guid);
    return types;
}

class ExtensionUnitTopology : public ListedTopology {
public:
    explicit ExtensionUnitTopology(ExtensionUnits units)
        : ListedTopology(nodeTypesOf(units)), m_units(std::move(units))
    {
    }

private:
    std::unique_ptr<KsNodeInstance> instanceOf(const Guid&) override
    {
        return std::make_unique<ExtensionUnitInstance>(m_units);
    }

    ExtensionUnits m_units;
};

// The descriptors are read once, when the camera is opened: a transfer then
// costs its ioctl alone, and one on an unplugged camera fails there (ENODEV),
// where the caller's re-open takes over.
class CaptureNodeSource : public MediaSource {
public:
    CaptureNodeSource(std::shared_ptr<OpenNode> node, const CaptureNode& capture)
        : m_units{std::move(node), {}}
    {
        const QString file = capture.usbDevice + QStringLiteral("/descriptors");
        const QByteArray descriptors = m_units.node->system().readSysfs(file);
        QVector<ExtensionUnitDescriptor> all;
        QString error;
        if (!findExtensionUnits(descriptors, &all, &error)) {
            qWarning().noquote() << "uvc:" << file << "refused:" << error;
            m_topologyStatus = statusFromErrno(descriptors.isNull() ? ENODEV : EBADMSG);
            return;
        }
        for (const ExtensionUnitDescriptor& unit : all) {
            if (unit.interfaceNumber == capture.interfaceNumber)
                m_units.units.append(unit);
        }
    }

    // The node is open and ready to stream; nothing more to prepare.
    Status createSourceReader() override { return status::Ok; }

    Status queryTopology(std::unique_ptr<KsTopology>& topology) override
    {
        if (m_topologyStatus != status::Ok)
            return m_topologyStatus;
        topology = std::make_unique<ExtensionUnitTopology>(m_units);
        return status::Ok;
    }

private:
    ExtensionUnits m_units;
    Status m_topologyStatus = status::Ok;
};

class CaptureNodeActivation : public MediaSourceActivation {
public:
    CaptureNodeActivation(LinuxSystem& system, const CaptureNode& capture)
        : m_system(system)
        , m_capture(capture)
    {
    }

    Status friendlyName(QString& name) override
    {
        name = m_capture.friendlyName;
        return status::Ok;
    }

    Status symbolicLink(QString& link) override
    {
        link = m_capture.devicePath;
        return status::Ok;
    }

    Status activate(std::unique_ptr<MediaSource>& source) override
    {
        int error = 0;
        std::shared_ptr<OpenNode> node = OpenNode::open(m_system, m_capture.devNode, &error);
        if (!node)
            return statusFromErrno(error);
        source = std::make_unique<CaptureNodeSource>(std::move(node), m_capture);
        return status::Ok;
    }

private:
    LinuxSystem& m_system;
    CaptureNode m_capture;
};

}  // namespace

LinuxMediaSources::LinuxMediaSources(LinuxSystem& system)
    : m_system(system)
{
}

Status LinuxMediaSources::enumerateVideoSources(std::vector<std::unique_ptr<MediaSourceActivation>>& devices)
{
    for (const CaptureNode& capture : listCaptureNodes(m_system))
        devices.push_back(std::make_unique<CaptureNodeActivation>(m_system, capture));
    return status::Ok;
}
