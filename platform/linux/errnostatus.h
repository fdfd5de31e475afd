#pragma once

#include "platform/failure.h"
#include "platform/status.h"

#include <cerrno>

// The status a failed system call hands up through the ports: the errno in
// the low 16 bits under 0x8007, in the manner of Windows' HRESULT_FROM_WIN32,
// so a failure is negative and the log's "Error code: 0x..." names the errno:
// EPIPE (the camera stalled the control request) is 0x80070020, ENODEV (the
// camera was unplugged) 0x80070013, ENOENT (no such control) 0x80070002.
// ETIMEDOUT, the camera not answering a control request in time, is the
// ports' own timeout status, which the logic above them acts on.
inline Status statusFromErrno(int error)
{
    if (error == ETIMEDOUT)
        return status::TimedOut;
    return static_cast<Status>(0x80070000u | (static_cast<unsigned>(error) & 0xFFFFu));
}

// What a failed system call on a device node says about the device: this
// user may not use it, it is gone, it did not answer in time, or it refused.
inline Failure::Kind kindOfErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return Failure::Kind::AccessDenied;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return Failure::Kind::Gone;
    case ETIMEDOUT:
        return Failure::Kind::TimedOut;
    default:
        return Failure::Kind::Refused;
    }
}
