#pragma once

#include "upgrade/upgradesetup.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

// Exit statuses of oriactl.
namespace ExitStatus {
constexpr int Done = 0;
constexpr int Failed = 1;  // the bar refused or failed
constexpr int Usage = 2;
constexpr int NoSuchBar = 3;
}  // namespace ExitStatus

// Installs the platform the command runs on: the simulated one with bars of
// these friendly names, each NAME or NAME@SERIAL (one bar of the branding
// when the list is empty), or the Linux one when `simulate` is false.
using PlatformInstaller = std::function<void(bool simulate, const QStringList& simulatedNames)>;

// Runs one oriactl command line (arguments without the program name);
// returns the exit status. `upgrades`: where `upgrade` and `recover` unpack
// their packages. Needs a QCoreApplication.
int runOriactl(const QStringList& arguments, QTextStream& out, QTextStream& err,
               const PlatformInstaller& installPlatform, int productFamily, bool onTerminal,
               const UpgradeSetup& upgrades);
