#pragma once

#include "cli/oriactl.h"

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

inline OriactlResult runInProcess(const QStringList& arguments, int productFamily, bool onTerminal = false)
{
    OriactlResult result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    const auto keepPlatform = [](bool, const QStringList&) {};
    result.status = runOriactl(arguments, out, err, keepPlatform, productFamily, onTerminal);
    out.flush();
    err.flush();
    return result;
}
