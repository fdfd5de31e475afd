#pragma once

#include <functional>

class Platform;

// Runs the whole program on `platform` (which outlives the call): start-up,
// main window, event loop, restart. `started`, when given, runs once the
// application object exists, before the window is made. Returns the
// process exit code.
int runApplication(int argc, char* argv[], Platform& platform, const std::function<void()>& started = {});
