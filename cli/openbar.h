#pragma once

#include "cli/barlist.h"
#include "cli/barsettings.h"
#include "device/dshowcamerawrapper.h"
#include "device/uvcextensionunit.h"

#include <memory>

// One bar opened on both channels, as the window opens it: the extension
// unit for the vendor commands, the bound filter for the standard properties.
class OpenBar {
public:
    OpenBar() = default;
    ~OpenBar();
    OpenBar(const OpenBar&) = delete;
    OpenBar& operator=(const OpenBar&) = delete;

    bool open(const ListedBar& bar);
    UVCExtensionUnit& uvc() { return m_uvc; }

    // The bar's current value; false when it does not answer.
    bool read(const BarSetting& setting, int* value);
    // The range the bar states for a pan, tilt, zoom or colour value; false
    // for a setting without one.
    bool range(const BarSetting& setting, int* minimum, int* maximum) const;
    // Sends the value and reads it back as the window does.
    SettingReadBack apply(const BarSetting& setting, int value);

private:
    DShowCameraWrapper m_cameras;
    UVCExtensionUnit m_uvc;
    // A private binding of the same device: reads values with their
    // automatic flag, which the shared property cache does not keep.
    std::unique_ptr<CaptureFilter> m_reader;
};
