#pragma once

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
    int runPlan(const script::Plan& plan);
    // Header, data and status word, up to five times: 0 when the bar
    // acknowledged the image, -1 when the file cannot be read, is not the
    // checked one, or the bar never acknowledged it.
    int loadImage(const script::Image& image, const QByteArray& name, std::uint32_t address);
    // The image as raw data in 1,024-byte chunks (the boot ROM's loader):
    // -1 when the file cannot be read or is not the checked one, otherwise 0.
    int sendRawImage(const script::Image& image, const QByteArray& name);
    // The same for a file of the package as it is now.
    int loadImage(const QByteArray& name, std::uint32_t address);
    int sendRawImage(const QByteArray& name);

    // An image differed from the checked one: it was not sent.
    bool packageChanged() const { return m_packageChanged; }
    // Told the bytes of each chunk of an image the bar took (and, when an
    // image is sent again, minus what its failed attempt had sent).
    void setProgress(std::function<void(qint64 bytes)> sent) { m_sent = std::move(sent); }

private:
    int runCommand(const QByteArray& line);
    script::Image imageAsItIs(const QByteArray& name) const;
    void reportSent(qint64 bytes);

    ScsiTransport& m_transport;
    QString m_packageFolder;
    bool m_packageChanged = false;
    std::function<void(qint64)> m_sent;
};
