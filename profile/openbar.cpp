/*
 * Talks to one opened bar. Vendor settings go through the extension unit's set and query, while
 * camera and colour properties go through the filter that open() binds. read, range, checkRange
 * and apply all depend on open() having bound that filter. Without it, they report failure or
 * return an unsent result.
 */
#include "profile/openbar.h"

#include <QDebug>

namespace {
// Everything that is not a camera control, the automatic modes included, belongs to the
// processing-unit group; vendor settings never reach this.
VideoPropertyGroup groupOf(const BarSetting& setting)
{
    return setting.kind == BarSetting::Kind::CameraControl ? VideoPropertyGroup::CameraControl
                                                           : VideoPropertyGroup::VideoProcAmp;
}
}  // namespace

OpenBar::~OpenBar()
{
    m_uvc.Release();
}

bool OpenBar::open(const ListedBar& bar)
{
    // The && short-circuits, so the extension unit is initialised only once the filter is bound.
    return m_cameras.BindPrivateCamera(bar.entry.id, bar.entry.name, m_filter)
           && m_uvc.InitVideoDevice(bar.entry.id, bar.entry.name);
}

bool OpenBar::read(const BarSetting& setting, int* value)
{
    if (setting.kind == BarSetting::Kind::Vendor)
        return setting.query(m_uvc, *value);
    std::int32_t current = 0;
    std::int32_t flags = 0;
    if (!m_filter || m_filter->getValue(groupOf(setting), setting.propertyId, current, flags) != 0)
        return false;
    *value = setting.kind == BarSetting::Kind::ProcAmpAuto ? int((flags & VideoPropertyTransfer::FlagAuto) != 0)
                                                           : int(current);
    return true;
}

bool OpenBar::range(const BarSetting& setting, VideoPropertyRange* range)
{
    return setting.kind != BarSetting::Kind::Vendor && m_filter
           && m_filter->getRange(groupOf(setting), setting.propertyId, *range) == 0;
}

OpenBar::RangeCheck OpenBar::checkRange(const BarSetting& setting, int value)
{
    RangeCheck check;
    // Vendor settings and automatic modes return NoRange, since their values are words.
    if (setting.kind != BarSetting::Kind::CameraControl && setting.kind != BarSetting::Kind::ProcAmp)
        return check;
    if (!range(setting, &check.range))
        check.verdict = RangeCheck::Verdict::Unreadable;
    else if (value < check.range.minimum || value > check.range.maximum)
        check.verdict = RangeCheck::Verdict::Outside;
    else
        check.verdict = RangeCheck::Verdict::Inside;
    return check;
}

SettingReadBack OpenBar::apply(const BarSetting& setting, int value)
{
    const QByteArray logName = "Set " + setting.name.toUtf8() + ":";
    if (setting.kind == BarSetting::Kind::Vendor)
        return sendThenReadBack(m_uvc, logName.constData(), value, setting.set, setting.query);

    SettingReadBack result;
    const VideoPropertyGroup group = groupOf(setting);
    if (!m_filter)
        return result;
    switch (setting.kind) {
    case BarSetting::Kind::CameraControl:
    case BarSetting::Kind::ProcAmp:
        result.sent = m_cameras.SetProperty(*m_filter, group, setting.propertyId, value, false);
        break;
    // Only ProcAmpAuto reaches this case, since vendor settings returned earlier.
    default: {
        // Automatic mode starts from the default, as the window's switch does;
        // leaving it keeps the current value.
        const BarSetting manual{setting.name, BarSetting::Kind::ProcAmp, setting.propertyId, {}, {}, {}};
        VideoPropertyRange limits;
        int current = 0;
        // Turning automatic on fetches the range and sends its default with the auto flag set.
        // Turning it off reads the current value and sends it back as manual; for example,
        // brightness at 140 stays at 140 without auto.
        result.sent = value != 0 ? range(manual, &limits)
                                       && m_cameras.SetProperty(*m_filter, group, setting.propertyId,
                                                                limits.defaultValue, true)
                                 : read(manual, &current)
                                       && m_cameras.SetProperty(*m_filter, group, setting.propertyId, current, false);
        break;
    }
    }
    // The read-back goes through the original setting, so an automatic mode reports 0 or 1 as
    // well.
    result.read = read(setting, &result.value);
    if (result.read)
        qDebug() << logName.constData() << value << ", query value:" << result.value;
    return result;
}
