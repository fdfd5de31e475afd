/*
 * Holds each wrapper's last-read property ranges and colour values, plus one process-wide pan,
 * tilt and zoom. entry maps a property group and id to where its limits and current value live.
 * Pan, tilt and zoom point at the globals rather than into the cache, so every cache shares one
 * current position.
 */
#include "device/camerapropertycache.h"

#include "platform/standardproperty.h"

int g_pan = 0;
int g_tilt = 0;
// Zoom is in hundredths, so it starts at 1.0x, the minimum of the initial zoom range.
int g_zoom = 100;

CameraPropertyCache CameraPropertyCache::initial()
{
    CameraPropertyCache cache;
    // Limits are listed as minimum, maximum, default; colour rows add a current value equal to the
    // default.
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

CameraPropertyCache::Entry CameraPropertyCache::entry(VideoPropertyGroup group, int id)
{
    const std::optional<StandardProperty> property = standardPropertyOf(group, id);
    // An id with no standard property leaves both pointers null.
    if (!property) return {};
    switch (*property) {
    case StandardProperty::Pan: return {&pan, &g_pan};
    case StandardProperty::Tilt: return {&tilt, &g_tilt};
    case StandardProperty::Zoom: return {&zoom, &g_zoom};
    case StandardProperty::Brightness: return {&brightness, &brightness.current};
    case StandardProperty::Contrast: return {&contrast, &contrast.current};
    case StandardProperty::Hue: return {&hue, &hue.current};
    case StandardProperty::Saturation: return {&saturation, &saturation.current};
    case StandardProperty::Sharpness: return {&sharpness, &sharpness.current};
    }
    return {};
}
