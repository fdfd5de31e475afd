#pragma once

#include "platform/failure.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class ScsiTransport;
namespace script {
struct Image;
struct Plan;
}

// Runs a package's upgrade script against a bar in its u-Boot stage, and
// downloads images for the script and for the recovery of a bar found in an
// earlier boot stage. File names are resolved inside the package folder;
// nothing outside it is read. Each image is read once more just before it
// is sent and goes out only if it is still the one the package check read.
// Blocks the calling (worker) thread.
class ScriptRunner {
public:
    ScriptRunner(ScsiTransport& transport, const QString& packageFolder);

    // 0 when the script ran to its end (or to an unanswered "reset" or
    // "saveenv"), -1 when it failed. The whole script is planned first: one
    // that cannot run to its end sends nothing.
    int runScript(const QByteArray& path);
    // The checked plan: what ended it early, Kind::None when it ran to its end.
    Failure runPlan(const script::Plan& plan);
    // Header, data and status word, up to five times: the bar acknowledged
    // the image, or why not (the file cannot be read, is not the checked one
    // (FileChanged), or the bar never acknowledged it).
    Failure downloadImage(const script::Image& image, const QByteArray& name, std::uint32_t address);
    // The image as raw data in 1,024-byte chunks (the boot ROM's loader),
    // which the bar does not acknowledge: fails only when the file cannot
    // be read or is not the checked one.
    Failure sendRawData(const script::Image& image, const QByteArray& name);
    // The same as 0 or -1, for a file of the package as it is now.
    int loadImage(const QByteArray& name, std::uint32_t address);
    int sendRawImage(const QByteArray& name);
    // Told the bytes of each chunk of an image the bar took (and, when an
    // image is sent again, minus what its failed attempt had sent).
    void setProgress(std::function<void(qint64 bytes)> sent) { m_sent = std::move(sent); }

private:
    // Sends one command until the bar acknowledges it; `ends` is set when
    // the bar's silence ends the script with success ("reset", "saveenv").
    Failure runCommand(const QByteArray& line, bool* ends);
    // The checked image's bytes as they are now, or why they cannot be sent.
    Failure readImage(const script::Image& checked, const QByteArray& name, QByteArray* image);
    // Why the bar did not acknowledge `what`.
    Failure unacknowledged(const QString& what, const QString& subject) const;
    script::Image imageAsItIs(const QByteArray& name) const;
    void reportSent(qint64 bytes);

    ScsiTransport& m_transport;
    QString m_packageFolder;
    std::function<void(qint64)> m_sent;
};
