#pragma once

#include "platform/massstorage.h"

class LinuxSystem;

// The mass-storage port on Linux: the SCSI generic nodes (/dev/sgN) of USB
// mass-storage devices, in node order, and SG_IO on them. The kernel lets a
// process without CAP_SYS_RAWIO send only standard commands; a refused
// vendor command goes through oria-sg-helper beside the executable when it
// is installed, and is otherwise reported with the missing permission.
class LinuxMassStorage : public MassStoragePort {
public:
    explicit LinuxMassStorage(LinuxSystem& system)
        : m_system(system)
    {
    }

    QStringList deviceNames() override;
    Status open(const QString& name, std::unique_ptr<MassStorageDevice>& device) override;

private:
    LinuxSystem& m_system;
};
