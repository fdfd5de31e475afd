#include "platform/linux/linuxplatform.h"

#include "platform/linux/linuxaudiooutputs.h"
#include "platform/linux/linuxhotplug.h"
#include "platform/linux/linuxmassstorage.h"
#include "platform/linux/linuxmediasources.h"
#include "platform/linux/linuxsetup.h"
#include "platform/linux/linuxsystem.h"
#include "platform/linux/linuxvideoinputs.h"

namespace {

class LinuxPlatform : public Platform {
public:
    explicit LinuxPlatform(std::unique_ptr<LinuxSystem> system)
        : m_system(std::move(system))
        , m_videoInputs(*m_system)
        , m_mediaSources(*m_system)
        , m_hotplug(*m_system)
        , m_audioOutputs(*m_system)
        , m_massStorage(*m_system)
        , m_setup(*m_system)
    {
    }

    VideoInputPort& videoInputs() override { return m_videoInputs; }
    MediaSourcePort& mediaSources() override { return m_mediaSources; }
    HotplugPort& hotplug() override { return m_hotplug; }
    AudioOutputPort& audioOutputs() override { return m_audioOutputs; }
    MassStoragePort& massStorage() override { return m_massStorage; }
    SetupPort& setup() override { return m_setup; }

private:
    std::unique_ptr<LinuxSystem> m_system;  // first in, last out: the ports use it
    LinuxVideoInputs m_videoInputs;
    LinuxMediaSources m_mediaSources;
    LinuxHotplug m_hotplug;
    LinuxAudioOutputs m_audioOutputs;
    LinuxMassStorage m_massStorage;
    LinuxSetup m_setup;
};

}  // namespace

std::unique_ptr<Platform> createLinuxPlatform(std::unique_ptr<LinuxSystem> system)
{
    return std::make_unique<LinuxPlatform>(std::move(system));
}

std::unique_ptr<Platform> createLinuxPlatform()
{
    return createLinuxPlatform(std::make_unique<RealLinuxSystem>());
}
