/*
 * Holds the one table between StandardProperty and its group and id, searched linearly in both
 * directions, and carries out a raw 40-byte property transfer through the filter's getValue or
 * setValue. A transfer is decoded, its property-set GUID is matched to a group, and its id is
 * checked against the table. The request is then carried out, and the buffer is overwritten with
 * the encoded answer only when that succeeds.
 */
#include "platform/standardproperty.h"

#include "platform/knownguids.h"

namespace {
struct PropertyIds {
    StandardProperty property;
    VideoPropertyGroup group;
    std::int32_t id;
};
// Ids repeat across groups (Pan and Brightness are both 0), so a lookup must match group and id
// together.
constexpr PropertyIds kIds[] = {
    {StandardProperty::Pan, VideoPropertyGroup::CameraControl, standardids::Pan},
    {StandardProperty::Tilt, VideoPropertyGroup::CameraControl, standardids::Tilt},
    {StandardProperty::Zoom, VideoPropertyGroup::CameraControl, standardids::Zoom},
    {StandardProperty::Brightness, VideoPropertyGroup::VideoProcAmp, standardids::Brightness},
    {StandardProperty::Contrast, VideoPropertyGroup::VideoProcAmp, standardids::Contrast},
    {StandardProperty::Hue, VideoPropertyGroup::VideoProcAmp, standardids::Hue},
    {StandardProperty::Saturation, VideoPropertyGroup::VideoProcAmp, standardids::Saturation},
    {StandardProperty::Sharpness, VideoPropertyGroup::VideoProcAmp, standardids::Sharpness},
};
}  // namespace

std::optional<StandardProperty> standardPropertyOf(VideoPropertyGroup group, std::int32_t id)
{
    for (const PropertyIds& row : kIds) {
        if (row.group == group && row.id == id)
            return row.property;
    }
    return std::nullopt;
}

std::pair<VideoPropertyGroup, std::int32_t> standardPropertyIds(StandardProperty property)
{
    for (const PropertyIds& row : kIds) {
        if (row.property == property)
            return {row.group, row.id};
    }
    return {VideoPropertyGroup::CameraControl, -1};  // not reached: every property has a row
}

Status StandardPropertyFilter::transferProperty(VideoPropertyTransfer::Bytes& buffer, std::uint32_t& bytesReturned)
{
    // Zeroed first so every failure reports no bytes; the buffer itself is written only on
    // success.
    bytesReturned = 0;
    VideoPropertyTransfer transfer = VideoPropertyTransfer::decode(buffer);
    VideoPropertyGroup group;
    if (transfer.propertySet == knownguids::CameraControlPropertySet)
        group = VideoPropertyGroup::CameraControl;
    else if (transfer.propertySet == knownguids::VideoProcAmpPropertySet)
        group = VideoPropertyGroup::VideoProcAmp;
    else
        return status::InvalidArgument;
    const auto id = static_cast<std::int32_t>(transfer.id);
    // Rejecting unknown ids here is what lets setValue assume a table property.
    if (!standardPropertyOf(group, id))
        return status::InvalidArgument;

    Status result;
    if (transfer.type == VideoPropertyTransfer::TypeGet) {
        std::int32_t flags = 0;
        result = getValue(group, id, transfer.value, flags);
        // A get answers its flags in both the flags and capabilities fields; for example, a manual
        // property gives 2 in each.
        transfer.flags = transfer.capabilities = static_cast<std::uint32_t>(flags);
    } else if (transfer.type == VideoPropertyTransfer::TypeSet) {
        // A set is automatic whenever its flags include FlagAuto, whatever other bits are set; for
        // example, flags 3 switch automatic on.
        result = setValue(group, id, transfer.value, (transfer.flags & VideoPropertyTransfer::FlagAuto) != 0);
    } else {
        return status::InvalidArgument;
    }
    if (result != status::Ok)
        return result;
    // Re-encoding keeps the request's set, id, type and reserved fields; for a get, value, flags
    // and capabilities hold the answer.
    buffer = transfer.encode();
    bytesReturned = VideoPropertyTransfer::ByteSize;
    return status::Ok;
}
