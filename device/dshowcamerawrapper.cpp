/*
 * Lists the video-capture devices a VideoInputPort enumerates, binds one to a CaptureFilter, and
 * reads or writes its camera-control and proc-amp properties. Every lookup enumerates afresh:
 * ListCameras, bindNamed and BindCameraByIndex each call enumerate and then match either by
 * position or by the exact pair of friendly name and the id that deviceIdFromPath cuts from the
 * device path. BindCamera keeps its filter in m_boundFilter, which the Get and Set methods reach
 * through transfer; the private binds hand the filter to the caller instead. ReadCameraProperties
 * fills ranges and current values in m_properties, and getCurrent refreshes the current value
 * after each successful read. Property calls report each device answer to
 * CameraRefresh::noteResult and do not start while CameraRefresh::skipsRequests holds.
 */
#include "device/dshowcamerawrapper.h"

#include "device/camerapropertycache.h"
#include "device/camerarefresh.h"
#include "device/failurelog.h"
#include "platform/knownguids.h"
#include "platform/propertychanges.h"
#include "platform/standardproperty.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Friendly names longer than this are cut to their first 255 characters before they go into a
// CameraEntry.
constexpr int MaxNameLength = 255;

// One property of ReadCameraProperties, in the order it is read.
struct PropertyReading {
    // The property set the id belongs to; it selects which group of the filter getRange and
    // getValue query.
    VideoPropertyGroup group;
    int id;
    // Label that opens the log line of a successful read.
    const char* head;
    // Logged on its own when the range cannot be read.
    const char* error;
};

// Read only when the filter offers the CameraControl group; a filter without that group leaves
// these cached values untouched.
constexpr PropertyReading CameraControlReadings[] = {
    {VideoPropertyGroup::CameraControl, standardids::Zoom, "Zoom--->", "Get Zoom Parameter Error."},
    {VideoPropertyGroup::CameraControl, standardids::Pan, "Pan--->", "Get Pan Parameter Error."},
    {VideoPropertyGroup::CameraControl, standardids::Tilt, "Tilt--->", "Get Tilt Parameter Error."},
};

// Read only when the filter offers the VideoProcAmp group; otherwise these cached values keep what
// they held.
constexpr PropertyReading ProcAmpReadings[] = {
    {VideoPropertyGroup::VideoProcAmp, standardids::Brightness, "Brightness--->", "Get Brightness Parameter Error."},
    {VideoPropertyGroup::VideoProcAmp, standardids::Contrast, "Contrast--->", "Get Contrast Parameter Error."},
    {VideoPropertyGroup::VideoProcAmp, standardids::Sharpness, "Sharpness--->", "Get Sharpness Parameter Error."},
    {VideoPropertyGroup::VideoProcAmp, standardids::Hue, "Hue--->", "Get Hue Parameter Error."},
    {VideoPropertyGroup::VideoProcAmp, standardids::Saturation, "Saturation--->", "Get Saturation Parameter Error."},
};

// Range first: a property whose range cannot be read keeps all its cached values.
void readProperty(CaptureFilter& filter, const PropertyReading& reading, CameraPropertyCache& cache)
{
    // While CameraRefresh says to skip, nothing is read, nothing is noted, and the cache keeps its
    // values.
    if (CameraRefresh::skipsRequests()) return;
    VideoPropertyRange range;
    const Status rangeResult = filter.getRange(reading.group, reading.id, range);
    // Every device answer is reported to CameraRefresh, failures included.
    CameraRefresh::noteResult(rangeResult);
    if (rangeResult != status::Ok) {
        qDebug() << reading.error;
        return;
    }
    // The cache hands out pointers into its own storage; for a group and id it does not hold it
    // gives null, and the range just read is then dropped without being stored.
    PropertyLimits* cached = cache.limits(reading.group, reading.id);
    int* current = cache.current(reading.group, reading.id);
    if (!cached || !current) {
        qWarning() << "no cached property for id" << reading.id;
        return;
    }
    // The current value is stored only when getValue succeeds, but the new range is written either
    // way, so "Cur" in the log can be older than Min and Max.
    std::int32_t value = 0;
    std::int32_t flags = 0;
    const Status valueResult = filter.getValue(reading.group, reading.id, value, flags);
    CameraRefresh::noteResult(valueResult);
    if (valueResult == status::Ok) *current = value;
    cached->minimum = range.minimum;
    cached->maximum = range.maximum;
    cached->defaultValue = range.defaultValue;
    qDebug() << reading.head << "Min:" << cached->minimum << "Max:" << cached->maximum
             << "Default:" << cached->defaultValue << "Cur:" << *current;
}

}  // namespace

