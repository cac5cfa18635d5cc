// Error reports and worker counts of the conversion tools.
#include "ckdiag.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include "ckfiles.h"

namespace convkit {

bool Diag::fail(const std::string& file, const std::string& reason) const {
    std::fprintf(stderr, "%s: %s: %s\n", m_tool, file.c_str(), reason.c_str());
    return false;
}

void Diag::note(const std::string& file, const std::string& text) const {
    std::fprintf(stderr, "%s: %s: %s\n", m_tool, file.c_str(), text.c_str());
}

// A normal return value of run passes through unchanged; any thrown object is reported with
// "stopped" in the file slot and the text exceptionText gives it, and the tool then ends with
// status 1.
int Diag::guard(const std::function<int()>& run) const {
    try {
        return run();
    } catch (...) {
        fail("stopped", exceptionText(std::current_exception()));
        return 1;
    }
}

int workerCount() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown, which falls back to 4; larger
    // counts are capped, so a 64-thread machine gets 32.
    return n == 0 ? 4 : static_cast<int>(std::min(n, 32u));
}

}  // namespace convkit
