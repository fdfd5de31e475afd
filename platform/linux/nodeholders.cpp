/*
 * Scans /proc, or a given root, for other processes tied to a camera node. holds checks a
 * process's open descriptors, streams checks its memory maps, and processesHolding sorts the
 * matching processes into those streaming and those merely holding the node.
 */
#include "platform/linux/nodeholders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool holds(const QString& fdFolder, const QString& node)
{
    const QDir fds(fdFolder);
    // QDir::System is needed because each entry is a link to a device file, which Files alone
    // leaves out. The folder of another user's process cannot be listed, so it gives false.
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == node)
            return true;
    }
    return false;
}

// uvcvideo's capture buffers, mapped by a streaming process, show in its
// maps under the node's path.
bool streams(const QString& mapsFile, const QString& node)
{
    QFile maps(mapsFile);
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The leading space anchors the whole path: "/dev/video0" matches a line ending " /dev/video0"
    // but not one ending "/x/dev/video0".
    const QByteArray path = ' ' + QFile::encodeName(node);
    for (QByteArray line = maps.readLine(); !line.isEmpty(); line = maps.readLine()) {
        if (line.trimmed().endsWith(path))
            return true;
    }
    return false;
}

}  // namespace

QStringList processesHolding(const QString& node, const QString& procRoot)
{
    QStringList streaming;
    QStringList holding;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QDir proc(procRoot);
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toLongLong(&number);
        // Entries such as "self" are not numbers and are skipped, as is this process.
        if (!number || pid == self || !holds(proc.filePath(pid + QStringLiteral("/fd")), node))
            continue;
        QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
        const QString shown = name.isEmpty() ? QStringLiteral("?") : name;
        if (streams(proc.filePath(pid + QStringLiteral("/maps")), node))
            streaming.append(QStringLiteral("%1 (pid %2)").arg(shown, pid));
        else
            holding.append(QStringLiteral("%1 (pid %2, holds it open)").arg(shown, pid));
    }
    return streaming.isEmpty() ? holding : streaming;
}
