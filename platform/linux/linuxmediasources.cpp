#include "platform/linux/linuxmediasources.h"

#include "platform/knownguids.h"
#include "platform/linux/capturenodes.h"
#include "platform/linux/errnostatus.h"
#include "platform/linux/extensionunitcontrol.h"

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

class ExtensionUnitTopology : public KsTopology {
public:
    explicit ExtensionUnitTopology(ExtensionUnits units)
        : m_units(std::move(units))
    {
    }

    Status nodeCount(std::uint32_t& count) override
    {
        count = std::uint32_t(m_units.units.size());
        return status::Ok;
    }

    Status nodeType(std::uint32_t node, Guid& type) override
    {
        if (node >= std::uint32_t(m_units.units.size()))
            return statusFromErrno(EINVAL);
        type = knownguids::NodeTypeDevSpecific;
        return status::Ok;
    }

    Status createNodeInstance(std::uint32_t node, std::unique_ptr<KsNodeInstance>& instance) override
    {
        if (node >= std::uint32_t(m_units.units.size()))
            return statusFromErrno(EINVAL);
        instance = std::make_unique<ExtensionUnitInstance>(m_units);
        return status::Ok;
    }

private:
    ExtensionUnits m_units;
};

class CaptureNodeSource : public MediaSource {
public:
    CaptureNodeSource(std::shared_ptr<OpenNode> node, const CaptureNode& capture)
        : m_node(std::move(node))
        , m_capture(capture)
    {
    }

    // The node is open and ready to stream; nothing more to prepare.
    Status createSourceReader() override { return status::Ok; }

    Status queryTopology(std::unique_ptr<KsTopology>& topology) override
    {
        // Read anew each time: the device may have been re-plugged.
        const QString file = m_capture.usbDevice + QStringLiteral("/descriptors");
        const QByteArray descriptors = m_node->system().readSysfs(file);
        QVector<ExtensionUnitDescriptor> all;
        QString error;
        if (!findExtensionUnits(descriptors, &all, &error)) {
            qWarning().noquote() << "uvc:" << file << "refused:" << error;
            return statusFromErrno(descriptors.isNull() ? ENODEV : EBADMSG);
        }
        ExtensionUnits own{m_node, {}};
        for (const ExtensionUnitDescriptor& unit : all) {
            if (unit.interfaceNumber == m_capture.interfaceNumber)
                own.units.append(unit);
        }
        topology = std::make_unique<ExtensionUnitTopology>(own);
        return status::Ok;
    }

private:
    std::shared_ptr<OpenNode> m_node;
    CaptureNode m_capture;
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
