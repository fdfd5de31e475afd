/*
 * Scans /sys/class/video4linux and returns "/dev/" plus the first node whose name attribute equals
 * `name` and whose index attribute reads 0.
 */
#include "capture_node.h"

#include <QDir>
#include <QFile>

namespace rig {

QString captureNode(const QString &name)
{
    const QDir nodes(QStringLiteral("/sys/class/video4linux"));
    for (const QString &node : nodes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        auto attribute = [&](const char *file) {
            QFile f(nodes.filePath(node) + QLatin1Char('/') + QLatin1String(file));
            // An attribute file that cannot be opened reads as an empty string, so a node lacking
            // either file never matches.
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        };
        if (attribute("name") == name && attribute("index") == QLatin1String("0"))
            return QStringLiteral("/dev/") + node;
    }
    return {};
}

} // namespace rig
