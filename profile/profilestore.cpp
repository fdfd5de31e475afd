/*
 * Maps a bar's identity to one JSON file in a folder, and loads and saves that file. load()
 * derives the path with pathFor and reads it through loadFile, which sorts the result into
 * Missing, Ok, Damaged or Newer. It then checks that the bar recorded in the file is this bar.
 * save() writes the whole file through QSaveFile, or removes it when it would hold only defaults.
 * Problems come back as translated sentences.
 */
#include "profile/profilestore.h"

#include "profile/profiletext.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

namespace {

// Characters that are safe in a file name everywhere stay; the rest are
// written as %XX, so that two keys never share a name.
QString fileNamePart(const QString& text)
{
    // Encodes the UTF-8 bytes: letters, digits, ".", "_", "-" and "~" stay, and everything else
    // becomes %XX. For example, "A B/1" becomes "A%20B%2F1". Because "%" itself is encoded, two
    // different keys cannot produce the same name.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("._-"));
}

}  // namespace

ProfileStore::ProfileStore(const QString& folder)
    : m_folder(folder)
{
}

QString ProfileStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/velquarin-oria/profiles");
}

QString ProfileStore::pathFor(const BarIdentity& bar) const
{
    // The serial is preferred. For example, serial "X1" gives "serial-X1.json". Only a bar without
    // a serial falls back to its port and model.
    const QString name = bar.serial.isEmpty()
                             ? QStringLiteral("port-%1-%2.json").arg(fileNamePart(bar.port), fileNamePart(bar.model))
                             : QStringLiteral("serial-%1.json").arg(fileNamePart(bar.serial));
    return QDir(m_folder).filePath(name);
}

ProfileStore::Loaded ProfileStore::loadFile(const QString& path)
{
    Loaded loaded;
    loaded.path = path;
    QFile file(path);
    // An absent file is Missing, with only the path filled in.
    if (!file.exists())
        return loaded;
    // errno is cleared so that a stale value is not reported. If open sets none, Qt's own error
    // text is used.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        loaded.status = Loaded::Status::Damaged;
        loaded.problem = profileText(QT_TRANSLATE_NOOP("Profile", "The profile file %1 cannot be read: %2."))
                             .arg(path, error ? systemErrorText(error) : file.errorString());
        return loaded;
    }
    QString problem;
    switch (BarProfileFile::parse(file.readAll(), &loaded.file, &problem)) {
    case BarProfileFile::Parse::Ok:
        loaded.status = Loaded::Status::Ok;
        break;
    case BarProfileFile::Parse::Damaged:
        loaded.status = Loaded::Status::Damaged;
        loaded.problem =
            profileText(QT_TRANSLATE_NOOP("Profile", "The profile file %1 is damaged: %2; it is left as it is."))
            .arg(path, problem);
        break;
    case BarProfileFile::Parse::Newer:
        loaded.status = Loaded::Status::Newer;
        loaded.problem = profileText(QT_TRANSLATE_NOOP("Profile", "The profile file %1 was %2; nothing of it is used."))
            .arg(path, problem);
        break;
    }
    return loaded;
}

ProfileStore::Loaded ProfileStore::load(const BarIdentity& bar) const
{
    Loaded loaded = loadFile(pathFor(bar));
    // A Missing result is given this bar's identity, so saving it later writes to the same path.
    if (loaded.status == Loaded::Status::Missing) {
        loaded.file.bar = bar;
    } else if (loaded.status == Loaded::Status::Ok && !(loaded.file.bar == bar)) {
        // Copied or renamed by hand: the profiles are of another bar.
        loaded.status = Loaded::Status::OtherBar;
        loaded.problem = profileText(QT_TRANSLATE_NOOP("Profile", "The profile file %1 belongs to another bar (%2), "
                                                                  "not to this one (%3); nothing of it is used."))
                             .arg(loaded.path, loaded.file.bar.describe(), bar.describe());
    } else if (loaded.status == Loaded::Status::Ok) {
        loaded.file.bar.port = bar.port;  // a bar known by its serial may move
    }
    return loaded;
}

QStringList ProfileStore::files() const
{
    QStringList paths;
    const QDir dir(m_folder);
    // Only regular files matching *.json are listed, sorted by name, as full paths.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

bool ProfileStore::save(const BarProfileFile& file, QString* error) const
{
    const QString path = pathFor(file.bar);
    // A file holding no profiles and automatic application on is removed instead of written. An
    // absent file counts as success.
    if (file.profiles.isEmpty() && file.autoApply) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            *error = profileText(QT_TRANSLATE_NOOP("Profile", "cannot remove %1")).arg(path);
            return false;
        }
        return true;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_folder)) {
        *error = profileText(QT_TRANSLATE_NOOP("Profile", "cannot create the folder %1")).arg(m_folder);
        return false;
    }
    QSaveFile out(path);
    errno = 0;
    // If any of the three steps fails, nothing is committed, so the previous file stays as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.toJson()) < 0 || !out.commit()) {
        const int system = errno;
        *error = profileText(QT_TRANSLATE_NOOP("Profile", "cannot write %1: %2"))
                     .arg(path, system ? systemErrorText(system) : out.errorString());
        return false;
    }
    return true;
}
