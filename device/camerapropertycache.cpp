#include "device/camerapropertycache.h"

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
    if (group == VideoPropertyGroup::CameraControl) {
        switch (id) {
        case 0: return &pan;
        case 1: return &tilt;
        case 3: return &zoom;
        default: return nullptr;
        }
    }
    switch (id) {
    case 0: return &brightness;
    case 1: return &contrast;
    case 2: return &hue;
    case 3: return &saturation;
    case 4: return &sharpness;
    default: return nullptr;
    }
}

CameraPropertyCache g_cameraProperties = CameraPropertyCache::initial();
int& g_pan = g_cameraProperties.pan.current;
int& g_tilt = g_cameraProperties.tilt.current;
int& g_zoom = g_cameraProperties.zoom.current;
