#include "platform/sim/bar/faultplan.h"

namespace simbar {

void FaultPlan::failNext(int count, Status failure)
{
    m_failCount = count > 0 ? count : 0;
    m_failure = failure != status::Ok ? failure : status::GeneralFailure;
}

void FaultPlan::garbleNext(int count)
{
    m_garbleCount = count > 0 ? count : 0;
}

void FaultPlan::vanishAfter(int transfers)
{
    m_vanishCountdown = transfers > 0 ? transfers : 0;
}

void FaultPlan::clear()
{
    *this = FaultPlan{};
}

void FaultPlan::holdOff(int transfers)
{
    m_holdOff = transfers > 0 ? transfers : 0;
}

FaultPlan::Outcome FaultPlan::next()
{
    Outcome outcome;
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
