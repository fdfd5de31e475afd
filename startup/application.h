#pragma once

// Runs the whole program on the platform the caller has installed:
// start-up, main window, event loop, restart. Returns the process exit code.
int runApplication(int argc, char* argv[]);
