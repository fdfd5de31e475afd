/*
 * Checks the camera wrapper's view of the bar's standard properties against the simulated bar's
 * own table. Binding by id and name must land on the bar's enumeration index; each cached range
 * and current value must equal the bar's range and default; each property set to a value off its
 * default must read back equal; and hue's automatic and manual modes must read back as set,
 * through a filter bound separately by index. A failed bind or range read ends the checks early,
 * because every later check reads what those two fill in.
 */
#include "property_checks.h"

#include "device/camerapropertycache.h"
#include "platform/sim/bar/cameraproperties.h"

#include <QString>

namespace rig {

namespace {

using simbar::CameraProperty;

// One case ties a property's group and id on the wrapper's side to the bar property it must agree
// with.
struct PropertyCase {
    const char *name;
    VideoPropertyGroup group;
    int id;
    CameraProperty barProperty;
};

const PropertyCase kProperties[] = {
    {"pan", VideoPropertyGroup::CameraControl, 0, CameraProperty::Pan},
    {"tilt", VideoPropertyGroup::CameraControl, 1, CameraProperty::Tilt},
    {"zoom", VideoPropertyGroup::CameraControl, 3, CameraProperty::Zoom},
    {"brightness", VideoPropertyGroup::VideoProcAmp, 0, CameraProperty::Brightness},
    {"contrast", VideoPropertyGroup::VideoProcAmp, 1, CameraProperty::Contrast},
    {"hue", VideoPropertyGroup::VideoProcAmp, 2, CameraProperty::Hue},
    {"saturation", VideoPropertyGroup::VideoProcAmp, 3, CameraProperty::Saturation},
    {"sharpness", VideoPropertyGroup::VideoProcAmp, 4, CameraProperty::Sharpness},
};

// A value on the property's step grid, a third of the way up and off the default.
int valueToSet(const simbar::PropertyRange &range)
{
    // Integer division keeps the value on the step grid: minimum 0, maximum 100, step 2 gives 50
    // steps, so 0 + 16 * 2 = 32; if the default were 32 the value becomes 34.
    const int steps = (range.maximum - range.minimum) / range.step;
    int value = range.minimum + (steps / 3) * range.step;
    if (value == range.defaultValue)
        value += range.step;
    return value;
}

// Hue is the one property with an automatic mode: the mode a set asks for is
// the mode the device then reports, beside the value.
void checkHueMode(Checklist &checks, DShowCameraWrapper &cameras, int index)
{
    // The same id as hue's VideoProcAmp entry in kProperties.
    constexpr int kHue = 2;
    std::unique_ptr<CaptureFilter> filter;
    // The flags and value are read through this filter's getValue, not through the wrapper's
    // cached current values.
    if (!checks.check("properties: a private filter binds by index", cameras.BindCameraByIndex(index, filter)))
        return;
    struct ModeCase {
        const char *name;
        bool automatic;
        int value;
    };
    // The automatic case compares only the flags (valueKept is true whatever value comes back);
    // the manual case must also keep -20.
    for (const ModeCase &mode : {ModeCase{"automatic", true, 20}, ModeCase{"manual", false, -20}}) {
        const bool set = mode.automatic ? cameras.SetVideoProcAmpAuto(kHue, mode.value)
                                        : cameras.SetVideoProcAmpManual(kHue, mode.value);
        std::int32_t value = 0;
        std::int32_t flags = 0;
        const bool read = filter->getValue(VideoPropertyGroup::VideoProcAmp, kHue, value, flags) == status::Ok;
        const std::int32_t expectedFlags =
            mode.automatic ? VideoPropertyTransfer::FlagAuto : VideoPropertyTransfer::FlagManual;
        const bool valueKept = mode.automatic || value == mode.value;
        checks.check(std::string("properties: hue set ") + mode.name + ", read back " + mode.name,
                     set && read && flags == expectedFlags && valueKept,
                     "flags " + std::to_string(flags) + " value " + std::to_string(value));
    }
}

std::string rangeText(int minimum, int maximum, int defaultValue)
{
    return QStringLiteral("min %1 max %2 default %3").arg(minimum).arg(maximum).arg(defaultValue).toStdString();
}

} // namespace

void checkVideoProperties(Checklist &checks, DShowCameraWrapper &cameras, const CameraEntry &bar)
{
    int index = -1;
    const bool bound = cameras.BindCamera(bar.id, bar.name, index);
    // The bind must succeed and the index it reports must equal the bar's own enumeration index.
    if (!checks.check("properties: the bar binds", bound && index == bar.index,
                      "enumeration index " + std::to_string(index)))
        return;
    if (!checks.check("properties: ranges read", cameras.ReadCameraProperties(index)))
        return;

    for (const PropertyCase &p : kProperties) {
        // Both lookups are dereferenced unchecked, so they rely on the successful range read above
        // having filled every listed property.
        const PropertyLimits &cached = *cameras.properties().limits(p.group, p.id);
        // The check expects each current value to equal the default, so this loop must run before
        // the set loop below changes them.
        const int current = *cameras.properties().current(p.group, p.id);
        const simbar::PropertyRange expected = simbar::CameraProperties::range(p.barProperty);
        checks.check(std::string("properties: ") + p.name + " range is the bar's",
                     cached.minimum == expected.minimum && cached.maximum == expected.maximum &&
                         cached.defaultValue == expected.defaultValue && current == expected.defaultValue,
                     "read " + rangeText(cached.minimum, cached.maximum, cached.defaultValue) + " current " +
                         std::to_string(current) + ", bar " +
                         rangeText(expected.minimum, expected.maximum, expected.defaultValue));
    }

    for (const PropertyCase &p : kProperties) {
        const int value = valueToSet(simbar::CameraProperties::range(p.barProperty));
        const bool isCameraControl = p.group == VideoPropertyGroup::CameraControl;
        const bool set = isCameraControl ? cameras.SetCameraControl(p.id, value)
                                         : cameras.SetVideoProcAmpManual(p.id, value);
        // readBack is taken from the wrapper's properties after the Get call, so the check
        // compares against what that call read.
        const bool got = isCameraControl ? cameras.GetCameraControl(p.id) : cameras.GetVideoProcAmp(p.id);
        const int readBack = *cameras.properties().current(p.group, p.id);
        checks.check(std::string("properties: ") + p.name + " set then get", set && got && readBack == value,
                     "set " + std::to_string(value) + (set ? "" : " (failed)") + ", read " +
                         std::to_string(readBack) + (got ? "" : " (failed)"));
    }
    // Runs last, after hue has been set in manual mode by the loop above.
    checkHueMode(checks, cameras, index);
}

} // namespace rig
