#include "upgrade/scriptparser.h"

namespace script {

namespace {

const char ByteOrderMark[] = "\xEF\xBB\xBF";  // written by Windows editors

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isPrintableAscii(const QByteArray& text)
{
    for (const char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// What the boot loader runs as a command: a lower-case letter, then
// lower-case letters, digits, "." and "_" ("setenv", "nand", "mw.l").
bool looksLikeCommand(const QByteArray& word)
{
    if (word.isEmpty() || word.at(0) < 'a' || word.at(0) > 'z')
        return false;
    for (const char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
            return false;
    return true;
}

// A hexadecimal address of at most 32 bits, with an optional "0x" or "0X".
bool parseAddress(QByteArray text, std::uint32_t& address)
{
    if (text.startsWith("0x") || text.startsWith("0X"))
        text = text.mid(2);
    if (text.isEmpty())
        return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return false;
    }
    address = static_cast<std::uint32_t>(value);
    return true;
}

// A script made on Windows may separate folders with backslashes.
QByteArray packagePath(QByteArray name)
{
    return name.replace('\\', '/');
}

// The line as the log can show it: other bytes as \xNN.
QString visible(const QByteArray& text)
{
    QString shown;
    for (const char c : text) {
        if (c >= 0x20 && c <= 0x7E)
            shown += QLatin1Char(c);
        else
            shown += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return shown;
}

Line refused(Line line, const QString& why)
{
    line.kind = Line::Kind::Refused;
    line.refusal = why;
    return line;
}

}  // namespace

QList<QByteArray> splitLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        const bool lastWithoutFeed = end < 0;
        if (lastWithoutFeed)
            end = text.size();
        int length = end - start;
        if (!lastWithoutFeed && length > 0 && text.at(end - 1) == '\r')
            --length;
        lines.append(text.mid(start, length));
        start = end + 1;
    }
    return lines;
}

QByteArray normalise(const QByteArray& line)
{
    QByteArray result;
    result.reserve(line.size());
    bool pendingBlank = false;
    for (const char c : line) {
        if (isBlank(c)) {
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (pendingBlank)
            result.append(' ');
        pendingBlank = false;
        result.append(c);
    }
    return result;
}

Line parse(const QByteArray& normalisedLine)
{
    Line line;
    line.text = normalisedLine;
    if (normalisedLine.isEmpty() || normalisedLine.startsWith('#') || normalisedLine.startsWith('%'))
        return line;
    // A carriage return that ends no line, a NUL, a vertical tab, a byte of
    // another character set: the boot loader may end or read the line there.
    if (!isPrintableAscii(normalisedLine))
        return refused(line, QStringLiteral("a character that is not printable ASCII"));
    const QList<QByteArray> words = normalisedLine.split(' ');
    const QByteArray first = words.first();
    if (first == "estar") {
        line.kind = Line::Kind::Nested;
        line.path = packagePath(words.value(1));
    } else if (first == "tftp") {
        line.path = packagePath(words.value(2));
        if (words.size() < 3 || !parseAddress(words.at(1), line.address) || line.path.isEmpty())
            return refused(line, QStringLiteral("tftp needs a hexadecimal 32-bit address and a file name"));
        line.kind = Line::Kind::Download;
    } else if (first.toLower() == "estar" || first.toLower() == "tftp") {
        // Sent as it stands, it would reach u-Boot, and its file would go unchecked.
        return refused(line, QStringLiteral("\"%1\" is written \"%2\"")
                                 .arg(QString::fromLatin1(first), QString::fromLatin1(first.toLower())));
    } else if (!looksLikeCommand(first)) {
        return refused(line, QStringLiteral("\"%1\" is no boot-loader command").arg(QString::fromLatin1(first)));
    } else {
        line.kind = Line::Kind::Command;
    }
    return line;
}

ScriptText readScript(const QByteArray& content, const QByteArray& name)
{
    ScriptText text;
    const QByteArray body = content.startsWith(ByteOrderMark) ? content.mid(3) : content;
    int number = 0;
    for (const QByteArray& raw : splitLines(body)) {
        ++number;
        const QByteArray normalised = normalise(raw);
        Line line = parse(normalised);
        if (line.kind == Line::Kind::Skip)
            continue;
        if (normalised.size() > MaxCommandLength)
            line = refused(line, QStringLiteral("a line longer than %1 characters").arg(MaxCommandLength));
        if (line.kind == Line::Kind::Refused) {
            text.refusal = QStringLiteral("%1, line %2: %3: %4")
                               .arg(QString::fromUtf8(name))
                               .arg(number)
                               .arg(line.refusal, visible(normalised.left(80)));
            text.lines.clear();
            return text;
        }
        text.lines.append(line);
    }
    return text;
}

}  // namespace script
