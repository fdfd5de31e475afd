#pragma once

#include "platform/videoinput.h"

// The last known range and value of one standard camera property.
struct CachedProperty {
    int minimum = 0;
    int maximum = 0;
    int defaultValue = 0;
    int current = 0;
};

// The standard properties of the camera last read, shared by the controls
// and colour pages. Outlives camera bindings; GUI thread only.
struct CameraPropertyCache {
    CachedProperty pan;
    CachedProperty tilt;
    CachedProperty zoom;  // hundredths: 100 is 1.0x
    CachedProperty brightness;
    CachedProperty contrast;
    CachedProperty hue;
    CachedProperty saturation;
    CachedProperty sharpness;

    // The values held before any camera has been read.
    static CameraPropertyCache initial();
    // The entry of a camera-control id (0 pan, 1 tilt, 3 zoom) or a video
    // proc-amp id (0 brightness .. 4 sharpness); null for any other id.
    CachedProperty* find(VideoPropertyGroup group, int id);
};

extern CameraPropertyCache g_cameraProperties;
// The current pan, tilt and zoom, as the controls page reads them.
extern int& g_pan;
extern int& g_tilt;
extern int& g_zoom;
