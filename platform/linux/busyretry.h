#pragma once

class LinuxSystem;

// uvcvideo answers EBUSY to a request on an asynchronous control (pan and
// tilt are) while the camera still carries out the previous one, which the
// direction pad's auto-repeat provokes. Such a request is tried again a few
// times, over at most kBusyRetryWindowMs, before its EBUSY counts as a
// failure. Returns what the last ioctl returned (0 or -errno).
constexpr int kBusyRetryAttempts = 5;
constexpr int kBusyRetryPauseMs = 20;
constexpr int kBusyRetryWindowMs = (kBusyRetryAttempts - 1) * kBusyRetryPauseMs;

int ioctlRetryingWhileBusy(LinuxSystem& system, int fd, unsigned long request, void* argument);
