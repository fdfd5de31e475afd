#pragma once

#include <cstdint>

// Result of a platform call: 0 for success, otherwise the platform's 32-bit
// error code (HRESULT-shaped, so failures are negative). The logic above the
// ports logs these codes and hands them on unchanged.
using Status = std::int32_t;

namespace status {
constexpr Status Ok = 0;
constexpr Status NoInterface = static_cast<Status>(0x80004002);     // E_NOINTERFACE
constexpr Status NullPointer = static_cast<Status>(0x80004003);     // E_POINTER
constexpr Status Fail = static_cast<Status>(0x80004005);            // E_FAIL
constexpr Status InvalidArgument = static_cast<Status>(0x80070057); // E_INVALIDARG
constexpr Status GeneralFailure = static_cast<Status>(0x8007001F);  // a device did not function
constexpr Status NotConnected = static_cast<Status>(0x8007048F);    // the device is gone
constexpr Status TimedOut = static_cast<Status>(0x800705B4);        // the device did not answer in time
}  // namespace status
