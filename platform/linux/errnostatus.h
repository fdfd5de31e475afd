#pragma once

#include "platform/status.h"

// The status a failed system call hands up through the ports: the errno in
// the low 16 bits under 0x8007, in the manner of Windows' HRESULT_FROM_WIN32,
// so a failure is negative and the log's "Error code: 0x..." names the errno:
// EPIPE (the camera stalled the control request) is 0x80070020, ENODEV (the
// camera was unplugged) 0x80070013, ENOENT (no such control) 0x80070002.
inline Status statusFromErrno(int error)
{
    return static_cast<Status>(0x80070000u | (static_cast<unsigned>(error) & 0xFFFFu));
}
