/*
 * Maps the program's property groups and ids to V4L2 controls through one table, scaling values
 * between device and program units at each crossing. Ranges come from VIDIOC_QUERYCTRL; reads and
 * writes go through single-item extended-control ioctls. An automatic-mode switch counts only
 * while the device reports it as adjustable. Change events are subscribed per mapped control and
 * dequeued one at a time. A failing ioctl returns a negative value whose negation is logged and
 * turned into the status.
 */
#include "platform/linux/v4l2controls.h"

#include "platform/linux/busyretry.h"
#include "platform/linux/errnostatus.h"
#include "platform/linux/linuxsystem.h"
#include "platform/standardproperty.h"

#include <QDebug>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <linux/videodev2.h>

namespace {

// V4L2 reports pan and tilt in arc-seconds; the program, like the Windows
// camera-control properties, works in degrees. Values are converted at this
// boundary and nowhere else.
const std::int32_t kArcSecondsPerDegree = 3600;

// One row per program property; scale is how many device units make one program unit.
struct ControlMapping {
    StandardProperty property;
    std::uint32_t control;      // the V4L2 control
    std::uint32_t autoControl;  // its automatic-mode switch, 0 when none
    std::int32_t scale;         // device units per program unit
    const char* name;
};

// Hue is the only row with an automatic switch. The control ids are distinct, so an event matches
// at most one row.
const ControlMapping kMappings[] = {
    {StandardProperty::Pan, V4L2_CID_PAN_ABSOLUTE, 0, kArcSecondsPerDegree, "pan"},
    {StandardProperty::Tilt, V4L2_CID_TILT_ABSOLUTE, 0, kArcSecondsPerDegree, "tilt"},
    {StandardProperty::Zoom, V4L2_CID_ZOOM_ABSOLUTE, 0, 1, "zoom"},
    {StandardProperty::Brightness, V4L2_CID_BRIGHTNESS, 0, 1, "brightness"},
    {StandardProperty::Contrast, V4L2_CID_CONTRAST, 0, 1, "contrast"},
    {StandardProperty::Hue, V4L2_CID_HUE, V4L2_CID_HUE_AUTO, 1, "hue"},
    {StandardProperty::Saturation, V4L2_CID_SATURATION, 0, 1, "saturation"},
    {StandardProperty::Sharpness, V4L2_CID_SHARPNESS, 0, 1, "sharpness"},
};

// A control with any of these flags is not one the user can adjust: the
// camera has it but does not take it (read-only), cannot report it
// (write-only), or ignores it for now (inactive, e.g. while its automatic
// mode is on).
constexpr std::uint32_t kNotAdjustable =
    V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY | V4L2_CTRL_FLAG_INACTIVE;

const ControlMapping* findMapping(VideoPropertyGroup group, std::int32_t id)
{
    // An id with no standard property yields an empty optional, which equals no row, so the caller
    // gets EINVAL.
    const std::optional<StandardProperty> property = standardPropertyOf(group, id);
    for (const ControlMapping& mapping : kMappings) {
        if (property == mapping.property)
            return &mapping;
    }
    return nullptr;
}

// The name of a control for the log: the property's, or the auto switch's.
QString controlName(std::uint32_t control)
{
    for (const ControlMapping& mapping : kMappings) {
        if (mapping.control == control)
            return QString::fromLatin1(mapping.name);
        if (mapping.autoControl == control)
            return QString::fromLatin1(mapping.name) + QStringLiteral(" auto");
    }
    // A control outside the table is logged as eight zero-padded hex digits.
    return QStringLiteral("0x%1").arg(control, 8, 16, QLatin1Char('0'));
}

std::int32_t toProgramUnits(const ControlMapping& mapping, std::int64_t deviceValue)
{
    // Divides by the scale and rounds half away from zero: 36000 arc-seconds give 10 degrees, 5400
    // give 2, and -5400 give -2.
    return static_cast<std::int32_t>(std::llround(double(deviceValue) / mapping.scale));
}

std::int32_t toDeviceUnits(const ControlMapping& mapping, std::int32_t value)
{
    // The product is formed in 64 bits and clamped, so 1000000 degrees, which is 3.6e9
    // arc-seconds, becomes INT32_MAX instead of wrapping.
    const std::int64_t scaled = std::int64_t(value) * mapping.scale;
    return static_cast<std::int32_t>(qBound(std::int64_t(INT32_MIN), scaled, std::int64_t(INT32_MAX)));
}

}  // namespace