// The port is held by address, not owned, so it must outlive the wrapper. The cache starts from
// CameraPropertyCache::initial(), and properties() returns that until a read replaces values.
DShowCameraWrapper::DShowCameraWrapper(VideoInputPort& port, QObject* parent)
    : QObject(parent)
    , m_port(&port)
    , m_properties(CameraPropertyCache::initial())
{
}

// Only the first and last "#" count: "a#b#c#d" gives "b#c" and "a#b&c#d" gives "b&c". A path with
// one "#" or none gives an empty string.
QString DShowCameraWrapper::deviceIdFromPath(const QString& path)
{
    const int first = path.indexOf(QLatin1Char('#'));
    const int last = path.lastIndexOf(QLatin1Char('#'));
    if (first < 0 || last == first) return QString();
    return path.mid(first + 1, last - first - 1);
}

// A missing port is logged as a NullPointer failure under the name DShowCameraWrapper, the same
// way as a failed enumeration.
bool DShowCameraWrapper::enumerate(std::vector<std::unique_ptr<VideoInputDevice>>& devices)
{
    const Status result = m_port ? m_port->enumerate(devices) : status::NullPointer;
    if (result != status::Ok) {
        logDeviceFailure("DShowCameraWrapper", "Video input enumeration", result);
        return false;
    }
    return true;
}

// The form depends on what is known. With no port it uses the id, and any serial is ignored. With
// a port but no serial it gives e.g. "USB port 1-2.3". With both it gives the full form.
// QT_TRANSLATE_NOOP only marks the sources for translation; the lambda translates them in the
// CameraEntry context, or uses them as Latin-1 for English.
QString CameraEntry::placeText(Language language) const
{
    const auto text = [language](const char* source) {
        return language == Language::English ? QString::fromLatin1(source)
                                             : QCoreApplication::translate("CameraEntry", source);
    };
    if (port.isEmpty())
        return text(QT_TRANSLATE_NOOP("CameraEntry", "USB location: %1")).arg(id);
    if (serial.isEmpty())
        return text(QT_TRANSLATE_NOOP("CameraEntry", "USB port %1")).arg(port);
    return text(QT_TRANSLATE_NOOP("CameraEntry", "USB port %1, serial number %2")).arg(port, serial);
}

int DShowCameraWrapper::ListCameras(QList<CameraEntry>& cameras)
{
    std::vector<std::unique_ptr<VideoInputDevice>> devices;
    // The list's current size is returned even when enumeration fails, so entries the caller
    // already held are still counted.
    if (!enumerate(devices)) return cameras.size();
    qDebug() << "SETUP: Looking For Capture Devices";

    // Each device whose properties can be read takes an index, including devices skipped below for
    // a missing name or "MIC". A device whose properties fail takes none. With devices camera,
    // microphone, camera, the listed indices are 0 and 2.
    int counter = 0;
    for (const auto& device : devices) {
        VideoInputProperties properties;
        if (!device->readProperties(properties)) continue;
        const int index = counter++;
        QString id;
        if (properties.devicePath) {
            qDebug().noquote() << "Device path:" << *properties.devicePath;
            id = deviceIdFromPath(*properties.devicePath);
        }
        // Without a name there is nothing to list the device by.
        if (!properties.friendlyName) continue;
        const QString name = properties.friendlyName->left(MaxNameLength);
        // Audio functions of a camera show up among the video inputs too.
        if (name.contains(QLatin1String("MIC"), Qt::CaseInsensitive)) continue;
        cameras.append({index, id, name, properties.usbPortPath, properties.serialNumber});
        qDebug().noquote() << "usb camera name:" << name << " id:" << id << " port:" << properties.usbPortPath
                           << " serial:" << properties.serialNumber;
    }
    return cameras.size();
}

