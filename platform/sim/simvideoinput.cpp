#include "platform/sim/simvideoinput.h"

#include "platform/knownguids.h"
#include "platform/sim/simpreviewstream.h"
#include "platform/sim/simsystem.h"

#include <optional>

namespace {

using simbar::CameraProperty;

std::optional<CameraProperty> propertyOf(VideoPropertyGroup group, std::int32_t id)
{
    static constexpr CameraProperty cameraControl[] = {CameraProperty::Pan, CameraProperty::Tilt};
    static constexpr CameraProperty procAmp[] = {CameraProperty::Brightness, CameraProperty::Contrast,
                                                 CameraProperty::Hue, CameraProperty::Saturation,
                                                 CameraProperty::Sharpness};
    if (group == VideoPropertyGroup::CameraControl) {
        if (id == 0 || id == 1) return cameraControl[id];
        if (id == 3) return CameraProperty::Zoom;
    } else if (id >= 0 && id < 5) {
        return procAmp[id];
    }
    return std::nullopt;
}

class SimCaptureFilter : public CaptureFilter {
public:
    SimCaptureFilter(std::shared_ptr<simbar::SimBar> bar, SimSystem::Presence presence)
        : m_bar(std::move(bar)), m_presence(std::move(presence))
    {
    }

    bool offers(VideoPropertyGroup) const override { return true; }

    Status getRange(VideoPropertyGroup group, std::int32_t id, VideoPropertyRange& range) override
    {
        const auto property = propertyOf(group, id);
        if (!property) return status::InvalidArgument;
        if (!*m_presence) return status::NotConnected;
        simbar::PropertyRange r;
        const Status result = m_bar->propertyRange(*property, r);
        if (result == status::Ok)
            range = {r.minimum, r.maximum, r.step, r.defaultValue,
                     static_cast<std::int32_t>(VideoPropertyTransfer::FlagManual)};
        return result;
    }

    Status getValue(VideoPropertyGroup group, std::int32_t id, std::int32_t& value, std::int32_t& flags) override
    {
        const auto property = propertyOf(group, id);
        if (!property) return status::InvalidArgument;
        if (!*m_presence) return status::NotConnected;
        bool automatic = false;
        const Status result = m_bar->propertyGet(*property, value, automatic);
        if (result == status::Ok) flags = valueFlags(automatic);
        return result;
    }

    bool offersPropertyTransfer() const override { return true; }

    Status transferProperty(VideoPropertyTransfer::Bytes& buffer, std::uint32_t& bytesReturned) override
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
        const auto property = propertyOf(group, static_cast<std::int32_t>(transfer.id));
        if (!property) return status::InvalidArgument;
        if (!*m_presence) return status::NotConnected;

        Status result = status::InvalidArgument;
        if (transfer.type == VideoPropertyTransfer::TypeGet) {
            bool automatic = false;
            result = m_bar->propertyGet(*property, transfer.value, automatic);
            transfer.flags = transfer.capabilities = valueFlags(automatic);
        } else if (transfer.type == VideoPropertyTransfer::TypeSet) {
            result = m_bar->propertySet(*property, transfer.value, transfer.flags == VideoPropertyTransfer::FlagAuto);
        }
        if (result == status::Ok) {
            buffer = transfer.encode();
            bytesReturned = VideoPropertyTransfer::ByteSize;
        }
        return result;
    }

private:
    static std::uint32_t valueFlags(bool automatic)
    {
        return automatic ? VideoPropertyTransfer::FlagAuto : VideoPropertyTransfer::FlagManual;
    }

    std::shared_ptr<simbar::SimBar> m_bar;
    SimSystem::Presence m_presence;
};

class SimVideoInputDevice : public VideoInputDevice {
public:
    explicit SimVideoInputDevice(const SimSystem::Device& device)
        : m_device(device)
    {
    }

    bool readProperties(VideoInputProperties& properties) override
    {
        if (!m_device.propertyBagReadable || !*m_device.presence) return false;
        properties.description = QStringLiteral("USB Video Device");
        if (m_device.devicePathReadable) properties.devicePath = m_device.devicePath();
        properties.friendlyName = m_device.description.friendlyName;
        return true;
    }

    std::unique_ptr<CaptureFilter> bindFilter() override
    {
        if (!m_device.bar || !*m_device.presence) return nullptr;
        return std::make_unique<SimCaptureFilter>(m_device.bar, m_device.presence);
    }

    std::optional<PreviewInput> previewInput() override
    {
        if (!m_device.bar || !*m_device.presence) return std::nullopt;
        return PreviewInput{QStringLiteral("mjpeg"), m_device.description.friendlyName,
                            std::make_shared<SimPreviewStream>(m_device.bar, m_device.presence)};
    }

private:
    const SimSystem::Device m_device;  // a snapshot, as an enumeration is
};

}  // namespace

SimVideoInputPort::SimVideoInputPort(const SimSystem& system)
    : m_system(system)
{
}

Status SimVideoInputPort::enumerate(std::vector<std::unique_ptr<VideoInputDevice>>& devices)
{
    devices.clear();
    for (const SimSystem::Device& device : m_system.devices())
        if (device.isPlugged()) devices.push_back(std::make_unique<SimVideoInputDevice>(device));
    return status::Ok;
}
