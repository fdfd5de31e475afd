#pragma once

#include <QString>

// Where this program's upgrades unpack their packages: each run makes its
// own folder below `packageFolder`. The window and oriactl are given it
// when they are made; tests give a folder of their own.
struct UpgradeSetup {
    QString packageFolder;

    // The program's: beside the executable, or in the user's cache folder.
    static UpgradeSetup forProgram();
};
