/*
 * Repeats an ioctl only while it returns -EBUSY, for at most 5 calls and 80 ms of pauses; any
 * other result returns at once.
 */
#include "platform/linux/busyretry.h"

#include "platform/linux/linuxsystem.h"

#include <QThread>

#include <cerrno>

int ioctlRetryingWhileBusy(LinuxSystem& system, int fd, unsigned long request, void* argument)
{
    int result = system.ioctl(fd, request, argument);
    for (int attempt = 1; result == -EBUSY && attempt < kBusyRetryAttempts; ++attempt) {
        QThread::msleep(kBusyRetryPauseMs);
        result = system.ioctl(fd, request, argument);
    }
    return result;
}
