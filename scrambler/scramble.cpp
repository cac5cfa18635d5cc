// vexel's run: copy the input through ScrambleByte into a staging file beside "temp", put it in place of
// "temp" only once it is completely written, and delete the input after that, so no failure loses the only
// copy of the data: neither the input nor an earlier "temp" (which may be the scrambled copy of a deleted
// input).
#include "scrambler/scramble.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace vexel {
namespace {

const char* const kUsageLine = "need to input source.mpg~~";
constexpr size_t kChunkSize = 64 * 1024;  // the output is the same as byte-at-a-time, only faster

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }  // error paths only; see closeWritten
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Which file a descriptor or a path names.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

// Opens the input for reading when it is a regular file (a link to one counts, as it reads like one), and
// only then: a device, a FIFO or a socket is never read, and so never deleted afterwards. The check is made
// on the open descriptor, so the path cannot be swapped between the check and the reading; the path is
// looked at first only so that nothing but a regular file is ever opened, since opening a device can
// itself do something (and opening a FIFO waits for a writer).
FilePtr openRegularFile(const std::string& path, FileId* id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    *id = {st.st_dev, st.st_ino};
    FilePtr file(::fdopen(fd, "rb"));
    if (!file) ::close(fd);
    return file;
}

// What the input's path names when it is about to be deleted.
enum class InputNow { TheFileRead, Gone, AnotherFile };

// The path is deleted, not the file read: a file moved onto the name while the copy was made would be lost
// in its place. So the name is looked at again right before the deletion.
InputNow inputNow(const std::string& path, const FileId& read) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return InputNow::Gone;
    return FileId{st.st_dev, st.st_ino} == read ? InputNow::TheFileRead : InputNow::AnotherFile;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// False when either is missing.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Whether "temp" could be written, asked without touching it. A read-only "temp" counts as not creatable,
// as it would when it was written in place.
bool tempCreatable(const std::string& inputPath, const std::string& tempPath) {
    // Replacing the input itself would lose it when the input is deleted at the end.
    if (sameFile(inputPath, tempPath) || isFolder(tempPath)) return false;
    if (exists(tempPath) && access(tempPath.c_str(), W_OK) != 0) return false;
    return access(folderOf(tempPath).c_str(), W_OK) == 0;
}

// The file the copy is written to before it replaces "temp". One the run made is removed unless it has
// been put in place; one the caller named is the caller's.
class Staging {
public:
    explicit Staging(const Files& files) {
        if (!files.stagingPath.empty()) {
            m_path = files.stagingPath;
            m_file.reset(std::fopen(m_path.c_str(), "wb"));
            return;
        }
        std::string name = files.tempPath + ".XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) return;
        m_path = name;
        m_owned = true;
        // mkstemp makes the file private; "temp" gets the permissions a newly created file would have.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        m_file.reset(fdopen(fd, "wb"));
        if (!m_file) close(fd);
    }
    ~Staging() {
        m_file.reset();
        if (m_owned) std::remove(m_path.c_str());
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    std::FILE* file() const { return m_file.get(); }
    FilePtr release() { return std::move(m_file); }

    // Puts the closed copy in place of target.
    bool moveTo(const std::string& target) {
        if (std::rename(m_path.c_str(), target.c_str()) != 0) return false;
        m_owned = false;
        return true;
    }

private:
    std::string m_path;
    bool m_owned = false;
    FilePtr m_file;
};

// Closes a written file and tells whether every byte reached it: buffered data can still fail on flush,
// and a full disk can still show on sync.
bool closeWritten(FilePtr file) {
    std::FILE* f = file.release();
    bool ok = std::fflush(f) == 0;
    if (ok && fsync(fileno(f)) != 0 && errno != EINVAL) ok = false;  // EINVAL: a file that cannot be synced
    return std::fclose(f) == 0 && ok;
}

// Scrambles input into temp; false after the first failed read or write, with the message printed.
bool copyScrambled(std::FILE* input, const std::string& inputPath, std::FILE* temp,
                   const std::string& tempPath, std::ostream& out) {
    std::vector<unsigned char> buffer(kChunkSize);
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), input);
        for (size_t i = 0; i < n; ++i) buffer[i] = ScrambleByte(buffer[i]);
        if (n > 0 && std::fwrite(buffer.data(), 1, n, temp) != n) {
            out << "Couldn't write " << tempPath << '\n';
            return false;
        }
        if (n < buffer.size()) {
            if (!std::ferror(input)) return true;
            out << "Couldn't read " << inputPath << '\n';
            return false;
        }
    }
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, const Files& files) {
    if (args.size() != 1) {
        out << kUsageLine << '\n';
        return kUsage;
    }
    const std::string& inputPath = args[0];

    // The input is opened before anything is created, so a wrong argument leaves every file as it was.
    FileId inputId;
    FilePtr input = openRegularFile(inputPath, &inputId);
    if (!input) out << "Couldn't open " << inputPath << '\n';
    bool tempOk = tempCreatable(inputPath, files.tempPath);
    std::unique_ptr<Staging> staging;
    if (input && tempOk) {
        staging = std::make_unique<Staging>(files);
        tempOk = staging->file() != nullptr;
    }
    if (!tempOk) out << "Couldn't create " << files.tempPath << '\n';
    if (!input || !tempOk) return kOpenFailed;

    if (!copyScrambled(input.get(), inputPath, staging->file(), files.tempPath, out)) return kCopyFailed;
    input.reset();  // only read from: nothing of it can be lost on close
    if (!closeWritten(staging->release()) || !staging->moveTo(files.tempPath)) {
        out << "Couldn't write " << files.tempPath << '\n';
        return kCopyFailed;
    }

    switch (inputNow(inputPath, inputId)) {
        case InputNow::TheFileRead:
            break;
        case InputNow::Gone:
            return kDeleteFailed;  // nothing left to delete; "temp" holds the copy
        case InputNow::AnotherFile:
            out << "Kept " << inputPath << ": another file took its name while it was scrambled\n";
            return kDeleteFailed;
    }
    const bool removed = files.removeFile ? files.removeFile(inputPath) : std::remove(inputPath.c_str()) == 0;
    return removed ? kDone : kDeleteFailed;
}

}  // namespace vexel
