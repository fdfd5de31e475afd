/*
 * Passes the simulated system's device-interface events on, but only for classes registered
 * through registerInterfaceClass; resume events go through unfiltered.
 */
#include "platform/sim/simhotplug.h"

#include "platform/sim/simsystem.h"

#include <algorithm>

SimHotplugPort::SimHotplugPort(SimSystem& system, QObject* parent)
    : HotplugPort(parent)
{
    connect(&system, &SimSystem::deviceInterfaceChanged, this, &SimHotplugPort::forward);
    connect(&system, &SimSystem::resumedFromSuspend, this, &HotplugPort::systemResumed);
}

bool SimHotplugPort::registerInterfaceClass(const Guid& interfaceClass)
{
    // Registering a class twice keeps a single entry, and registration never fails.
    if (std::find(m_classes.begin(), m_classes.end(), interfaceClass) == m_classes.end())
        m_classes.push_back(interfaceClass);
    return true;
}

void SimHotplugPort::forward(bool arrived, const Guid& interfaceClass, const QString& path)
{
    // Events of unregistered classes are dropped, not queued, so a class registered later hears
    // only later events.
    if (std::find(m_classes.begin(), m_classes.end(), interfaceClass) != m_classes.end())
        emit deviceInterfaceChanged(arrived, interfaceClass, path);
}
