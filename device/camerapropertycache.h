#pragma once

#include "platform/videoinput.h"

// The range of one standard camera property as the camera last told it.
struct PropertyLimits {
    int minimum = 0;
    int maximum = 0;
    int defaultValue = 0;
};

// The last known range and value of one colour property.
struct CachedProperty : PropertyLimits {
    int current = 0;
};

// The standard properties of the camera a DShowCameraWrapper last read, for
// the controls and colour pages. Each wrapper keeps its own; GUI thread only.
struct CameraPropertyCache {
    // Their current values are g_pan, g_tilt and g_zoom.
    PropertyLimits pan;
    PropertyLimits tilt;
    PropertyLimits zoom;  // hundredths: 100 is 1.0x
    CachedProperty brightness;
    CachedProperty contrast;
    CachedProperty hue;
    CachedProperty saturation;
    CachedProperty sharpness;

    // The values held before any camera has been read.
    static CameraPropertyCache initial();
    // The range of a camera-control id (0 pan, 1 tilt, 3 zoom) or a video
    // proc-amp id (0 brightness .. 4 sharpness); null for any other id.
    PropertyLimits* limits(VideoPropertyGroup group, int id) { return entry(group, id).limits; }
    // Where the current value of such a property is kept; null for any other id.
    int* current(VideoPropertyGroup group, int id) { return entry(group, id).current; }

private:
    struct Entry {
        PropertyLimits* limits = nullptr;
        int* current = nullptr;
    };
    Entry entry(VideoPropertyGroup group, int id);
};

// The current pan, tilt and zoom of the camera the window controls, in the
// camera's units. The window's Video page owns them: it moves them with its
// arrows, slider and presets. A wrapper's reads of the camera's position
// write them, as the pages expect to find the position read last.
extern int g_pan;
extern int g_tilt;
extern int g_zoom;
