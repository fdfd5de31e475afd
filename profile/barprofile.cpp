/*
 * Reads and writes a bar's profile file: a JSON object that carries a format tag, a version, the
 * bar's identity, the auto-apply flag and a list of profiles. parse checks the document top-down
 * and hands each list element to parseProfile. parseProfile validates every setting against
 * BarSettings and the speaker volume against SpeakerVolume. The first problem found stops the read
 * with a translated message. toJson writes the same keys back, so its output parses again. find,
 * put and remove keep profile names unique within one file.
 */
#include "profile/barprofile.h"

#include "device/barsettings.h"
#include "device/speakervolume.h"
#include "profile/profiletext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

const char* const BarProfileFile::kFormat = "velquarin-oria bar profiles";

namespace {

const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kBarKey = QStringLiteral("bar");
const QString kAutoKey = QStringLiteral("auto-apply");
const QString kProfilesKey = QStringLiteral("profiles");
const QString kNameKey = QStringLiteral("name");
const QString kSavedKey = QStringLiteral("saved");
const QString kSettingsKey = QStringLiteral("settings");
const QString kSpeakerKey = QStringLiteral("speaker-volume");

// JSON numbers arrive as doubles. A value is accepted only when it is whole and fits in an int, so
// 140.0 gives 140, while 140.5, 3e10 or a string are refused. On false, *number is left untouched.
bool asInteger(const QJsonValue& value, int* number)
{
    if (!value.isDouble())
        return false;
    const double real = value.toDouble();
    if (std::trunc(real) != real || real < std::numeric_limits<int>::min() || real > std::numeric_limits<int>::max())
        return false;
    *number = int(real);
    return true;
}

// An empty name is the default profile, so messages say "the default profile" rather than quoting
// "".
QString profileLabel(const QString& name)
{
    return name.isEmpty() ? profileText(QT_TRANSLATE_NOOP("Profile", "the default profile"))
                          : profileText(QT_TRANSLATE_NOOP("Profile", "profile \"%1\""))
        .arg(name);
}

// Qt's words for a JSON error, ours so that oriactl can say them in Chinese.
QString jsonErrorText(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return profileText(QT_TRANSLATE_NOOP("Profile", "unterminated object"));
    case QJsonParseError::MissingNameSeparator:
        return profileText(QT_TRANSLATE_NOOP("Profile", "missing name separator"));
    case QJsonParseError::UnterminatedArray:
        return profileText(QT_TRANSLATE_NOOP("Profile", "unterminated array"));
    case QJsonParseError::MissingValueSeparator:
        return profileText(QT_TRANSLATE_NOOP("Profile", "missing value separator"));
    case QJsonParseError::IllegalValue:
        return profileText(QT_TRANSLATE_NOOP("Profile", "illegal value"));
    case QJsonParseError::TerminationByNumber:
        return profileText(QT_TRANSLATE_NOOP("Profile", "invalid termination by number"));
    case QJsonParseError::IllegalNumber:
        return profileText(QT_TRANSLATE_NOOP("Profile", "illegal number"));
    case QJsonParseError::IllegalEscapeSequence:
        return profileText(QT_TRANSLATE_NOOP("Profile", "invalid escape sequence"));
    case QJsonParseError::IllegalUTF8String:
        return profileText(QT_TRANSLATE_NOOP("Profile", "invalid UTF8 string"));
    case QJsonParseError::UnterminatedString:
        return profileText(QT_TRANSLATE_NOOP("Profile", "unterminated string"));
    case QJsonParseError::MissingObject:
        return profileText(QT_TRANSLATE_NOOP("Profile", "object is missing after a comma"));
    case QJsonParseError::DeepNesting:
        return profileText(QT_TRANSLATE_NOOP("Profile", "too deeply nested document"));
    case QJsonParseError::DocumentTooLarge:
        return profileText(QT_TRANSLATE_NOOP("Profile", "too large document"));
    case QJsonParseError::GarbageAtEnd:
        return profileText(QT_TRANSLATE_NOOP("Profile", "garbage at the end of the document"));
    case QJsonParseError::NoError: break;
    }
    // NoError, and any code not listed above, falls through to this text.
    return profileText(QT_TRANSLATE_NOOP("Profile", "no error occurred"));
}

