#pragma once

#include <optional>

#include "platform/propertychanges.h"
#include "platform/videoinput.h"

class LinuxSystem;

// The standard camera properties of an open capture node, in the units and
// with the ids the program uses (DirectShow's camera-control ids pan 0,
// tilt 1, zoom 3; video proc-amp ids brightness 0, contrast 1, hue 2,
// saturation 3, sharpness 4), carried out with V4L2 controls.
// Every call returns 0 or the errno status of the failing ioctl.
class V4l2Controls {
public:
    V4l2Controls(LinuxSystem& system, int fd);

    Status range(VideoPropertyGroup group, std::int32_t id, VideoPropertyRange& range);
    // `flags` is VideoPropertyTransfer::FlagAuto while the property's
    // automatic mode is on, else FlagManual.
    Status value(VideoPropertyGroup group, std::int32_t id, std::int32_t& value, std::int32_t& flags);
    // Manual: switches the automatic mode off where there is one, then sets.
    Status setManual(VideoPropertyGroup group, std::int32_t id, std::int32_t value);
    // Automatic: switches the automatic mode on where the device has one;
    // otherwise sets the value as given and logs that no automatic mode exists.
    Status setAutomatic(VideoPropertyGroup group, std::int32_t id, std::int32_t value);

    // Asks the driver to report the value changes of the camera's properties
    // made through other handles (V4L2_EVENT_CTRL; the node then polls with
    // POLLPRI); false, logged, when it reports none of them.
    bool subscribeChanges();
    // Takes the next pending event; false when none is pending. An event of
    // a property the program does not show is taken and skipped (`change`
    // unset, true returned).
    bool nextChange(std::optional<PropertyChange>* change);

private:
    Status getControl(std::uint32_t control, std::int32_t& value);
    Status setControl(std::uint32_t control, std::int32_t value);
    Status extendedControl(unsigned long request, std::uint32_t control, std::int32_t& value);
    bool hasControl(std::uint32_t control);

    LinuxSystem& m_system;
    int m_fd;
};
