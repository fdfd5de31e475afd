#pragma once

#include "platform/status.h"

// One refresh of what the window shows of a camera (opening it, coming back
// to a page that re-reads it) asks the camera dozens of things on the GUI
// thread, and uvcvideo waits seconds for each control request of a bar whose
// firmware hangs. Once a request of a refresh has timed out, the camera
// counts as unresponsive for the rest of that refresh: its remaining requests
// are skipped without reaching it. A refresh belongs to the thread that runs
// it; one begun inside another joins the outer one.
class CameraRefresh {
public:
    CameraRefresh();
    ~CameraRefresh();
    CameraRefresh(const CameraRefresh&) = delete;
    CameraRefresh& operator=(const CameraRefresh&) = delete;

    // True for the outermost refresh once a request of it timed out: its
    // owner tells the user, once.
    bool timedOut() const;

    // For the device classes: whether the running refresh skips requests
    // now, and the outcome of each request they made.
    static bool skipsRequests();
    static void noteResult(Status result);

private:
    bool m_outermost;
};
