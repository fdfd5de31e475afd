#pragma once

#include "platform/pause.h"

#include <QString>

// Where this program's upgrades unpack their packages (each run makes its
// own folder below `packageFolder`), and the clock of every pause of the
// upgrade worker, the boot-loader watcher and the wait for a bar to come
// back. The window and oriactl are given it when they are made; tests give
// a folder of their own and a clock that does not wait the minutes out.
struct UpgradeSetup {
    QString packageFolder;
    Pause::Clock clock;  // empty: the threads wait

    // The program's: beside the executable, or in the user's cache folder.
    static UpgradeSetup forProgram();
};
