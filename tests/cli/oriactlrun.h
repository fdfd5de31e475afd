#pragma once

#include "cli/oriactl.h"
#include "platform/platform.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// One oriactl command run in the test's process, on the platform the test
// has installed, with what it printed.
struct OriactlResult {
    int status = -1;
    QString out;
    QString err;
};

// `upgrades`: where an upgrade unpacks its package (none: upgrades fail).
inline OriactlResult runInProcess(const QStringList& arguments, int productFamily, bool onTerminal = false,
                                  const UpgradeSetup& upgrades = UpgradeSetup())
{
    OriactlResult result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    const auto installedOne = [](bool, const QStringList&) -> Platform& { return *installedPlatform(); };
    result.status = runOriactl(arguments, out, err, installedOne, productFamily, onTerminal, upgrades);
    out.flush();
    err.flush();
    return result;
}
