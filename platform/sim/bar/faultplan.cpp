/*
 * Keeps the armed fault counters under its own mutex. The setters arm them from any thread, and
 * nextFault, called once per transfer by the derived devices, counts them down.
 */
#include "platform/sim/bar/faultplan.h"

namespace simbar {

void FaultPlan::failNextTransfers(int count, Status failure)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failCount = count > 0 ? count : 0;
    // Ok becomes GeneralFailure, so an armed failure always fails.
    m_failure = failure != status::Ok ? failure : status::GeneralFailure;
}

void FaultPlan::answerGarbage(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_garbleCount = count > 0 ? count : 0;
}

void FaultPlan::vanishAfterTransfers(int transfers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vanishCountdown = transfers > 0 ? transfers : 0;
}

void FaultPlan::holdFaultsFor(int transfers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdOff = transfers > 0 ? transfers : 0;
}

void FaultPlan::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failCount = 0;
    m_failure = status::Ok;
    m_garbleCount = 0;
    m_vanishCountdown = -1;
    m_holdOff = 0;
}

FaultPlan::Outcome FaultPlan::nextFault()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Outcome outcome;
    // Vanish is checked first and keeps counting during the hold-off. With
    // vanishAfterTransfers(1), the first transfer runs and the second vanishes.
    if (m_vanishCountdown == 0) {
        m_vanishCountdown = -1;
        outcome.vanish = true;
        return outcome;
    }
    if (m_vanishCountdown > 0) --m_vanishCountdown;
    if (m_holdOff > 0) {
        --m_holdOff;
        return outcome;
    }
    // One fault per transfer: failures come before garbage.
    if (m_failCount > 0) {
        --m_failCount;
        outcome.failure = m_failure;
        return outcome;
    }
    if (m_garbleCount > 0) {
        --m_garbleCount;
        outcome.garbage = true;
    }
    return outcome;
}

}  // namespace simbar
