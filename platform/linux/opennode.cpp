/*
 * Opens a device node through LinuxSystem and wraps its descriptor in a shared OpenNode; a failure
 * is logged and its errno reported.
 */
#include "platform/linux/opennode.h"

#include <QDebug>

#include <cstring>

std::shared_ptr<OpenNode> OpenNode::open(LinuxSystem& system, const QString& path, int* error)
{
    const int fd = system.openNode(path);
    if (fd < 0) {
        qWarning().noquote() << "v4l2:" << path << "open failed:" << std::strerror(-fd);
        if (error)
            *error = -fd;
        return nullptr;
    }
    return std::shared_ptr<OpenNode>(new OpenNode(system, fd, path));
}
