#pragma once

#include "platform/massstorage.h"

class LinuxSystem;

// The mass-storage port on Linux: the SCSI generic nodes (/dev/sgN) of USB
// mass-storage devices, in node order, opened read-write, and SG_IO on them.
// Without CAP_SYS_RAWIO the sg driver refuses commands outside its standard
// list on a node opened read-only; a vendor command refused so goes through
// oria-sg-helper beside the executable when it is installed, and is
// otherwise reported with the missing permission.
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
