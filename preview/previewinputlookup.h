#pragma once

#include "platform/videoinput.h"

#include <QString>

#include <optional>

// The capture input of the camera with this friendly name, as the installed
// platform offers it (the first device of that name, as DirectShow's
// "video=" + name opens it); nullopt when there is none.
std::optional<PreviewInput> previewInputFor(const QString& friendlyName);
