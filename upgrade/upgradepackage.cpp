#include "upgrade/upgradepackage.h"

#include "upgrade/packagemodel.h"
#include "upgrade/zip7z.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


namespace {

const char* const RemovedEntries[] = {"auto_update.txt", "boot", "scripts", "kernel",
                                      "cis.bin", "u-boot.bin", "miservice.ubifs", "xmos.dfu"};
const char* const RequiredEntries[] = {"auto_update.txt", "scripts", "kernel", "miservice.ubifs"};

}  // namespace

// Beside the executable where its folder is writable (the build folder, a
// copied folder); an installed program's folder belongs to root, so there the
// package goes to the user's cache folder.
QString packageFolderFor(const QString& applicationDir)
{
    if (QFileInfo(applicationDir).isWritable())
        return applicationDir + QStringLiteral("/package");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/velquarin-oria/package");
}

QString packageFolder()
{
    return packageFolderFor(QCoreApplication::applicationDirPath());
}

void removeUpgradeFiles(const QString& folder)
{
    qDebug() << "REMOVE UPGRADEFILE!!!";
    for (const char* name : RemovedEntries)
        deletePath(folder + '/' + QLatin1String(name));
}

bool pathExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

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
        QDir(path).removeRecursively();
    }
    return true;
}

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
    const QFileInfoList entries = QDir(folder, QString(), QDir::NoSort).entryInfoList();
    for (const QFileInfo& entry : entries)
        if (entry.isFile() && entry.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            files.append(entry);
    return files.size();
}

bool unpackPackage(const QString& archivePath, const QString& folder)
{
    qInfo().noquote() << "upgrade file:" << QFileInfo(archivePath).fileName();
    removeUpgradeFiles(folder);
    QString message;
    Zip7z::extract(archivePath, folder, message);
    return checkPackageFiles(folder);
}

PackageVerdict judgePackage(bool filesPresent, const QString& folder, int currentModel)
{
    if (!filesPresent)
        return PackageVerdict::WrongFormat;
    int model = 0;
    if (!readPackageModel(folder, model))
        return PackageVerdict::Corrupted;
    return model == currentModel ? PackageVerdict::Usable : PackageVerdict::OtherModel;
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
