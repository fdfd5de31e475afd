#include "upgrade/scriptparser.h"

namespace script {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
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
    const QList<QByteArray> words = normalisedLine.split(' ');
    if (words.first() == "estar") {
        line.kind = Line::Kind::Nested;
        line.path = words.value(1);
    } else if (words.first() == "tftp") {
        line.path = words.value(2);
        const bool valid = words.size() >= 3 && parseAddress(words.at(1), line.address) && !line.path.isEmpty();
        line.kind = valid ? Line::Kind::Download : Line::Kind::BadDownload;
    } else {
        line.kind = Line::Kind::Command;
    }
    return line;
}

}  // namespace script
