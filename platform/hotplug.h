#pragma once

#include "platform/guid.h"

#include <QMetaType>
#include <QObject>
#include <QString>

Q_DECLARE_METATYPE(Guid)

// Device arrival and removal notifications. Only the device-interface classes
// registered here are reported, on the thread the port lives in.
class HotplugPort : public QObject {
    Q_OBJECT
public:
    explicit HotplugPort(QObject* parent = nullptr)
        : QObject(parent)
    {
        qRegisterMetaType<Guid>();  // the signal may cross threads
    }
    ~HotplugPort() override = default;

    // Starts reporting one device-interface class; false when the system refuses.
    virtual bool registerInterfaceClass(const Guid& interfaceClass) = 0;

signals:
    // One arrival (`arrived` true) or removal of a device interface, with the
    // interface's path in the platform's device-path form.
    void deviceInterfaceChanged(bool arrived, const Guid& interfaceClass, const QString& path);
    // The computer has resumed from suspend: devices may have lost their
    // settings without leaving the bus.
    void systemResumed();
};
