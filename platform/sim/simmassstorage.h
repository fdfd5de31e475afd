#pragma once

#include "platform/massstorage.h"

#include <memory>

namespace simbar {
class BootLoader;
}

class SimSystem;

// A boot loader as an open mass-storage device.
std::unique_ptr<MassStorageDevice> bootLoaderDevice(std::shared_ptr<simbar::BootLoader> loader);

// The mass-storage port on the simulated system: the boot loaders of the
// bars that are in their upgrade mode.
class SimMassStoragePort : public MassStoragePort {
public:
    explicit SimMassStoragePort(SimSystem& system)
        : m_system(system)
    {
    }

    QStringList deviceNames() override;
    Failure open(const QString& name, std::unique_ptr<MassStorageDevice>& device) override;
    bool storedInquiry(const QString& name, std::uint8_t* data) override;
    QString usbPort(const QString& name) override;

private:
    std::shared_ptr<simbar::BootLoader> loaderOf(const QString& name) const;
    static int idOf(const QString& name);

    SimSystem& m_system;
};
