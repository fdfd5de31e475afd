#pragma once

#include "archivewriter.h"
#include "packagefiles.h"
#include "upgrade/packagearchive.h"

#include <QDirIterator>
#include <QMap>

// A package made from another (the sample, say) by replacing, adding or
// (with a null content) removing entries, written into `folder` as NAME.zip
// with `options` (a zip by default), its folders separated by backslashes
// when asked (as zips made on Windows may be). Empty when the other cannot
// be unpacked or the archive written.
inline QString derivePackage(const QString& from, const QString& folder, const QString& name,
                             const QMap<QString, QByteArray>& changes,
                             const archivewriter::Options& options = archivewriter::Options(), bool backslashes = false)
{
    const QString tree = folder + QStringLiteral("/") + name;
    if (!QDir().mkpath(tree) || !packagearchive::unpackFile(from, tree).ok())
        return QString();
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        const QString path = tree + QStringLiteral("/") + change.key();
        if (change.value().isNull())
            QFile::remove(path);
        else
            writeFile(path, change.value());
    }
    QVector<archivewriter::Entry> entries;
    QDirIterator it(tree, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QByteArray entry = QDir(tree).relativeFilePath(path).toUtf8();
        if (backslashes)
            entry.replace('/', '\\');
        entries.append(archivewriter::file(entry, file.readAll()));
    }
    const QString archive = tree + QStringLiteral(".zip");
    return archivewriter::write(archive, entries, options) ? archive : QString();
}
