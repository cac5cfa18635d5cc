// Error reports and worker counts of the conversion tools, free of FFmpeg, so that the tools working on
// files alone (imgconvert, framescale) start without loading the codec libraries.
#pragma once

#include <functional>
#include <string>

namespace convkit {

// Reports "tool: file: reason" on stderr. Every tool makes one in main and hands it down.
class Diag {
public:
    explicit Diag(const char* tool) : m_tool(tool) {}
    const char* tool() const { return m_tool; }
    // Always returns false, so that a failing check can be written as `return diag.fail(...)`.
    bool fail(const std::string& file, const std::string& reason) const;
    // Reports a library error code; returns it unchanged. Defined with the FFmpeg helpers (ckav.cpp).
    int av(const std::string& file, int err, const std::string& what = std::string()) const;
    void note(const std::string& file, const std::string& text) const;
    // Runs a tool's body; an exception that escapes it is reported and ends the tool with status 1.
    int guard(const std::function<int()>& run) const;

private:
    const char* m_tool;
};

// Worker threads to use for decoding and file work.
int workerCount();

}  // namespace convkit
