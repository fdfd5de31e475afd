#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What an archive would unpack, read from 7-Zip's technical listing
// ("7z l -slt -ba"), and whether unpacking it stays inside the output
// folder and within what a firmware package can hold: an archive is
// untrusted input. The check is linear in the listing's length.
namespace archivelisting {
// A package holds a dozen entries and a few tens of MiB; these bounds leave
// a wide margin and keep a hostile archive from filling the disk.
constexpr int MaxEntries = 4096;
constexpr qint64 MaxUnpackedBytes = qint64(1) << 30;
}  // namespace archivelisting

struct ArchiveListing {
    QString refusal;          // empty when the archive may be unpacked
    QStringList topLevelNames;  // the first path step of every entry
    int entries = 0;
    qint64 unpackedBytes = 0;
};

ArchiveListing checkArchiveListing(const QByteArray& listing);