// index is the raw position in this enumeration, counting devices whose properties could not be
// read, and it is written only on a match. A device without a name or path compares as an empty
// string; the id and the name must both match exactly, case included.
std::unique_ptr<CaptureFilter> DShowCameraWrapper::bindNamed(const QString& id, const QString& name, int& index)
{
    std::vector<std::unique_ptr<VideoInputDevice>> devices;
    if (!enumerate(devices)) return nullptr;
    for (int counter = 0; counter < static_cast<int>(devices.size()); ++counter) {
        VideoInputProperties properties;
        if (!devices[counter]->readProperties(properties)) continue;
        if (properties.friendlyName.value_or(QString()) != name
            || deviceIdFromPath(properties.devicePath.value_or(QString())) != id)
            continue;
        index = counter;
        qDebug().noquote() << "get camera name:" << name << " id:" << id;
        // The first device that matches both wins; a later device with the same name and id is
        // never reached.
        return devices[counter]->bindFilter();
    }
    return nullptr;
}

bool DShowCameraWrapper::BindCamera(const QString& id, const QString& name, int& index)
{
    // The old filter is released before the search, so a failed bind leaves no camera bound rather
    // than the previous one.
    ReleaseCamera();
    m_boundFilter = bindNamed(id, name, index);
    return m_boundFilter != nullptr;
}

bool DShowCameraWrapper::BindPrivateCamera(const QString& id, const QString& name,
                                           std::unique_ptr<CaptureFilter>& filter)
{
    // The index that bindNamed reports is not passed on; only the filter is.
    int index = -1;
    filter = bindNamed(id, name, index);
    return filter != nullptr;
}

// index counts every enumerated device. A device at that position without readable properties or a
// name binds nothing. filter is assigned only on a bind, so the result reflects whatever filter
// holds afterwards; ReadCameraProperties passes it empty.
bool DShowCameraWrapper::BindCameraByIndex(int index, std::unique_ptr<CaptureFilter>& filter)
{
    std::vector<std::unique_ptr<VideoInputDevice>> devices;
    if (!enumerate(devices)) return false;
    for (int counter = 0; counter < static_cast<int>(devices.size()); ++counter) {
        VideoInputProperties properties;
        const bool named = devices[counter]->readProperties(properties) && properties.friendlyName;
        // Every device up to the index is logged, each line with the requested index, not the
        // device's own.
        qDebug().noquote() << "directshow camera info: " << index << (named ? *properties.friendlyName : QString());
        if (counter == index) {
            if (named) filter = devices[counter]->bindFilter();
            break;
        }
    }
    return filter != nullptr;
}

bool DShowCameraWrapper::ReadCameraProperties(int index)
{
    std::unique_ptr<CaptureFilter> filter;
    // The filter is private to this call and released on return, so m_boundFilter and any bound
    // camera stay as they are.
    if (!BindCameraByIndex(index, filter)) {
        qDebug() << "directshow BindFilter error";
        return false;
    }
    // A group the filter does not offer is skipped without a log line, and true is returned even
    // when every single reading failed.
    if (filter->offers(VideoPropertyGroup::CameraControl))
        for (const PropertyReading& reading : CameraControlReadings) readProperty(*filter, reading, m_properties);
    if (filter->offers(VideoPropertyGroup::VideoProcAmp))
        for (const PropertyReading& reading : ProcAmpReadings) readProperty(*filter, reading, m_properties);
    return true;
}

// function names the caller in the failure log; a null filter means the bound one.
bool DShowCameraWrapper::transfer(const char* function, VideoPropertyGroup group, int id, std::uint32_t type,
                                  int value, std::uint32_t flags, VideoPropertyTransfer& answer, CaptureFilter* filter)
{
    if (!filter) filter = m_boundFilter.get();
    // These cases return false without a log line and without noting a result.
    if (!filter || !filter->offersPropertyTransfer() || CameraRefresh::skipsRequests()) return false;
    VideoPropertyTransfer request;
    // Any group other than CameraControl goes to the proc-amp property set.
    request.propertySet = group == VideoPropertyGroup::CameraControl ? knownguids::CameraControlPropertySet
                                                                     : knownguids::VideoProcAmpPropertySet;
    request.id = static_cast<std::uint32_t>(id);
    request.type = type;
    request.value = value;
    // flags fills both the flags and the capabilities fields of the request.
    request.flags = request.capabilities = flags;
    // The request travels encoded in one buffer that the call overwrites with the answer; decode
    // reads the answer back from it.
    VideoPropertyTransfer::Bytes buffer = request.encode();
    std::uint32_t bytesReturned = 0;
    const Status result = filter->transferProperty(buffer, bytesReturned);
    CameraRefresh::noteResult(result);
    if (result != status::Ok) {
        // A failed call leaves the buffer as it was sent: its value is no answer.
        logDeviceFailure(function, "KsProperty", result);
        return false;
    }
    answer = VideoPropertyTransfer::decode(buffer);
    return true;
}

