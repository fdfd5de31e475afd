#pragma once

#include "platform/videoinput.h"

class LinuxSystem;

// Video inputs on Linux: the capture nodes, their standard properties
// carried out with V4L2 controls.
class LinuxVideoInputs : public VideoInputPort {
public:
    explicit LinuxVideoInputs(LinuxSystem& system);

    Status enumerate(std::vector<std::unique_ptr<VideoInputDevice>>& devices) override;

private:
    LinuxSystem& m_system;
};
