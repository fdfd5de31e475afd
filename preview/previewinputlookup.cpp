#include "preview/previewinputlookup.h"

#include "platform/platform.h"

#include <memory>
#include <vector>

std::optional<PreviewInput> previewInputFor(const QString& friendlyName)
{
    Platform* platform = installedPlatform();
    if (!platform)
        return std::nullopt;
    std::vector<std::unique_ptr<VideoInputDevice>> devices;
    platform->videoInputs().enumerate(devices);
    for (const std::unique_ptr<VideoInputDevice>& device : devices) {
        VideoInputProperties properties;
        if (device->readProperties(properties) && properties.friendlyName == friendlyName)
            return device->previewInput();
    }
    return std::nullopt;
}
