#include "device/camerapropertycache.h"

#include "platform/standardproperty.h"

CameraPropertyCache CameraPropertyCache::initial()
{
    CameraPropertyCache cache;
    cache.pan = {-20, 20, 0, 0};
    cache.tilt = {-20, 20, 0, 0};
    cache.zoom = {100, 800, 0, 100};
    cache.brightness = {0, 100, 50, 50};
    cache.contrast = {0, 100, 50, 50};
    cache.hue = {0, 30, 15, 15};
    cache.saturation = {0, 127, 63, 63};
    cache.sharpness = {0, 255, 0, 0};
    return cache;
}

CachedProperty* CameraPropertyCache::find(VideoPropertyGroup group, int id)
{
    const std::optional<StandardProperty> property = standardPropertyOf(group, id);
    if (!property) return nullptr;
    switch (*property) {
    case StandardProperty::Pan: return &pan;
    case StandardProperty::Tilt: return &tilt;
    case StandardProperty::Zoom: return &zoom;
    case StandardProperty::Brightness: return &brightness;
    case StandardProperty::Contrast: return &contrast;
    case StandardProperty::Hue: return &hue;
    case StandardProperty::Saturation: return &saturation;
    case StandardProperty::Sharpness: return &sharpness;
    }
    return nullptr;
}

CameraPropertyCache g_cameraProperties = CameraPropertyCache::initial();
int& g_pan = g_cameraProperties.pan.current;
int& g_tilt = g_cameraProperties.tilt.current;
int& g_zoom = g_cameraProperties.zoom.current;
