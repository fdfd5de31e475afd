#pragma once

#include "platform/videoinput.h"

#include <QString>

#include <optional>

// The capture input of the camera with this friendly name, as `inputs`
// offers it: the one whose device path holds `cameraId` (identical
// bars share a name), else the first of that name, as DirectShow's
// "video=" + name opens it; nullopt when there is none.
std::optional<PreviewInput> previewInputFor(VideoInputPort& inputs, const QString& friendlyName,
                                            const QString& cameraId = QString());
