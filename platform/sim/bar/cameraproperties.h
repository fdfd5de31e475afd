#pragma once

#include <array>
#include <cstdint>

namespace simbar {

// The standard UVC properties of the bar, in the bar's own units: pan and
// tilt in degrees, zoom in hundredths (100 = 1.0x), the colour settings in
// the processing unit's steps.
enum class CameraProperty { Pan, Tilt, Zoom, Brightness, Contrast, Hue, Saturation, Sharpness };
constexpr int CameraPropertyCount = 8;

struct PropertyRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 1;
    std::int32_t defaultValue = 0;
};

// Current values with their ranges; writes are clamped into the range and
// onto its step grid, as the camera firmware does.
class CameraProperties {
public:
    CameraProperties();

    static PropertyRange range(CameraProperty property);

    std::int32_t value(CameraProperty property) const;
    bool isAutomatic(CameraProperty property) const;
    // Stores the clamped value; returns what was stored.
    std::int32_t set(CameraProperty property, std::int32_t value, bool automatic = false);
    // The zoom position is also limited by the maximum-zoom setting.
    void setZoomLimit(std::int32_t hundredths);
    void restoreDefaults();

private:
    static int slot(CameraProperty property) { return static_cast<int>(property); }

    std::array<std::int32_t, CameraPropertyCount> m_values{};
    std::array<bool, CameraPropertyCount> m_automatic{};
    std::int32_t m_zoomLimit;
};

}  // namespace simbar
