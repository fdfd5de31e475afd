#pragma once

#include "profile/barlist.h"
#include "profile/barsettings.h"
#include "device/dshowcamerawrapper.h"
#include "device/uvcextensionunit.h"

#include <memory>

// One bar opened on both channels, as the window opens it: the extension
// unit for the vendor commands, a filter of its own for the standard
// properties. It never touches the window's bound camera or property cache,
// so that the profile keeper can use it beside the window.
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
    // The range of a camera or colour property; false for a vendor setting
    // or when the bar does not answer.
    bool range(const BarSetting& setting, VideoPropertyRange* range);

    // Where a value stands against the bar's range of a camera or colour
    // property, checked before anything is sent. A vendor setting or an
    // automatic mode has no range (its values are words).
    struct RangeCheck {
        enum class Verdict { NoRange, Unreadable, Inside, Outside };
        Verdict verdict = Verdict::NoRange;
        VideoPropertyRange range;
    };
    RangeCheck checkRange(const BarSetting& setting, int value);

    // Sends the value and reads it back as the window does.
    SettingReadBack apply(const BarSetting& setting, int value);

private:
    DShowCameraWrapper m_cameras;
    UVCExtensionUnit m_uvc;
    std::unique_ptr<CaptureFilter> m_filter;
};
