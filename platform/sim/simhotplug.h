#pragma once

#include "platform/hotplug.h"

#include <vector>

class SimSystem;

// Forwards the simulated system's device-interface events of registered classes.
class SimHotplugPort : public HotplugPort {
    Q_OBJECT
public:
    explicit SimHotplugPort(SimSystem& system, QObject* parent = nullptr);
    bool registerInterfaceClass(const Guid& interfaceClass) override;

private:
    void forward(bool arrived, const Guid& interfaceClass, const QString& path);

    std::vector<Guid> m_classes;
};
