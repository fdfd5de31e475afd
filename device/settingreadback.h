#pragma once

#include "device/uvcextensionunit.h"

#include <functional>

// A command of UVCExtensionUnit, or an adapter to one.
using VendorSet = std::function<bool(UVCExtensionUnit&, int)>;
using VendorQuery = std::function<bool(UVCExtensionUnit&, int&)>;

// A vendor setting sent to the bar and read back at once, both logged on one
// line; the window and oriactl change settings only this way.
struct SettingReadBack {
    bool sent = false;
    bool read = false;  // whether the query answered; `value` is then the bar's
    int value = 0;
};

SettingReadBack sendThenReadBack(UVCExtensionUnit& uvc, const char* logName, int value,
                                 const VendorSet& set, const VendorQuery& query);
