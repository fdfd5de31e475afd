// The standard video properties through the project's camera wrapper: the
// ranges it reads equal the bar's own, and a value set on each property is
// the value then read back.
#pragma once

#include "checklist.h"
#include "device/dshowcamerawrapper.h"

namespace rig {

// Binds the bar (kept bound for the checks that follow) and checks its properties.
void checkVideoProperties(Checklist &checks, DShowCameraWrapper &cameras, const CameraEntry &bar);

} // namespace rig
