/*
 * Holds the bar's standard property values in arrays indexed by the enum's order, with a fixed
 * table of ranges in the same order. set clamps each write to its range (and zoom to the current
 * zoom limit), then snaps it down onto the step grid. setZoomLimit and restoreDefaults change the
 * stored values through the same rules.
 */
#include "platform/sim/bar/cameraproperties.h"

#include <algorithm>

namespace simbar {

namespace {

// Ranges of the bar's sensor and motor, as its descriptors report them.
constexpr std::array<PropertyRange, CameraPropertyCount> Ranges{{
    {-170, 170, 1, 0},  // pan, degrees
    {-30, 90, 1, 0},    // tilt, degrees
    {100, 500, 10, 100},// zoom, hundredths
    {0, 255, 1, 128},   // brightness
    {0, 100, 1, 50},    // contrast
    {-180, 180, 1, 0},  // hue
    {0, 200, 1, 100},   // saturation
    {0, 15, 1, 8},      // sharpness
}};

}  // namespace

CameraProperties::CameraProperties()
{
    restoreDefaults();
}

PropertyRange CameraProperties::range(CameraProperty property)
{
    return Ranges[slot(property)];
}

std::int32_t CameraProperties::value(CameraProperty property) const
{
    return m_values[slot(property)];
}

bool CameraProperties::isAutomatic(CameraProperty property) const
{
    return m_automatic[slot(property)];
}

std::int32_t CameraProperties::set(CameraProperty property, std::int32_t value, bool automatic)
{
    const PropertyRange r = range(property);
    std::int32_t maximum = r.maximum;
    if (property == CameraProperty::Zoom) maximum = std::min(maximum, m_zoomLimit);
    std::int32_t clamped = std::clamp(value, r.minimum, maximum);
    // Snaps down from the minimum: zoom 347 becomes 100 + 247 / 10 * 10 = 340, and a limit of 345
    // stores 340.
    clamped = r.minimum + (clamped - r.minimum) / r.step * r.step;
    m_values[slot(property)] = clamped;
    m_automatic[slot(property)] = automatic;
    return clamped;
}

void CameraProperties::setZoomLimit(std::int32_t hundredths)
{
    // The limit never goes below the zoom minimum. The current zoom is clamped again at once and
    // keeps its automatic flag.
    m_zoomLimit = std::max(hundredths, range(CameraProperty::Zoom).minimum);
    set(CameraProperty::Zoom, value(CameraProperty::Zoom), isAutomatic(CameraProperty::Zoom));
}

void CameraProperties::restoreDefaults()
{
    // The zoom limit is lifted back to the range maximum along with the values.
    m_zoomLimit = range(CameraProperty::Zoom).maximum;
    for (int i = 0; i < CameraPropertyCount; ++i) {
        m_values[i] = Ranges[i].defaultValue;
        m_automatic[i] = false;
    }
}

}  // namespace simbar
