/*
 * Opens one camera on two channels, a capture filter for the standard properties (through the
 * camera wrapper) and the extension unit for the vendor commands, then routes each setting to the
 * channel its kind names. open closes whatever was open before, so a Bar holds at most one camera
 * at a time. apply writes a value, reads it back and emits settingChanged once the read succeeds.
 * followChanges forwards driver-reported changes through onChangedElsewhere as that same signal.
 * read, range and checkRange answer false or nullopt when the filter is unbound or the bar does
 * not answer.
 */
#include "device/bar.h"

#include "app/constants.h"
#include "platform/platform.h"
#include "platform/propertychanges.h"

#include <QDebug>

Bar::Bar(Platform& platform, QObject* parent)
    : QObject(parent)
    , m_cameras(platform.videoInputs())
    , m_uvc(platform.mediaSources())
    , m_outputs(&platform.audioOutputs())
{
}

SpeakerVolume Bar::speaker() const
{
    // A new SpeakerVolume is built on each call from the endpoint-name constant and the
    // audio-outputs pointer kept since construction.
    return SpeakerVolume(Constants::kAudioEndpointName, m_outputs);
}

Bar::~Bar()
{
    close();
}

Bar::Opened Bar::open(const CameraEntry& entry)
{
    // Closing first releases any earlier camera and its watch, so opening a second camera on the
    // same Bar never leaves the first one bound.
    close();
    Opened opened;
    // BindCamera also fills opened.index with the camera's enumeration position; the extension
    // unit is tried next even when this binding fails.
    opened.properties = m_cameras.BindCamera(entry.id, entry.name, opened.index);
    opened.extensionUnit = m_uvc.InitVideoDevice(entry.id, entry.name);
    return opened;
}

void Bar::close()
{
    // The change watch is dropped before the channels it was made on are released.
    m_watch.reset();
    m_uvc.Release();
    m_cameras.ReleaseCamera();
}

bool Bar::read(const BarSetting& setting, int* value)
{
    if (setting.kind == BarSetting::Kind::Vendor)
        return setting.query(m_uvc, *value);
    if (setting.kind == BarSetting::Kind::ProcAmp) {
        // The camera channel's own read, logged ("ID: 0 devCtl.Value: 128")
        // and kept in its cache, as the window's colour rows always read.
        if (!m_cameras.GetVideoProcAmp(setting.propertyId()))
            return false;
        *value = *m_cameras.properties().current(setting.group(), setting.propertyId());
        return true;
    }
    // Camera-control and automatic-mode settings are read straight from the filter, bypassing the
    // wrapper's cache.
    std::int32_t current = 0;
    std::int32_t flags = 0;
    CaptureFilter* filter = m_cameras.boundFilter();
    // An unbound filter or a nonzero status counts as no answer. For ProcAmpAuto the result is 1
    // when the auto flag is set in flags and 0 otherwise, with current ignored; for CameraControl
    // it is current.
    if (!filter || filter->getValue(setting.group(), setting.propertyId(), current, flags) != 0)
        return false;
    *value = setting.kind == BarSetting::Kind::ProcAmpAuto ? int((flags & VideoPropertyTransfer::FlagAuto) != 0)
                                                           : int(current);
    return true;
}

std::optional<VideoPropertyRange> Bar::range(const BarSetting& setting)
{
    VideoPropertyRange range;
    CaptureFilter* filter = m_cameras.boundFilter();
    // Vendor settings have no range; an unbound filter or a nonzero getRange status also yields
    // nullopt.
    if (setting.kind == BarSetting::Kind::Vendor || !filter
        || filter->getRange(setting.group(), setting.propertyId(), range) != 0)
        return std::nullopt;
    return range;
}

RangeCheck Bar::checkRange(const BarSetting& setting, int value)
{
    // The range is only asked for settings that have one. Vendor and automatic-mode settings
    // therefore reach BarSettings::checkRange with nullopt and come back as NoRange.
    return BarSettings::checkRange(setting, setting.hasRange() ? range(setting) : std::nullopt, value);
}

// Through the camera channel's own calls, logged as the window's always were.
bool Bar::setProperty(const BarSetting& setting, int value, bool automatic)
{
    const int id = setting.propertyId();
    // Pan, tilt and zoom go to SetCameraControl and ignore automatic; colour values choose between
    // the auto and manual proc-amp calls.
    if (setting.group() == VideoPropertyGroup::CameraControl)
        return m_cameras.SetCameraControl(id, value);
    return automatic ? m_cameras.SetVideoProcAmpAuto(id, value) : m_cameras.SetVideoProcAmpManual(id, value);
}

SettingReadBack Bar::apply(const BarSetting& setting, int value)
{
    SettingReadBack result;
    if (setting.restartsBar) {
        // The bar is gone until it is back from its restart: nothing to read.
        result.sent = setting.set(m_uvc, value);
        // result.read stays false here, so this path never emits settingChanged.
        return result;
    }
    if (setting.kind == BarSetting::Kind::Vendor) {
        // sendThenReadBack does the vendor write and its read-back, logged under logName.
        result = sendThenReadBack(m_uvc, setting.logName.constData(), value, setting.set, setting.query);
    } else {
        if (setting.kind != BarSetting::Kind::ProcAmpAuto) {
            result.sent = setProperty(setting, value, false);
        } else {
            // Automatic mode starts from the default, as the window's box does;
            // leaving it keeps the current value.
            const BarSetting& manual = *BarSettings::ofProperty(setting.property);
            int current = 0;
            const std::optional<VideoPropertyRange> limits = range(manual);
            // Turning auto on writes the range's default with automatic set, and fails when the
            // range cannot be read. Turning it off reads the current manual value and writes it
            // back as manual. For example, brightness-auto 0 with brightness at 70 sends 70 in
            // manual mode.
            result.sent = value != 0 ? limits && setProperty(manual, limits->defaultValue, true)
                                     : read(manual, &current) && setProperty(manual, current, false);
        }
        // For a ProcAmpAuto setting this read-back is the auto flag (0 or 1), not the colour
        // value.
        result.read = read(setting, &result.value);
        if (result.read)
            qDebug() << setting.logName.constData() << value << ", query value:" << result.value;
    }
    // The signal carries the value read back, not the one requested; a failed read emits nothing.
    if (result.read)
        emit settingChanged(setting, result.value);
    return result;
}

bool Bar::followChanges()
{
    // This replaces any earlier watch, and is null when the platform cannot report changes.
    m_watch = m_cameras.WatchBoundCamera();
    if (m_watch)
        connect(m_watch.get(), &PropertyChangeWatch::changed, this, &Bar::onChangedElsewhere);
    return m_watch != nullptr;
}

void Bar::stopFollowingChanges()
{
    m_watch.reset();
}

void Bar::onChangedElsewhere(const PropertyChange& change)
{
    const std::optional<StandardProperty> property = standardPropertyOf(change.group, change.id);
    // A change with no standard property, or with no row in the table, is dropped. A known
    // property maps to its manual row, so this signal never names an automatic-mode setting.
    if (const BarSetting* setting = property ? BarSettings::ofProperty(*property) : nullptr)
        emit settingChanged(*setting, change.value);
}
