/*
 * Turns the event loop's result into the exit code. Only the restart code starts a new process.
 */
#include "startup/restart.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>

#include "app/constants.h"

namespace Restart {

int exitCodeAfterEventLoop(int loopResult, const std::function<bool()>& startNewProcess)
{
    if (loopResult != Constants::kRestartExitCode)
        return loopResult;
    if (!startNewProcess()) {
        qCritical() << "restart failed: cannot start" << QCoreApplication::applicationFilePath();
        return 1;
    }
    return 0;
}

bool startDetachedCopy()
{
    // No arguments are passed, so any given to this process are not carried over to the new one.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

}  // namespace Restart
