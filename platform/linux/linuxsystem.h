#pragma once

#include "platform/linux/pipewirecameras.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The one seam through which the Linux layer reaches the kernel: device
// nodes (open, close, ioctl), sysfs, the udev hot-plug monitor and the ALSA
// mixer. `RealLinuxSystem` makes the system calls; the tests put a fake
// kernel behind the same interface, so every line above it runs on both.

// One event of the udev monitor on the "video4linux" subsystem.
struct HotplugEvent {
    QString action;   // "add", "remove", "change", ...
    QString devNode;  // "/dev/video0"
    QString sysPath;  // "/sys/devices/.../video4linux/video0"
};

// A sound card as ALSA names it.
struct SoundCard {
    int index = -1;  // the N of "hw:N"
    QString name;    // the card's long name, e.g. "VelQuarin Speakerphone"
};

// The playback volume element of a card, in the mixer's own units.
struct MixerLevel {
    long minimum = 0;
    long maximum = 0;
    long value = 0;
};

class LinuxSystem {
public:
    // sysfs paths are given as the kernel shows them ("/sys/class/...");
    // `root` is prefixed to every one of them ("" on a real system, a
    // temporary folder holding a fake tree in the tests).
    explicit LinuxSystem(const QString& sysfsRoot = QString());
    virtual ~LinuxSystem() = default;
    LinuxSystem(const LinuxSystem&) = delete;
    LinuxSystem& operator=(const LinuxSystem&) = delete;

    // Device nodes. Failures return the negative errno.
    virtual int openNode(const QString& path) = 0;  // read-write, non-blocking
    virtual void closeNode(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;  // 0 or -errno
    // Milliseconds since the node's inode last changed (made by devtmpfs,
    // given its owner, mode or ACL by udev); -1 when it cannot be read.
    virtual qint64 nodeAgeMs(const QString& path) = 0;

    // sysfs. A missing file reads as a null array; an attribute's trailing
    // newline is dropped.
    QByteArray readSysfs(const QString& path) const;
    QString readSysfsText(const QString& path) const;
    QStringList listSysfs(const QString& directory) const;
    // The real location of a sysfs link, as a "/sys/..." path; empty when
    // the link is dangling.
    QString resolveSysfs(const QString& path) const;

    // The udev monitor on "video4linux": a pollable descriptor (or -errno),
    // and the next pending event (false when none is pending).
    virtual int openHotplugMonitor() = 0;
    virtual bool nextHotplugEvent(HotplugEvent* event) = 0;
    virtual void closeHotplugMonitor() = 0;

    // ALSA: the sound cards and the playback volume of each one's main
    // playback element.
    virtual QList<SoundCard> soundCards() = 0;
    virtual bool readPlaybackVolume(int card, MixerLevel* level) = 0;
    virtual bool writePlaybackVolume(int card, long value) = 0;

    // The video sources of the user's PipeWire daemon, waiting at most
    // `timeoutMs` for its answer.
    virtual PipeWireCameraList sharedCameras(int timeoutMs) = 0;

private:
    QString m_sysfsRoot;
};

// The running kernel.
class RealLinuxSystem : public LinuxSystem {
public:
    RealLinuxSystem();
    ~RealLinuxSystem() override;

    int openNode(const QString& path) override;
    void closeNode(int fd) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    qint64 nodeAgeMs(const QString& path) override;

    int openHotplugMonitor() override;
    bool nextHotplugEvent(HotplugEvent* event) override;
    void closeHotplugMonitor() override;

    QList<SoundCard> soundCards() override;
    bool readPlaybackVolume(int card, MixerLevel* level) override;
    bool writePlaybackVolume(int card, long value) override;

    PipeWireCameraList sharedCameras(int timeoutMs) override;

private:
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
};
