// The file layer against what a disk and the names around a file can do to it: a full disk at a write, at the
// sync and at the close, a file system that cannot link or cannot rename without replacing, a file that grows
// while it is read, and a FIFO, a device or a link to /dev/zero put in place of a file right before it is
// opened.
#include "filesafe/filesafe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "filefaults.h"
#include "testenv.h"

namespace {

using filesafe::Commit;
using filesafe::ReadError;
using filesafe::Sync;

std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Counts of what the layer called during one case.
struct Counted {
    static int& syncs() {
        static int n = 0;
        return n;
    }
};

// A small file system of its own, where this process may mount one; empty otherwise.
class TinyDisk {
public:
    explicit TinyDisk(const QString& at) : m_at(at) {
        QDir().mkpath(at);
        m_mounted = ::mount("tmpfs", local(at).c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TinyDisk() {
        if (m_mounted) ::umount2(local(m_at).c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_at;
    bool m_mounted = false;
};

struct WriteCase {
    const char* what;
    Sync sync;
    Commit how;
    bool targetThere;                              // a file of the target's name is there before the write
    size_t bytes;                                  // what is written
    std::function<void(filefaults::Swap&)> fault;  // swaps calls for the write; may be empty
    bool onTinyDisk;     // written where only 64 KiB fit (skipped where no file system can be mounted)
    bool committed;      // what the commit answers
    const char* reason;  // part of the reason when it fails
    int syncs;           // syncs the layer made, -1: not counted
};

int failWith(int error) {
    return errno = error, -1;
}

const WriteCase kWrites[] = {
    {"full disk at a write", Sync::UserFile, Commit::Replace, true, 300 * 1024,
     [](filefaults::Swap& s) { filefaults::FullDisk::install(s, 100000); }, false, false, "No space left",
     -1},
    {"full disk at the sync", Sync::UserFile, Commit::Replace, true, 20000,
     [](filefaults::Swap& s) { s.calls().fsync = [](int) { return failWith(ENOSPC); }; }, false, false,
     "No space left", -1},
    {"full disk at the close", Sync::WorkFile, Commit::Replace, true, 20000,
     [](filefaults::Swap& s) {
         s.calls().close = [](int fd) {
             filesafe::sys::real().close(fd);
             return failWith(ENOSPC);
         };
     },
     false, false, "No space left", -1},
    {"a full file system",
     Sync::WorkFile,
     Commit::Replace,
     false,
     200 * 1024,
     {},
     true,
     false,
     "No space left",
     -1},
    {"a file the user keeps is synced once",
     Sync::UserFile,
     Commit::Replace,
     true,
     20000,
     {},
     false,
     true,
     "",
     1},
    {"a work file is not synced", Sync::WorkFile, Commit::Replace, true, 20000, {}, false, true, "", 0},
    {"no replace: a file took the name meanwhile",
     Sync::WorkFile,
     Commit::NoReplace,
     true,
     100,
     {},
     false,
     false,
     "already exists",
     -1},
    {"no replace on a file system without hard links", Sync::WorkFile, Commit::NoReplace, false, 100,
     [](filefaults::Swap& s) { s.calls().link = [](const char*, const char*) { return failWith(EPERM); }; },
     false, true, "", -1},
    {"no replace on a file system without a rename that refuses", Sync::WorkFile, Commit::NoReplace, false,
     100,
     [](filefaults::Swap& s) {
         s.calls().renameNoReplace = [](const char*, const char*) { return failWith(EINVAL); };
     },
     false, true, "", -1},
    {"no replace whose staging name cannot be removed", Sync::WorkFile, Commit::NoReplace, false, 100,
     [](filefaults::Swap& s) {
         s.calls().renameNoReplace = [](const char*, const char*) { return failWith(EINVAL); };
         // The first removal fails; the clean-up after it works.
         s.calls().unlink = [](const char* path) {
             static int calls = 0;
             return ++calls == 1 ? failWith(EBUSY) : filesafe::sys::real().unlink(path);
         };
     },
     false, false, "Device or resource busy", -1},
};

TEST(FileSafe, AWriteLeavesTheWholeNewFileOrTheOldOneAndNothingElse) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TinyDisk disk(dir.filePath("tiny"));
        if (c.onTinyDisk && !disk.mounted()) {
            std::printf("[ skipped  ] %s: no file system can be mounted here\n", c.what);
            continue;
        }
        const QString folder = c.onTinyDisk ? dir.filePath("tiny") : dir.path();
        const QString target = folder + "/movie.mpg";
        const QByteArray old = "the user's movie";
        if (c.targetThere) {
            ASSERT_TRUE(testenv::writeFile(target, old));
        }
        // Files of the user's that merely look like staging files.
        ASSERT_TRUE(testenv::writeFile(target + ".part", "download"));
        ASSERT_TRUE(testenv::writeFile(target + ".abcdef.part", "another"));
        const QStringList before = entries(folder);
        const std::string bytes = pattern(c.bytes);

        bool committed = false;
        std::string error;
        Counted::syncs() = 0;
        {
            filefaults::Swap full;
            full.calls().fsync = [](int fd) {
                ++Counted::syncs();
                return filesafe::sys::real().fsync(fd);
            };
            if (c.fault) c.fault(full);
            filesafe::StagedFile file(c.sync);
            ASSERT_TRUE(file.open(local(target))) << file.error();
            // Written in pieces, as the tools write, each answer unchecked: the commit must tell.
            for (size_t at = 0; at < bytes.size(); at += 7000)
                file.write(bytes.data() + at, std::min<size_t>(7000, bytes.size() - at));
            committed = file.commit(c.how);
            error = file.error();
        }
        EXPECT_EQ(committed, c.committed) << error;
        if (c.syncs >= 0) {
            EXPECT_EQ(Counted::syncs(), c.syncs);
        }
        if (!c.committed) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            if (c.targetThere) {
                EXPECT_EQ(testenv::readFile(target), old);
            } else {
                EXPECT_FALSE(QFile::exists(target));
            }
            EXPECT_EQ(entries(folder), before);
        } else {
            EXPECT_TRUE(testenv::readFile(target) == QByteArray::fromStdString(bytes));
            QStringList after = before;
            if (!c.targetThere) after = (after << "movie.mpg"), after.sort();
            EXPECT_EQ(entries(folder), after);
        }
        EXPECT_EQ(testenv::readFile(target + ".part"), "download");
    }
}

// The permissions a new file gets, or the replaced file's, never the staging file's private ones; the umask
// is left as it is.
TEST(FileSafe, ACommittedFileHasTheUsualPermissions) {
    QTemporaryDir dir;
    const mode_t mask = ::umask(027);
    const std::string fresh = local(dir.filePath("fresh")), kept = local(dir.filePath("kept"));
    ASSERT_TRUE(testenv::writeFile(dir.filePath("kept"), "old"));
    ASSERT_EQ(::chmod(kept.c_str(), 0604), 0);
    for (const std::string& name : {fresh, kept}) {
        filesafe::StagedFile f(Sync::WorkFile);
        ASSERT_TRUE(f.open(name) && f.write("new", 3) && f.commit()) << f.error();
    }
    const mode_t now = ::umask(mask);
    EXPECT_EQ(now, 027u);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// The staging name is longer than its target's; the longest name a folder holds is written all the same.
TEST(FileSafe, TheLongestNameAFolderHoldsIsWritten) {
    QTemporaryDir dir;
    for (const QString& name : {QString(251, 'y') + ".wav", QString(125, QChar(0x00FC)) + ".wav"}) {
        const std::string target = local(dir.filePath(name));
        filesafe::StagedFile f(Sync::WorkFile);
        ASSERT_TRUE(f.open(target) && f.write("new", 3) && f.commit()) << f.error();
        EXPECT_EQ(testenv::readFile(dir.filePath(name)), "new");
        EXPECT_EQ(entries(dir.path()), QStringList{name});
        QFile::remove(dir.filePath(name));
    }
}

// A write in place (a header completed at the end) that the disk takes a few bytes at a time is resumed until
// every byte is there, and one the disk refuses says why.
TEST(FileSafe, AWriteInPlaceResumesAfterShortWrites) {
    QTemporaryDir dir;
    const std::string header = pattern(54), body = pattern(4000);
    const struct {
        const char* what;
        ssize_t (*pwrite)(int, const void*, size_t, off_t);
        bool written;
    } cases[] = {
        {"five bytes at a time",
         [](int fd, const void* data, size_t size, off_t at) {
             return filesafe::sys::real().pwrite(fd, data, std::min<size_t>(size, 5), at);
         },
         true},
        {"five bytes, then a full disk",
         [](int fd, const void* data, size_t size, off_t at) -> ssize_t {
             if (at >= 5) return failWith(ENOSPC);
             return filesafe::sys::real().pwrite(fd, data, std::min<size_t>(size, 5), at);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = local(dir.filePath("picture.bmp"));
        std::string why;
        const int fd = filesafe::openWritable(path, O_TRUNC, &why);
        ASSERT_GE(fd, 0) << why;
        ASSERT_EQ(::write(fd, body.data(), body.size()), ssize_t(body.size()));
        errno = 0;
        bool written = false;
        {
            filefaults::Swap swap;
            swap.calls().pwrite = c.pwrite;
            written = filesafe::writeAllAt(fd, header.data(), header.size(), 0);
        }
        const int error = errno;
        ::close(fd);
        EXPECT_EQ(written, c.written);
        if (c.written) {
            EXPECT_TRUE(testenv::readFile(dir.filePath("picture.bmp")) ==
                        QByteArray::fromStdString(header + body.substr(header.size())));
        } else {
            EXPECT_EQ(error, ENOSPC) << "the disk's own reason, not a stale one";
        }
    }
}

// What a path can turn into between a look at it and the open: the read judges what it opened.
enum class Swapped { Nothing, Fifo, Device, LinkToZero };

struct ReadCase {
    const char* what;
    Swapped swapped;   // what takes the file's place right before the open
    size_t fileBytes;  // the regular file's size at first
    bool grows;        // each read makes the file longer
    size_t bound;
    ReadError expected;
};

const ReadCase kReads[] = {
    {"a regular file", Swapped::Nothing, 70000, false, 1 << 20, ReadError::None},
    {"a file of just the bound", Swapped::Nothing, 4096, false, 4096, ReadError::None},
    {"a file larger than the bound", Swapped::Nothing, 4097, false, 4096, ReadError::TooLarge},
    {"a file that grows while it is read", Swapped::Nothing, 1000, true, 1 << 20, ReadError::TooLarge},
    {"a FIFO swapped in before the open", Swapped::Fifo, 1000, false, 1 << 20, ReadError::NotRegular},
    {"a device swapped in before the open", Swapped::Device, 1000, false, 1 << 20, ReadError::NotRegular},
    {"a link to /dev/zero swapped in before the open", Swapped::LinkToZero, 1000, false, 1 << 20,
     ReadError::NotRegular},
};

struct ReadState {
    static std::string& path() {
        static std::string p;
        return p;
    }
    static Swapped& swapped() {
        static Swapped s = Swapped::Nothing;
        return s;
    }
};

bool swapIn(const std::string& path, Swapped kind) {
    if (kind != Swapped::Nothing) ::unlink(path.c_str());
    switch (kind) {
        case Swapped::Nothing:
            return true;
        case Swapped::Fifo:
            return ::mkfifo(path.c_str(), 0666) == 0;
        case Swapped::Device:  // the null device's numbers; a link to it where nodes cannot be made
            return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ||
                   ::symlink("/dev/null", path.c_str()) == 0;
        case Swapped::LinkToZero:
            return ::symlink("/dev/zero", path.c_str()) == 0;
    }
    return false;
}

TEST(FileSafe, AReadTakesOnlyARegularFileWithinTheBound) {
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string path = local(dir.filePath("sound.wav"));
        const std::string bytes = pattern(c.fileBytes);
        ASSERT_TRUE(testenv::writeFile(dir.filePath("sound.wav"), QByteArray::fromStdString(bytes)));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        ASSERT_TRUE(S_ISREG(st.st_mode)) << "what a look before the open sees";

        // Should a FIFO's open wait for a writer, one comes after a while, so that the case fails instead
        // of hanging.
        std::atomic<bool> done{false};
        std::thread rescuer([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (done || c.swapped != Swapped::Fifo) return;
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        });

        std::string out = "stale";
        std::string why;
        ReadError got = ReadError::None;
        QElapsedTimer clock;
        clock.start();
        {
            filefaults::Swap swap;
            ReadState::path() = path;
            ReadState::swapped() = c.swapped;
            swap.calls().open = [](const char* name, int flags, mode_t mode) {
                if (ReadState::path() == name && !swapIn(name, ReadState::swapped())) return failWith(EIO);
                return filesafe::sys::real().open(name, flags, mode);
            };
            if (c.grows)
                swap.calls().read = [](int fd, void* into, size_t size) {
                    const ssize_t n = filesafe::sys::real().read(fd, into, size);
                    // Another 64 KiB at every read, up to 16 MiB: far past the bound.
                    const int w = ::open(ReadState::path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                    struct stat now {};
                    if (w >= 0 && ::fstat(w, &now) == 0 && now.st_size < (16 << 20)) {
                        const std::string more(64 * 1024, 'x');
                        if (::write(w, more.data(), more.size()) < 0) return ssize_t{-1};
                    }
                    if (w >= 0) ::close(w);
                    return n;
                };
            got = filesafe::readRegular(path, c.bound, &out, &why);
        }
        done = true;
        rescuer.join();
        EXPECT_EQ(got, c.expected) << why;
        if (c.expected == ReadError::None) {
            EXPECT_TRUE(out == bytes) << "read " << out.size() << " bytes of " << bytes.size();
        } else {
            EXPECT_TRUE(out.empty());
            EXPECT_FALSE(why.empty());
        }
        EXPECT_LT(clock.elapsed(), 2000) << "the read waited";
    }
}

// One answer to "are these one file" for every program and tool.
TEST(FileSafe, SameFileByDeviceAndInode) {
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return local(dir.filePath(name)); };
    ASSERT_TRUE(testenv::writeFile(dir.filePath("a.wav"), "a"));
    ASSERT_TRUE(testenv::writeFile(dir.filePath("b.wav"), "a"));
    ASSERT_EQ(::link(at("a.wav").c_str(), at("hard.wav").c_str()), 0);
    ASSERT_EQ(::symlink("a.wav", at("soft.wav").c_str()), 0);
    ASSERT_EQ(::symlink("gone.wav", at("dangling.wav").c_str()), 0);
    QDir(dir.path()).mkdir("sub");
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {at("a.wav"), at("a.wav"), true},
        {at("a.wav"), at("hard.wav"), true},
        {at("a.wav"), at("soft.wav"), true},
        {at("a.wav"), at("sub/../a.wav"), true},
        {at("a.wav"), at("b.wav"), false},
        {at("new.wav"), at("sub/../new.wav"), true},  // neither there yet: one name all the same
        {at("new.wav"), at("other.wav"), false},
        {at("a.wav"), at("new.wav"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(filesafe::sameFile(c.a, c.b), c.same);
        EXPECT_EQ(filesafe::sameFile(c.b, c.a), c.same);
    }
}

}  // namespace
