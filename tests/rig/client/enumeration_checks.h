// Enumeration and identity of the bar through the project's camera wrapper:
// exactly one listed entry for the bar (its metadata node is not a camera),
// a Windows-shaped id that ends in "0000" and names the bar's vendor and
// product, and the model the catalogue gives its name.
#pragma once

#include "checklist.h"
#include "device/dshowcamerawrapper.h"

#include <optional>

namespace rig {

std::optional<CameraEntry> checkEnumeration(Checklist &checks, DShowCameraWrapper &cameras, int productFamily);

} // namespace rig
