#pragma once

#include "platform/failure.h"
#include "platform/pause.h"

#include <QString>

class MassStoragePort;
class QTextStream;
class UVCExtensionUnit;
namespace script {
struct Plan;
}

// One firmware upgrade from the command line with the checked package:
// UpgradeThread on a thread of its own. On a terminal one progress line
// shows the bytes the bar took of the run's total and the current step;
// otherwise each step is one line, or with `json` one JSON object (the
// step, the bytes sent and the total), and the outcome one more. Ctrl-C
// stops the run before its point of no return; after it, the run goes on
// and says so.
struct UpgradeRunResult {
    bool success = false;
    QString message;  // the worker's report
    Failure failure;  // why it failed
    // By Ctrl-C, before the point of no return.
    bool stopped() const { return failure.kind == Failure::Kind::Stopped; }
};

struct UpgradeRunOutput {
    QTextStream& out;
    QTextStream& err;
    bool onTerminal = false;
    bool json = false;
};

// `bootLoaders`: where the bar's boot loader is looked for.
// `barPort`: the USB port of the bar to upgrade (empty: the one alone in its
// boot loader).
// `clock`: of the worker's pauses (empty: its thread waits).
UpgradeRunResult runUpgradeWorker(MassStoragePort& bootLoaders, int family, bool cameraOpen,
                                  UVCExtensionUnit* extensionUnit, const QString& barPort, const QString& packageFolder,
                                  const script::Plan& plan, const Pause::Clock& clock, const UpgradeRunOutput& output);
