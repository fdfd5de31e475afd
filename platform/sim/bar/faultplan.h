#pragma once

#include "platform/status.h"

#include <mutex>

namespace simbar {

// Faults armed on a simulated device (by the tests or the Simulator window,
// from any thread), consumed one transfer at a time. The devices derive
// from it, so that each offers the same controls.
class FaultPlan {
public:
    // The next `count` transfers fail with `failure` (a non-zero status; a
    // silent device fails them all).
    void failNextTransfers(int count, Status failure);
    // The next `count` replies are garbage.
    void answerGarbage(int count);
    // After `transfers` more transfers the device vanishes (0: at the next one).
    void vanishAfterTransfers(int transfers);
    // The next `transfers` transfers pass untouched by the armed failures and
    // garbage, which then apply to the ones after (the vanish counts on).
    void holdFaultsFor(int transfers);
    void clearFaults();

protected:
    // What the next transfer has to do instead of (or besides) its normal work.
    struct Outcome {
        Status failure = status::Ok;  // non-zero: fail with this status, device untouched
        bool garbage = false;         // answer random bytes instead of the reply
        bool vanish = false;          // the device drops off the bus before answering
    };

    // Takes the outcome for one transfer, counting the armed faults down.
    Outcome nextFault();

private:
    std::mutex m_mutex;
    int m_failCount = 0;
    Status m_failure = status::Ok;
    int m_garbleCount = 0;
    int m_vanishCountdown = -1;  // -1: not armed
    int m_holdOff = 0;
};

}  // namespace simbar
