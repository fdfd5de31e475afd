/*
 * Checks a 7-Zip technical listing line by line before unpacking, reading each line as "key =
 * value". A Path line is checked by pathRefusal, counted, and its first step recorded once. A Size
 * line adds to the running byte total. A line that marks a link refuses the archive. The first
 * refusal returns at once, keeping the counts gathered so far.
 */
#include "upgrade/archivelisting.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Why the entry's path may not be unpacked, or empty.
QString pathRefusal(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("an entry without a name");
    // Only an ASCII letter followed by a colon counts as a drive letter, so "C:fw.bin" is refused
    // even though it has no separator.
    const bool driveLetter = path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter()
                             && path.at(0).unicode() < 128;
    if (isSeparator(path.at(0)) || driveLetter)
        return QStringLiteral("an absolute path: ") + path;
    int stepStart = 0;
    // The loop runs to i == size so that the last step is checked too. For "a/..", i = 4 closes
    // the step that starts at 2, which is two dots and is refused. Steps such as "." or "..."
    // pass.
    for (int i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isSeparator(path.at(i)))
            continue;
        if (i - stepStart == 2 && path.at(stepStart) == QLatin1Char('.') && path.at(stepStart + 1) == QLatin1Char('.'))
            return QStringLiteral("a path that leaves the folder: ") + path;
        stepStart = i + 1;
    }
    return QString();
}

// "fw/boot.bin" gives "fw"; a path with no separator gives the whole path.
QString firstStep(const QString& path)
{
    for (int i = 0; i < path.size(); ++i)
        if (isSeparator(path.at(i)))
            return path.left(i);
    return path;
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
    QSet<QString> names;
    QString currentPath;
    // Returns a copy of result, so the entries and bytes counted up to the refusal are kept.
    const auto refuse = [&result](const QString& why) {
        result.refusal = why;
        return result;
    };
    int start = 0;
    while (start < listing.size()) {
        int end = listing.indexOf('\n', start);
        if (end < 0)
            end = listing.size();
        QString line = QString::fromUtf8(listing.constData() + start, end - start);
        start = end + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const int separator = line.indexOf(QLatin1String(" = "));
        // A line without " = ", or one whose key is empty, is refused rather than skipped.
        if (separator <= 0)
            return refuse(QStringLiteral("an unreadable listing line: ") + line);
        const QStringView key = QStringView(line).left(separator);
        const QString value = line.mid(separator + 3);
        if (key == QLatin1String("Path")) {
            currentPath = value;
            const QString why = pathRefusal(value);
            if (!why.isEmpty())
                return refuse(why);
            // The count is raised before the check, so the 4097th Path is the one refused.
            if (++result.entries > archivelisting::MaxEntries)
                return refuse(QStringLiteral("more than %1 entries").arg(archivelisting::MaxEntries));
            const QString first = firstStep(value);
            // The set drops repeats while the list keeps first-seen order: "fw/a" then "fw/b"
            // yield "fw" once.
            if (!names.contains(first)) {
                names.insert(first);
                result.topLevelNames.append(first);
            }
        } else if (key == QLatin1String("Size") && !value.isEmpty()) {
            bool number = false;
            const qint64 size = value.toLongLong(&number);
            if (!number || size < 0)
                return refuse(QStringLiteral("an unreadable size: ") + currentPath);
            result.unpackedBytes += size;
            // Checking after each addition stops the total just past 2^30 bytes, long before a
            // qint64 could overflow.
            if (result.unpackedBytes > archivelisting::MaxUnpackedBytes)
                return refuse(QStringLiteral("more than %1 bytes unpacked").arg(archivelisting::MaxUnpackedBytes));
        } else if ((key == QLatin1String("Attributes") && attributesMarkLink(value))
                   || (key.endsWith(QLatin1String("Link")) && !value.trimmed().isEmpty())) {
            return refuse(QStringLiteral("a link: ") + currentPath);
        }
    }
    // A listing that is empty or holds only blank lines reaches this point.
    if (result.topLevelNames.isEmpty())
        return refuse(QStringLiteral("no entries"));
    return result;
}
