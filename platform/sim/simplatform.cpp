#include "platform/sim/simplatform.h"

SimPlatform::SimPlatform()
    : m_videoInputs(m_system)
    , m_mediaSources(m_system)
    , m_hotplug(m_system)
    , m_audioOutputs(m_system)
    , m_massStorage(m_system)
    , m_setup(m_system)
{
}
