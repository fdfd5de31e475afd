#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// The upgrade script "auto_update.txt": boot-loader commands, one a line,
// and the two words the computer handles itself ("estar", "tftp").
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
        BadDownload,  // "tftp" whose address or file name is missing or wrong
        Command,   // anything else: sent to the boot loader as it stands
    };
    Kind kind = Kind::Skip;
    QByteArray text;      // the normalised line
    QByteArray path;      // Nested, Download: the file named
    std::uint32_t address = 0;  // Download
};

// Reads one normalised line.
Line parse(const QByteArray& normalisedLine);

}  // namespace script
