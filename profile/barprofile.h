#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>

#include <optional>

// What tells one bar from another, as the profiles of a bar are keyed: its
// serial number where it has one, else its model and the USB port path it is
// plugged into.
struct BarIdentity {
    QString model;
    QString serial;
    QString port;

    bool operator==(const BarIdentity& other) const
    {
        return model == other.model && serial == other.serial && (!serial.isEmpty() || port == other.port);
    }
    // "serial VQ00000001" or "KV05 on USB port 1-2", for messages.
    QString describe() const;
};

// One profile: the settings of the Controls and Color Adjustment pages by
// oriactl's names, and the speaker volume where the bar had one.
struct BarProfile {
    QString name;  // empty: the default profile
    QDateTime saved;
    QMap<QString, int> settings;
    std::optional<int> speakerVolume;
};

// Every profile of one bar and whether its default profile is applied when
// the bar appears: the contents of one profile file.
//
// The file is JSON, in UTF-8, for people to read and copy:
//   {
//     "format": "velquarin-oria bar profiles",
//     "version": 1,
//     "bar": {"model": "QX KV05-000 Video Bar", "serial": "VQ00000001", "port": "1-1"},
//     "auto-apply": true,
//     "profiles": [
//       {"name": "", "saved": "2026-12-13T09:00:00Z",
//        "settings": {"tracking-mode": 0, "zoom": 250, "brightness": 140, "brightness-auto": 0, ...},
//        "speaker-volume": 60}
//     ]
//   }
// "settings" may hold any of oriactl's setting names; "speaker-volume" may
// be left out. A file of a later version is not read.
struct BarProfileFile {
    static constexpr int kVersion = 1;
    static const char* const kFormat;

    BarIdentity bar;
    bool autoApply = true;
    QVector<BarProfile> profiles;

    const BarProfile* find(const QString& name) const;
    // Replaces the profile of the same name or adds it.
    void put(const BarProfile& profile);
    bool remove(const QString& name);

    enum class Parse { Ok, Damaged, Newer };
    // Reads a file's bytes; on Damaged or Newer, `problem` says why.
    static Parse parse(const QByteArray& bytes, BarProfileFile* file, QString* problem);
    QByteArray toJson() const;
};
