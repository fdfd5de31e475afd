#include "upgrade/scriptplan.h"

#include "upgrade/packagepath.h"
#include "upgrade/scriptparser.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>

namespace script {

namespace {

// Every script is read and parsed once, however often it runs; only the
// lines that run are kept, so a script of blank lines costs its reading.
struct ScriptText {
    QVector<Line> lines;
    QString refusal;
};

class Planner {
public:
    explicit Planner(const QString& folder) : m_folder(folder) {}

    Plan plan(const QByteArray& path)
    {
        if (add(path, 0) && !hasCommand())
            m_plan.refusal = QStringLiteral("the script sends no command to the bar");
        if (!m_plan.ok())
            m_plan.steps.clear();
        return m_plan;
    }

private:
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

    ScriptText read(const QString& file)
    {
        auto cached = m_scripts.find(file);
        if (cached != m_scripts.end())
            return *cached;
        ScriptText text;
        QFile script(file);
        if (!script.open(QIODevice::ReadOnly)) {
            text.refusal = QStringLiteral("cannot read ") + file;
        } else {
            for (const QByteArray& raw : splitLines(script.readAll())) {
                const QByteArray normalised = normalise(raw);
                if (normalised.size() > MaxCommandLength) {
                    text.refusal = QStringLiteral("a line longer than %1 characters in %2").arg(MaxCommandLength).arg(file);
                    text.lines.clear();
                    break;
                }
                const Line line = parse(normalised);
                if (line.kind != Line::Kind::Skip)
                    text.lines.append(line);
            }
        }
        return *m_scripts.insert(file, text);
    }

    // Each name is looked up once, however often it is named: a lookup
    // follows links and asks the file system.
    QString lookUp(const QByteArray& name, qint64 maxSize, QString* why)
    {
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

    bool add(const QByteArray& path, int depth)
    {
        QString why;
        const QString file = lookUp(path, MaxScriptSize, &why);
        if (file.isEmpty())
            return refuse(why);
        const ScriptText text = read(file);  // a copy: nested reads grow the cache
        if (!text.refusal.isEmpty())
            return refuse(text.refusal);
        for (const Line& line : text.lines) {
            if (++m_runLines > MaxRunLines)
                return refuse(QStringLiteral("the script would run more than %1 lines").arg(MaxRunLines));
            switch (line.kind) {
            case Line::Kind::Nested:
                m_plan.steps.append({Step::Kind::Nested, line.text, {}, 0});
                if (depth + 1 > MaxNesting)
                    refuse(QStringLiteral("scripts nested more than %1 deep: ").arg(MaxNesting)
                           + QString::fromUtf8(line.path));
                if (!m_plan.ok() || !add(line.path, depth + 1)) {
                    qDebug("parse script fail: %s\n", line.path.constData());
                    return false;
                }
                break;
            case Line::Kind::Download:
                if (lookUp(line.path, MaxImageSize, &why).isEmpty()) {
                    qDebug("load file fail: %s\n", line.path.constData());
                    return refuse(why);
                }
                m_plan.steps.append({Step::Kind::Download, line.text, line.path, line.address});
                break;
            case Line::Kind::BadDownload:
                return refuse(QStringLiteral("tftp needs a hexadecimal 32-bit address and a file name: ")
                              + QString::fromUtf8(line.text));
            case Line::Kind::Command:
                m_plan.steps.append({Step::Kind::Command, line.text, {}, 0});
                break;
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

QString packageFile(const QString& packageFolder, const QByteArray& name, qint64 maxSize, QString* refusal)
{
    const QString path = resolveInPackage(packageFolder, name);
    const QFileInfo info(path);
    if (path.isEmpty())
        *refusal = QStringLiteral("a file outside the package: ") + QString::fromUtf8(name);
    else if (!info.exists())
        *refusal = QStringLiteral("a file the package lacks: ") + QString::fromUtf8(name);
    else if (info.isSymLink() || !info.isFile())
        *refusal = QStringLiteral("not a regular file: ") + QString::fromUtf8(name);
    else if (info.size() > maxSize)
        *refusal = QStringLiteral("larger than %1 bytes: ").arg(maxSize) + QString::fromUtf8(name);
    else
        return path;
    return QString();
}

Plan planScript(const QString& packageFolder, const QByteArray& path)
{
    return Planner(packageFolder).plan(path);
}

}  // namespace script
