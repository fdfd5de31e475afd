// Streams MJPEG from a capture node with V4L2 memory-mapped buffers and checks
// the frames that arrive: the kernel's own capture path, as the preview's
// FFmpeg input uses it.
#pragma once

#include "checklist.h"

#include <string>

namespace rig {

void checkMjpegFrames(Checklist &checks, const std::string &devicePath, int frameCount);

} // namespace rig