// Validates one element of "profiles" and fills *profile as it goes. On false, *problem says why
// and the profile may be half filled, so the caller must drop it.
bool parseProfile(const QJsonValue& value, BarProfile* profile, QString* problem)
{
    if (!value.isObject()) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "a profile is not an object"));
        return false;
    }
    const QJsonObject object = value.toObject();
    if (!object.value(kNameKey).isString()) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "a profile has no name (the default profile's is \"\")"));
        return false;
    }
    profile->name = object.value(kNameKey).toString();
    const QString label = profileLabel(profile->name);
    // A missing or malformed "saved" gives an invalid QDateTime rather than an error.
    profile->saved = QDateTime::fromString(object.value(kSavedKey).toString(), Qt::ISODate);
    if (!object.value(kSettingsKey).isObject()) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "%1 has no \"settings\" object")).arg(label);
        return false;
    }
    const QJsonObject settings = object.value(kSettingsKey).toObject();
    // Every key must be a setting BarSettings knows, holding an integer the setting can take. The
    // first bad key rejects the whole profile.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const BarSetting* setting = BarSettings::find(it.key());
        if (!setting) {
            *problem = profileText(QT_TRANSLATE_NOOP("Profile", "%1 has an unknown setting \"%2\""))
                .arg(label, it.key());
            return false;
        }
        int number = 0;
        if (!asInteger(it.value(), &number) || !BarSettings::takesValue(*setting, number)) {
            *problem = profileText(QT_TRANSLATE_NOOP("Profile", "%1 has a value of %2 that it cannot take"))
                .arg(label, it.key());
            return false;
        }
        profile->settings.insert(it.key(), number);
    }
    // "speaker-volume" is optional. When it is absent, speakerVolume stays empty and toJson leaves
    // the key out again.
    if (object.contains(kSpeakerKey)) {
        int volume = 0;
        if (!asInteger(object.value(kSpeakerKey), &volume) || !SpeakerVolume::inRange(volume)) {
            *problem = profileText(QT_TRANSLATE_NOOP("Profile", "%1 has a speaker volume outside 0 to 100")).arg(label);
            return false;
        }
        profile->speakerVolume = volume;
    }
    return true;
}

}  // namespace

// The serial is preferred. Without one, the message names model and port, in step with operator==,
// which compares ports only when the serial is empty.
QString BarIdentity::describe() const
{
    if (!serial.isEmpty())
        return profileText(QT_TRANSLATE_NOOP("Profile", "%1, serial number %2")).arg(model, serial);
    return profileText(QT_TRANSLATE_NOOP("Profile", "%1 on USB port %2")).arg(model, port);
}

// Linear search by exact name. It returns a pointer into profiles, which a later put or remove can
// invalidate.
const BarProfile* BarProfileFile::find(const QString& name) const
{
    for (const BarProfile& profile : profiles) {
        if (profile.name == name)
            return &profile;
    }
    return nullptr;
}

// Replacing in place keeps the profile's position in the list. A new name goes to the end.
void BarProfileFile::put(const BarProfile& profile)
{
    for (BarProfile& existing : profiles) {
        if (existing.name == profile.name) {
            existing = profile;
            return;
        }
    }
    profiles.append(profile);
}

// Removes the first profile of that name; false when there is none. A parsed file holds each name
// at most once.
bool BarProfileFile::remove(const QString& name)
{
    for (int i = 0; i < profiles.size(); ++i) {
        if (profiles[i].name == name) {
            profiles.removeAt(i);
            return true;
        }
    }
    return false;
}

