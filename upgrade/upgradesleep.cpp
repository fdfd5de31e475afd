/*
 * Routes every upgrade pause through one process-wide hook. With none set, the calling thread
 * sleeps, or waits on the condition. With one set, the hook receives the milliseconds instead. A
 * pause of zero or less returns at once either way.
 */
#include "upgrade/upgradesleep.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace {
std::function<void(int)>& hook()
{
    static std::function<void(int)> current;
    return current;
}
}  // namespace

void upgradeSleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (hook())
        hook()(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void upgradeWait(QWaitCondition& wake, QMutex& lockedMutex, int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (hook()) {
        // Released around the hook as wait() would release it, so other threads can take the mutex
        // meanwhile.
        lockedMutex.unlock();
        hook()(milliseconds);
        lockedMutex.lock();
        return;
    }
    wake.wait(&lockedMutex, static_cast<unsigned long>(milliseconds));
}

void setUpgradeSleepHook(std::function<void(int)> hook_)
{
    hook() = std::move(hook_);
}
