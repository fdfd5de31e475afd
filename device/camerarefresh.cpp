/*
 * Keeps, per thread, a count of nested refreshes and a timed-out flag. The first timeout noted
 * inside a refresh sets the flag, and skipsRequests reports it from then on. The flag stays set
 * until the outermost refresh ends and clears it.
 */
#include "device/camerarefresh.h"

#include <QDebug>

namespace {

struct RefreshState {
    int depth = 0;
    bool timedOut = false;
};

RefreshState& state()
{
    thread_local RefreshState current;
    return current;
}

}  // namespace

CameraRefresh::CameraRefresh()
    : m_outermost(state().depth == 0)
{
    ++state().depth;
}

CameraRefresh::~CameraRefresh()
{
    // Only the outermost destructor clears the flag, so nested refreshes leave it for the outer
    // owner to see.
    if (--state().depth == 0)
        state().timedOut = false;
}

bool CameraRefresh::timedOut() const
{
    return m_outermost && state().timedOut;
}

bool CameraRefresh::skipsRequests()
{
    return state().timedOut;
}

void CameraRefresh::noteResult(Status result)
{
    // Timeouts outside a refresh, other statuses and repeated timeouts change nothing, so the
    // warning is logged at most once per refresh.
    if (result != status::TimedOut || state().depth == 0 || state().timedOut)
        return;
    state().timedOut = true;
    qWarning() << "the camera did not answer in time: the rest of this refresh is skipped";
}
