#pragma once

#include "platform/sim/simplatform.h"

#include <QString>

// A simulated system with the devices a real office desk shows, in this
// enumeration order:
//   0 the bar, 1 its microphone function, 2 a camera whose property bag
//   cannot be opened, 3 another maker's camera, 4 a camera without a
//   readable device path, 5 a camera with a 300-character name, 6 a second
//   bar with the same name and no serial number (the first has one).
// Each is on a USB port of its own, by plug order: "1-1" to "1-7".
struct SimDesk {
    SimPlatform platform;
    int bar = 0;
    int microphone = 0;
    int unreadable = 0;
    int webcam = 0;
    int pathless = 0;
    int longName = 0;
    int secondBar = 0;

    SimSystem& system() { return platform.system(); }

    static SimSystem::DeviceDescription camera(const QString& name, quint16 vendor, quint16 product,
                                               SimSystem::DeviceKind kind = SimSystem::DeviceKind::Camera,
                                               int interfaceNumber = 0)
    {
        SimSystem::DeviceDescription description;
        description.kind = kind;
        description.friendlyName = name;
        description.vendorId = vendor;
        description.productId = product;
        description.interfaceNumber = interfaceNumber;
        return description;
    }

    SimDesk()
    {
        bar = system().plugVideoBar(1);
        microphone = system().plugDevice(camera(QStringLiteral("Microphone (Velquarin Oria KX10)"), 0x343B, 0x010E,
                                                SimSystem::DeviceKind::Microphone, 2));
        unreadable = system().plugDevice(camera(QStringLiteral("Integrated Webcam"), 0x0C45, 0x6713));
        system().setPropertyBagReadable(unreadable, false);
        webcam = system().plugDevice(camera(QStringLiteral("HD Pro Webcam C920"), 0x046D, 0x082D));
        pathless = system().plugDevice(camera(QStringLiteral("USB2.0 Camera"), 0x1BCF, 0x2284));
        system().setDevicePathReadable(pathless, false);
        longName = system().plugDevice(camera(QString(300, QLatin1Char('n')), 0x05A3, 0x9331));
        secondBar = system().plugDevice(SimSystem::videoBarDescription(1));
    }

    QString portOf(int device) { return system().device(device)->usbPortPath; }
    QString serialOf(int device) { return system().device(device)->description.serialNumber; }

    // The device-instance id as the hardware and instance parts spell it.
    QString idOf(int device)
    {
        const SimSystem::Device* found = system().device(device);
        return found->hardwarePart() + QLatin1Char('#') + found->instancePart;
    }
};
