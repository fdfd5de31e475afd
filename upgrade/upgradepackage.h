#pragma once

#include <QFileInfoList>
#include <QString>

// The upgrade package on disk. A package is unpacked into a folder of its
// own inside the application directory, never over the program's files; the
// script runner, the recovery and the audio-module upgrade read its entries
// there.

// The package folder: "<application directory>/package", or the user's
// "<cache>/velquarin-oria/package" when the application directory is not
// writable (an installed program).
QString packageFolder();
QString packageFolderFor(const QString& applicationDir);

// The files of the package folder that a finished upgrade removes.
void removeUpgradeFiles(const QString& folder);
// Deletes one file, link or directory tree; false when nothing was there.
bool deletePath(const QString& path);
// False for an empty path; a dangling link exists.
bool pathExists(const QString& path);
// True when "auto_update.txt", "scripts", "kernel" and "miservice.ubifs" are there.
bool checkPackageFiles(const QString& folder);
// The model index the system image is for; false when it cannot be opened
// or carries no model marker.
bool readPackageModel(const QString& folder, int& model);
// The folder's files with this suffix (letter case ignored), in the order
// the file system lists them; returns their number.
int findFilesBySuffix(const QString& folder, const QString& suffix, QFileInfoList& files);

// Clears the folder of an earlier package, unpacks `archivePath` into it and
// tests its files.
bool unpackPackage(const QString& archivePath, const QString& folder);

// What an unpacked package is worth for a bar of `currentModel`: the checks
// both upgrade entry points (the window, oriactl) make before they start.
enum class PackageVerdict { Usable, WrongFormat, Corrupted, OtherModel };
PackageVerdict judgePackage(bool filesPresent, const QString& folder, int currentModel);

// The texts for a package that cannot be used (context "MainWindow").
QString packageFormatMessage();
QString packageCorruptedMessage();
QString packageModelMismatchMessage();
