#pragma once

#include "device/camerapropertycache.h"
#include "platform/videoinput.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// One usable video-capture device as the enumeration lists it.
struct CameraEntry {
    int index = -1;  // position in the enumeration, counting devices left out of the list
    QString id;      // the device path between its first and last "#"
    QString name;    // friendly name, at most 255 characters
    // What tells two bars of one model apart for people (the platform's
    // VideoInputProperties): the USB port path ("1-2.3"), empty when the
    // platform does not know it, and the USB serial number, empty when the
    // device has none.
    QString port;
    QString serial;

    // Where the camera is plugged in and which one it is, in one line: "USB
    // port 1-2.3, serial number VQ00012345", without the serial for a device
    // that has none, and the device id where the platform knows no port. In
    // the interface's language for the device list's tool tip; in English
    // for oriactl, whose other lines are English too (it may run inside
    // oria-sim, whose interface may be Chinese).
    enum class Language { Interface, English };
    QString placeText(Language language = Language::Interface) const;
};

// Finds the connected cameras, binds the chosen one and reads and writes its
// standard properties (pan, tilt, zoom and the colour settings) through its
// bound filter and the property cache. GUI thread only.
class DShowCameraWrapper : public QObject {
    Q_OBJECT
public:
    explicit DShowCameraWrapper(VideoInputPort& port, QObject* parent = nullptr);

    // Appends the usable cameras; returns the list's size afterwards.
    int ListCameras(QList<CameraEntry>& cameras);
    // Binds the camera with exactly this id and name as this wrapper's filter.
    bool BindCamera(const QString& id, const QString& name, int& index);
    // Binds a private filter of the device at this enumeration index.
    bool BindCameraByIndex(int index, std::unique_ptr<CaptureFilter>& filter);
    // Binds a private filter of the camera with exactly this id and name:
    // the wrapper's own filter and the property cache stay as they are.
    bool BindPrivateCamera(const QString& id, const QString& name, std::unique_ptr<CaptureFilter>& filter);
    // Sets a property on a private filter, manual or automatic.
    bool SetProperty(CaptureFilter& filter, VideoPropertyGroup group, int id, int value, bool automatic);
    // Fills the property cache from the device at this index.
    bool ReadCameraProperties(int index);
    // The ranges and values read last (the initial ones before any).
    CameraPropertyCache& properties() { return m_properties; }

    bool GetCameraControl(int id);
    bool GetVideoProcAmp(int id);
    bool SetCameraControl(int id, int value);
    bool SetVideoProcAmpManual(int id, int value);
    bool SetVideoProcAmpAuto(int id, int value);
    void ReleaseCamera();
    // Reports the bound camera's property changes made elsewhere; null when
    // none is bound or it cannot tell them.
    std::unique_ptr<PropertyChangeWatch> WatchBoundCamera();
    // The camera BindCamera bound; null when none is.
    CaptureFilter* boundFilter() const { return m_boundFilter.get(); }

    // The device-instance id of a device path: the text between its first
    // and last "#"; empty with fewer than two "#".
    static QString deviceIdFromPath(const QString& path);

private:
    bool enumerate(std::vector<std::unique_ptr<VideoInputDevice>>& devices);
    // The device with exactly this id and name, bound; null when none is.
    std::unique_ptr<CaptureFilter> bindNamed(const QString& id, const QString& name, int& index);
    // One transfer on the filter (the bound one when null); false when
    // nothing can carry it or it fails.
    bool transfer(const char* function, VideoPropertyGroup group, int id, std::uint32_t type, int value,
                  std::uint32_t flags, VideoPropertyTransfer& answer, CaptureFilter* filter = nullptr);
    // Reads a current value into the property cache.
    bool getCurrent(const char* function, VideoPropertyGroup group, int id, std::int32_t& value);
    bool setProcAmp(const char* function, int id, int value, std::uint32_t flags);

    VideoInputPort* m_port;
    std::unique_ptr<CaptureFilter> m_boundFilter;  // the camera bound for property transfers
    CameraPropertyCache m_properties;
};