V4l2Controls::V4l2Controls(LinuxSystem& system, int fd)
    : m_system(system)
    , m_fd(fd)
{
}

Status V4l2Controls::range(VideoPropertyGroup group, std::int32_t id, VideoPropertyRange& range)
{
    const ControlMapping* mapping = findMapping(group, id);
    if (!mapping)
        return statusFromErrno(EINVAL);
    v4l2_queryctrl query;
    std::memset(&query, 0, sizeof query);
    query.id = mapping->control;
    const int result = m_system.ioctl(m_fd, VIDIOC_QUERYCTRL, &query);
    if (result < 0) {
        qWarning().noquote() << "v4l2: VIDIOC_QUERYCTRL of" << mapping->name << "failed:" << std::strerror(-result);
        return statusFromErrno(-result);
    }
    // A control flagged inactive, for example, fails here with EACCES instead of reporting a
    // range.
    if (query.flags & kNotAdjustable) {
        qInfo().noquote() << "v4l2:" << mapping->name << "is not adjustable, flags" << Qt::hex << query.flags;
        return statusFromErrno(EACCES);
    }
    range.minimum = toProgramUnits(*mapping, query.minimum);
    range.maximum = toProgramUnits(*mapping, query.maximum);
    range.defaultValue = toProgramUnits(*mapping, query.default_value);
    // A step below one degree still moves the camera by one.
    range.step = std::max<std::int32_t>(query.step > 0 ? 1 : 0, toProgramUnits(*mapping, query.step));
    range.flags = VideoPropertyTransfer::FlagManual;
    // FlagAuto is added only when the automatic switch exists and is adjustable at this moment.
    if (mapping->autoControl && hasControl(mapping->autoControl))
        range.flags |= VideoPropertyTransfer::FlagAuto;
    return status::Ok;
}

Status V4l2Controls::value(VideoPropertyGroup group, std::int32_t id, std::int32_t& value, std::int32_t& flags)
{
    const ControlMapping* mapping = findMapping(group, id);
    if (!mapping)
        return statusFromErrno(EINVAL);
    std::int32_t deviceValue = 0;
    const Status result = getControl(mapping->control, deviceValue);
    if (result != status::Ok)
        return result;
    value = toProgramUnits(*mapping, deviceValue);
    std::int32_t automatic = 0;
    // A failed read of the automatic switch is not an error here; the property is then reported as
    // manual.
    const bool isAutomatic = mapping->autoControl && hasControl(mapping->autoControl)
                             && getControl(mapping->autoControl, automatic) == status::Ok && automatic != 0;
    flags = isAutomatic ? VideoPropertyTransfer::FlagAuto : VideoPropertyTransfer::FlagManual;
    return status::Ok;
}

Status V4l2Controls::setManual(VideoPropertyGroup group, std::int32_t id, std::int32_t value)
{
    const ControlMapping* mapping = findMapping(group, id);
    if (!mapping)
        return statusFromErrno(EINVAL);
    // While the automatic mode is on the driver refuses the value.
    if (mapping->autoControl && hasControl(mapping->autoControl)) {
        // If the automatic mode cannot be switched off, the value is never written and that
        // failure is returned.
        const Status result = setControl(mapping->autoControl, 0);
        if (result != status::Ok)
            return result;
    }
    return setControl(mapping->control, toDeviceUnits(*mapping, value));
}

Status V4l2Controls::setAutomatic(VideoPropertyGroup group, std::int32_t id, std::int32_t value)
{
    const ControlMapping* mapping = findMapping(group, id);
    if (!mapping)
        return statusFromErrno(EINVAL);
    // When an automatic switch exists, `value` is not used.
    if (mapping->autoControl && hasControl(mapping->autoControl))
        return setControl(mapping->autoControl, 1);
    qInfo().noquote() << "v4l2:" << mapping->name << "has no automatic mode, value" << value << "set instead";
    return setControl(mapping->control, toDeviceUnits(*mapping, value));
}

