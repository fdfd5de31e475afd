#pragma once

#include "platform/standardproperty.h"

#include <QString>

// Plain rules of the Video page: which rows a tracking mode shows, how the
// zoom factor is written, and the pan/tilt limits of the direction pad.
namespace VideoPageRules {

struct TrackingRows
{
    bool zoomArea;   // zoom slider, direction pad and presets (tracking Off)
    bool effectRow;  // tracking effect (Auto Framing only)
    bool speedRow;   // tracking speed (Auto Framing only)
};
TrackingRows trackingRowsFor(int trackingMode);

// The speed row only matters when the effect is Smooth (1).
bool speedRowFor(int trackingEffect);

// Zoom in hundredths of the factor, shown with one decimal: 150 -> "1.5x".
QString zoomText(int zoom);

// Camera-control property ids of pan, tilt and zoom.
constexpr int kPan = standardids::Pan;
constexpr int kTilt = standardids::Tilt;
constexpr int kZoom = standardids::Zoom;

constexpr int kAxisLimit = 30;  // pan and tilt steps of the direction pad
constexpr int kZoomUnity = 100;  // 1.0x
constexpr int kZoomMaximum = 800;

// One press of an arrow: value + delta kept within -30..30.
int stepAxis(int value, int delta);

// The arrows only make sense while the picture is zoomed in beyond 1.0x.
bool arrowsUsable(bool controlsEnabled, int zoom);

}  // namespace VideoPageRules
