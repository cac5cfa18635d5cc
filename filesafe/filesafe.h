// The suite's one file-safety layer, under the programs, the platform and the conversion tools alike.
// Plain C++ and POSIX, nothing of Qt or FFmpeg.
//
// Writing: new content goes to a staging file of its own beside the target, "<target>.XXXXXX.part", created
// exclusively (so no file of the user's, a "<target>.part" of their own say, is ever opened, replaced or
// removed) with the permissions a new file gets from the umask, or those of the file it replaces. Every
// write is checked, the size is compared with what was written, the close is checked, and only then does
// the file take the target's name: replacing the target, or only where no file of that name exists. On any
// failure the staging file goes and the target is as it was. The names end in ".part" so that the movie
// editor's clean-up of its work folder finds what a killed tool left there.
//
// Reading: only a regular file, judged on the descriptor it is read from (opened without blocking and
// without becoming a controlling terminal, so a FIFO never waits for a writer and a terminal is never
// taken), and never more than a bound. The descriptor is what the reader hands on, never the name again.
//
// Identity: which file a name or a descriptor is, by device and inode.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "filesafe/syscalls.h"

namespace filesafe {

// ---- Identity

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
    bool operator!=(const FileId& o) const { return !(*this == o); }
};
inline FileId idOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}
// The file a name leads to (links followed); none when nothing is there.
std::optional<FileId> idOf(const std::string& path);

// True when the two names are one file: the same device and inode when both exist; when neither exists yet,
// the same name once their folders are resolved (two names of a file still to be written). A name that
// exists is never the same as one that does not.
bool sameFile(const std::string& a, const std::string& b);

// ---- Writing

// The one sync policy of the suite. A file the user keeps (a save, a copy, settings, the scrambler's
// output) is synced once, after its last write and before it takes the target's name, so that a crash
// leaves either the old file or the whole new one, and a disk that refuses the data late says so while the
// old file still stands. A work file that the next run makes again (the conversion tools' outputs) is not
// synced: every write, the size and the close are checked, which tell a full disk; a sync per output cost a
// third of a conversion's time.
enum class Sync { UserFile, WorkFile };

// What a commit does to a file already under the target's name.
enum class Commit { Replace, NoReplace };

class StagedFile {
public:
    explicit StagedFile(Sync sync) : m_sync(sync) {}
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
    // The file's length: the end of what was written.
    unsigned long long size() const { return m_size; }
    // Marks the file failed with a reason of the caller's (a write it made through the descriptor).
    bool fail(const std::string& reason);

    // Syncs (as the policy says), checks the size, closes, then gives the file the target's name. On failure
    // the staging file is removed and the target is as it was. With NoReplace, a file that has the name
    // (made meanwhile by someone else) is kept and the commit fails with "already exists, not replaced".
    bool commit(Commit how = Commit::Replace);
    // Removes the staging file now.
    void discard();
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // The system's error number behind error(), 0 when the failure has none (a size that does not match).
    int systemError() const { return m_code; }

private:
    bool finish();
    bool failCode(const char* what, int code);
    bool placeWithoutReplacing();
    Sync m_sync;
    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    unsigned long long m_size = 0;
    std::string m_error;
    int m_code = 0;
};

// Writes every vector to fd, resuming after short writes and interruptions; false with errno set.
bool writeVectors(int fd, std::vector<iovec>& iov);
// Writes all of bytes at an offset, resuming after short writes; false with errno set (EIO for a write
// that took nothing).
bool writeAllAt(int fd, const void* data, size_t bytes, off_t at);

// Opens path for writing in place (created with the umask's permissions when missing; flags may add
// O_APPEND or O_TRUNC), only when it is a regular file, judged on the descriptor: a FIFO of that name never
// holds the caller and a device is never written. -1 with the reason in why.
int openWritable(const std::string& path, int flags, std::string* why);

// ---- Reading

