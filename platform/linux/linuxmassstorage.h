#pragma once

#include "platform/massstorage.h"

#include <QHash>
#include <QMutex>

class LinuxSystem;

// The mass-storage port on Linux: the SCSI generic nodes (/dev/sgN) of USB
// mass-storage devices, in node order, opened read-write, and SG_IO on them.
// The sg driver passes any command, the vendor ones included, through a node
// opened read-write, with no privilege: the write permission on the node
// (the udev rules) is the whole gate. A node this user may not open is
// logged with its errno, once until its error changes.
class LinuxMassStorage : public MassStoragePort {
public:
    explicit LinuxMassStorage(LinuxSystem& system)
        : m_system(system)
    {
    }

    QStringList deviceNames() override;
    Failure open(const QString& name, std::unique_ptr<MassStorageDevice>& device) override;
    // From sysfs: the vendor and model the kernel read with its own INQUIRY.
    bool storedInquiry(const QString& name, std::uint8_t* data) override;
    // The sysfs name of the USB device the node's interface belongs to.
    QString usbPort(const QString& name) override;
    qint64 nodeAgeMs(const QString& name) override;

private:
    LinuxSystem& m_system;
    QMutex m_logMutex;  // the watcher and the upgrade worker open nodes
    QHash<QString, int> m_loggedOpenErrors;  // by node
};
