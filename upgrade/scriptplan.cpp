/*
 * Plans a package script before anything reaches the bar, and checks its images again just before
 * they are sent. Planner::add resolves each script through packageFile, parses it once, and
 * expands every estar line in place by calling itself, appending steps and examining each
 * downloaded image once. examineImage keeps the size and MD5 of the bytes it read, with the model
 * and version found in the image's window; readChecked compares a fresh read with both.
 * addRecoveryImages adds to a plan already built.
 */
#include "upgrade/scriptplan.h"

#include "upgrade/packagemodel.h"
#include "upgrade/packagepath.h"
#include "upgrade/scriptparser.h"
#include "upgrade/upgradetext.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <cerrno>

namespace script {

namespace {

// Every script is read and parsed once, however often it runs; only the
// lines that run are kept, so a script of blank lines costs its reading.
class Planner {
public:
    explicit Planner(const QString& folder) : m_folder(folder) {}

    // Only a script that planned without refusal is then checked for a command; any refusal
    // empties the steps and images, so a refused plan carries nothing the runner could send.
    Plan plan(const QByteArray& path)
    {
        if (add(path, 0) && !hasCommand())
            m_plan.refusal = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the script sends no command to the bar"));
        if (!m_plan.ok()) {
            m_plan.steps.clear();
            m_plan.images.clear();
        }
        return m_plan;
    }

private:
    // The first refusal wins: later ones, such as those met while the recursion unwinds, leave it
    // as it is. Returns false so that callers can return its result.
    bool refuse(const QString& why)
    {
        if (m_plan.ok())
            m_plan.refusal = why;
        return false;
    }

    bool hasCommand() const
    {
        for (const Step& step : m_plan.steps)
            if (step.kind == Step::Kind::Command)
                return true;
        return false;
    }

    // Keyed by the resolved path, so two names reaching one file share an entry; a failure to open
    // is cached with the rest.
    ScriptText read(const QString& file, const QByteArray& name)
    {
        auto cached = m_scripts.find(file);
        if (cached != m_scripts.end())
            return *cached;
        ScriptText text;
        QFile script(file);
        if (!script.open(QIODevice::ReadOnly))
            text.refusal = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot read ")) + file;
        else
            text = readScript(script.readAll(), name);
        return *m_scripts.insert(file, text);
    }

    // Each script is looked up once, however often it is named: a lookup
    // follows links and asks the file system. The bound is part of the key,
    // should a name ever be looked up with another.
    QString lookUp(const QByteArray& name, qint64 maxSize, QString* why)
    {
        // Example: the name "sub.txt" with the 1 MiB script bound gives the key "sub.txt", a NUL,
        // then "1048576".
        const QByteArray key = name + '\0' + QByteArray::number(maxSize);
        auto known = m_files.find(key);
        if (known == m_files.end()) {
            QString refusal;
            const QString path = packageFile(m_folder, name, maxSize, &refusal);
            known = m_files.insert(key, {path, refusal});
        }
        *why = known->second;
        return known->first;
    }

    // An image is read once, however often it is sent.
    bool addImage(const QByteArray& name, QString* why)
    {
        if (m_plan.images.contains(name))
            return true;
        Image image;
        if (!examineImage(m_folder, name, MaxImageSize, &image, why))
            return false;
        m_plan.images.insert(name, image);
        return true;
    }

    // The top script has depth 0 and each estar adds one; returns false once the plan is refused,
    // and the caller then stops reading its own lines.
    bool add(const QByteArray& path, int depth)
    {
        QString why;
        const QString file = lookUp(path, MaxScriptSize, &why);
        if (file.isEmpty())
            return refuse(why);
        const ScriptText text = read(file, path);  // a copy: nested reads grow the cache
        if (!text.refusal.isEmpty())
            return refuse(text.refusal);
        for (const Line& line : text.lines) {
            // Each line counts every time its script runs, so fan-out is bounded as well as depth:
            // a script whose ten estar lines each run a script of ten estar lines, and so on down,
            // is refused at the 10001st line run.
            if (++m_runLines > MaxRunLines)
                return refuse(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the script would run more than %1 lines"))
                    .arg(MaxRunLines));
            switch (line.kind) {
            case Line::Kind::Nested:
                m_plan.steps.append({Step::Kind::Nested, line.text, {}, 0});
                // Example: a script at depth 8 naming another gives depth 9, over MaxNesting; the
                // refusal set here makes the next check skip the recursion.
                if (depth + 1 > MaxNesting)
                    refuse(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "scripts nested more than %1 deep: "))
                        .arg(MaxNesting)
                           + QString::fromUtf8(line.path));
                if (!m_plan.ok() || !add(line.path, depth + 1)) {
                    qDebug("parse script fail: %s\n", line.path.constData());
                    return false;
                }
                break;
            case Line::Kind::Download:
                // A failed image refuses the plan; the step is appended only after its image was
                // examined and kept in m_plan.images.
                if (!addImage(line.path, &why)) {
                    qDebug("load file fail: %s\n", line.path.constData());
                    return refuse(why);
                }
                m_plan.steps.append({Step::Kind::Download, line.text, line.path, line.address});
                break;
            case Line::Kind::Command:
                m_plan.steps.append({Step::Kind::Command, line.text, {}, 0});
                break;
            case Line::Kind::Refused:  // readScript keeps none
            case Line::Kind::Skip:
                break;
            }
        }
        return true;
    }

