#pragma once

#include <QString>

// Plain rules of the device list: which cameras a product family lists and
// how a camera's friendly name is shown.
namespace CameraListRules {

// A name longer than 15 characters that contains a blank loses its first
// word (usually the maker's name), so the rest fits the list and the badge.
QString displayName(const QString& friendlyName);

// True when the name carries the camera-name token of the family's branding
// (exact, case-sensitive). A family outside the branding table lists nothing.
bool nameFitsFamily(int productFamily, const QString& friendlyName);

// True when the family lists this camera: its vendor id (read from the
// device id) is the branding's and its name fits the family. The window's
// list and oriactl both list exactly these.
bool listsCamera(int productFamily, const QString& deviceId, const QString& friendlyName);

}  // namespace CameraListRules
