#pragma once

#include "upgrade/upgradepackage.h"

#include <QString>

// oriactl's package check, on a thread of its own while the command waits
// for it: Ctrl-C, SIGTERM or SIGHUP end the check at once (within a tenth of
// a second) and its run folder goes with it. `interrupted` tells whether
// that happened; the check is then Stopped, and nothing of it is kept.
PackageCheck runPackageCheck(const QString& archivePath, int currentModel, const QString& parentFolder,
                             bool* interrupted);
