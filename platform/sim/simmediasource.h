#pragma once

#include "platform/mediasource.h"

class SimSystem;

// Media sources and kernel-streaming topology of the simulated system's cameras.
class SimMediaSourcePort : public MediaSourcePort {
public:
    explicit SimMediaSourcePort(const SimSystem& system);
    Status enumerateVideoSources(std::vector<std::unique_ptr<MediaSourceActivation>>& devices) override;

private:
    const SimSystem& m_system;
};
