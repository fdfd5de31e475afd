#include "platform/standardproperty.h"

#include "platform/knownguids.h"

std::optional<StandardProperty> standardPropertyOf(VideoPropertyGroup group, std::int32_t id)
{
    if (group == VideoPropertyGroup::CameraControl) {
        switch (id) {
        case 0: return StandardProperty::Pan;
        case 1: return StandardProperty::Tilt;
        case 3: return StandardProperty::Zoom;
        default: return std::nullopt;
        }
    }
    switch (id) {
    case 0: return StandardProperty::Brightness;
    case 1: return StandardProperty::Contrast;
    case 2: return StandardProperty::Hue;
    case 3: return StandardProperty::Saturation;
    case 4: return StandardProperty::Sharpness;
    default: return std::nullopt;
    }
}

Status StandardPropertyFilter::transferProperty(VideoPropertyTransfer::Bytes& buffer, std::uint32_t& bytesReturned)
{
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
    if (!standardPropertyOf(group, id))
        return status::InvalidArgument;

    Status result;
    if (transfer.type == VideoPropertyTransfer::TypeGet) {
        std::int32_t flags = 0;
        result = getValue(group, id, transfer.value, flags);
        transfer.flags = transfer.capabilities = static_cast<std::uint32_t>(flags);
    } else if (transfer.type == VideoPropertyTransfer::TypeSet) {
        result = setValue(group, id, transfer.value, (transfer.flags & VideoPropertyTransfer::FlagAuto) != 0);
    } else {
        return status::InvalidArgument;
    }
    if (result != status::Ok)
        return result;
    buffer = transfer.encode();
    bytesReturned = VideoPropertyTransfer::ByteSize;
    return status::Ok;
}
