#pragma once

#include "platform/setupfacts.h"

class LinuxSystem;

// The setup facts of a Linux computer: the device rules in udev's folders,
// the kernel modules in sysfs and the running kernel's module lists, and the
// USB devices that own video4linux, sound card and SCSI generic nodes.
class LinuxSetup : public SetupPort {
public:
    explicit LinuxSetup(LinuxSystem& system)
        : m_system(system)
    {
    }

    SetupFacts facts() override;
    int tryOpen(const QString& node) override;

private:
    void addNode(SetupFacts& facts, const QString& sysClassEntry, NodeFacts node);
    LinuxSystem& m_system;
};