// The checks run in order: JSON syntax, format tag, version, bar model, auto-apply, then each
// profile. *file is written only after all of them pass, so a failed parse leaves the caller's
// file as it was.
BarProfileFile::Parse BarProfileFile::parse(const QByteArray& bytes, BarProfileFile* file, QString* problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // fromJson returns a null document on a syntax error; error.offset is the byte where parsing
    // stopped.
    if (document.isNull()) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "not JSON (%1 at byte %2)"))
                       .arg(jsonErrorText(error.error))
                       .arg(error.offset);
        return Parse::Damaged;
    }
    // object() of a non-object document is empty, so the isObject test in the same condition
    // catches arrays.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(kFormatKey).toString() != QLatin1String(kFormat)) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "not a profile file (no \"format\": \"%1\")"))
            .arg(QLatin1String(kFormat));
        return Parse::Damaged;
    }
    int version = 0;
    // A missing, fractional or non-positive version is Damaged, not Newer.
    if (!asInteger(root.value(kVersionKey), &version) || version < 1) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "no valid \"version\""));
        return Parse::Damaged;
    }
    // Newer is kept apart from Damaged so that callers can tell a file from a later program from a
    // broken one. For example, version 2 against kVersion 1 lands here.
    if (version > kVersion) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "written by a newer version of the program (format "
                                                            "version %1; this one reads up to %2)"))
                       .arg(version)
                       .arg(kVersion);
        return Parse::Newer;
    }
    const QJsonObject bar = root.value(kBarKey).toObject();
    // Only the model is required. A missing serial or port reads as an empty string.
    if (!bar.value(QStringLiteral("model")).isString() || bar.value(QStringLiteral("model")).toString().isEmpty()) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "no \"bar\" with its \"model\""));
        return Parse::Damaged;
    }
    BarProfileFile read;
    read.bar = {bar.value(QStringLiteral("model")).toString(), bar.value(QStringLiteral("serial")).toString(),
                bar.value(QStringLiteral("port")).toString()};
    if (root.contains(kAutoKey) && !root.value(kAutoKey).isBool()) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "\"auto-apply\" is neither true nor false"));
        return Parse::Damaged;
    }
    // The default true applies only when the key is absent, since a non-boolean value was rejected
    // just above.
    read.autoApply = root.value(kAutoKey).toBool(true);
    if (!root.value(kProfilesKey).isArray()) {
        *problem = profileText(QT_TRANSLATE_NOOP("Profile", "no \"profiles\" list"));
        return Parse::Damaged;
    }
    for (const QJsonValue& value : root.value(kProfilesKey).toArray()) {
        BarProfile profile;
        if (!parseProfile(value, &profile, problem))
            return Parse::Damaged;
        // Two profiles of the same name, including two default profiles, make the whole file
        // Damaged.
        if (read.find(profile.name)) {
            *problem = profileText(QT_TRANSLATE_NOOP("Profile", "%1 is there twice")).arg(profileLabel(profile.name));
            return Parse::Damaged;
        }
        read.profiles.append(profile);
    }
    *file = read;
    return Parse::Ok;
}

// Always writes the current kVersion and every key that parse reads. The saved time is converted
// to UTC in ISO form, and an invalid time writes an empty string, which parse reads back as
// invalid.
QByteArray BarProfileFile::toJson() const
{
    QJsonArray list;
    for (const BarProfile& profile : profiles) {
        QJsonObject settings;
        // QMap iterates in key order, so the settings come out sorted by name.
        for (auto it = profile.settings.begin(); it != profile.settings.end(); ++it)
            settings.insert(it.key(), it.value());
        QJsonObject object{{kNameKey, profile.name},
                           {kSavedKey, profile.saved.toUTC().toString(Qt::ISODate)},
                           {kSettingsKey, settings}};
        if (profile.speakerVolume)
            object.insert(kSpeakerKey, *profile.speakerVolume);
        list.append(object);
    }
    const QJsonObject root{
        {kFormatKey, QLatin1String(kFormat)},
        {kVersionKey, kVersion},
        {kBarKey, QJsonObject{{QStringLiteral("model"), bar.model},
                              {QStringLiteral("serial"), bar.serial},
                              {QStringLiteral("port"), bar.port}}},
        {kAutoKey, autoApply},
        {kProfilesKey, list},
    };
    // Indented output keeps the file readable and easy to copy by hand.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
