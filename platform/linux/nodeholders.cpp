#include "platform/linux/nodeholders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool holds(const QString& fdFolder, const QString& node)
{
    const QDir fds(fdFolder);
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == node)
            return true;
    }
    return false;
}

}  // namespace

QStringList processesHolding(const QString& node, const QString& procRoot)
{
    QStringList holders;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QDir proc(procRoot);
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number || pid == self || !holds(proc.filePath(pid + QStringLiteral("/fd")), node))
            continue;
        QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
        holders.append(QStringLiteral("%1 (pid %2)").arg(name.isEmpty() ? QStringLiteral("?") : name, pid));
    }
    return holders;
}
