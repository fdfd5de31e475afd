/*
 * Unpacks an upgrade archive into a private run folder, vets it, and supplies the file helpers and
 * user messages around it. checkPackage creates a StagedPackage below the parent folder, unpacks
 * the archive there with packagearchive, then passes the folder to checkUnpackedPackage. The
 * staged folder is moved into the result only when that check says usable. Otherwise the local
 * shared pointer is the last owner, and the folder goes when the function returns. Failures while
 * creating or unpacking become Failure values whose translated message is chosen from their kind
 * and errno code.
 */
#include "upgrade/upgradepackage.h"

#include "upgrade/packagearchive.h"
#include "upgrade/packagecontent.h"
#include "upgrade/packagemodel.h"
#include "upgrade/upgradesetup.h"
#include "upgrade/upgradetext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace {

// Only existence is tested, so each entry may be a file, a directory or a link.
const char* const RequiredEntries[] = {"auto_update.txt", "scripts", "kernel", "miservice.ubifs"};

// Puts a problem text under the same "Unable to upgrade" heading, in the same "MainWindow"
// context, as the other package messages.
QString folderProblemMessage(const QString& problem)
{
    return QCoreApplication::translate("MainWindow", "<h3>Unable to upgrade. </h3>\r\n %1").arg(problem);
}

// Why the unpacking failed, with the message for the user: the reader's
// own (an encrypted entry), the full disk's, or the folder's problem.
Failure unpackFailure(const Failure& unpacked, const QString& parentFolder)
{
    Failure failure = unpacked;
    failure.what = upgradeText(QT_TRANSLATE_NOOP("Upgrade", "cannot unpack: ")) + unpacked.what;
    // A message the reader already set (an encrypted entry) is kept. A stop gets no message here.
    if (!failure.message.isEmpty() || failure.kind == Failure::Kind::Stopped)
        return failure;
    // Any failure that is not a write failure is blamed on the archive's format.
    if (failure.kind != Failure::Kind::CannotWrite)
        return failure.saying(packageFormatMessage());
    // Example: a full disk (ENOSPC) or an exhausted quota (EDQUOT) names parentFolder, not the
    // run's own subfolder, in the message.
    if (failure.code == ENOSPC || failure.code == EDQUOT)
        return failure.saying(packageNoSpaceMessage(parentFolder));
    // Any other write failure shows its prefixed `what` text to the user.
    return failure.saying(folderProblemMessage(failure.what));
}

}  // namespace

// Beside the executable where its folder is writable (the build folder, a
// copied folder); an installed program's folder belongs to root, so there the
// package goes to the user's cache folder.
QString packageFolderFor(const QString& applicationDir)
{
    // Example: a writable build folder "/home/u/build" gives "/home/u/build/package".
    if (QFileInfo(applicationDir).isWritable())
        return applicationDir + QStringLiteral("/package");
    // On Linux the generic cache location is usually ~/.cache.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/velquarin-oria/package");
}

UpgradeSetup UpgradeSetup::forProgram()
{
    return UpgradeSetup{packageFolderFor(QCoreApplication::applicationDirPath())};
}

bool pathExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() follows a link, so a dangling link is false there; isSymLink still counts it.
    return info.exists() || info.isSymLink();
}

// The result only says that something was there. A failed removal still returns true.
bool deletePath(const QString& path)
{
    if (!pathExists(path))
        return false;
    qDebug().noquote() << "DeletePath:" << path;
    const QFileInfo info(path);
    // A link is removed itself, never what it points to.
    if (info.isSymLink() || info.isFile()) {
        if (QFile::remove(path))
            qDebug().noquote() << "removeFinished:" << path;
    } else if (info.isDir()) {
        // A directory reached here is not a link, so its whole tree is removed.
        QDir(path).removeRecursively();
    }
    return true;
}

// Stops at the first missing entry.
bool checkPackageFiles(const QString& folder)
{
    for (const char* name : RequiredEntries)
        if (!pathExists(folder + '/' + QLatin1String(name)))
            return false;
    return true;
}

bool readPackageModel(const QString& folder, int& model)
{
    const QString path = folder + QStringLiteral("/miservice.ubifs");
    qDebug().noquote() << "model file:" << path;
    QFile image(path);
    if (!image.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "package: cannot open the system image" << path << ":" << image.errorString();
        return false;
    }
    // A negative index means no model marker was found. `model` is written only on success.
    const int found = packagemodel::modelInWindow(packagemodel::readWindow(image));
    if (found < 0) {
        qWarning().noquote() << "package: no model marker in" << path;
        return false;
    }
    model = found;
    return true;
}

int findFilesBySuffix(const QString& folder, const QString& suffix, QFileInfoList& files)
{
    files.clear();
    // The default filter also lists directories, so the isFile test below skips them.
    const QFileInfoList entries = QDir(folder, QString(), QDir::NoSort).entryInfoList();
    for (const QFileInfo& entry : entries)
        if (entry.isFile() && entry.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            files.append(entry);
    return files.size();
}

PackageCheck checkPackage(const QString& archivePath, int currentModel, const QString& parentFolder,
                          const std::atomic_bool* cancel)
{
    qInfo().noquote() << "upgrade file:" << QFileInfo(archivePath).fileName();
    // Held in a shared pointer so that a usable check can hand its folder on and keep it alive
    // beyond this call.
    auto staged = std::make_shared<StagedPackage>(parentFolder);
    if (!staged->isValid())
        return refusedPackage(Failure::of(Failure::Kind::CannotWrite, staged->errorString(), parentFolder)
                                  .saying(folderProblemMessage(staged->errorString())));
    const QString folder = staged->path();
    // `cancel` goes straight to the reader, which reports a cancel as a Stopped failure.
    const packagearchive::Result unpacked = packagearchive::unpackFile(archivePath, folder, cancel);
    if (!unpacked.ok())
        return refusedPackage(unpackFailure(unpacked.failure, parentFolder));
    PackageCheck check = checkUnpackedPackage(folder, currentModel);
    // Only a usable package keeps its folder.
    if (check.usable())
        check.staged = std::move(staged);
    return check;
}

QString packageFormatMessage()
{
    return QCoreApplication::translate(
        "MainWindow", "<h3>Unable to upgrade. </h3>\r\n The format of firmware file is not correct.");
}

QString packageCorruptedMessage()
{
    return QCoreApplication::translate("MainWindow", "<h3>Unable to upgrade. </h3>\r\n The upgrade file is corrupted.");
}

QString packageModelMismatchMessage()
{
    return QCoreApplication::translate(
        "MainWindow", "<h3>Unable to upgrade. </h3>\r\n The upgrade version does not match this device.");
}

// `folder` is the parent folder, not the run's own subfolder.
QString packageNoSpaceMessage(const QString& folder)
{
    return QCoreApplication::translate("MainWindow",
                                       "<h3>Unable to upgrade. </h3>\r\n There is not enough space in %1 to unpack the "
                                       "upgrade file.")
        .arg(folder);
}

QString packageEncryptedMessage()
{
    return QCoreApplication::translate(
        "MainWindow", "<h3>Unable to upgrade. </h3>\r\n The upgrade file holds an encrypted entry, which cannot be "
                      "unpacked.");
}
