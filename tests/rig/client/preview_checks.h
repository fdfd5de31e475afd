// The live preview against the real uvcvideo: the worker the window runs,
// on the bar's capture node through FFmpeg's video4linux2 input, decoding the
// camera's 1080p MJPEG; then a stalled stream, its stop, the camera held by
// another process, a new preview and an unplugged camera.
#pragma once

#include "checklist.h"

#include <QString>

#include <sys/types.h>

class VideoInputPort;

namespace rig {

// `devicePid` is the camera's device program: SIGUSR1 stalls its stream,
// SIGUSR2 resumes it and SIGTERM takes the camera off the bus (last).
void checkPreview(Checklist &checks, VideoInputPort &inputs, const QString &cameraName, pid_t devicePid);

// Streams from the camera, as another program would, until the process is
// ended; prints "holding" once pictures come. Returns 1 when none came.
int holdCamera(VideoInputPort &inputs, const QString &cameraName);

} // namespace rig
