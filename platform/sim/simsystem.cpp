/*
 * Keeps the simulated devices in plug order and turns plugging, unplugging, restarts and boot
 * loader entry into the signals the ports watch. Each device gets a fresh Presence flag at every
 * arrival, cleared at removal, so handles taken earlier stay dead. Bar and boot loader callbacks
 * may come from any thread and are queued onto the system's thread through a QPointer. Boot
 * loaders live in their own list under m_bootLoaderMutex because upgrade threads read it.
 */
#include "platform/sim/simsystem.h"

#include "platform/knownguids.h"
#include "platform/usbinterfacepath.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// Media Foundation lists cameras under KSCATEGORY_VIDEO_CAMERA, DirectShow
// under KSCATEGORY_CAPTURE: the same device, two interface paths.
constexpr Guid InterfaceClassVideoCamera{0xE5323777, 0xF976, 0x4F5B, {0x9B, 0x55, 0xB9, 0x46, 0x99, 0xC4, 0x6E, 0x44}};

}  // namespace

QString SimSystem::Device::hardwarePart() const
{
    return usbHardwareId(description.vendorId, description.productId, description.interfaceNumber);
}

// The same hardware and instance parts under the capture class; symbolicLink differs only in its
// class GUID.
QString SimSystem::Device::devicePath() const
{
    return usbInterfacePath(hardwarePart(), instancePart, knownguids::InterfaceClassVideoCapture);
}

QString SimSystem::Device::symbolicLink() const
{
    return usbInterfacePath(hardwarePart(), instancePart, InterfaceClassVideoCamera);
}

// The same class as devicePath, spelled as arrival messages spell it; announce sends this form.
QString SimSystem::Device::interfacePath() const
{
    return usbInterfacePath(hardwarePart(), instancePart, knownguids::InterfaceClassVideoCapture,
                            PathSpelling::Arrival);
}

SimSystem::SimSystem(QObject* parent)
    : QObject(parent)
{
}

// Bars or preview streams that outlive the system neither call back into it nor go on reading:
// each presence flag reads false.
SimSystem::~SimSystem()
{
    for (Device& device : m_devices) {
        if (device.bar) device.bar->setEventListener(nullptr);
        if (device.presence) *device.presence = false;
    }
}

SimSystem::DeviceDescription SimSystem::videoBarDescription(int productFamily)
{
    DeviceDescription description;
    description.kind = DeviceKind::VideoBar;
    // Only 1 picks the first branding; any other number gives the second.
    if (productFamily == 1) {
        description.friendlyName = QStringLiteral("Velquarin Oria KX10");
        description.vendorId = 0x343B;
    } else {
        description.friendlyName = QStringLiteral("QX KV05-000 Video Bar");
        description.vendorId = 0x1D6B;
    }
    description.productId = 0x010E;
    return description;
}

int SimSystem::plugVideoBar(int productFamily)
{
    DeviceDescription description = videoBarDescription(productFamily);
    // m_nextId is read before plugDevice takes it, so the serial carries the device's own id: the
    // first device plugged gets VQ00000001.
    description.serialNumber = QStringLiteral("VQ%1").arg(m_nextId, 8, 10, QLatin1Char('0'));
    return plugDevice(description);
}

int SimSystem::plugDevice(const DeviceDescription& description)
{
    Device device;
    device.id = m_nextId++;
    device.description = description;
    // Each device on a port of its own, by plug order; it keeps it when it
    // restarts or comes back from its boot loader.
    device.usbPortPath = QStringLiteral("1-%1").arg(device.id);
    // For the instance part below, id 2 on interface 0 gives 0x1a2b3c4d + 0x222222 = 0x1a4d5e6f,
    // so "6&1a4d5e6f&0&0000".
    device.mediaFoundationName = description.friendlyName;
    // Instance parts as the USB hub driver makes them: unique per device, and
    // ending in the interface number.
    device.instancePart = QStringLiteral("6&%1&0&%2")
                              .arg(0x1a2b3c4du + 0x111111u * static_cast<unsigned>(device.id), 0, 16)
                              .arg(description.interfaceNumber, 4, 10, QLatin1Char('0'));
    // Microphones get no bar, so every bar lookup for them returns null.
    if (description.kind != DeviceKind::Microphone) {
        device.bar = std::make_shared<simbar::SimBar>(description.kind == DeviceKind::VideoBar);
        const int id = device.id;
        QPointer<SimSystem> self(this);
        // The bar may report from any thread; the system reacts on its own.
        device.bar->setEventListener([self, id](simbar::BarEvent event) {
            // Checked on the bar's thread and again when the queued call runs, since the system
            // may be destroyed in between.
            if (self)
                QMetaObject::invokeMethod(self, [self, id, event] { if (self) self->onBarEvent(id, event); },
                                          Qt::QueuedConnection);
        });
    }
    // A fresh flag at each arrival; replug makes another and never reuses this one.
    device.presence = std::make_shared<std::atomic_bool>(true);
    m_devices.push_back(device);
    announce(m_devices.back(), true);
    return device.id;
}

