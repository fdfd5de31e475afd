#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class ScsiTransport;
namespace script {
struct Plan;
}

// Runs a package's upgrade script against a bar in its u-Boot stage, and
// downloads images for the script and for the recovery of a bar found in an
// earlier boot stage. File names are resolved inside the package folder;
// nothing outside it is read. Blocks the calling (worker) thread.
class ScriptRunner {
public:
    ScriptRunner(ScsiTransport& transport, const QString& packageFolder);

    // 0 when the script ran to its end (or to an unanswered "reset" or
    // "saveenv"), -1 when it failed. The whole script is planned first: one
    // that cannot run to its end sends nothing.
    int runScript(const QByteArray& path);
    int runPlan(const script::Plan& plan);
    // Header, data and status word, up to five times: 0 when the bar
    // acknowledged the image, -1 when the file cannot be read or the bar
    // never acknowledged it.
    int loadImage(const QByteArray& path, std::uint32_t address);
    // The image as raw data in 1,024-byte chunks (the boot ROM's loader):
    // -1 when the file cannot be read, otherwise 0.
    int sendRawImage(const QByteArray& path);

    // The whole file, padded with zeros to `minimumSize`; null when the file
    // cannot be opened or read.
    static QByteArray readWholeFile(const QString& path, qint64 minimumSize = 0);

private:
    int runCommand(const QByteArray& line);

    ScsiTransport& m_transport;
    QString m_packageFolder;
};
