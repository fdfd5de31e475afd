#pragma once

#include "platform/platform.h"
#include "platform/sim/simaudiooutput.h"
#include "platform/sim/simhotplug.h"
#include "platform/sim/simmassstorage.h"
#include "platform/sim/simmediasource.h"
#include "platform/sim/simsetup.h"
#include "platform/sim/simsystem.h"
#include "platform/sim/simvideoinput.h"

// Every port implemented on one simulated system.
class SimPlatform : public Platform {
public:
    SimPlatform();

    SimSystem& system() { return m_system; }

    VideoInputPort& videoInputs() override { return m_videoInputs; }
    MediaSourcePort& mediaSources() override { return m_mediaSources; }
    HotplugPort& hotplug() override { return m_hotplug; }
    AudioOutputPort& audioOutputs() override { return m_audioOutputs; }
    MassStoragePort& massStorage() override { return m_massStorage; }
    SetupPort& setup() override { return m_setup; }

private:
    SimSystem m_system;
    SimVideoInputPort m_videoInputs;
    SimMediaSourcePort m_mediaSources;
    SimHotplugPort m_hotplug;
    SimAudioOutputPort m_audioOutputs;
    SimMassStoragePort m_massStorage;
    SimSetup m_setup;
};