bool DShowCameraWrapper::getCurrent(const char* function, VideoPropertyGroup group, int id, std::int32_t& value)
{
    VideoPropertyTransfer answer;
    // A get sends value 0 with the manual flag; only the value in the answer is used.
    if (!transfer(function, group, id, VideoPropertyTransfer::TypeGet, 0, VideoPropertyTransfer::FlagManual, answer))
        return false;
    value = answer.value;
    // The cache is updated only for a group and id it holds; the value is returned to the caller
    // either way.
    if (int* current = m_properties.current(group, id)) *current = value;
    return true;
}

bool DShowCameraWrapper::GetCameraControl(int id)
{
    std::int32_t value = 0;
    if (!getCurrent("DShowCameraWrapper::GetCameraControl", VideoPropertyGroup::CameraControl, id, value))
        return false;
    qDebug() << "devCtl.Value:" << value;
    return true;
}

bool DShowCameraWrapper::GetVideoProcAmp(int id)
{
    std::int32_t value = 0;
    if (!getCurrent("DShowCameraWrapper::GetVideoProcAmp", VideoPropertyGroup::VideoProcAmp, id, value))
        return false;
    qDebug() << "ID:" << id << "devCtl.Value:" << value;
    return true;
}

bool DShowCameraWrapper::SetCameraControl(int id, int value)
{
    VideoPropertyTransfer answer;
    // The device's answer is discarded, and only success is reported.
    return transfer("DShowCameraWrapper::SetCameraControl", VideoPropertyGroup::CameraControl, id,
                    VideoPropertyTransfer::TypeSet, value, VideoPropertyTransfer::FlagManual, answer);
}

// Shared by the manual and automatic proc-amp setters, which differ only in flags; on success it
// logs the value the device sent back.
bool DShowCameraWrapper::setProcAmp(const char* function, int id, int value, std::uint32_t flags)
{
    VideoPropertyTransfer answer;
    if (!transfer(function, VideoPropertyGroup::VideoProcAmp, id, VideoPropertyTransfer::TypeSet, value, flags,
                  answer))
        return false;
    qDebug() << "devCtl.Value:" << answer.value;
    return true;
}

bool DShowCameraWrapper::SetVideoProcAmpManual(int id, int value)
{
    return setProcAmp("DShowCameraWrapper::SetVideoProcAmpManual", id, value, VideoPropertyTransfer::FlagManual);
}

bool DShowCameraWrapper::SetVideoProcAmpAuto(int id, int value)
{
    return setProcAmp("DShowCameraWrapper::SetVideoProcAmpAuto", id, value, VideoPropertyTransfer::FlagAuto);
}

// Goes through transfer with this filter, so m_boundFilter is neither used nor changed, but
// skipsRequests and offersPropertyTransfer still apply.
bool DShowCameraWrapper::SetProperty(CaptureFilter& filter, VideoPropertyGroup group, int id, int value,
                                     bool automatic)
{
    VideoPropertyTransfer answer;
    const std::uint32_t flags = automatic ? VideoPropertyTransfer::FlagAuto : VideoPropertyTransfer::FlagManual;
    return transfer("DShowCameraWrapper::SetProperty", group, id, VideoPropertyTransfer::TypeSet, value, flags, answer,
                    &filter);
}

// The watch comes from the filter bound at the time of the call; a later BindCamera or
// ReleaseCamera does not redirect it.
std::unique_ptr<PropertyChangeWatch> DShowCameraWrapper::WatchBoundCamera()
{
    return m_boundFilter ? m_boundFilter->watchChanges() : nullptr;
}

void DShowCameraWrapper::ReleaseCamera()
{
    // Only the filter goes; the property cache keeps the values read last.
    m_boundFilter.reset();
}
