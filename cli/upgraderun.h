#pragma once

#include <QString>

class QTextStream;
class UVCExtensionUnit;

// One firmware upgrade from the command line with the unpacked package:
// UpgradeThread on a thread of its own, each step it starts shown as a
// progress bar on a terminal and as one line otherwise. Ctrl-C stops the
// run before its point of no return; after it, the run goes on and says so.
struct UpgradeRunResult {
    bool success = false;
    QString message;  // the worker's report
    bool stopped = false;  // by Ctrl-C, before the point of no return
};

// `barPort`: the USB port of the bar to upgrade (empty: the one alone in its
// boot loader).
UpgradeRunResult runUpgradeWorker(int family, bool cameraOpen, UVCExtensionUnit* extensionUnit, const QString& barPort,
                                  const QString& packageFolder, QTextStream& out, QTextStream& err, bool onTerminal);
