#pragma once

#include "cli/oriactl.h"
#include "platform/platform.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// One oriactl command run in the test's process, on the test's platform,
// with what it printed.
struct OriactlResult {
    int status = -1;
    QString out;
    QString err;
};

// `upgrades`: where an upgrade unpacks its package (none: upgrades fail).
inline OriactlResult runInProcess(const QStringList& arguments, Platform& platform, int productFamily,
                                  bool onTerminal = false, const UpgradeSetup& upgrades = UpgradeSetup())
{
    OriactlResult result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    const auto testsOwn = [&platform](bool, const QStringList&) -> Platform& { return platform; };
    result.status = runOriactl(arguments, out, err, testsOwn, productFamily, onTerminal, upgrades);
    out.flush();
    err.flush();
    return result;
}
