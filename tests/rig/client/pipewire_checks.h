// The live preview through PipeWire against the real uvcvideo: the daemon's
// V4L2 monitor publishes the bar's camera as a node, the preview finds it by
// its capture node and reads it there while a second program (GStreamer's
// pipewiresrc) reads the same camera, and the camera's unplug ends the
// preview.
#pragma once

#include "checklist.h"

#include <QString>

#include <sys/types.h>

class VideoInputPort;

namespace rig {

// `devicePid` is the camera's device program: SIGHUP unplugs the camera and
// plugs it back in (last). The second reader's frames go to `readerFile`.
void checkPipeWirePreview(Checklist &checks, VideoInputPort &inputs, const QString &cameraName, pid_t devicePid,
                          const QString &readerFile);

} // namespace rig
