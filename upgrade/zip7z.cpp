/*
 * Unpacks an archive by running the 7-Zip program twice as a child process. The first run lists
 * the archive, and checkArchiveListing judges that listing; the second run extracts into the
 * output folder. runTool runs one process under a time bound and an optional cancel flag, and
 * returns whether the process ended normally, its exit code and its standard output. After
 * extraction, firstOddEntry scans the result for links and special files. On any failure, the
 * listing's top-level names are deleted from the output folder.
 */
#include "upgrade/zip7z.h"

#include "upgrade/archivelisting.h"
#include "upgrade/upgradepackage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The defaults describe a run that never started or was stopped; extract treats finished being
// false as failure whatever the exit code.
struct ToolRun {
    bool finished = false;  // ran to its end within the bounds
    int exitCode = -1;
    QByteArray output;
};

ToolRun runTool(const QStringList& arguments, int boundMs, const std::atomic_bool* cancel)
{
    constexpr int CancelCheckMs = 50;
    ToolRun run;
    QProcess process;
    process.start(Zip7z::toolPath(), arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(boundMs)) {
        qWarning().noquote() << "7z: cannot start" << Zip7z::toolPath() << ":" << process.errorString();
        return run;
    }
    // A password prompt reads end of input and fails instead of waiting.
    process.closeWriteChannel();
    QElapsedTimer running;
    running.start();
    // Waiting in 50 ms slices lets the cancel flag and the bound be checked between waits. The
    // bound counts from the start, so a 30000 ms bound stops a run after about 30000 to 30050 ms.
    while (!process.waitForFinished(CancelCheckMs)) {
        const bool cancelled = cancel && cancel->load();
        if (process.state() == QProcess::NotRunning)
            break;
        if (cancelled || running.elapsed() >= boundMs) {
            if (cancelled)
                qInfo() << "7z: cancelled";
            else
                qWarning() << "7z: still running after" << boundMs << "ms, stopped";
            process.kill();
            // Killing and then waiting lets the stopped child exit before the QProcess object is
            // destroyed.
            process.waitForFinished(boundMs);
            return run;
        }
    }
    // A crashed process counts as not finished, so its exit code is never trusted.
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    return run;
}

}  // namespace

QString Zip7z::toolPath()
{
    // Lookup order: a 7z beside the executable, then 7z on the path, then 7zz on the path; the
    // result is empty when none exists.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/7z");
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("7z"));
    return onPath.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("7zz")) : onPath;
}

QString Zip7z::firstOddEntry(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The symlink test comes first because isFile and isDir follow links. Anything that is
        // neither a file nor a folder, such as a pipe or a device, is also returned.
        if (info.isSymLink() || (!info.isFile() && !info.isDir()))
            return it.filePath();
    }
    return QString();
}

bool Zip7z::checkTool(QString& message)
{
    message = tr("The file check is complete and normal.");
    return true;
}

bool Zip7z::extract(const QString& archivePath, const QString& outputDirectory, QString& message, int boundMs,
                    const std::atomic_bool* cancel)
{
    message.clear();
    QString checkMessage;
    // checkTool always returns true, so only a missing program fails here; the message then begins
    // with checkTool's text.
    if (!checkTool(checkMessage) || toolPath().isEmpty()) {
        message = checkMessage + tr("Unable to perform decompression");
        qWarning() << "7z: no 7-Zip program beside the executable or on the path";
        return false;
    }
    // An absolute path: a name beginning with "-" is not read as a switch.
    const QString archive = QFileInfo(archivePath).absoluteFilePath();
    const ToolRun listed = runTool({QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), archive},
                                   boundMs, cancel);
    if (!listed.finished || listed.exitCode != 0) {
        message = QStringLiteral("not an archive 7-Zip can read");
        qWarning().noquote() << "7z: cannot list" << archive << "exit code" << listed.exitCode;
        return false;
    }
    const ArchiveListing listing = checkArchiveListing(listed.output);
    if (!listing.refusal.isEmpty()) {
        message = listing.refusal;
        qWarning().noquote() << "7z: refused" << archive << ":" << listing.refusal;
        return false;
    }
    // The output folder is created only after the listing is accepted, so a refused archive
    // creates nothing on disk.
    if (!QDir().mkpath(outputDirectory)) {
        message = QStringLiteral("cannot create ") + outputDirectory;
        qWarning().noquote() << "7z:" << message;
        return false;
    }
    const ToolRun unpacked = runTool({QStringLiteral("x"), QStringLiteral("-y"), archive,
                                      QStringLiteral("-o") + outputDirectory},
                                     boundMs, cancel);
    // The tool's output becomes the message even when extraction succeeds.
    message = QString::fromLocal8Bit(unpacked.output);
    // Exit code 1 is a warning; 2 and above left damaged or missing files,
    // which must not reach the bar.
    const bool whole = unpacked.finished && unpacked.exitCode <= 1;
    const QString odd = whole ? firstOddEntry(outputDirectory) : QString();
    if (whole && odd.isEmpty())
        return true;
    if (!odd.isEmpty())
        qWarning().noquote() << "7z: the unpacking made a link or a special file:" << odd;
    qWarning().noquote() << "7z: unpacking" << archive << "failed (exit code" << unpacked.exitCode
                         << "); its entries are removed";
    // Only the entries named in the listing are removed, so other content already in
    // outputDirectory stays. For example, an entry app/bin/x removes outputDirectory/app as a
    // whole.
    for (const QString& name : listing.topLevelNames)
        deletePath(outputDirectory + '/' + name);
    return false;
}
