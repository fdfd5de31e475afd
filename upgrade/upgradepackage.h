#pragma once

#include "platform/failure.h"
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

struct PackageCheck {
    // Why the package cannot be used, with the message for the user;
    // Kind::None: usable. BadFile: not a package, damaged, encrypted, or for
    // another model; CannotWrite: the package folder refused it (`code`
    // ENOSPC or EDQUOT: no space left); Stopped: the check was cancelled.
    Failure failure = Failure::of(Failure::Kind::BadFile, QStringLiteral("package not checked"));
    std::shared_ptr<StagedPackage> staged;  // the unpacked package while it is usable
    script::Plan plan;  // usable: what the upgrade runs, with the images as they were checked
    QString version;    // usable: the firmware version of the system image it flashes, if it names one
    bool usable() const { return !failure.failed(); }
};

// Everything that can be checked about a package before the bar is touched,
// the same for the window and oriactl: unpacked into a fresh folder below
// `parentFolder`, its entries, its audio image (one or none, within its
// bound), a dry run of its whole script and its model, for a bar of
// `currentModel` (-1: any model, for a bar in its boot loader, which does not
// tell). The archive is opened once and read once; `cancel` ends the check
// within a tenth of a second (Kind::Stopped).
PackageCheck checkPackage(const QString& archivePath, int currentModel, const QString& parentFolder,
                          const std::atomic_bool* cancel = nullptr);

// The messages for a package that cannot be used (context "MainWindow").
QString packageFormatMessage();
QString packageCorruptedMessage();
QString packageModelMismatchMessage();
QString packageNoSpaceMessage(const QString& folder);
QString packageEncryptedMessage();
