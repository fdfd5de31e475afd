// The USB descriptors of the camera: a UVC 1.1 function with a camera terminal
// (pan/tilt and zoom absolute), a processing unit (brightness, contrast, hue,
// saturation, sharpness), the command protocol's extension unit and one bulk
// MJPEG stream, under the vendor and product ids of a bar of one branding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rig {

struct Branding {
    uint16_t vendorId;
    uint16_t productId;
    std::string manufacturer;
    std::string product;
    std::string serial;  // the serial number string; empty: the device has none
};

// Product family 0 is the "KV05-000" bar (without a serial number), 1 the
// "Oria KX10" bar (with one).
std::optional<Branding> brandingOfFamily(int family);

// The bulk IN endpoint that carries the video payloads.
constexpr uint8_t kStreamingEndpointAddress = 0x81;

// One configuration, full speed (64-byte bulk packets) or high speed (512).
std::vector<uint8_t> configurationDescriptor(bool highSpeed);
std::vector<uint8_t> deviceDescriptor(const Branding &branding);
// String descriptor `index` (0 = language list), or nothing for an unknown index.
std::optional<std::vector<uint8_t>> stringDescriptor(const Branding &branding, uint8_t index);

} // namespace rig
