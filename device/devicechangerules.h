#pragma once

#include <optional>

#include <QString>

#include "platform/guid.h"

// Turns one device-interface arrival or removal, as the hot-plug source
// reports it, into the camera event the main window acts on. A video bar
// exposes several capture interfaces; only the one whose instance part ends
// in "0000" stands for the camera, so each plug or unplug yields one event.
namespace DeviceChangeRules {

struct CameraEvent
{
    bool plug = false;  // arrival (true) or removal (false)
    QString path;       // the interface path in lower case
};

// Logs "camera logic error" for a capture path of an unexpected shape and
// "usb camera in" / "usb camera out" for an event that is passed on.
std::optional<CameraEvent> cameraEventFor(bool arrival, const Guid& interfaceClass,
                                          const QString& interfacePath);
// The same test without a word in the log, for listeners beside the window
// (the profile keeper).
bool standsForACamera(const Guid& interfaceClass, const QString& interfacePath);

}  // namespace DeviceChangeRules
