/*
 * Counts every check and each failure, and prints each verdict as one flushed console line so the
 * host sees it at once.
 */
#include "checklist.h"

#include <cstdio>

namespace rig {

bool Checklist::check(const std::string &name, bool passed, const std::string &detail)
{
    ++m_total;
    if (!passed)
        ++m_failures;
    std::printf("CHECK %s %s%s%s\n", passed ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : ": ",
                detail.c_str());
    std::fflush(stdout);
    return passed;
}

} // namespace rig
