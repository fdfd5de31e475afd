#pragma once

#include <functional>

// Every pause of the upgrade's device exchanges goes through here, so that
// the tests can record the pauses instead of waiting them out.
void upgradeSleep(int milliseconds);

// Replaces the pause (null: sleep the calling thread again). Tests only.
void setUpgradeSleepHook(std::function<void(int)> hook);
