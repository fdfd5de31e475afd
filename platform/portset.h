#pragma once

#include "platform/platform.h"

#include <memory>

// A platform made of one system object and the six ports built on it. The
// system is made first and goes last: every port holds a reference to it.
template <typename System, typename VideoInputs, typename MediaSources, typename Hotplug, typename AudioOutputs,
          typename MassStorage, typename Setup>
class PortSet : public Platform {
public:
    explicit PortSet(std::unique_ptr<System> system)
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

    System& system() { return *m_system; }

private:
    std::unique_ptr<System> m_system;
    VideoInputs m_videoInputs;
    MediaSources m_mediaSources;
    Hotplug m_hotplug;
    AudioOutputs m_audioOutputs;
    MassStorage m_massStorage;
    Setup m_setup;
};
