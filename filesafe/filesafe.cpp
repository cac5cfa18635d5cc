// Staged writes, bounded reads of regular files and file identity (see filesafe.h).
#include "filesafe/filesafe.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace filesafe {

namespace {

// Joins a short description of the step with the system's text for the error code, as in "cannot
// create: Permission denied".
std::string errnoText(const char* what, int code) {
    return std::string(what) + ": " + std::strerror(code);
}

// The folder part of a path: "." for a bare name and "/" for a name directly under the root, so
// "a/b" gives "a" and "/b" gives "/".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six characters for a staging name; the exclusive creation, not these, is what keeps names apart.
std::string uniqueTag() {
    // Each random byte picks one of these 62 characters by its remainder, so the tag always stays
    // within letters and digits.
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<unsigned long long> counter{0};
    unsigned char bytes[6];
    // If the kernel cannot give six random bytes at once without blocking, the tag is mixed from
    // the clock, a per-process counter and the process id instead; each byte takes the value after
    // a further shift by 7 bits.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        unsigned long long x =
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (counter++ * 0x9E3779B97F4A7C15ULL) ^ static_cast<unsigned long long>(::getpid());
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(x >>= 7);
    }
    std::string tag;
    for (unsigned char b : bytes) tag += kChars[b % (sizeof kChars - 1)];
    return tag;
}

// "<target>.XXXXXX.part" beside the target; a name that would then be longer than a folder entry holds is
// cut first (at a character's start), so that the longest name a folder takes can still be written.
std::string stagingName(const std::string& target, const std::string& tag) {
    const std::string tail = "." + tag + ".part";
    const size_t slash = target.rfind('/');
    const size_t baseAt = slash == std::string::npos ? 0 : slash + 1;
    std::string base = target.substr(baseAt);
    // NAME_MAX limits one folder entry; with a 255-byte limit and the 12-character tail, a base of
    // 250 bytes is cut to 243.
    if (base.size() + tail.size() > NAME_MAX) {
        size_t keep = NAME_MAX - tail.size();
        while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
        base.resize(keep);
    }
    return target.substr(0, baseAt) + base + tail;
}

// A sync that the file system cannot do at all is taken at its word; what it refuses is a failure.
bool syncRefused(int error) {
    // EINVAL, EROFS and ENOTSUP mean the file system has no sync for this file, so they are not
    // failures; any other error is.
    return error != EINVAL && error != EROFS && error != ENOTSUP;
}

}  // namespace

std::string systemReason(int error) {
    return std::strerror(error);
}

std::string tooLargeReason(size_t maxBytes) {
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

// ---- Identity

std::optional<FileId> idOf(const std::string& path) {
    // Follows symbolic links, so a link and its target have the same identity.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return idOf(st);
}

bool sameFile(const std::string& a, const std::string& b) {
    // Two existing files are the same only if their identities match; one existing and one not are
    // never the same.
    const std::optional<FileId> ia = idOf(a), ib = idOf(b);
    if (ia && ib) return *ia == *ib;
    if (ia || ib) return false;
    // Neither exists yet: the folders are resolved to their canonical paths and the base names
    // compared, so "./out.mpg" and "out.mpg" match; an unresolvable folder leaves the path as
    // given.
    auto resolved = [](const std::string& p) {
        char buf[PATH_MAX];
        const std::string folder = folderOf(p);
        return ::realpath(folder.c_str(), buf) ? std::string(buf) + "/" + baseOf(p) : p;
    };
    return resolved(a) == resolved(b);
}

// ---- Writing

bool writeVectors(int fd, std::vector<iovec>& iov) {
    size_t at = 0;
    while (at < iov.size() && iov[at].iov_len == 0) ++at;
    while (at < iov.size()) {
        // One call takes at most IOV_MAX vectors; the rest go in later rounds.
        const int count = static_cast<int>(std::min<size_t>(iov.size() - at, IOV_MAX));
        ssize_t done = sys::calls().writev(fd, &iov[at], count);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return false;
        // A write that takes nothing would loop forever; EIO gives the caller an errno to report.
        if (done == 0) return errno = EIO, false;
        while (at < iov.size() && static_cast<size_t>(done) >= iov[at].iov_len) done -= iov[at++].iov_len;
        if (done > 0) {
            iov[at].iov_base = static_cast<uint8_t*>(iov[at].iov_base) + done;
            iov[at].iov_len -= static_cast<size_t>(done);
        }
    }
    return true;
}

bool writeAllAt(int fd, const void* data, size_t bytes, off_t at) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        // Loops over short writes at the advancing offset; EINTR retries the same write.
        const ssize_t n = sys::calls().pwrite(fd, p, bytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return errno = EIO, false;
        p += n;
        at += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

int openWritable(const std::string& path, int flags, std::string* why) {
    const int fd =
        sys::calls().open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666);
    if (fd < 0) {
        if (why) *why = errnoText("cannot create", errno);
        return -1;
    }
    struct stat st {};
    // Besides refusing anything but a regular file, F_SETFL drops O_NONBLOCK and keeps only
    // O_APPEND if the caller asked for it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {
        sys::calls().close(fd);
        if (why) *why = "cannot create: not a regular file";
        return -1;
    }
    return fd;
}

