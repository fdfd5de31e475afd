// Answers the class-specific control requests of the camera's video control
// and video streaming interfaces: the camera terminal's pan/tilt and zoom, the
// processing unit's colour controls and the extension unit are the simulated
// bar's own device model; probe/commit negotiates the one MJPEG stream.
// Plain logic, no I/O.
#pragma once

#include "platform/sim/bar/simbar.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rig {

// Where a request goes: wIndex (interface, entity) and the selector of wValue.
struct ControlAddress {
    uint8_t interfaceNumber = 0;
    uint8_t entity = 0;
    uint8_t selector = 0;
};

class ControlRequests {
public:
    // `autoUpdate`: GET_INFO of the camera and colour controls carries the
    // autoupdate bit. Many real cameras leave it out; uvcvideo then serves
    // those controls from its cache once it has read or set them.
    explicit ControlRequests(simbar::SimBar &bar, bool autoUpdate = true);

    // The reply to a GET_* request, or nothing when the request must stall.
    std::optional<std::vector<uint8_t>> get(uint8_t request, const ControlAddress &address);
    // Carries out a SET_CUR; false when the request must stall.
    bool set(uint8_t request, const ControlAddress &address, const std::vector<uint8_t> &data);

private:
    using Block = std::vector<uint8_t>;
    using StreamingBlock = std::array<uint8_t, 34>;
    // Reads the current value (GET_CUR) or a value of the range (GET_MIN ...).
    using ValueReader = std::function<std::optional<Block>(uint8_t request)>;

    std::optional<Block> getVideoControl(uint8_t request, const ControlAddress &address);
    // A camera-terminal or processing-unit control that holds a value of `length` bytes.
    std::optional<Block> getValueControl(uint8_t request, uint8_t length, const ValueReader &read);
    std::optional<Block> getStreaming(uint8_t request, uint8_t selector);
    std::optional<Block> getHueAuto(uint8_t request);
    bool setHueAuto(const Block &data);
    bool setVideoControl(const ControlAddress &address, const Block &data);
    bool setStreaming(uint8_t selector, const Block &data);
    std::optional<Block> fail(uint8_t errorCode);
    // A property's current value or a value of its range, by the GET_* request.
    std::optional<int32_t> readProperty(uint8_t request, simbar::CameraProperty property);
    bool writeProperty(simbar::CameraProperty property, int32_t value);

    simbar::SimBar &m_bar;
    const uint8_t m_valueControlInfo;  // GET_INFO of pan/tilt, zoom, the colour controls, hue auto
    uint8_t m_lastError = 0;
    StreamingBlock m_probe;
    StreamingBlock m_commit;
};

} // namespace rig