bool V4l2Controls::subscribeChanges()
{
    QStringList missing;
    int error = 0;
    // Each control is subscribed separately, so one refusal does not stop the rest; only the last
    // failure's errno is kept for the single log line.
    for (const ControlMapping& mapping : kMappings) {
        v4l2_event_subscription subscription;
        std::memset(&subscription, 0, sizeof subscription);
        subscription.type = V4L2_EVENT_CTRL;
        subscription.id = mapping.control;
        // No V4L2_EVENT_SUB_FL_ALLOW_FEEDBACK: this handle's own sets are not echoed.
        const int result = m_system.ioctl(m_fd, VIDIOC_SUBSCRIBE_EVENT, &subscription);
        if (result < 0) {
            missing.append(QString::fromLatin1(mapping.name));
            error = -result;
        }
    }
    if (!missing.isEmpty())
        qInfo().noquote() << "v4l2: no change events of" << missing.join(QStringLiteral(", ")) << ":"
                          << std::strerror(error);
    // True when at least one control was subscribed, and false only when all eight refused.
    return missing.size() < int(std::size(kMappings));
}

bool V4l2Controls::nextChange(std::optional<PropertyChange>* change)
{
    v4l2_event event;
    std::memset(&event, 0, sizeof event);
    // Any failure of the ioctl, not only an empty queue, ends the drain with false.
    if (m_system.ioctl(m_fd, VIDIOC_DQEVENT, &event) < 0)
        return false;  // ENOENT: none pending
    // Cleared first, so a skipped event leaves `change` unset.
    change->reset();
    // Events that report only flag or range changes are consumed without a change.
    if (event.type != V4L2_EVENT_CTRL || !(event.u.ctrl.changes & V4L2_EVENT_CTRL_CH_VALUE))
        return true;
    for (const ControlMapping& mapping : kMappings) {
        if (mapping.control != event.id)
            continue;
        const auto [group, id] = standardPropertyIds(mapping.property);
        *change = PropertyChange{group, id, toProgramUnits(mapping, event.u.ctrl.value)};
        qDebug().noquote() << "v4l2:" << mapping.name << "changed elsewhere to" << (*change)->value;
    }
    return true;
}

bool V4l2Controls::hasControl(std::uint32_t control)
{
    v4l2_queryctrl query;
    std::memset(&query, 0, sizeof query);
    query.id = control;
    // A switch that exists but is not adjustable, for example while inactive, is treated as absent
    // by every caller.
    return m_system.ioctl(m_fd, VIDIOC_QUERYCTRL, &query) == 0 && !(query.flags & kNotAdjustable);
}

Status V4l2Controls::getControl(std::uint32_t control, std::int32_t& value)
{
    return extendedControl(VIDIOC_G_EXT_CTRLS, control, value);
}

Status V4l2Controls::setControl(std::uint32_t control, std::int32_t value)
{
    return extendedControl(VIDIOC_S_EXT_CTRLS, control, value);
}

// The extended-control ioctls: pan and tilt absolute belong to the camera
// class, which the single-control VIDIOC_G_CTRL does not reach on every driver.
Status V4l2Controls::extendedControl(unsigned long request, std::uint32_t control, std::int32_t& value)
{
    // One control is sent as a one-item list; its class, taken from the id, picks the class field
    // the driver expects.
    v4l2_ext_control item;
    std::memset(&item, 0, sizeof item);
    item.id = control;
    item.value = value;
    v4l2_ext_controls controls;
    std::memset(&controls, 0, sizeof controls);
    controls.ctrl_class = V4L2_CTRL_ID2CLASS(control);
    controls.count = 1;
    controls.controls = &item;
    const int result = ioctlRetryingWhileBusy(m_system, m_fd, request, &controls);
    if (result < 0) {
        const QString what = request == VIDIOC_S_EXT_CTRLS
                                 ? QStringLiteral("setting %1 to %2").arg(controlName(control)).arg(value)
                                 : QStringLiteral("reading %1").arg(controlName(control));
        qWarning().noquote() << "v4l2:" << what << "failed:" << std::strerror(-result);
        return statusFromErrno(-result);
    }
    // After a set, `value` holds whatever the driver left in the item.
    value = item.value;
    return status::Ok;
}