    QString m_folder;
    QHash<QString, ScriptText> m_scripts;
    QHash<QByteArray, QPair<QString, QString>> m_files;  // name and bound: path, refusal
    Plan m_plan;
    int m_runLines = 0;
};

}  // namespace

// Looks each download's image up by name, so an image sent twice counts twice: a 3 MiB image in
// two tftp lines gives 6 MiB. A name missing from images adds 0.
qint64 Plan::downloadBytes() const
{
    qint64 bytes = 0;
    for (const Step& step : steps)
        if (step.kind == Step::Kind::Download)
            bytes += images.value(step.file).size;
    return bytes;
}

QString packageFile(const QString& packageFolder, const QByteArray& name, qint64 maxSize, QString* refusal)
{
    // Checks in order: inside the folder, present, a regular file that is not itself a link
    // (resolveInPackage lets links that stay inside pass), then within maxSize.
    const QString path = resolveInPackage(packageFolder, name);
    const QFileInfo info(path);
    if (path.isEmpty())
        *refusal = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "a file outside the package: ")) + QString::fromUtf8(name);
    else if (!info.exists())
        *refusal = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "a file the package lacks: ")) + QString::fromUtf8(name);
    else if (info.isSymLink() || !info.isFile())
        *refusal = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "not a regular file: ")) + QString::fromUtf8(name);
    else if (info.size() > maxSize)
        *refusal = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "larger than %1 bytes: "))
            .arg(maxSize) + QString::fromUtf8(name);
    else
        return path;
    return QString();
}

bool examineImage(const QString& packageFolder, const QByteArray& name, qint64 maxSize, Image* image,
                  QString* refusal)
{
    const QString path = packageFile(packageFolder, name, maxSize, refusal);
    if (path.isEmpty())
        return false;
    QFile file(path);
    // Cleared first so that an open failure that sets no errno is reported with the file's own
    // error text.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        *refusal = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot read %1: %2"))
                       .arg(QString::fromUtf8(name), error ? systemErrorText(error) : file.errorString());
        return false;
    }
    QCryptographicHash digest(QCryptographicHash::Md5);
    // A file shorter than a marker's last start is its own window (the rest
    // of the window is zeros): no 5 MiB for a small image.
    QByteArray window;
    if (file.size() < packagemodel::LastStart) {
        window = file.readAll();
        digest.addData(window);
    } else {
        window = packagemodel::readWindow(file, &digest);
    }
    // Read to its end within the bound: a file that grows meanwhile is not
    // the one that was looked at.
    if (file.error() != QFileDevice::NoError || file.pos() > maxSize) {
        *refusal = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot read %1 within %2 bytes"))
            .arg(QString::fromUtf8(name)).arg(maxSize);
        return false;
    }
    image->path = path;
    // The size is the count of bytes actually read and digested, not the size packageFile saw, so
    // it matches the digest.
    image->size = file.pos();
    image->digest = digest.result();
    image->model = packagemodel::modelInWindow(window);
    image->version = packagemodel::versionInWindow(window);
    return true;
}

void addRecoveryImages(const QString& packageFolder, Plan& plan)
{
    // An image the script already sends is kept from the planning; a missing or unreadable one is
    // only logged and leaves the plan as it is.
    for (const char* name : {UpdaterImage, UBootImage}) {
        if (plan.images.contains(name))
            continue;
        Image image;
        QString why;
        if (examineImage(packageFolder, name, MaxImageSize, &image, &why))
            plan.images.insert(name, image);
        else
            qInfo().noquote() << "package: no recovery from the boot ROM or Updater with it:" << why;
    }
}

QByteArray readChecked(const Image& image, const QByteArray& name, bool* changed)
{
    if (image.path.isEmpty()) {
        qWarning().noquote() << "upgrade: the package check did not read" << name << "- not sent";
        return QByteArray();
    }
    QFile file(image.path);
    // One byte more than checked tells a file that grew.
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.read(image.size + 1) : QByteArray();
    // A failed open leaves content null; a null read of a non-empty image is a read failure, while
    // an empty file goes on to the size check.
    if (file.error() != QFileDevice::NoError || (content.isNull() && image.size > 0)) {
        qWarning().noquote() << "upgrade: cannot read" << image.path << file.errorString();
        return QByteArray();
    }
    if (content.size() != image.size || QCryptographicHash::hash(content, QCryptographicHash::Md5) != image.digest) {
        qWarning().noquote() << "upgrade:" << name << "changed after the package was checked; it is not sent";
        *changed = true;
        return QByteArray();
    }
    // A zero-byte image comes back empty but not null, since callers take null as failure.
    return content.isNull() ? QByteArray("", 0) : content;
}

// A new Planner per call: its caches and run-line count never carry over from one plan to another.
Plan planScript(const QString& packageFolder, const QByteArray& path)
{
    return Planner(packageFolder).plan(path);
}

}  // namespace script
