#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What an archive would unpack, read from 7-Zip's technical listing
// ("7z l -slt -ba"), and whether unpacking it stays inside the output
// folder: an archive is untrusted input.
struct ArchiveListing {
    QString refusal;          // empty when the archive may be unpacked
    QStringList topLevelNames;  // the first path step of every entry
};

ArchiveListing checkArchiveListing(const QByteArray& listing);
