#pragma once

#include "platform/hotplug.h"

#include <QHash>

class LinuxSystem;
class QSocketNotifier;
class ResumeWatch;

// Hot-plug on Linux: the udev monitor on "video4linux", read on the thread
// this object lives in through a QSocketNotifier. For each capture node that
// comes or goes it reports the video-capture class and the node's
// Windows-shaped path. A removed node's sysfs entry is already gone, so the
// path is remembered when the node is seen: at start for the nodes present
// then, and on each arrival. A resume from suspend comes from systemd-logind.
class LinuxHotplug : public HotplugPort {
    Q_OBJECT
public:
    explicit LinuxHotplug(LinuxSystem& system, QObject* parent = nullptr);
    ~LinuxHotplug() override;

    // Only the video-capture class has a source on Linux; the other classes
    // are accepted and never reported.
    bool registerInterfaceClass(const Guid& interfaceClass) override;

private:
    bool startMonitor();
    void readEvents();

    LinuxSystem& m_system;
    QSocketNotifier* m_notifier = nullptr;
    ResumeWatch* m_resume = nullptr;  // a resume from suspend, reported as systemResumed()
    QHash<QString, QString> m_pathOfNode;  // device node -> device path
};