enum class ReadError { None, Missing, NotRegular, TooLarge, Unreadable };

// A regular file open for reading. The descriptor is closed when it goes, unless released.
class InputFile {
public:
    InputFile() = default;
    ~InputFile() { close(); }
    InputFile(InputFile&& o) noexcept : m_fd(o.m_fd), m_stat(o.m_stat) { o.m_fd = -1; }
    InputFile& operator=(InputFile&& o) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens path and keeps it only when the descriptor is a regular file (links followed). why gets the
    // reason: the system's words, "not a regular file".
    ReadError open(const std::string& path, std::string* why = nullptr);
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Hands the descriptor on; the caller closes it.
    int release();
    // A second descriptor of the same open file, for a reader that starts over without opening the name
    // again (it shares the position: seek before reading). Not open when the system has no descriptor left.
    InputFile duplicate() const;
    void close();
    FileId id() const { return idOf(m_stat); }
    // The size when it was opened.
    long long size() const { return static_cast<long long>(m_stat.st_size); }
    // The descriptor's name under /proc, for a library that opens only names: it opens this file, whatever
    // its name holds by then.
    std::string procPath() const;

    // Reads from where the file stands to its end, at most maxBytes. A file that grows past the bound while
    // it is read is cut there and refused (TooLarge), so memory never holds more than maxBytes + 1 bytes.
    // Bytes needs resize(), data() and size() (std::string, std::vector<uint8_t>, QByteArray).
    template <typename Bytes>
    ReadError readAll(size_t maxBytes, Bytes* out, std::string* why = nullptr);
    // Reads exactly `bytes` bytes; false with the reason when the file ends sooner or a read fails.
    bool readExactly(void* into, size_t bytes, std::string* why = nullptr);

private:
    int m_fd = -1;
    struct stat m_stat {};
};

// Reads the whole of a regular file of at most maxBytes (see InputFile).
template <typename Bytes>
ReadError readRegular(const std::string& path, size_t maxBytes, Bytes* out, std::string* why = nullptr) {
    out->resize(0);
    InputFile in;
    const ReadError opened = in.open(path, why);
    return opened == ReadError::None ? in.readAll(maxBytes, out, why) : opened;
}

// The reasons of the layer's reads, in one wording.
std::string tooLargeReason(size_t maxBytes);
std::string systemReason(int error);

template <typename Bytes>
ReadError InputFile::readAll(size_t maxBytes, Bytes* out, std::string* why) {
    const auto say = [why](std::string text) {
        if (why) *why = std::move(text);
    };
    const auto fail = [&](ReadError error, std::string text) {
        say(std::move(text));
        out->resize(0);
        return error;
    };
    if (m_fd < 0) return fail(ReadError::Unreadable, systemReason(EBADF));
    if (m_stat.st_size > 0 && static_cast<unsigned long long>(m_stat.st_size) > maxBytes)
        return fail(ReadError::TooLarge, tooLargeReason(maxBytes));
    // One byte past what was measured tells a file that grew while it was read.
    out->resize(static_cast<size_t>(m_stat.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == static_cast<size_t>(out->size())) {
            if (have > maxBytes) return fail(ReadError::TooLarge, tooLargeReason(maxBytes));
            const size_t grown = have * 2 + 4096;
            out->resize(grown < maxBytes + 1 ? grown : maxBytes + 1);
        }
        const ssize_t got = sys::calls().read(m_fd, reinterpret_cast<char*>(out->data()) + have,
                                              static_cast<size_t>(out->size()) - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(ReadError::Unreadable, systemReason(errno));
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    if (have > maxBytes) return fail(ReadError::TooLarge, tooLargeReason(maxBytes));
    out->resize(have);
    return ReadError::None;
}

// ---- The process

// Makes a file-size limit (ulimit -f) a write error with a message instead of a silent kill: every program
// and tool calls this first thing in main.
void ignoreFileSizeSignal();

}  // namespace filesafe
