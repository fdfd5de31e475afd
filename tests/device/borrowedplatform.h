#pragma once

#include "platform/platform.h"

// Installs a platform that a test keeps (its SimDesk's, say) as the
// process-wide one: uninstalling it leaves the test's platform alive.
class BorrowedPlatform : public Platform {
public:
    explicit BorrowedPlatform(Platform& platform) : m_platform(platform) {}
    VideoInputPort& videoInputs() override { return m_platform.videoInputs(); }
    MediaSourcePort& mediaSources() override { return m_platform.mediaSources(); }
    HotplugPort& hotplug() override { return m_platform.hotplug(); }
    AudioOutputPort& audioOutputs() override { return m_platform.audioOutputs(); }
    MassStoragePort& massStorage() override { return m_platform.massStorage(); }
    SetupPort& setup() override { return m_platform.setup(); }

private:
    Platform& m_platform;
};
