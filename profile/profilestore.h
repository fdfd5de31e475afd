#pragma once

#include "profile/barprofile.h"

#include <QString>
#include <QStringList>

// The profile files, one per bar, in a folder of the user's configuration
// ("~/.config/velquarin-oria/profiles/"). A file is named after the bar's
// key: "serial-SERIAL.json" for a bar with a serial number, else
// "port-PORT-MODEL.json" (characters other than letters, digits, ".", "_"
// and "-" written as %XX). A file that cannot be read is never written over.
class ProfileStore {
public:
    explicit ProfileStore(const QString& folder = defaultFolder());
    static QString defaultFolder();
    QString folder() const { return m_folder; }

    QString pathFor(const BarIdentity& bar) const;

    struct Loaded {
        enum class Status { Missing, Ok, Damaged, Newer, OtherBar };
        Status status = Status::Missing;
        BarProfileFile file;  // a fresh one for the bar when Missing
        QString path;
        QString problem;  // for Damaged, Newer and OtherBar: a whole sentence
        bool usable() const { return status == Status::Ok || status == Status::Missing; }
    };
    Loaded load(const BarIdentity& bar) const;
    // Every profile file in the folder (for `profile list` without a bar).
    QStringList files() const;
    static Loaded loadFile(const QString& path);

    // Writes the file whole (a crash leaves the old one); a file without
    // profiles and with the default automatic application is removed.
    bool save(const BarProfileFile& file, QString* error) const;

private:
    QString m_folder;
};
