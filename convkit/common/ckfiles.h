// File-level helpers of the conversion tools: wildcard matching, numbered names, side files, worker pools.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace convkit {

// Case-insensitive match with '*' (any run) and '?' (one character), as the window program's patterns expect.
bool matchWildcard(const std::string& pattern, const std::string& name);

// Entries of a folder whose names match, of any kind (a folder, a FIFO, a link to nothing), in natural
// order (f2 before f10).
std::vector<std::string> matchEntries(const std::string& folder, const std::string& pattern);
// The regular files among them.
std::vector<std::string> matchFiles(const std::string& folder, const std::string& pattern);

// The entries of a folder, looked up case-insensitively (as the window program names files).
class FolderIndex {
public:
    explicit FolderIndex(const std::string& folder);
    // The entry's real name, or empty when there is none.
    std::string resolve(const std::string& name) const;
    bool contains(const std::string& name) const { return !resolve(name).empty(); }
    // The highest number n of an entry frameName(pattern, n) + extension, or -1 when there is none.
    long long highestFrame(const std::string& pattern, const std::string& extension) const;

private:
    std::map<std::string, std::string> m_byLower;
};

std::string toLower(std::string s);

// A numbered name from a pattern holding one "%d" (or "%0Nd"), e.g. "f%d" -> "f12". Returns empty for a
// pattern without exactly one number field; "%%" stands for a percent sign.
std::string frameName(const std::string& pattern, long long n);
bool validFramePattern(const std::string& pattern);
// The number n of a folder entry named frameName(pattern, n) + extension (letter case ignored), or -1 for
// any other name.
long long frameNumberOf(const std::string& pattern, const std::string& extension, const std::string& name);
// True when `path` is (or would be) the file of a number of the pattern followed by one of the extensions:
// a tool writing those frames would write over it.
constexpr long long kMaxFrameNumber = 999999999999999999LL;
bool isFrameName(const std::string& pattern, const std::vector<std::string>& extensions,
                 const std::string& path);

// A tool's command line split into options and the other arguments. Options listed in `withValue` take the
// next argument as their value; those in `flags` stand alone; any other word starting with '-' is refused
// (the message names it). The last of repeated options counts.
struct CommandLine {
    std::map<std::string, std::string> options;
    std::vector<std::string> arguments;
    bool has(const std::string& option) const { return options.count(option) != 0; }
};
bool splitCommandLine(int argc, char** argv, const std::vector<std::string>& flags,
                      const std::vector<std::string>& withValue, CommandLine& out, std::string& unknown);

// Whole-number argument; false when the text is not a number within [lo, hi].
bool parseNumber(const std::string& text, long long lo, long long hi, long long& out);

// An open file descriptor, closed when it goes.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int f) : fd(f) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // Closes now, so that a failed close (a full disk on some file systems) is seen.
    bool close();
};

// Reads a whole regular file of at most maxBytes into `data`, reusing its memory; false with the reason in
// `err`.
bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& err);

// Reads a regular file that must hold exactly `size` bytes into `into`; false with the reason in `err`.
bool readExactly(const std::string& path, uint8_t* into, size_t size, std::string& err);

// Writes a file: `headSize` bytes of `head`, then `rows` rows of `rowBytes` bytes, row k at first + k *
// stride (a negative stride turns a top-down picture bottom-up), each followed by `pad` zero bytes (pad < 4).
// The rows go to the kernel straight from where they lie, a few system calls a file. Returns empty on
// success, else the reason; a file that could not be written whole is removed.
std::string writeRows(const std::string& path, const void* head, size_t headSize, const uint8_t* first,
                      ptrdiff_t stride, size_t rowBytes, long rows, size_t pad = 0);

// "key=value" text files (our side files and control files); '#' starts a comment line. Only a regular
// file of at most kMaxKeyValueBytes is read.
using KeyValues = std::map<std::string, std::string>;
constexpr size_t kMaxKeyValueBytes = 1 << 20;
bool readKeyValues(const std::string& path, KeyValues& out, std::string& err);
// Written through a staged file (ckstage.h), so that a reader never sees half a file.
bool writeKeyValues(const std::string& path, const std::string& comment, const KeyValues& kv,
                    std::string& err);
// The largest number a key may hold (parseNumber's bound: eighteen digits).
constexpr long long kMaxNumber = 999999999999999999LL;
// The whole number under `key` within [lo, hi] into `value`; a missing key leaves `value` (its default)
// as it is. False with "key=value is out of range (lo to hi)" (or "key is missing" when the default is
// outside the range too) in `err`.
bool numberIn(const KeyValues& kv, const std::string& key, long long lo, long long hi, long long& value,
              std::string& err);

// Our raw frame files hold planar 4:2:0 pictures: Y of width x height, then U and V of half size rounded up.
size_t yuv420FrameSize(int width, int height);

// What the decoder leaves beside the frames it writes, for the tools that encode them again.
constexpr const char* kFrameInfoFile = "frames.inf";
// The kinds of frames the decoder writes: TGA pictures (name + ".tga") or planes (name + ".Y", ".U", ".V").
constexpr const char* kPictureFrames = "tga";
constexpr const char* kPlaneFrames = "yuv";
struct FrameInfo {
    int rateNum = 0;
    int rateDen = 0;
    int width = 0;
    int height = 0;
    long long frames = 0;  // the frames written, numbered 0 to frames - 1
    // Which frames these are: their kind and their name pattern as the decoder was given it. Empty in a
    // record that does not say.
    std::string kind;
    std::string pattern;
    // True when the record is that of the frames of this kind whose files are named by filePattern (the
    // decoder's pattern with the extension of a picture, or without one for planes), letter case ignored;
    // a record that does not say which frames it is taken for them.
    bool describes(const std::string& frameKind, const std::string& filePattern) const;
};
// Refuses sizes and rates outside the limits of cklimits.h.
bool readFrameInfo(const std::string& path, FrameInfo& info, std::string& err);
// "picture rate n/d per second is outside ...", for every tool that refuses a rate.
std::string pictureRateProblem(long long num, long long den);
// What an escaped exception means to the user ("out of memory", ...).
std::string exceptionText(std::exception_ptr e);
bool writeFrameInfo(const std::string& path, const FrameInfo& info, std::string& err);

// Runs job(0, worker) .. job(count-1, worker) on `workers` threads (worker: 0 .. workers-1, for per-thread
// state); false when any job returned false or threw (the exception is reported, never rethrown).
bool runParallel(long long count, int workers, const std::function<bool(long long, int)>& job);

// A bounded queue of jobs run by worker threads, for producers that must not run ahead too far.
class WorkQueue {
public:
    WorkQueue(int workers, size_t capacity);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;
    // Blocks while the queue is full; false once a job has failed.
    bool submit(std::function<bool(int worker)> job);
    // Waits for every job; false when any failed.
    bool finish();

private:
    void work(int worker);
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<bool(int)>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_capacity;
    bool m_failed = false;
    bool m_closing = false;
};

}  // namespace convkit
