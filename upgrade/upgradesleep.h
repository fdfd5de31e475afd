#pragma once

#include <functional>

class QMutex;
class QWaitCondition;

// Every pause of the upgrade's device exchanges goes through here, so that
// the tests can record the pauses instead of waiting them out.
void upgradeSleep(int milliseconds);

// A pause that a stop can cut short: waits on `wake` with `lockedMutex`
// (held by the caller) released meanwhile. With a hook installed the hook
// takes the pause instead, with the mutex released as well.
void upgradeWait(QWaitCondition& wake, QMutex& lockedMutex, int milliseconds);

// Replaces the pause (null: sleep the calling thread again). Tests only.
void setUpgradeSleepHook(std::function<void(int)> hook);
