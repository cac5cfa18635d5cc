// Files the tools create or replace, and the files they read, made safe against what lies around them.
//
// Writing: a new file is written under a staging name of its own beside its target,
// "<target>.XXXXXX.part", created exclusively, so that no file of the user's (a "<target>.part" of their
// own, say) is ever opened, replaced or removed; only that staging file is removed when anything fails.
// Every write is checked, the file is closed, its size compared with what was written, and only
// then renamed into place. The names end in ".part" so that the movie editor's clean-up of its work folder
// still finds what a killed tool left there.
//
// Reading: only regular files, checked on the open descriptor (opened without blocking, so a FIFO never
// waits for a writer), and never more than a bound.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace convkit {

class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();  // removes the staging file unless it was committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the staging file beside `target`; false with the reason in error().
    bool open(const std::string& target);
    int fd() const { return m_fd; }
    const std::string& target() const { return m_target; }
    const std::string& path() const { return m_path; }

    // Appends bytes, resuming after short writes; false once anything failed (the first reason is kept).
    bool write(const void* data, size_t bytes);
    bool writeVectors(std::vector<iovec>& iov);
    // Writes bytes at an offset already written (a header completed at the end).
    bool writeAt(const void* data, size_t bytes, off_t at);
    unsigned long long size() const { return m_size; }
    // Marks the file failed with a reason of the caller's (a write it made through the descriptor).
    bool fail(const std::string& reason);

    // Syncs, closes and checks the size, then renames the file over the target (replace) or links it to
    // the target's name, failing when a file of that name appeared meanwhile (!replace). On failure the
    // staging file is removed and the target is as it was.
    bool commit(bool replace = true);
    // Removes the staging file now.
    void discard();
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    bool finish();
    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    unsigned long long m_size = 0;
    std::string m_error;
};

// Reads the whole of a regular file of at most maxBytes into `data`; false with the reason in `err`.
bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& err);
// Opens a regular file for reading without blocking; -1 with the reason in `err`. The caller closes it.
int openRegular(const std::string& path, std::string& err);

// True when the two names are one file: the same device and inode when both exist, else the same name
// once their folders are resolved.
bool sameFile(const std::string& a, const std::string& b);
// Refuses an output that is one of the inputs: false with "tool: output: is also an input ..." reported.
bool outputIsNotInput(const char* tool, const std::string& output, const std::vector<std::string>& inputs);

// Makes a file-size limit (ulimit -f) a write error with a message instead of a silent kill: every tool
// calls this first thing in main.
void ignoreFileSizeSignal();

}  // namespace convkit
