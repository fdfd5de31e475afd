#pragma once

#include "platform/setupfacts.h"

class SimSystem;

// The simulated computer is set up: its device rules are installed, the
// modules loaded, and every node of its devices opens, except the boot
// loaders' when the system says this user may not open them.
class SimSetup : public SetupPort {
public:
    explicit SimSetup(SimSystem& system)
        : m_system(system)
    {
    }

    SetupFacts facts() override;
    int tryOpen(const QString& node) override;

private:
    SimSystem& m_system;
};
