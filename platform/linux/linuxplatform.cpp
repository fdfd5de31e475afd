/*
 * Assembles the Linux platform as a PortSet of one LinuxSystem and the video-input, media-source,
 * hot-plug, audio, mass-storage and setup ports. The parameterless factory supplies the real
 * system; the other takes any LinuxSystem and passes its ownership to the set.
 */
#include "platform/linux/linuxplatform.h"

#include "platform/linux/linuxaudiooutputs.h"
#include "platform/linux/linuxhotplug.h"
#include "platform/linux/linuxmassstorage.h"
#include "platform/linux/linuxmediasources.h"
#include "platform/linux/linuxsetup.h"
#include "platform/linux/linuxsystem.h"
#include "platform/linux/linuxvideoinputs.h"
#include "platform/portset.h"

using LinuxPlatform = PortSet<LinuxSystem, LinuxVideoInputs, LinuxMediaSources, LinuxHotplug, LinuxAudioOutputs,
                              LinuxMassStorage, LinuxSetup>;

std::unique_ptr<Platform> createLinuxPlatform(std::unique_ptr<LinuxSystem> system)
{
    return std::make_unique<LinuxPlatform>(std::move(system));
}

std::unique_ptr<Platform> createLinuxPlatform()
{
    return createLinuxPlatform(std::make_unique<RealLinuxSystem>());
}