StagedFile::~StagedFile() {
    discard();
}

bool StagedFile::open(const std::string& target) {
    // Any earlier staging file is closed and removed first, so one object can stage several
    // targets in turn.
    discard();
    m_target = target;
    m_error.clear();
    m_code = 0;
    m_size = 0;
    // Created as any new file is, so the umask (and a folder's default permissions) apply without being
    // read; a file being replaced lends its permissions, as an edit in place would keep them.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // O_EXCL makes creation fail on a name already taken; a clash only draws a new tag, up to 100
    // times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stagingName(target, uniqueTag());
        const int fd = sys::calls().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                                         replacing ? 0600 : 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return failCode("cannot create", errno);
        m_fd = fd;
        m_path = name;
        // The descriptor and name are recorded already, so discard or the destructor removes the
        // staging file after this failure.
        if (replacing && ::fchmod(fd, old.st_mode & 0777) != 0) return failCode("cannot create", errno);
        return true;
    }
    return failCode("cannot create", EEXIST);
}

bool StagedFile::fail(const std::string& reason) {
    // Only the first reason is kept; later failures caused by it do not overwrite it.
    if (m_error.empty()) m_error = reason;
    return false;
}

bool StagedFile::failCode(const char* what, int code) {
    if (m_error.empty()) m_code = code;
    return fail(errnoText(what, code));
}

bool StagedFile::write(const void* data, size_t bytes) {
    std::vector<iovec> iov{iovec{const_cast<void*>(data), bytes}};
    return writeVectors(iov);
}

bool StagedFile::writeVectors(std::vector<iovec>& iov) {
    // Nothing is written once ok() is false.
    if (!ok()) return false;
    if (m_fd < 0) return fail("write error: the file is not open");
    size_t total = 0;
    // The expected size grows only after the whole write succeeded, and finish compares it with
    // the file's real size.
    for (const iovec& v : iov) total += v.iov_len;
    if (!filesafe::writeVectors(m_fd, iov)) return failCode("write error", errno);
    m_size += total;
    return true;
}

bool StagedFile::writeAt(const void* data, size_t bytes, off_t at) {
    if (!ok()) return false;
    if (m_fd < 0) return fail("write error: the file is not open");
    // Only bytes already written may be overwritten: after 100 bytes, 10 bytes at offset 95 are
    // refused since 105 > 100.
    if (at < 0 || static_cast<unsigned long long>(at) + bytes > m_size)
        return fail("write error: outside what was written");
    return writeAllAt(m_fd, data, bytes, at) || failCode("write error", errno);
}

bool StagedFile::finish() {
    if (m_fd < 0) return fail("write error: the file is not open");
    // Only a user file is synced; the remaining checks run only while no failure is recorded.
    if (ok() && m_sync == Sync::UserFile && sys::calls().fsync(m_fd) != 0 && syncRefused(errno))
        failCode("write error", errno);
    struct stat st {};
    if (ok() && ::fstat(m_fd, &st) != 0) failCode("write error", errno);
    // A size that differs from the bytes written means the file was changed behind this object or
    // a write was lost.
    if (ok() && static_cast<unsigned long long>(st.st_size) != m_size)
        fail("write error: the file holds " + std::to_string(st.st_size) + " bytes, not the " +
             std::to_string(m_size) + " written");
    // The descriptor is cleared before close so that a later discard cannot close it again; close
    // runs even after a failure.
    const int fd = m_fd;
    m_fd = -1;
    if (sys::calls().close(fd) != 0) failCode("write error", errno);
    return ok();
}

