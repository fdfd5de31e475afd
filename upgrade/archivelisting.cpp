#include "upgrade/archivelisting.h"

#include <QRegularExpression>

namespace {

// Why the entry's path may not be unpacked, or empty.
QString pathRefusal(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("an entry without a name");
    if (path.startsWith('/') || path.startsWith('\\') || path.contains(QRegularExpression(QStringLiteral("^[A-Za-z]:"))))
        return QStringLiteral("an absolute path: ") + path;
    for (const QString& step : path.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
        if (step == QLatin1String(".."))
            return QStringLiteral("a path that leaves the folder: ") + path;
    return QString();
}

// A Unix mode such as "lrwxrwxrwx" among the attributes marks a link.
bool attributesMarkLink(const QString& attributes)
{
    static const QRegularExpression linkMode(QStringLiteral("(^|\\s)l[-rwxsStT]{9}(\\s|$)"));
    return linkMode.match(attributes).hasMatch();
}

}  // namespace

ArchiveListing checkArchiveListing(const QByteArray& listing)
{
    ArchiveListing result;
    QString currentPath;
    const auto refuse = [&result](const QString& why) {
        result.refusal = why;
        return result;
    };
    for (const QByteArray& rawLine : listing.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).remove('\r');
        if (line.isEmpty())
            continue;
        const int separator = line.indexOf(QLatin1String(" = "));
        if (separator <= 0)
            return refuse(QStringLiteral("an unreadable listing line: ") + line);
        const QString key = line.left(separator);
        const QString value = line.mid(separator + 3);
        if (key == QLatin1String("Path")) {
            currentPath = value;
            const QString why = pathRefusal(value);
            if (!why.isEmpty())
                return refuse(why);
            const QString first = value.section(QRegularExpression(QStringLiteral("[/\\\\]")), 0, 0);
            if (!result.topLevelNames.contains(first))
                result.topLevelNames.append(first);
        } else if ((key == QLatin1String("Attributes") && attributesMarkLink(value))
                   || (key.endsWith(QLatin1String("Link")) && !value.trimmed().isEmpty())) {
            return refuse(QStringLiteral("a link: ") + currentPath);
        }
    }
    if (result.topLevelNames.isEmpty())
        return refuse(QStringLiteral("no entries"));
    return result;
}
