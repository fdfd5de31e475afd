/*
 * Exposes the boot loaders of bars in upgrade mode as mass-storage devices. The port's names come
 * from the system's mass-storage entries, and a name of the form sim-msd-<id> is turned back into
 * a boot loader by asking the system for that id. open wraps the loader in a device whose SCSI
 * commands run directly on it.
 */
#include "platform/sim/simmassstorage.h"

#include "platform/sim/simsystem.h"

namespace {

class SimMassStorageDevice : public MassStorageDevice {
public:
    explicit SimMassStorageDevice(std::shared_ptr<simbar::BootLoader> loader)
        : m_loader(std::move(loader))
    {
    }

    Failure execute(const ScsiCommand& command, std::uint8_t* data, std::uint32_t length) override
    {
        const Status result = m_loader->execute(command.cdb, command.cdbLength,
                                                command.direction == ScsiCommand::Direction::In, data, length);
        if (result == status::Ok)
            return Failure();
        // The operation names the command by its first CDB byte as two hex digits; e.g. 0x5 gives
        // SCSI command 05.
        return Failure::ofStatus(QStringLiteral("SCSI command %1").arg(command.cdb[0], 2, 16, QLatin1Char('0')),
                                 QString(), result);
    }

private:
    std::shared_ptr<simbar::BootLoader> m_loader;
};

}  // namespace

std::unique_ptr<MassStorageDevice> bootLoaderDevice(std::shared_ptr<simbar::BootLoader> loader)
{
    return std::make_unique<SimMassStorageDevice>(std::move(loader));
}

QStringList SimMassStoragePort::deviceNames()
{
    QStringList names;
    for (const SimSystem::MassStorageEntry& entry : m_system.massStorageDevices())
        names.append(entry.name);
    return names;
}

Failure SimMassStoragePort::open(const QString& name, std::unique_ptr<MassStorageDevice>& device)
{
    const QString what = QStringLiteral("open");
    // Cleared first, so the caller holds no device after any failure.
    device.reset();
    std::shared_ptr<simbar::BootLoader> loader = loaderOf(name);
    if (!loader)
        return Failure::of(Failure::Kind::Gone, what, name, status::NotConnected);
    // Checked only once the loader is found, so a missing loader reports Gone even when the system
    // makes boot loaders unopenable.
    if (m_system.bootLoadersUnopenable())
        return Failure::of(Failure::Kind::AccessDenied, what, name, status::AccessDenied);
    device = bootLoaderDevice(std::move(loader));
    return Failure();
}

bool SimMassStoragePort::storedInquiry(const QString& name, std::uint8_t* data)
{
    const std::shared_ptr<simbar::BootLoader> loader = loaderOf(name);
    if (!loader)
        return false;
    loader->storedInquiry(data);
    return true;
}

QString SimMassStoragePort::usbPort(const QString& name)
{
    return loaderOf(name) ? SimSystem::usbPortPath(idOf(name)) : QString();
}

int SimMassStoragePort::idOf(const QString& name)
{
    // The prefix is eight characters long: sim-msd-3 gives 3, while a name without the prefix or
    // with no number after it gives 0.
    return name.startsWith(QLatin1String("sim-msd-")) ? name.mid(8).toInt() : 0;
}

std::shared_ptr<simbar::BootLoader> SimMassStoragePort::loaderOf(const QString& name) const
{
    return m_system.bootLoader(idOf(name));
}
