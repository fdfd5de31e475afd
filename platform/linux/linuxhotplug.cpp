/*
 * Watches udev for video capture nodes coming and going and reports each as a change of the
 * video-capture interface class, along with resumes from suspend. Registering that class creates
 * the resume watch once and starts the monitor once. The monitor's descriptor then drives
 * readEvents through a socket notifier. The node-to-path table, filled at start and on each
 * arrival, lets a removal still be reported by path.
 */
#include "platform/linux/linuxhotplug.h"

#include "platform/knownguids.h"
#include "platform/linux/capturenodes.h"
#include "platform/linux/linuxsystem.h"
#include "platform/linux/resumewatch.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cstring>

LinuxHotplug::LinuxHotplug(LinuxSystem& system, QObject* parent)
    : HotplugPort(parent)
    , m_system(system)
{
}

LinuxHotplug::~LinuxHotplug()
{
    // m_notifier is set only after the monitor opened, so only an opened monitor is closed.
    if (m_notifier)
        m_system.closeHotplugMonitor();
}

bool LinuxHotplug::registerInterfaceClass(const Guid& interfaceClass)
{
    if (interfaceClass != knownguids::InterfaceClassVideoCapture)
        return true;
    if (!m_resume) {
        m_resume = new ResumeWatch(this);
        connect(m_resume, &ResumeWatch::resumed, this, &HotplugPort::systemResumed);
    }
    // Later registrations reuse the running monitor; a failed start leaves m_notifier null, so the
    // next registration tries again.
    return m_notifier || startMonitor();
}

bool LinuxHotplug::startMonitor()
{
    const int fd = m_system.openHotplugMonitor();
    if (fd < 0) {
        qWarning().noquote() << "hot-plug: udev monitor on video4linux failed:" << std::strerror(-fd);
        return false;
    }
    // Listed after the monitor is open, so no node falls between the two.
    for (const CaptureNode& node : listCaptureNodes(m_system))
        m_pathOfNode.insert(node.devNode, node.devicePath);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LinuxHotplug::readEvents);
    return true;
}

void LinuxHotplug::readEvents()
{
    HotplugEvent event;
    // Drains every pending event on each activation.
    while (m_system.nextHotplugEvent(&event)) {
        if (event.devNode.isEmpty())
            continue;
        if (event.action == QLatin1String("add")) {
            CaptureNode node;
            if (!describeCaptureNode(m_system, event.sysPath, event.devNode, &node))
                continue;  // a metadata node, or one that cannot be queried (logged)
            m_pathOfNode.insert(node.devNode, node.devicePath);
            emit deviceInterfaceChanged(true, knownguids::InterfaceClassVideoCapture, node.devicePath);
        } else if (event.action == QLatin1String("remove")) {
            // take removes the entry, so a repeated remove reports nothing; a node never recorded,
            // such as a metadata node, yields an empty path and is skipped.
            const QString path = m_pathOfNode.take(event.devNode);
            if (!path.isEmpty())
                emit deviceInterfaceChanged(false, knownguids::InterfaceClassVideoCapture, path);
        }
    }
}
