#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>

// The whole upgrade script as the runner will take it, read and checked
// before anything is sent to the bar: "auto_update.txt" with every nested
// "estar" script expanded in place, in the order the lines run. A package
// whose script cannot run to its end on the computer's side (a missing or
// foreign file, a line the bar could read otherwise, a nesting that does
// not end) is refused here, while the bar still runs its old firmware.
// Every image the script sends is read once here: its size and digest are
// what the runner compares before sending it.
namespace script {

constexpr int MaxNesting = 8;  // "estar" levels below the package's script
// Lines a run may take, counting each nested script every time it runs.
// A package's script runs a few dozen; a loop of nested scripts never ends.
constexpr int MaxRunLines = 10000;
constexpr qint64 MaxScriptSize = qint64(1) << 20;  // a script is a few lines of text
// An image the bar loads into its memory with "tftp": the largest system
// image of a bar is a few tens of MiB.
constexpr qint64 MaxImageSize = qint64(256) << 20;

// The images a bar found in its boot ROM or Updater is recovered with.
constexpr char UpdaterImage[] = "usb_updater.bin";
constexpr char UBootImage[] = "u-boot.bin";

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

// A file of the package as it was checked.
struct Image {
    QString path;
    qint64 size = 0;
    QByteArray digest;   // MD5 of its content
    int model = -1;      // the model its marker names, -1 for none
    QString version;     // the firmware version it names, empty for none
};

struct Plan {
    QVector<Step> steps;
    QHash<QByteArray, Image> images;  // every image the script sends, by name
    QString refusal;  // empty when the script can run
    bool ok() const { return refusal.isEmpty(); }
    // The bytes of every download, as often as each runs.
    qint64 downloadBytes() const;
};

// The script `path` (relative to `packageFolder`) and everything it runs.
Plan planScript(const QString& packageFolder, const QByteArray& path);

// Adds the recovery images the package has as regular files within their
// bound (they need not be named by the script); one it lacks is missing
// from `plan.images`, and its recovery fails before the first command.
void addRecoveryImages(const QString& packageFolder, Plan& plan);

// The regular file `name` of the package, with at most `maxSize` bytes;
// empty with `refusal` set otherwise.
QString packageFile(const QString& packageFolder, const QByteArray& name, qint64 maxSize, QString* refusal);

// The package's file `name` read whole: its size, digest, model and
// version; false with `refusal` set when it is not a regular file within
// `maxSize` or cannot be read.
bool examineImage(const QString& packageFolder, const QByteArray& name, qint64 maxSize, Image* image,
                  QString* refusal);

// The content of the checked `image`, read again just before it is sent;
// null when it cannot be read or is no longer what was checked (then
// `changed` is set and the reason logged).
QByteArray readChecked(const Image& image, const QByteArray& name, bool* changed);

}  // namespace script
