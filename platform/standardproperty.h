#pragma once

#include "platform/videoinput.h"

#include <cstdint>
#include <optional>
#include <utility>

// The standard camera properties the program uses, and the one table that
// maps the ids it knows them by onto them: DirectShow's camera-control ids
// (pan 0, tilt 1, zoom 3) and video proc-amp ids (brightness 0, contrast 1,
// hue 2, saturation 3, sharpness 4).
enum class StandardProperty { Pan, Tilt, Zoom, Brightness, Contrast, Hue, Saturation, Sharpness };

// The ids of the table, in their groups.
namespace standardids {
constexpr std::int32_t Pan = 0;
constexpr std::int32_t Tilt = 1;
constexpr std::int32_t Zoom = 3;
constexpr std::int32_t Brightness = 0;
constexpr std::int32_t Contrast = 1;
constexpr std::int32_t Hue = 2;
constexpr std::int32_t Saturation = 3;
constexpr std::int32_t Sharpness = 4;
}  // namespace standardids

// nullopt for an id the program does not use.
std::optional<StandardProperty> standardPropertyOf(VideoPropertyGroup group, std::int32_t id);
// The group and id of a property.
std::pair<VideoPropertyGroup, std::int32_t> standardPropertyIds(StandardProperty property);

// A capture filter whose raw property transfers are carried out by its own
// value reads and writes, so that every platform reads a transfer the same
// way: a get answers the value with its automatic/manual flags, a set with
// FlagAuto among its flags switches the automatic mode on.
class StandardPropertyFilter : public CaptureFilter {
public:
    bool offersPropertyTransfer() const override { return true; }
    Status transferProperty(VideoPropertyTransfer::Bytes& buffer, std::uint32_t& bytesReturned) final;

protected:
    // Only called for properties of the table.
    virtual Status setValue(VideoPropertyGroup group, std::int32_t id, std::int32_t value, bool automatic) = 0;
};
