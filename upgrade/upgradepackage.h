#pragma once

#include "upgrade/stagedpackage.h"
#include "upgrade/scriptplan.h"

#include <QFileInfoList>
#include <QString>

#include <atomic>
#include <memory>

// The upgrade package on disk. Every run unpacks its package into a fresh
// folder of its own, private to the user, below the package folder; the
// script runner, the recovery and the audio-module upgrade read its entries
// there, and the folder goes with the run, whatever its outcome.

// The program's package folder: "<application directory>/package", or the
// user's "<cache>/velquarin-oria/package" when the application directory
// is not writable (an installed program).
QString packageFolderFor(const QString& applicationDir);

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

// What a package is worth for a bar.
enum class PackageVerdict { Usable, WrongFormat, Corrupted, OtherModel, NoFolder, NoSpace, Encrypted, Cancelled };

struct PackageCheck {
    PackageVerdict verdict = PackageVerdict::WrongFormat;
    QString reason;  // for the log and the command line
    QString folder;  // where the package was unpacked: the parent of the run's folder
    std::shared_ptr<StagedPackage> staged;  // the unpacked package while it is Usable
    script::Plan plan;  // Usable: what the upgrade runs, with the images as they were checked
    QString version;    // Usable: the firmware version of the system image it flashes, if it names one
};

// Everything that can be checked about a package before the bar is touched,
// the same for the window and oriactl: unpacked into a fresh folder below
// `parentFolder`, its entries, its audio image (one or none, within its
// bound), a dry run of its whole script and its model, for a bar of
// `currentModel` (-1: any model, for a bar in its boot loader, which does not
// tell). The archive is opened once and read once; `cancel` ends the check
// within a tenth of a second.
PackageCheck checkPackage(const QString& archivePath, int currentModel, const QString& parentFolder,
                          const std::atomic_bool* cancel = nullptr);

// The message for a package that cannot be used (context "MainWindow").
QString packageMessage(const PackageCheck& check);
QString packageFormatMessage();
QString packageCorruptedMessage();
QString packageModelMismatchMessage();
QString packageNoSpaceMessage(const QString& folder);
QString packageEncryptedMessage();
