#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>

// The upgrade script "auto_update.txt": boot-loader commands, one a line,
// and the two words the computer handles itself ("estar", "tftp"). Read
// here the way the bar's boot loader will take the lines: whatever it could
// take differently (a byte that is not printable ASCII, a lone carriage
// return, a computer-side word in another case) is refused, never sent.
namespace script {

constexpr int MaxCommandLength = 1023;

// The lines of a script file: split at line feeds, a carriage return just
// before a line feed dropped with it, a last line without a line feed kept.
QList<QByteArray> splitLines(const QByteArray& text);

// Spaces and tabs trimmed at both ends, every inner run of them one space.
QByteArray normalise(const QByteArray& line);

struct Line {
    enum class Kind {
        Skip,      // empty, or a comment ("#" or "%")
        Nested,    // "estar <script>": run another script here
        Download,  // "tftp <address> <file>": load an image into the bar
        Command,   // anything else: sent to the boot loader as it stands
        Refused,   // a line the bar could read otherwise than the computer: `refusal` says why
    };
    Kind kind = Kind::Skip;
    QByteArray text;      // the normalised line
    QByteArray path;      // Nested, Download: the file named, backslashes made slashes
    std::uint32_t address = 0;  // Download
    QString refusal;      // Refused
};

// Reads one normalised line.
Line parse(const QByteArray& normalisedLine);

// A whole script file: the lines that run, in order, or why it cannot run
// (naming `name` and the line).
struct ScriptText {
    QVector<Line> lines;
    QString refusal;
};
ScriptText readScript(const QByteArray& content, const QByteArray& name);

}  // namespace script
