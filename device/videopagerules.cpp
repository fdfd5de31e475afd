/*
 * Decides what the Video page shows from plain values: which rows a tracking mode reveals, how a
 * zoom value is written, and where a pan or tilt press lands.
 */
#include "device/videopagerules.h"

#include <QtGlobal>

namespace VideoPageRules {

namespace {
constexpr int kTrackingOff = 0;
constexpr int kAutoFraming = 1;
constexpr int kSmooth = 1;
}  // namespace

TrackingRows trackingRowsFor(int trackingMode)
{
    if (trackingMode == kTrackingOff)
        return {true, false, false};
    if (trackingMode == kAutoFraming)
        return {false, true, true};
    // Any mode other than Off and Auto Framing hides all three rows.
    return {false, false, false};
}

bool speedRowFor(int trackingEffect)
{
    return trackingEffect == kSmooth;
}

QString zoomText(int zoom)
{
    return QStringLiteral("%1x").arg(zoom / 100.0, 0, 'f', 1);
}

int stepAxis(int value, int delta)
{
    // For example, value 28 plus delta 5 gives 33, which is clamped to 30.
    return qBound(-kAxisLimit, value + delta, kAxisLimit);
}

bool arrowsUsable(bool controlsEnabled, int zoom)
{
    return controlsEnabled && zoom > kZoomUnity;
}

}  // namespace VideoPageRules