// A device off the bus may still have a boot loader; unplugging it then removes the loader, and
// false means there was neither.
bool SimSystem::unplug(int id)
{
    Device* device = find(id);
    if (device == nullptr) return false;
    if (!device->isPlugged()) return pullBootLoader(id);
    *device->presence = false;
    // The flag is cleared before the pointer is dropped, so anyone still holding it sees the
    // device gone.
    device->presence.reset();
    if (device->bar) device->bar->detach();
    announce(*device, false);
    return true;
}

bool SimSystem::replug(int id, Power power)
{
    Device* device = find(id);
    if (device == nullptr || device->isPlugged()) return false;
    device->presence = std::make_shared<std::atomic_bool>(true);
    // Cycled powers the bar on afresh; Kept only reattaches it with its state intact.
    if (device->bar && power == Power::Cycled)
        device->bar->powerOn();
    else if (device->bar)
        device->bar->attach();
    announce(*device, true);
    return true;
}

void SimSystem::suspendAndResume()
{
    // Only bars on the bus are power-cycled, and no devicesChanged is emitted for it.
    for (Device& device : m_devices)
        if (device.bar && device.isPlugged()) device.bar->powerOn();
    emit resumedFromSuspend();
}

bool SimSystem::restart(int id)
{
    if (!unplug(id)) return false;
    // The timer is bound to this system, so it dies with it; replug then uses Power::Kept, as a
    // restart keeps the bar's state.
    QTimer::singleShot(m_restartDelay, this, [this, id] { replug(id); });
    return true;
}

void SimSystem::onBarEvent(int id, simbar::BarEvent event)
{
    // Runs on the system's thread, queued from the bar's listener.
    switch (event) {
    case simbar::BarEvent::Restart:
        restart(id);
        break;
    case simbar::BarEvent::EnterMassStorage:
        // The camera function leaves; the boot loader's mass-storage device
        // takes its place on the bus.
        if (const auto loader = enterBootLoader(id, simbar::BootStage::UBoot))
            loader->arriveAfterListings(m_upgradeModeArrivalListings);
        break;
    case simbar::BarEvent::Vanish:
        unplug(id);
        break;
    }
}

std::shared_ptr<simbar::BootLoader> SimSystem::enterBootLoader(int id, simbar::BootStage stage)
{
    Device* device = find(id);
    // Only a bar with the extension unit has a boot loader; for any other device nothing changes
    // and null is returned.
    if (device == nullptr || !device->bar || !device->bar->hasExtensionUnit()) return nullptr;
    // The camera leaves the bus first, sending its removal signals before the loader appears.
    unplug(id);
    // The branding is told by vendor ID: family 1's vendor gives 1, any other gives 0.
    const int family = device->description.vendorId == videoBarDescription(1).vendorId ? 1 : 0;
    auto loader = std::make_shared<simbar::BootLoader>(family, stage, device->bar->firmwareVersion());
    QPointer<SimSystem> self(this);
    loader->setBootListener([self, id](simbar::VersionTriple firmware) {
        if (self)
            QMetaObject::invokeMethod(self, [self, id, firmware] { if (self) self->onBootedBack(id, firmware); },
                                      Qt::QueuedConnection);
    });
    {
        std::lock_guard<std::mutex> lock(m_bootLoaderMutex);
        // Any older boot loader of this device is replaced, so each id has at most one.
        forgetBootLoader(id);
        m_bootLoaders.emplace_back(id, loader);
    }
    emit devicesChanged();
    return loader;
}

