#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

namespace simbar {
class SimBar;
}

// What the simulated bar's camera sees: a meeting room drawn from the bar's
// position, zoom, mirror and colour settings, with a clock that ticks once a
// second. Equal states give equal pictures, so a frame is drawn only when
// the state changes.
struct BarPictureState {
    std::int32_t pan = 0, tilt = 0, zoom = 100;
    std::int32_t brightness = 128, contrast = 50, hue = 0, saturation = 100;
    bool mirror = false;
    std::int64_t second = 0;  // the clock shown in the picture

    static BarPictureState of(const simbar::SimBar& bar, std::int64_t second);
    bool operator==(const BarPictureState& other) const;
    bool operator!=(const BarPictureState& other) const { return !(*this == other); }
};

QImage drawBarPicture(const BarPictureState& state, const QSize& size);
