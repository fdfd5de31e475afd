/*
 * Reports a fully set up simulated computer: a fixed rules file, folder, user and loaded modules,
 * plus one USB entry for each device that is plugged in or held by a boot loader, with node names
 * built from the device id.
 */
#include "platform/sim/simsetup.h"

#include "platform/sim/simsystem.h"

#include <cerrno>

SetupFacts SimSetup::facts()
{
    SetupFacts facts;
    facts.rulesFile = QStringLiteral("70-velquarin-oria.rules");
    facts.rulesFolders = QStringList{QStringLiteral("/usr/lib/udev/rules.d")};
    facts.rulesFound = QStringList{facts.rulesFolders.first() + '/' + facts.rulesFile};
    facts.user = QStringLiteral("user");
    for (const char* name : {"uvcvideo", "usb-storage", "sg"})
        facts.modules.append({QLatin1String(name), true, true});
    facts.kernelRelease = QStringLiteral("sim");
    facts.kernelModulesFound = true;
    for (const SimSystem::Device& device : m_system.devices()) {
        // A device that is off the bus and not in a boot loader gets no USB entry.
        if (!device.isPlugged() && !m_system.bootLoader(device.id))
            continue;
        UsbDeviceFacts usb;
        usb.port = device.usbPortPath;
        usb.product = device.description.friendlyName;
        usb.vendorId = device.description.vendorId;
        usb.productId = device.description.productId;
        usb.power = QStringLiteral("on");
        // The boot loader's node name matches the names massStorageDevices gives, so tryOpen can
        // tell it by prefix.
        if (m_system.bootLoader(device.id)) {
            usb.nodes.append({NodeFacts::Kind::Upgrade, QStringLiteral("sim-msd-%1").arg(device.id), -1});
        } else {
            usb.nodes.append({NodeFacts::Kind::Camera, QStringLiteral("sim-video-%1").arg(device.id), -1});
            if (device.description.kind == SimSystem::DeviceKind::VideoBar)
                usb.nodes.append({NodeFacts::Kind::Sound, QStringLiteral("sim-sound-%1").arg(device.id), -1});
        }
        facts.usbDevices.append(usb);
    }
    return facts;
}

int SimSetup::tryOpen(const QString& node)
{
    // Returns an errno value, 0 for success; only boot loader nodes are ever refused.
    return node.startsWith(QLatin1String("sim-msd-")) && m_system.bootLoadersUnopenable() ? EACCES : 0;
}
