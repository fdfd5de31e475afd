#pragma once

#include "platform/guid.h"
#include "platform/sim/bar/bootloader.h"
#include "platform/sim/bar/simbar.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// A simulated computer with USB cameras plugged in: the devices in their
// enumeration order, their names and Windows-shaped device paths, and the
// hot-plug events of plugging, unplugging and restarting them. The sim ports
// read it; the Simulator window and the tests drive it.
class SimSystem : public QObject {
    Q_OBJECT
public:
    enum class DeviceKind {
        VideoBar,   // a camera with the vendor extension unit
        Camera,     // another maker's camera: standard properties only
        Microphone, // an audio function listed among the video inputs
    };

    struct DeviceDescription {
        DeviceKind kind = DeviceKind::Camera;
        QString friendlyName;
        quint16 vendorId = 0;
        quint16 productId = 0;
        int interfaceNumber = 0;
        QString serialNumber;  // the USB serial number; empty: the device has none
    };

    // Set while a device is on the bus; replaced at every arrival, so that
    // handles taken before a removal stay dead after the device returns.
    using Presence = std::shared_ptr<std::atomic_bool>;

    struct Device {
        int id = 0;
        DeviceDescription description;
        QString instancePart;              // e.g. "6&1a2b3c4d&0&0000"
        QString usbPortPath;               // where it is plugged in, by plug order: "1-1", "1-2", ...
        QString mediaFoundationName;       // usually the friendly name
        bool propertyBagReadable = true;
        bool devicePathReadable = true;
        std::shared_ptr<simbar::SimBar> bar;  // null for a microphone
        Presence presence;                    // null while unplugged

        bool isPlugged() const { return presence && *presence; }
        QString hardwarePart() const;   // "vid_343b&pid_010e&mi_00"
        QString devicePath() const;     // the video-input device path
        QString symbolicLink() const;   // the media source's symbolic link
        QString interfacePath() const;  // as device-arrival messages spell it
    };

    explicit SimSystem(QObject* parent = nullptr);
    ~SimSystem() override;

    // A video bar of the branding of product family 0 or 1.
    static DeviceDescription videoBarDescription(int productFamily);

    // Plugs a new device in at the end of the enumeration; returns its id.
    int plugDevice(const DeviceDescription& description);
    // A video bar of the branding, with a serial number made of its plug
    // number ("VQ00000001").
    int plugVideoBar(int productFamily);
    // What a bar keeps when it is plugged back: everything (the default, as
    // after a restart), or only what survives a loss of power (a bar
    // unplugged by hand: see SimBar::powerOn).
    enum class Power { Kept, Cycled };
    // False for an unknown id or a device already in that state. A bar in
    // a stage of its boot loader can be unplugged too: the boot loader goes.
    bool unplug(int id);
    bool replug(int id, Power power = Power::Kept);
    // Drops the device off the bus and brings it back after the restart delay.
    bool restart(int id);

    void setRestartDelay(int milliseconds) { m_restartDelay = milliseconds; }
    // How long a bar takes from its boot loader's "reset" until it is back
    // on the bus as a camera (0, the default: at once).
    void setBootBackDelay(int milliseconds) { m_bootBackDelay = milliseconds; }

    // The computer sleeps and wakes: every bar powered off and on again
    // (its settings back to their power-on state) without leaving the bus.
    void suspendAndResume();

    // The bar's boot loader takes the camera's place on the bus: a bar that
    // entered its upgrade mode, or one plugged in stuck in a boot stage.
    // Its "reset" brings the camera back with the new firmware.
    std::shared_ptr<simbar::BootLoader> enterBootLoader(int id, simbar::BootStage stage);
    // How many listings of the mass-storage devices a bar that was told to
    // enter its upgrade mode stays off the bus before its boot loader shows
    // (0, the default: at once).
    void setUpgradeModeArrivalListings(int listings) { m_upgradeModeArrivalListings = listings; }
    // The boot loaders present (thread-safe: the upgrade threads list them),
    // named "sim-msd-<id>".
    struct MassStorageEntry {
        QString name;
        std::shared_ptr<simbar::BootLoader> bootLoader;
    };
    std::vector<MassStorageEntry> massStorageDevices() const;
    std::shared_ptr<simbar::BootLoader> bootLoader(int id) const;
    // A computer where this user may not open the boot loaders' nodes (Linux
    // without the udev rules): opening one is refused with "access denied";
    // what the device is can still be read from the system.
    void setBootLoadersUnopenable(bool unopenable) { m_bootLoadersUnopenable = unopenable; }
    bool bootLoadersUnopenable() const { return m_bootLoadersUnopenable; }

    // Enumeration quirks of real systems.
    void setPropertyBagReadable(int id, bool readable);
    void setDevicePathReadable(int id, bool readable);
    void setMediaFoundationName(int id, const QString& name);

    const std::vector<Device>& devices() const { return m_devices; }
    const Device* device(int id) const;
    std::shared_ptr<simbar::SimBar> bar(int id) const;

signals:
    void deviceInterfaceChanged(bool arrived, const Guid& interfaceClass, const QString& path);
    // Any plug, unplug or change of a device.
    void devicesChanged();
    void resumedFromSuspend();

private:
    Device* find(int id);
    void announce(const Device& device, bool arrived);
    void onBarEvent(int id, simbar::BarEvent event);
    void onBootedBack(int id, simbar::VersionTriple firmware);
    void forgetBootLoader(int id);  // with m_bootLoaderMutex held
    bool pullBootLoader(int id);    // the bar's boot loader leaves the bus

    std::vector<Device> m_devices;
    int m_nextId = 1;
    int m_restartDelay = 2000;
    int m_bootBackDelay = 0;
    int m_upgradeModeArrivalListings = 0;
    std::atomic<bool> m_bootLoadersUnopenable{false};
    mutable std::mutex m_bootLoaderMutex;
    std::vector<std::pair<int, std::shared_ptr<simbar::BootLoader>>> m_bootLoaders;
};
