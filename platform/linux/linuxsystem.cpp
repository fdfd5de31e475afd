/*
 * Reads the sysfs tree through a root prefix, so the same calls work on the real /sys and on a
 * fake tree in a folder; the node, monitor and mixer calls are left to subclasses.
 */
#include "platform/linux/linuxsystem.h"

#include "platform/massstorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LinuxSystem::LinuxSystem(const QString& sysfsRoot)
    : m_sysfsRoot(sysfsRoot)
{
}

QByteArray LinuxSystem::readSysfs(const QString& path) const
{
    QFile file(m_sysfsRoot + path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // sysfs attributes are small; the raw "descriptors" file is at most a few
    // kilobytes. The bound keeps a strange file from filling the memory.
    return file.read(1 << 20);
}

QString LinuxSystem::readSysfsText(const QString& path) const
{
    QByteArray text = readSysfs(path);
    // Every trailing newline goes, not only one, so "1\n\n" reads as "1".
    while (text.endsWith('\n'))
        text.chop(1);
    return QString::fromUtf8(text);
}

QStringList LinuxSystem::listSysfs(const QString& directory) const
{
    return QDir(m_sysfsRoot + directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                  QDir::Name);
}

QString LinuxSystem::resolveSysfs(const QString& path) const
{
    const QString target = QFileInfo(m_sysfsRoot + path).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    if (m_sysfsRoot.isEmpty())
        return target;
    const QString root = QFileInfo(m_sysfsRoot).canonicalFilePath();
    // Both sides are canonical, so the prefix test compares like with like. A target outside the
    // root gives empty, and one inside loses the root: root /tmp/t and target /tmp/t/sys/devices/x
    // give /sys/devices/x.
    return target.startsWith(root + '/') ? target.mid(root.size()) : QString();
}
