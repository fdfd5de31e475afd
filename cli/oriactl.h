#pragma once

#include "cli/commandcontext.h"
#include "upgrade/upgradesetup.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

class Platform;

// Makes the platform the command runs on and returns it: the simulated one
// with bars of these friendly names, each NAME or NAME@SERIAL (one bar of
// the branding when the list is empty), or the Linux one when `simulate` is
// false. The caller keeps it until the command has run.
using PlatformMaker = std::function<Platform&(bool simulate, const QStringList& simulatedNames)>;

// Runs one oriactl command line (arguments without the program name);
// returns the exit status. `upgrades`: where `upgrade` and `recover` unpack
// their packages. Needs a QCoreApplication.
int runOriactl(const QStringList& arguments, QTextStream& out, QTextStream& err, const PlatformMaker& makePlatform,
               int productFamily, bool onTerminal, const UpgradeSetup& upgrades);
