/*
 * Builds every simulated port over one newly created simulated system.
 */
#include "platform/sim/simplatform.h"

SimPlatform::SimPlatform()
    : PortSet(std::make_unique<SimSystem>())
{
}
