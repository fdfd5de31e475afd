#pragma once

// SIGINT, SIGTERM and SIGHUP (Ctrl+C, the session ending, kill) close the
// program's windows as the close button does, through the event loop: the
// settings are saved and everything holding the camera lets go of it before
// the platform goes. Installed once the application object exists; a close
// the window refuses (during a firmware upgrade) keeps the program running.
// SIGPIPE is ignored: output to a pipe whose reader has gone (the copy that a
// language switch starts inherits its starter's) fails instead of ending the
// program.
void closeWindowsOnTerminationSignals();
