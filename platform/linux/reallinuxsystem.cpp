#include "platform/linux/linuxsystem.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <libudev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

RealLinuxSystem::RealLinuxSystem() = default;

RealLinuxSystem::~RealLinuxSystem()
{
    closeHotplugMonitor();
}

int RealLinuxSystem::openNode(const QString& path)
{
    // Non-blocking: a camera that stops answering must not freeze the caller.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

void RealLinuxSystem::closeNode(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// A control request to a camera that stops answering does not hang here:
// uvcvideo bounds each USB control transfer by its control timeout (5 s) and
// fails the ioctl, and an unplugged camera fails it at once with ENODEV.
int RealLinuxSystem::ioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : 0;
}

qint64 RealLinuxSystem::nodeAgeMs(const QString& path)
{
    struct stat status;
    timespec now;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return -1;
    const qint64 age = (qint64(now.tv_sec) - status.st_ctim.tv_sec) * 1000 + (now.tv_nsec - status.st_ctim.tv_nsec) / 1000000;
    return qMax<qint64>(age, 0);
}

PipeWireCameraList RealLinuxSystem::sharedCameras(int timeoutMs)
{
    return listPipeWireCameras(timeoutMs, {});
}

int RealLinuxSystem::openHotplugMonitor()
{
    closeHotplugMonitor();
    m_udev = udev_new();
    if (!m_udev)
        return -ENOMEM;
    // The "udev" source delivers events after the rules have run, so the
    // node already carries the permissions the rules give it. Without a
    // udev daemon (a container, a minimal system) nothing comes from it: the
    // kernel's own events are taken instead.
    const bool udevRuns = ::access("/run/udev/control", F_OK) == 0;
    if (!udevRuns)
        qInfo() << "hot-plug: no udev daemon runs; the kernel's device events are used";
    m_monitor = udev_monitor_new_from_netlink(m_udev, udevRuns ? "udev" : "kernel");
    if (!m_monitor) {
        closeHotplugMonitor();
        return -ENOSYS;
    }
    int result = udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "video4linux", nullptr);
    if (result >= 0)
        result = udev_monitor_enable_receiving(m_monitor);
    if (result < 0) {
        closeHotplugMonitor();
        return result;
    }
    return udev_monitor_get_fd(m_monitor);
}

bool RealLinuxSystem::nextHotplugEvent(HotplugEvent* event)
{
    if (!m_monitor)
        return false;
    // The monitor's socket is non-blocking: no pending event gives null.
    udev_device* device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return false;
    const auto text = [](const char* value) { return value ? QString::fromUtf8(value) : QString(); };
    event->action = text(udev_device_get_action(device));
    event->devNode = text(udev_device_get_devnode(device));
    event->sysPath = text(udev_device_get_syspath(device));
    udev_device_unref(device);
    return true;
}

void RealLinuxSystem::closeHotplugMonitor()
{
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    m_monitor = nullptr;
    m_udev = nullptr;
}
