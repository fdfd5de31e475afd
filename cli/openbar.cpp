/*
 * Drives one bar over two channels. The extension unit m_uvc carries the vendor commands. The
 * DShowCameraWrapper binding writes the standard camera-control and proc-amp properties, and its
 * private filter m_reader reads them. open must succeed before read, range or apply. Ranges and
 * defaults come from the global g_cameraProperties cache, which open fills through
 * ReadCameraProperties. Vendor settings go through the query and set functions of the BarSetting
 * itself.
 */
#include "cli/openbar.h"

#include "device/camerapropertycache.h"

#include <QDebug>

OpenBar::~OpenBar()
{
    // The extension unit is released before the camera binding.
    m_uvc.Release();
    m_cameras.ReleaseCamera();
}

bool OpenBar::open(const ListedBar& bar)
{
    int index = -1;
    // BindCamera turns the device id and name into an index; a negative index counts as failure
    // too.
    if (!m_cameras.BindCamera(bar.entry.id, bar.entry.name, index) || index < 0)
        return false;
    // m_reader gets its own binding at that index, and ReadCameraProperties fills the cache that
    // range and apply use.
    if (!m_cameras.BindCameraByIndex(index, m_reader) || !m_cameras.ReadCameraProperties(index))
        return false;
    return m_uvc.InitVideoDevice(bar.entry.id, bar.entry.name);
}

bool OpenBar::read(const BarSetting& setting, int* value)
{
    // Vendor settings are read through the setting's own query on the extension unit.
    if (setting.kind == BarSetting::Kind::Vendor)
        return setting.query(m_uvc, *value);
    const VideoPropertyGroup group = setting.kind == BarSetting::Kind::CameraControl
                                         ? VideoPropertyGroup::CameraControl
                                         : VideoPropertyGroup::VideoProcAmp;
    std::int32_t current = 0;
    std::int32_t flags = 0;
    if (!m_reader || m_reader->getValue(group, setting.propertyId, current, flags) != 0)
        return false;
    *value = setting.kind == BarSetting::Kind::ProcAmpAuto ? int((flags & VideoPropertyTransfer::FlagAuto) != 0)
                                                           : int(current);
    return true;
}

bool OpenBar::range(const BarSetting& setting, int* minimum, int* maximum) const
{
    // Only CameraControl and ProcAmp settings have a stated range; Vendor and ProcAmpAuto return
    // false.
    if (setting.kind != BarSetting::Kind::CameraControl && setting.kind != BarSetting::Kind::ProcAmp)
        return false;
    const VideoPropertyGroup group = setting.kind == BarSetting::Kind::CameraControl
                                         ? VideoPropertyGroup::CameraControl
                                         : VideoPropertyGroup::VideoProcAmp;
    const CachedProperty* cached = g_cameraProperties.find(group, setting.propertyId);
    if (!cached)
        return false;
    *minimum = cached->minimum;
    *maximum = cached->maximum;
    return true;
}

SettingReadBack OpenBar::apply(const BarSetting& setting, int value)
{
    // The log prefix has the form "Set <name>:".
    const QByteArray logName = "Set " + setting.name.toUtf8() + ":";
    if (setting.kind == BarSetting::Kind::Vendor)
        return sendThenReadBack(m_uvc, logName.constData(), value, setting.set, setting.query);

    SettingReadBack result;
    CachedProperty* cached = g_cameraProperties.find(VideoPropertyGroup::VideoProcAmp, setting.propertyId);
    switch (setting.kind) {
    case BarSetting::Kind::CameraControl:
        result.sent = m_cameras.SetCameraControl(setting.propertyId, value);
        break;
    case BarSetting::Kind::ProcAmp:
        result.sent = m_cameras.SetVideoProcAmpManual(setting.propertyId, value);
        break;
    default:
        // Automatic mode starts from the default, as the window's switch does;
        // leaving it keeps the current value.
        if (value != 0) {
            result.sent = m_cameras.SetVideoProcAmpAuto(setting.propertyId, cached->defaultValue);
        } else {
            int current = 0;
            // Leaving automatic mode first reads the current value through the plain ProcAmp kind,
            // which gives the number rather than the flag, then fixes the manual value at it.
            const BarSetting manual{setting.name, BarSetting::Kind::ProcAmp, setting.propertyId, {}, {}, {}};
            result.sent = read(manual, &current) && m_cameras.SetVideoProcAmpManual(setting.propertyId, current);
        }
        break;
    }
    // The read-back uses the original setting, so a ProcAmpAuto change reads back 0 or 1, the same
    // form as the value given.
    result.read = read(setting, &result.value);
    if (result.read)
        qDebug() << logName.constData() << value << ", query value:" << result.value;
    return result;
}
