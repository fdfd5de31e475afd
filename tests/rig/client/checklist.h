// The client's verdicts: one console line per check, "CHECK PASS name: detail"
// or "CHECK FAIL name: detail", which the host side of the rig reads.
#pragma once

#include <string>

namespace rig {

class Checklist {
public:
    // Records and prints one check; returns `passed`.
    bool check(const std::string &name, bool passed, const std::string &detail = std::string());
    int failures() const { return m_failures; }
    int total() const { return m_total; }

private:
    int m_failures = 0;
    int m_total = 0;
};

} // namespace rig
