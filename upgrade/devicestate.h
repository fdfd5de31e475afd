#pragma once

#include <cstdint>

// The boot stage a video bar in mass-storage mode reports in its INQUIRY
// product identification.
enum DeviceState : std::int32_t {
    DeviceStateRom = 0,
    DeviceStateUpdater = 1,
    DeviceStateUBoot = 2,
    DeviceStateUnrecognised = 3,
};
