/*
 * Enumerates the port's devices once and returns the first device whose properties read, whose
 * friendly name matches and whose path contains the camera id, else the first device of that name.
 */
#include "preview/previewinputlookup.h"

#include <memory>
#include <vector>

std::optional<PreviewInput> previewInputFor(VideoInputPort& inputs, const QString& friendlyName,
                                            const QString& cameraId)
{
    std::vector<std::unique_ptr<VideoInputDevice>> devices;
    inputs.enumerate(devices);
    VideoInputDevice* firstOfName = nullptr;
    for (const std::unique_ptr<VideoInputDevice>& device : devices) {
        VideoInputProperties properties;
        if (!device->readProperties(properties) || properties.friendlyName != friendlyName)
            continue;
        // The extension unit's rule for the same camera: its path holds the id.
        if (!cameraId.isEmpty() && properties.devicePath && properties.devicePath->contains(cameraId))
            return device->previewInput();
        // With an empty id no device matches by path, so the first of the name is returned.
        if (!firstOfName)
            firstOfName = device.get();
    }
    return firstOfName ? firstOfName->previewInput() : std::nullopt;
}
