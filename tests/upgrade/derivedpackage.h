#pragma once

#include "packagefiles.h"
#include "upgrade/zip7z.h"

#include <QMap>
#include <QProcess>

// A package made from another (the sample, say) by replacing, adding or
// (with a null content) removing entries, zipped into `folder` as NAME.zip.
// Empty when 7-Zip fails.
inline QString derivePackage(const QString& from, const QString& folder, const QString& name,
                             const QMap<QString, QByteArray>& changes)
{
    const QString tree = folder + QStringLiteral("/") + name;
    QProcess sevenZip;
    sevenZip.start(Zip7z::toolPath(), {"x", "-y", "-bd", "-bso0", from, "-o" + tree});
    if (!sevenZip.waitForFinished(30000) || sevenZip.exitCode() != 0)
        return QString();
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        const QString path = tree + QStringLiteral("/") + change.key();
        if (change.value().isNull())
            QFile::remove(path);
        else
            writeFile(path, change.value());
    }
    const QString archive = tree + QStringLiteral(".zip");
    sevenZip.setWorkingDirectory(tree);
    sevenZip.start(Zip7z::toolPath(), {"a", "-tzip", "-bd", "-bso0", archive, "."});
    if (!sevenZip.waitForFinished(60000) || sevenZip.exitCode() != 0)
        return QString();
    return archive;
}
