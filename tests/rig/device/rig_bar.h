// What the rig's bar reports about itself, set by the device program and
// expected by the client. Versions with bytes on both sides of each 16-bit
// number show that the big-endian triple crosses the kernel intact.
#pragma once

#include "platform/sim/bar/simbar.h"

namespace rig {

constexpr simbar::VersionTriple kFirmwareVersion{10, 258, 0};
constexpr char kFirmwareVersionText[] = "10.258.0";
constexpr simbar::VersionTriple kAudioVersion{3, 1, 772};
constexpr char kAudioVersionText[] = "3.1.772";
constexpr uint8_t kState84 = 0x5A;

} // namespace rig
