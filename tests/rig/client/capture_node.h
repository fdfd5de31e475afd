// Finds a camera's capture node by its V4L2 name in sysfs.
#pragma once

#include <QString>

namespace rig {

// The /dev node of the V4L2 device named `name` whose index is 0: the
// capture node of the USB video function (index 1 is its metadata node).
// Empty when there is none.
QString captureNode(const QString &name);

} // namespace rig
