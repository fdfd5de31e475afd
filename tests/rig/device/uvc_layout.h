// Numbers shared by the camera's descriptors and its control-request handler:
// interface numbers, unit ids and the UVC 1.1 request and selector codes used.
#pragma once

#include <cstdint>

namespace rig {

constexpr uint8_t kControlInterface = 0;
constexpr uint8_t kStreamingInterface = 1;

constexpr uint8_t kCameraTerminalId = 1;
constexpr uint8_t kProcessingUnitId = 2;
constexpr uint8_t kOutputTerminalId = 3;
constexpr uint8_t kExtensionUnitId = 4;

// The extension unit of the bar's command protocol.
constexpr uint8_t kExtensionUnitGuid[16] = {  // {23E49ED0-1178-4F31-AE52-D2FB8A8D3B48}
    0xD0, 0x9E, 0xE4, 0x23, 0x78, 0x11, 0x31, 0x4F,
    0xAE, 0x52, 0xD2, 0xFB, 0x8A, 0x8D, 0x3B, 0x48};

// Class-specific request codes (USB video class 1.1, table A-8).
enum Request : uint8_t {
    kSetCur = 0x01,
    kGetCur = 0x81,
    kGetMin = 0x82,
    kGetMax = 0x83,
    kGetRes = 0x84,
    kGetLen = 0x85,
    kGetInfo = 0x86,
    kGetDef = 0x87,
};

// Control selectors (tables ).
constexpr uint8_t kVcRequestErrorCode = 0x02;
constexpr uint8_t kCtZoomAbsolute = 0x0B;
constexpr uint8_t kCtPanTiltAbsolute = 0x0D;
constexpr uint8_t kPuBrightness = 0x02;
constexpr uint8_t kPuContrast = 0x03;
constexpr uint8_t kPuHue = 0x06;
constexpr uint8_t kPuSaturation = 0x07;
constexpr uint8_t kPuSharpness = 0x08;
constexpr uint8_t kPuHueAuto = 0x10;
constexpr uint8_t kVsProbe = 0x01;
constexpr uint8_t kVsCommit = 0x02;

// Request error codes reported through kVcRequestErrorCode (table 4-7).
constexpr uint8_t kErrorNone = 0x00;
constexpr uint8_t kErrorWrongState = 0x02;
constexpr uint8_t kErrorOutOfRange = 0x04;
constexpr uint8_t kErrorInvalidControl = 0x06;
constexpr uint8_t kErrorInvalidRequest = 0x07;

// Extension-unit selectors of the command protocol and their block lengths.
struct ExtensionSelector {
    uint8_t selector;
    uint8_t length;
};
constexpr ExtensionSelector kExtensionSelectors[] = {{1, 8}, {2, 8}, {4, 8}, {6, 32}, {7, 8}};

// MJPEG stream: one format with one frame size at 30 frames per second.
constexpr uint16_t kFrameWidth = 1920;
constexpr uint16_t kFrameHeight = 1080;
constexpr uint32_t kFrameInterval = 333333;  // 100 ns units
constexpr uint32_t kMaxFrameSize = uint32_t(kFrameWidth) * kFrameHeight * 2;  // as cameras state it for MJPEG
constexpr uint32_t kMaxPayloadSize = 16384;
constexpr uint32_t kClockFrequency = 48000000;

} // namespace rig
