#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

// The whole upgrade script as the runner will take it, read and checked
// before anything is sent to the bar: "auto_update.txt" with every nested
// "estar" script expanded in place, in the order the lines run. A package
// whose script cannot run to its end on the computer's side (a missing or
// foreign file, a line too long, a nesting that does not end) is refused
// here, while the bar still runs its old firmware.
namespace script {

constexpr int MaxNesting = 8;  // "estar" levels below the package's script
// Lines a run may take, counting each nested script every time it runs.
// A package's script runs a few dozen; a loop of nested scripts never ends.
constexpr int MaxRunLines = 10000;
constexpr qint64 MaxScriptSize = qint64(1) << 20;  // a script is a few lines of text
// An image the bar loads into its memory with "tftp": the largest system
// image of a bar is a few tens of MiB.
constexpr qint64 MaxImageSize = qint64(256) << 20;

struct Step {
    enum class Kind {
        Nested,    // "estar <script>": its lines follow; only logged
        Download,  // "tftp <address> <file>"
        Command,   // sent to the boot loader as it stands
    };
    Kind kind = Kind::Command;
    QByteArray text;            // the normalised line
    QByteArray file;            // Download: the file named
    std::uint32_t address = 0;  // Download
};

struct Plan {
    QVector<Step> steps;
    QString refusal;  // empty when the script can run
    bool ok() const { return refusal.isEmpty(); }
};

// The script `path` (relative to `packageFolder`) and everything it runs.
Plan planScript(const QString& packageFolder, const QByteArray& path);

// The regular file `name` of the package, with at most `maxSize` bytes;
// empty with `refusal` set otherwise.
QString packageFile(const QString& packageFolder, const QByteArray& name, qint64 maxSize, QString* refusal);

}  // namespace script
