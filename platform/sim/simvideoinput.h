#pragma once

#include "platform/videoinput.h"

class SimSystem;

// Video-input enumeration and camera properties of the simulated system.
class SimVideoInputPort : public VideoInputPort {
public:
    explicit SimVideoInputPort(const SimSystem& system);
    Status enumerate(std::vector<std::unique_ptr<VideoInputDevice>>& devices) override;

private:
    const SimSystem& m_system;
};
