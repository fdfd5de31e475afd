#include "platform/sim/simmassstorage.h"

#include "platform/sim/simsystem.h"

namespace {

constexpr std::uint8_t InquiryOpcode = 0x12;

class SimMassStorageDevice : public MassStorageDevice {
public:
    // `system`, when given, decides whether vendor commands may be sent.
    SimMassStorageDevice(std::shared_ptr<simbar::BootLoader> loader, const SimSystem* system)
        : m_loader(std::move(loader))
        , m_system(system)
    {
    }

    Status execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length) override
    {
        if (m_system && m_system->vendorCommandsRefused() && command.cdb[0] != InquiryOpcode)
            return status::AccessDenied;
        return m_loader->execute(command.cdb, command.cdbLength, command.direction == ScsiCommand::Direction::In,
                                 data, length);
    }

private:
    std::shared_ptr<simbar::BootLoader> m_loader;
    const SimSystem* m_system;
};

}  // namespace

std::unique_ptr<MassStorageDevice> bootLoaderDevice(std::shared_ptr<simbar::BootLoader> loader)
{
    return std::make_unique<SimMassStorageDevice>(std::move(loader), nullptr);
}

QStringList SimMassStoragePort::deviceNames()
{
    QStringList names;
    for (const SimSystem::MassStorageEntry& entry : m_system.massStorageDevices())
        names.append(entry.name);
    return names;
}

Status SimMassStoragePort::open(const QString& name, std::unique_ptr<MassStorageDevice>& device)
{
    device.reset();
    const int id = name.startsWith(QLatin1String("sim-msd-")) ? name.mid(8).toInt() : 0;
    std::shared_ptr<simbar::BootLoader> loader = m_system.bootLoader(id);
    if (!loader)
        return status::NotConnected;
    device = std::make_unique<SimMassStorageDevice>(std::move(loader), &m_system);
    return status::Ok;
}
