#pragma once

#include "device/barsettings.h"
#include "device/dshowcamerawrapper.h"
#include "device/settingreadback.h"
#include "device/speakervolume.h"
#include "device/uvcextensionunit.h"

#include <QObject>

#include <memory>
#include <optional>

class Platform;
class PropertyChangeWatch;
struct PropertyChange;

// One bar opened on both channels: the extension unit for the vendor
// commands and a capture filter of its own for the standard properties.
// Every setting is read and written through the settings table; each change
// it makes, and each change the driver reports from elsewhere, comes out as
// settingChanged. Several may be open on one bar (the window's, the profile
// keeper's, oriactl's): none shares state with another, but for the
// position the window shows (g_pan, g_tilt, g_zoom), which only the
// window's camera-property reads write. GUI thread only.
class Bar : public QObject {
    Q_OBJECT
public:
    explicit Bar(Platform& platform, QObject* parent = nullptr);
    ~Bar() override;

    // Which channels opened: both are tried.
    struct Opened {
        bool properties = false;     // the capture filter is bound
        bool extensionUnit = false;  // the vendor commands can be sent
        int index = -1;              // the camera's position in the enumeration
        bool both() const { return properties && extensionUnit; }
    };
    Opened open(const CameraEntry& entry);
    void close();
    UVCExtensionUnit& uvc() { return m_uvc; }
    // The standard properties one at a time, with their cache and log lines.
    DShowCameraWrapper& cameras() { return m_cameras; }
    // The speaker of the bar's audio module.
    SpeakerVolume speaker() const;

    // The bar's current value; false when it does not answer.
    bool read(const BarSetting& setting, int* value);
    // The range of a camera or colour value; nullopt for any other setting
    // or when the bar does not answer.
    std::optional<VideoPropertyRange> range(const BarSetting& setting);
    // Where the value stands against the bar's range, checked before
    // anything is sent (BarSettings::checkRange).
    RangeCheck checkRange(const BarSetting& setting, int value);

    // Sends the value and reads it back, both logged on one line; a setting
    // the bar restarts to apply is sent alone.
    SettingReadBack apply(const BarSetting& setting, int value);

    // Reports the changes that other programs make to the bar's standard
    // properties as settingChanged; false when the platform cannot tell them.
    bool followChanges();
    void stopFollowingChanges();

signals:
    // The bar now holds this value (read back after a write of ours, or
    // reported by the driver after a change made elsewhere).
    void settingChanged(const BarSetting& setting, int value);

private:
    void onChangedElsewhere(const PropertyChange& change);
    bool setProperty(const BarSetting& setting, int value, bool automatic);

    DShowCameraWrapper m_cameras;
    UVCExtensionUnit m_uvc;
    AudioOutputPort* m_outputs;
    std::unique_ptr<PropertyChangeWatch> m_watch;
};
