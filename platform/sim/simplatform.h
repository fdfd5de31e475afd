/*
 * Bundles the simulated ports, from video input to setup, into one PortSet whose system is a
 * single SimSystem that the constructor creates.
 */
#pragma once

#include "platform/portset.h"
#include "platform/sim/simaudiooutput.h"
#include "platform/sim/simhotplug.h"
#include "platform/sim/simmassstorage.h"
#include "platform/sim/simmediasource.h"
#include "platform/sim/simsetup.h"
#include "platform/sim/simsystem.h"
#include "platform/sim/simvideoinput.h"

// Every port implemented on one simulated system.
class SimPlatform : public PortSet<SimSystem, SimVideoInputPort, SimMediaSourcePort, SimHotplugPort, SimAudioOutputPort,
                                   SimMassStoragePort, SimSetup> {
public:
    SimPlatform();
};
