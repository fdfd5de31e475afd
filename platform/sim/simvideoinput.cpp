/*
 * Serves the simulated system's plugged devices as video inputs. `enumerate` copies each plugged
 * SimSystem::Device into a SimVideoInputDevice, which reads its property bag, binds a
 * SimCaptureFilter and builds a preview input fed by SimPreviewStream. The filter maps the
 * program's group and id onto the bar's CameraProperty through the standard table, and answers
 * NotConnected once the device's presence says it is gone. Its watch listens on the bar and passes
 * on, through a queued Qt call, only the changes whose origin is not the filter that made it, so a
 * handle does not hear its own writes.
 */
#include "platform/sim/simvideoinput.h"

#include "platform/multipartjpeg.h"
#include "platform/propertychanges.h"
#include "platform/sim/simpreviewstream.h"
#include "platform/sim/simsystem.h"
#include "platform/standardproperty.h"

#include <QPointer>

#include <optional>

namespace {

using simbar::CameraProperty;

// The bar's model lists its properties in the program's order.
static_assert(int(CameraProperty::Pan) == int(StandardProperty::Pan)
              && int(CameraProperty::Zoom) == int(StandardProperty::Zoom)
              && int(CameraProperty::Sharpness) == int(StandardProperty::Sharpness));
// The cast relies on the two enums sharing their order, which the static_assert checks at Pan,
// Zoom and Sharpness. For example, CameraControl id 3 gives StandardProperty::Zoom and so
// CameraProperty::Zoom; any pair missing from the table gives nullopt.
std::optional<CameraProperty> propertyOf(VideoPropertyGroup group, std::int32_t id)
{
    const std::optional<StandardProperty> property = standardPropertyOf(group, id);
    if (!property) return std::nullopt;
    return static_cast<CameraProperty>(*property);
}

// The bar's property changes that another handle or the Simulator window
// made, handed over to the watch's thread.
class SimChangeWatch : public PropertyChangeWatch {
public:
    SimChangeWatch(std::shared_ptr<simbar::SimBar> bar, const void* ownHandle)
        : m_bar(std::move(bar))
    {
        // A QPointer is captured instead of `this`, so a queued change that arrives after the
        // watch is deleted is dropped rather than emitted on a freed object.
        QPointer<SimChangeWatch> self(this);
        m_listener = m_bar->addPropertyListener(
            [self, ownHandle](CameraProperty property, std::int32_t value, bool, const void* origin) {
                // `ownHandle` is the address of the filter that made this watch, the same value
                // its setValue passes as origin, so that filter's own writes are skipped.
                if (origin == ownHandle)
                    return;
                const auto [group, id] = standardPropertyIds(static_cast<StandardProperty>(property));
                const PropertyChange change{group, id, value};
                // Queued so the signal is emitted on the watch's thread, not on the thread from
                // which the bar calls its listeners.
                QMetaObject::invokeMethod(
                    self, [self, change] { if (self) emit self->changed(change); }, Qt::QueuedConnection);
            });
    }
    // Removing the listener stops the bar from calling into a watch that no longer exists.
    ~SimChangeWatch() override { m_bar->removePropertyListener(m_listener); }

private:
    std::shared_ptr<simbar::SimBar> m_bar;
    int m_listener = 0;
};

class SimCaptureFilter : public StandardPropertyFilter {
public:
    SimCaptureFilter(std::shared_ptr<simbar::SimBar> bar, SimSystem::Presence presence)
        : m_bar(std::move(bar)), m_presence(std::move(presence))
    {
    }

    // Both groups are claimed; ids outside the table are refused per call with InvalidArgument
    // instead.
    bool offers(VideoPropertyGroup) const override { return true; }

    Status getRange(VideoPropertyGroup group, std::int32_t id, VideoPropertyRange& range) override
    {
        const auto property = propertyOf(group, id);
        if (!property) return status::InvalidArgument;
        // The id is checked before presence, so an unknown id is InvalidArgument even on a device
        // that is gone.
        if (!*m_presence) return status::NotConnected;
        simbar::PropertyRange r;
        const Status result = m_bar->propertyRange(*property, r);
        // On success the range always reports FlagManual as its flags; on failure it is left
        // untouched, and the bar's status is handed on unchanged.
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

    std::unique_ptr<PropertyChangeWatch> watchChanges() override
    {
        return std::make_unique<SimChangeWatch>(m_bar, this);
    }

protected:
    Status setValue(VideoPropertyGroup group, std::int32_t id, std::int32_t value, bool automatic) override
    {
        if (!*m_presence) return status::NotConnected;
        // The dereference relies on transferProperty having checked the id against the table
        // first. Passing `this` as origin is what lets this filter's own watch skip the change.
        return m_bar->propertySet(*propertyOf(group, id), value, automatic, this);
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
        // False both when the simulated bag is set unreadable and when the device is no longer
        // present.
        if (!m_device.propertyBagReadable || !*m_device.presence) return false;
        properties.description = QStringLiteral("USB Video Device");
        // devicePath stays nullopt when the path is set unreadable; the other values are filled in
        // either way.
        if (m_device.devicePathReadable) properties.devicePath = m_device.devicePath();
        properties.friendlyName = m_device.description.friendlyName;
        properties.usbPortPath = m_device.usbPortPath;
        properties.serialNumber = m_device.description.serialNumber;
        return true;
    }

    std::unique_ptr<CaptureFilter> bindFilter() override
    {
        // A device without a simulated bar, or one no longer present, cannot be bound.
        if (!m_device.bar || !*m_device.presence) return nullptr;
        return std::make_unique<SimCaptureFilter>(m_device.bar, m_device.presence);
    }

    std::optional<PreviewInput> previewInput() override
    {
        if (!m_device.bar || !*m_device.presence) return std::nullopt;
        // The holders callback keeps its own reference to the bar, so it still works after this
        // device object is gone; an empty holder name yields an empty list.
        const std::shared_ptr<simbar::SimBar> bar = m_device.bar;
        return PreviewInput{QString::fromLatin1(MultipartJpeg::kInputFormat), m_device.description.friendlyName,
                            std::make_shared<SimPreviewStream>(m_device.bar, m_device.presence),
                            [bar] {
                                const QString holder = QString::fromStdString(bar->streamHolder());
                                return holder.isEmpty() ? QStringList() : QStringList{holder};
                            },
                            {}};  // no PipeWire in the simulated system
    }

private:
    // Copied at enumeration, so later changes to the system's list do not reach it, except what is
    // read through `presence` and `bar`.
    const SimSystem::Device m_device;  // a snapshot, as an enumeration is
};

}  // namespace

SimVideoInputPort::SimVideoInputPort(const SimSystem& system)
    : m_system(system)
{
}

Status SimVideoInputPort::enumerate(std::vector<std::unique_ptr<VideoInputDevice>>& devices)
{
    // Cleared first so the list holds only this call's devices; unplugged devices are left out,
    // and the call always returns Ok.
    devices.clear();
    for (const SimSystem::Device& device : m_system.devices())
        if (device.isPlugged()) devices.push_back(std::make_unique<SimVideoInputDevice>(device));
    return status::Ok;
}