// Gives the staging file the target's name only where there is none. A rename that refuses to replace does
// it in one step; where the file system has no such rename, a second link does, and the staging name goes
// after it. Should that name not go, the link is taken back, so that a commit either leaves the one file
// under the target's name and nothing else, or fails.
bool StagedFile::placeWithoutReplacing() {
    const sys::Calls& call = sys::calls();
    if (call.renameNoReplace(m_path.c_str(), m_target.c_str()) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EPERM)
        return fail(errno == EEXIST ? std::string("already exists, not replaced")
                                    : errnoText("cannot create", errno));
    if (call.link(m_path.c_str(), m_target.c_str()) != 0)
        return fail(errno == EEXIST ? std::string("already exists, not replaced")
                                    : errnoText("cannot create", errno));
    if (call.unlink(m_path.c_str()) == 0) return true;
    failCode("cannot create", errno);
    // Undoes the link so the target name does not stay as a second name of the staging file.
    call.unlink(m_target.c_str());
    return false;
}

bool StagedFile::commit(Commit how) {
    // A file that failed to finish is removed, never placed.
    if (!finish()) {
        discard();
        return false;
    }
    // Commit::Replace uses a plain rename, which swaps out any existing target in one step.
    const bool placed = how == Commit::Replace ? sys::calls().rename(m_path.c_str(), m_target.c_str()) == 0 ||
                                                     failCode("cannot create", errno)
                                               : placeWithoutReplacing();
    if (!placed) {
        discard();
        return false;
    }
    // Clearing the staging name keeps discard and the destructor from removing the placed file.
    m_path.clear();
    return true;
}

void StagedFile::discard() {
    if (m_fd >= 0) sys::calls().close(m_fd);
    m_fd = -1;
    // Resets both fields, so discard may run any number of times.
    if (!m_path.empty()) sys::calls().unlink(m_path.c_str());
    m_path.clear();
}

// ---- Reading

InputFile& InputFile::operator=(InputFile&& o) noexcept {
    if (this != &o) {
        // The descriptor held before is closed; the moved-from object gives up its own so it is
        // closed only once.
        close();
        m_fd = o.m_fd;
        m_stat = o.m_stat;
        o.m_fd = -1;
    }
    return *this;
}

ReadError InputFile::open(const std::string& path, std::string* why) {
    close();
    const auto say = [why](std::string text) {
        if (why) *why = std::move(text);
    };
    // O_NONBLOCK keeps the open of a FIFO or device from waiting before fstat can refuse it.
    const int fd = sys::calls().open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        say(systemReason(error));
        // Only ENOENT and ENOTDIR count as missing; every other open error is unreadable.
        return error == ENOENT || error == ENOTDIR ? ReadError::Missing : ReadError::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        say(systemReason(errno));
        sys::calls().close(fd);
        return ReadError::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        say("not a regular file");
        sys::calls().close(fd);
        return ReadError::NotRegular;
    }
    // Reads of a regular file never block; back to plain reads all the same, for whoever takes it on.
    ::fcntl(fd, F_SETFL, 0);
    m_fd = fd;
    m_stat = st;
    return ReadError::None;
}

int InputFile::release() {
    // The caller takes over the descriptor; this object will no longer close it.
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

InputFile InputFile::duplicate() const {
    InputFile copy;
    if (m_fd < 0) return copy;
    // The copy has its own descriptor sharing the file offset; a failed dup leaves it at -1, like
    // a closed file.
    copy.m_fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    copy.m_stat = m_stat;
    return copy;
}

void InputFile::close() {
    if (m_fd >= 0) sys::calls().close(m_fd);
    m_fd = -1;
}

std::string InputFile::procPath() const {
    // Linux's path to this open descriptor, letting a path-taking library open the very file
    // checked here.
    return "/proc/self/fd/" + std::to_string(m_fd);
}

bool InputFile::readExactly(void* into, size_t bytes, std::string* why) {
    auto* p = static_cast<uint8_t*>(into);
    size_t got = 0;
    while (got < bytes) {
        const ssize_t n = sys::calls().read(m_fd, p + got, bytes - got);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 before all bytes arrived means the file ended sooner than its checked
        // size.
        if (n <= 0) {
            if (why) *why = n < 0 ? errnoText("cannot read", errno) : "cannot read: the file became shorter";
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

void ignoreFileSizeSignal() {
    // With SIGXFSZ ignored, writing past the file size limit fails with EFBIG, reported like any
    // write error, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace filesafe
