#pragma once

#include "platform/mediasource.h"

class LinuxSystem;

// Media sources on Linux: the capture nodes, each with the topology read
// from its USB device's raw descriptors. The nodes of the topology are the
// extension units of the camera's video function, in descriptor order, all
// of the device-specific node type.
class LinuxMediaSources : public MediaSourcePort {
public:
    explicit LinuxMediaSources(LinuxSystem& system);

    Status enumerateVideoSources(std::vector<std::unique_ptr<MediaSourceActivation>>& devices) override;

private:
    LinuxSystem& m_system;
};