void SimSystem::onBootedBack(int id, simbar::VersionTriple firmware)
{
    {
        std::lock_guard<std::mutex> lock(m_bootLoaderMutex);
        // The loader leaves the list before the camera returns, so bootLoader(id) is already null
        // when replug announces it.
        forgetBootLoader(id);
    }
    // The bar keeps the firmware the loader finished with.
    if (std::shared_ptr<simbar::SimBar> found = bar(id)) found->setFirmwareVersion(firmware);
    if (m_bootBackDelay > 0) {
        emit devicesChanged();  // the boot loader has gone
        QTimer::singleShot(m_bootBackDelay, this, [this, id] { replug(id); });
        return;
    }
    // When replug refuses, nothing else reports the loader gone, so devicesChanged is emitted
    // here.
    if (!replug(id)) emit devicesChanged();
}

bool SimSystem::pullBootLoader(int id)
{
    {
        std::lock_guard<std::mutex> lock(m_bootLoaderMutex);
        const auto entry = std::find_if(m_bootLoaders.begin(), m_bootLoaders.end(),
                                        [id](const auto& candidate) { return candidate.first == id; });
        if (entry == m_bootLoaders.end()) return false;
        entry->second->pullCable();  // an upgrade that holds it sees it gone
        forgetBootLoader(id);
    }
    emit devicesChanged();
    return true;
}

void SimSystem::forgetBootLoader(int id)
{
    // Erase-remove drops every entry for the id and does nothing if there is none.
    m_bootLoaders.erase(std::remove_if(m_bootLoaders.begin(), m_bootLoaders.end(),
                                       [id](const auto& entry) { return entry.first == id; }),
                        m_bootLoaders.end());
}

std::vector<SimSystem::MassStorageEntry> SimSystem::massStorageDevices() const
{
    std::lock_guard<std::mutex> lock(m_bootLoaderMutex);
    std::vector<MassStorageEntry> present;
    // Loaders whose listed() is false stay in the list but are not reported.
    for (const auto& entry : m_bootLoaders)
        if (entry.second->listed()) present.push_back({QStringLiteral("sim-msd-%1").arg(entry.first), entry.second});
    return present;
}

std::shared_ptr<simbar::BootLoader> SimSystem::bootLoader(int id) const
{
    std::lock_guard<std::mutex> lock(m_bootLoaderMutex);
    // Unlike massStorageDevices, this returns the loader whether or not it is listed.
    for (const auto& entry : m_bootLoaders)
        if (entry.first == id) return entry.second;
    return nullptr;
}

void SimSystem::announce(const Device& device, bool arrived)
{
    // Every arrival and removal sends both the interface signal and devicesChanged.
    emit deviceInterfaceChanged(arrived, knownguids::InterfaceClassVideoCapture, device.interfacePath());
    emit devicesChanged();
}

void SimSystem::setPropertyBagReadable(int id, bool readable)
{
    if (Device* device = find(id)) {
        device->propertyBagReadable = readable;
        emit devicesChanged();
    }
}

void SimSystem::setDevicePathReadable(int id, bool readable)
{
    if (Device* device = find(id)) {
        device->devicePathReadable = readable;
        emit devicesChanged();
    }
}

void SimSystem::setMediaFoundationName(int id, const QString& name)
{
    if (Device* device = find(id)) {
        device->mediaFoundationName = name;
        emit devicesChanged();
    }
}

const SimSystem::Device* SimSystem::device(int id) const
{
    for (const Device& device : m_devices)
        if (device.id == id) return &device;
    return nullptr;
}

SimSystem::Device* SimSystem::find(int id)
{
    // Reuses the const lookup; the pointer targets an element of m_devices, which this non-const
    // method may change.
    return const_cast<Device*>(static_cast<const SimSystem*>(this)->device(id));
}

std::shared_ptr<simbar::SimBar> SimSystem::bar(int id) const
{
    const Device* found = device(id);
    // Null both for an unknown id and for a microphone.
    return found ? found->bar : nullptr;
}
