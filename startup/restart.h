#pragma once

#include <functional>

// The restart protocol: the main window ends the event loop with
// Constants::kRestartExitCode to have a fresh copy of the program started.
namespace Restart {

// Turns the event loop's result into the process exit code. On the restart
// code, calls startNewProcess exactly once and returns 0 (1 when the new
// process could not be started); any other code is returned unchanged.
int exitCodeAfterEventLoop(int loopResult, const std::function<bool()>& startNewProcess);

// Starts the program's own executable detached, with no arguments.
bool startDetachedCopy();

}  // namespace Restart
