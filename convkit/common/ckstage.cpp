// Staged writes and bounded reads of regular files for the conversion tools.
#include "ckstage.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace convkit {

namespace {

std::string errnoText(const char* what, int code) {
    return std::string(what) + ": " + std::strerror(code);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

StagedFile::~StagedFile() {
    discard();
}

bool StagedFile::open(const std::string& target) {
    discard();
    m_target = target;
    m_error.clear();
    m_size = 0;
    std::string name = target + ".XXXXXX.part";
    std::vector<char> tmpl(name.begin(), name.end());
    tmpl.push_back('\0');
    m_fd = ::mkostemps(tmpl.data(), 5, O_CLOEXEC);
    if (m_fd < 0) return fail(errnoText("cannot create", errno));
    m_path = tmpl.data();
    // mkstemp makes the file private; the result gets the permissions any new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(m_fd, 0666 & ~mask) != 0) return fail(errnoText("cannot create", errno));
    return true;
}

bool StagedFile::fail(const std::string& reason) {
    if (m_error.empty()) m_error = reason;
    return false;
}

bool StagedFile::write(const void* data, size_t bytes) {
    iovec one{const_cast<void*>(data), bytes};
    std::vector<iovec> iov{one};
    return writeVectors(iov);
}

bool StagedFile::writeVectors(std::vector<iovec>& iov) {
    if (!ok()) return false;
    if (m_fd < 0) return fail("write error: the file is not open");
    size_t at = 0;
    while (at < iov.size() && iov[at].iov_len == 0) ++at;
    while (at < iov.size()) {
        const int count = static_cast<int>(std::min<size_t>(iov.size() - at, IOV_MAX));
        ssize_t done = ::writev(m_fd, &iov[at], count);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return fail(errnoText("write error", errno));
        if (done == 0) return fail(errnoText("write error", EIO));
        m_size += static_cast<unsigned long long>(done);
        while (at < iov.size() && static_cast<size_t>(done) >= iov[at].iov_len) done -= iov[at++].iov_len;
        if (done > 0) {
            iov[at].iov_base = static_cast<uint8_t*>(iov[at].iov_base) + done;
            iov[at].iov_len -= static_cast<size_t>(done);
        }
    }
    return true;
}

bool StagedFile::writeAt(const void* data, size_t bytes, off_t at) {
    if (!ok()) return false;
    if (at < 0 || static_cast<unsigned long long>(at) + bytes > m_size)
        return fail("write error: outside what was written");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(m_fd, p, bytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(errnoText("write error", n < 0 ? errno : EIO));
        p += n;
        at += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool StagedFile::finish() {
    if (m_fd < 0) return fail("write error: the file is not open");
    struct stat st {};
    // No sync to the disk: every write's answer, the size and the close are checked, which is what tells
    // a full disk here; the tools' files are the work of one conversion, rebuilt by the next, and the
    // program that delivers a movie to the user syncs its own copy. A sync per output cost a third of a
    // conversion's time.
    if (ok() && ::fstat(m_fd, &st) != 0) fail(errnoText("write error", errno));
    if (ok() && static_cast<unsigned long long>(st.st_size) != m_size)
        fail("write error: the file holds " + std::to_string(st.st_size) + " bytes, not the " +
             std::to_string(m_size) + " written");
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) fail(errnoText("write error", errno));
    return ok();
}

bool StagedFile::commit(bool replace) {
    if (!finish()) {
        discard();
        return false;
    }
    if (replace) {
        if (std::rename(m_path.c_str(), m_target.c_str()) != 0) fail(errnoText("cannot create", errno));
    } else if (::link(m_path.c_str(), m_target.c_str()) != 0) {
        fail(errno == EEXIST ? std::string("already exists, not replaced")
                             : errnoText("cannot create", errno));
    } else {
        ::unlink(m_path.c_str());
    }
    if (!ok()) {
        discard();
        return false;
    }
    m_path.clear();
    return true;
}

void StagedFile::discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_path.empty()) ::unlink(m_path.c_str());
    m_path.clear();
}

int openRegular(const std::string& path, std::string& err) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return err = errnoText("cannot open", errno), -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        err = "not a regular file";
        return -1;
    }
    return fd;
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& err) {
    const int fd = openRegular(path, err);
    if (fd < 0) return false;
    std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    struct stat st {};
    if (::fstat(fd, &st) != 0) return err = errnoText("cannot read", errno), false;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        return err = "too large (" + std::to_string(st.st_size) + " bytes, at most " +
                     std::to_string(maxBytes) + ")",
               false;
    data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return err = errnoText("cannot read", errno), false;
        if (n == 0) return err = "cannot read: the file became shorter", false;
        got += static_cast<size_t>(n);
    }
    // A file that grew while it was read is not what was measured.
    uint8_t more = 0;
    if (::read(fd, &more, 1) > 0) return err = "cannot read: the file grew while it was read", false;
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    const bool ea = ::stat(a.c_str(), &sa) == 0, eb = ::stat(b.c_str(), &sb) == 0;
    if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb) {
        // One exists: it is the other only when the other's name leads to it (a dangling link does not).
        return false;
    }
    auto resolved = [](const std::string& p) {
        char buf[PATH_MAX];
        const std::string folder = folderOf(p);
        return ::realpath(folder.c_str(), buf) ? std::string(buf) + "/" + baseOf(p) : p;
    };
    return resolved(a) == resolved(b);
}

bool outputIsNotInput(const char* tool, const std::string& output, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        if (input.empty() || !sameFile(output, input)) continue;
        std::fprintf(stderr, "%s: %s: is also an input (%s), not replaced\n", tool, output.c_str(),
                     input.c_str());
        return false;
    }
    return true;
}

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace convkit
