#include "device/camerapropertycache.h"

#include "platform/standardproperty.h"

int g_pan = 0;
int g_tilt = 0;
int g_zoom = 100;

CameraPropertyCache CameraPropertyCache::initial()
{
    CameraPropertyCache cache;
    cache.pan = {-20, 20, 0};
    cache.tilt = {-20, 20, 0};
    cache.zoom = {100, 800, 0};
    cache.brightness = {{0, 100, 50}, 50};
    cache.contrast = {{0, 100, 50}, 50};
    cache.hue = {{0, 30, 15}, 15};
    cache.saturation = {{0, 127, 63}, 63};
    cache.sharpness = {{0, 255, 0}, 0};
    return cache;
}

PropertyLimits* CameraPropertyCache::limits(VideoPropertyGroup group, int id)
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

int* CameraPropertyCache::current(VideoPropertyGroup group, int id)
{
    const std::optional<StandardProperty> property = standardPropertyOf(group, id);
    if (!property) return nullptr;
    switch (*property) {
    case StandardProperty::Pan: return &g_pan;
    case StandardProperty::Tilt: return &g_tilt;
    case StandardProperty::Zoom: return &g_zoom;
    case StandardProperty::Brightness: return &brightness.current;
    case StandardProperty::Contrast: return &contrast.current;
    case StandardProperty::Hue: return &hue.current;
    case StandardProperty::Saturation: return &saturation.current;
    case StandardProperty::Sharpness: return &sharpness.current;
    }
    return nullptr;
}
