// The vendor extension unit through the project's UVCExtensionUnit: the
// version queries, and every command of the table set and then queried back
// (presets and the factory reset by their effect).
#pragma once

#include "checklist.h"
#include "device/dshowcamerawrapper.h"

class MediaSourcePort;

namespace rig {

// `cameras` has the bar bound: the preset checks move it through its properties.
// `autoUpdate`: whether the bar's GET_INFO carries the autoupdate bit, which
// decides what Linux shows of a position the bar took by itself.
void checkExtensionUnit(Checklist &checks, MediaSourcePort &sources, DShowCameraWrapper &cameras,
                        const CameraEntry &bar, bool autoUpdate);

// EnterUpgradeMode: the bar takes the fixed code and leaves its command
// protocol for the boot loader. It answers no command afterwards, so this
// comes last.
void checkUpgradeEntry(Checklist &checks, MediaSourcePort &sources, const CameraEntry &bar);

} // namespace rig
