#pragma once

// What the Linux platform's tests share: the devices listed over a fake
// kernel and the ways into a camera's extension unit and properties.
#include "device/dshowcamerawrapper.h"
#include "device/uvcextensionunit.h"
#include "platform/knownguids.h"
#include "platform/linux/linuxmediasources.h"
#include "platform/linux/linuxvideoinputs.h"
#include "tests/linux/fakekernel.h"

#include <QString>
#include <QVector>

#include <memory>

namespace linuxtest {

struct ListedDevice {
    QString name;
    QString path;
    QString preview;  // "format device" of the FFmpeg input
    QString port;     // the USB port path
    QString serial;   // the USB serial number
};

inline QVector<ListedDevice> listVideoInputs(LinuxSystem& system)
{
    LinuxVideoInputs inputs(system);
    std::vector<std::unique_ptr<VideoInputDevice>> devices;
    if (inputs.enumerate(devices) != status::Ok)
        return {};
    QVector<ListedDevice> listed;
    for (const auto& device : devices) {
        VideoInputProperties properties;
        device->readProperties(properties);
        const std::optional<PreviewInput> preview = device->previewInput();
        listed.append({properties.friendlyName.value_or(QString()), properties.devicePath.value_or(QString()),
                       preview ? preview->format + ' ' + preview->device : QString(), properties.usbPortPath,
                       properties.serialNumber});
    }
    return listed;
}

inline QVector<ListedDevice> listMediaSources(LinuxSystem& system)
{
    LinuxMediaSources sources(system);
    std::vector<std::unique_ptr<MediaSourceActivation>> devices;
    if (sources.enumerateVideoSources(devices) != status::Ok)
        return {};
    QVector<ListedDevice> listed;
    for (const auto& device : devices) {
        ListedDevice entry;
        device->friendlyName(entry.name);
        device->symbolicLink(entry.path);
        listed.append(entry);
    }
    return listed;
}

// The id the program cuts out of a device path: between the first and the last "#".
inline QString idOf(const QString& path)
{
    return path.mid(path.indexOf('#') + 1, path.lastIndexOf('#') - path.indexOf('#') - 1);
}

inline FakeKernel::UsbCamera barOnPort(const QString& port)
{
    FakeKernel::UsbCamera camera;
    camera.port = port;
    return camera;
}

inline const std::uint32_t kSet = KsNodeProperty::FlagSet | KsNodeProperty::FlagTopology;
inline const std::uint32_t kGet = KsNodeProperty::FlagGet | KsNodeProperty::FlagTopology;

inline KsNodeProperty extensionUnitProperty(std::uint32_t selector, std::uint32_t flags)
{
    KsNodeProperty property;
    property.propertySet = knownguids::ExtensionUnitPropertySet;
    property.selector = selector;
    property.flags = flags;
    property.nodeId = 0;
    return property;
}

// The extension unit of the first media source, reached as the extension-unit
// logic reaches it: activate, topology, node 0, its control.
struct ExtensionUnitPath {
    std::unique_ptr<MediaSource> source;
    std::unique_ptr<KsTopology> topology;
    std::unique_ptr<KsControl> control;
    Status status = status::Fail;
};

inline ExtensionUnitPath openExtensionUnit(LinuxSystem& system)
{
    ExtensionUnitPath path;
    LinuxMediaSources sources(system);
    std::vector<std::unique_ptr<MediaSourceActivation>> devices;
    sources.enumerateVideoSources(devices);
    if (devices.empty())
        return path;
    std::unique_ptr<KsNodeInstance> instance;
    path.status = devices.front()->activate(path.source);
    if (path.status == status::Ok)
        path.status = path.source->queryTopology(path.topology);
    if (path.status == status::Ok)
        path.status = path.topology->createNodeInstance(0, instance);
    if (path.status == status::Ok)
        path.status = instance->queryControl(path.control);
    return path;
}

// Opens the extension unit of the first camera listed, by the identity the
// window opens it with.
inline bool openFirstCamera(LinuxSystem& system, UVCExtensionUnit& unit)
{
    LinuxVideoInputs inputs(system);
    QList<CameraEntry> entries;
    return DShowCameraWrapper(inputs).ListCameras(entries) > 0
           && unit.InitVideoDevice(entries.at(0).id, entries.at(0).name);
}

inline std::unique_ptr<CaptureFilter> bindFirst(LinuxSystem& system)
{
    LinuxVideoInputs inputs(system);
    std::vector<std::unique_ptr<VideoInputDevice>> devices;
    inputs.enumerate(devices);
    return devices.empty() ? nullptr : devices.front()->bindFilter();
}

}  // namespace linuxtest
