// vexel: the byte mapping, the built program in temporary folders (also under a file-size limit and without
// root's rights to read anything), the built program traced at chosen system calls (a file moved onto the
// input's name part-way, a full disk reported at sync or close), and failures reached through the core run
// with an injected staging file or delete.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <sstream>

#include "filefaults.h"
#include "scrambler/scramble.h"
#include "testenv.h"

namespace {

const char* const kUsageOutput = "need to input source.mpg~~\n";

QByteArray scrambled(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (char& c : out) c = static_cast<char>(vexel::ScrambleByte(static_cast<uint8_t>(c)));
    return out;
}

QByteArray unscrambled(const QByteArray& bytes) {
    std::array<uint8_t, 256> inverse{};
    for (int b = 0; b < 256; ++b)
        inverse[vexel::ScrambleByte(static_cast<uint8_t>(b))] = static_cast<uint8_t>(b);
    QByteArray out = bytes;
    for (char& c : out) c = static_cast<char>(inverse[static_cast<uint8_t>(c)]);
    return out;
}

QByteArray allByteValues(int repeats) {
    QByteArray bytes;
    for (int r = 0; r < repeats; ++r)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>((b + r) & 0xFF);
    return bytes;
}

TEST(ScrambleByte, IsABijectionThatChangesTheData) {
    std::array<bool, 256> seen{};
    int unchanged = 0;
    for (int b = 0; b < 256; ++b) {
        const uint8_t s = vexel::ScrambleByte(static_cast<uint8_t>(b));
        EXPECT_FALSE(seen[s]) << "two bytes map to " << int(s);
        seen[s] = true;
        unchanged += s == b;
    }
    EXPECT_LT(unchanged, 8);  // a scrambler that leaves most bytes alone scrambles nothing
    const QByteArray data = allByteValues(3);
    EXPECT_EQ(unscrambled(scrambled(data)), data);
}

// Copies scrambled by one build must be readable by every other, so the mapping is pinned.
TEST(ScrambleByte, MappingIsFixed) {
    const struct {
        uint8_t in, out;
    } cases[] = {{0x00, 0x11}, {0xFF, 0xEE}, {0x5A, 0xC3}, {0x01, 0x19}, {0x80, 0x15}};
    for (const auto& c : cases) EXPECT_EQ(vexel::ScrambleByte(c.in), c.out) << "byte " << int(c.in);
}

// ---- The built program ----

class Vexel : public ::testing::Test {
protected:
    int run(const QStringList& args, QByteArray* out) {
        return testenv::runProgram(testenv::builtAppDir() + "/vexel", args, m_dir.path(), out);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    bool write(const QString& name, const QByteArray& bytes) { return testenv::writeFile(path(name), bytes); }

    QTemporaryDir m_dir;
};

TEST_F(Vexel, WrongArgumentCountPrintsUsageAndTouchesNothing) {
    ASSERT_TRUE(write("a.mpg", "abc"));
    for (const QStringList& args : {QStringList(), QStringList({"a.mpg", "a.mpg"})}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QByteArray out;
        EXPECT_EQ(run(args, &out), vexel::kUsage);
        EXPECT_EQ(out, kUsageOutput);
        EXPECT_FALSE(QFile::exists(path("temp")));
        EXPECT_EQ(testenv::readFile(path("a.mpg")), "abc");
    }
}

// vexel takes no options: its one argument is always the file to scramble, whatever it looks like.
TEST_F(Vexel, AnArgumentNamedLikeAnOptionIsTheFileToScramble) {
    for (const char* name : {"--help", "--version", "-h"}) {
        SCOPED_TRACE(name);
        const QByteArray data = allByteValues(2);
        ASSERT_TRUE(write(name, data));
        QFile::remove(path("temp"));
        QByteArray out;
        EXPECT_EQ(run({name}, &out), vexel::kDone);
        EXPECT_EQ(out, "");
        EXPECT_FALSE(QFile::exists(path(name)));
        EXPECT_EQ(testenv::readFile(path("temp")), scrambled(data));
    }
}

TEST_F(Vexel, WritesScrambledCopyAndDeletesTheInput) {
    const struct {
        const char* name;
        QString input;
        QByteArray bytes;
    } cases[] = {
        {"every byte value", "movie.mpg", allByteValues(300)},
        {"path with blanks", "my movies/a b.mpg", "some data"},
        {"empty input", "empty.mpg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write(c.input, c.bytes));
        QByteArray out;
        EXPECT_EQ(run({c.input}, &out), vexel::kDone);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(QFile::exists(path("temp")));
        const QByteArray temp = testenv::readFile(path("temp"));
        EXPECT_EQ(temp, scrambled(c.bytes));
        EXPECT_EQ(unscrambled(temp), c.bytes);
        EXPECT_FALSE(QFile::exists(path(c.input)));
    }
}

TEST_F(Vexel, SecondRunReplacesTemp) {
    ASSERT_TRUE(write("long.mpg", QByteArray(5000, 'x')));
    ASSERT_TRUE(write("short.mpg", "yz"));
    EXPECT_EQ(run({"long.mpg"}, nullptr), vexel::kDone);
    EXPECT_EQ(run({path("short.mpg")}, nullptr), vexel::kDone);
    EXPECT_EQ(testenv::readFile(path("temp")), scrambled("yz"));
}

// Runs the built program in dir. A file-size limit makes every write past that size fail, as a full disk
// would. Unprivileged drops the rights that let root read any file, so a file without read permission is
// unreadable to the program whoever runs the tests.
struct Limits {
    rlim_t fileSize = RLIM_INFINITY;
    bool unprivileged = false;
};

int runVexelIn(const QString& dir, const QStringList& args, const Limits& limits, QByteArray* out,
               int timeoutMs = 120000) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setChildProcessModifier([limits] {
        const rlimit size{limits.fileSize, limits.fileSize};
        if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(125);
        if (limits.unprivileged && geteuid() == 0 &&
            (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
             prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
            _exit(125);
    });
    p.start(testenv::builtAppDir() + "/vexel", args);
    if (!p.waitForStarted()) return -1000;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1001;  // still running: it would never have ended
    }
    *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1000;
}

// An existing temp may be the only copy of an earlier input that vexel deleted: a run that does not
// complete leaves it, the input and the folder exactly as they were.
TEST_F(Vexel, FailedRunKeepsInputAndExistingTemp) {
    const QByteArray big = allByteValues(40);  // 10 KiB
    const struct {
        const char* name;
        QString input;
        bool tempIsFolder;
        Limits limits;
        int status;
        QByteArray output;
    } cases[] = {
        {"missing input", "none.mpg", false, {}, vexel::kOpenFailed, "Couldn't open none.mpg\n"},
        {"input is a folder", "folder", false, {}, vexel::kOpenFailed, "Couldn't open folder\n"},
        {"unreadable input",
         "locked.mpg",
         false,
         {RLIM_INFINITY, true},
         vexel::kOpenFailed,
         "Couldn't open locked.mpg\n"},
        {"missing file named like an option",
         "--help",
         false,
         {},
         vexel::kOpenFailed,
         "Couldn't open --help\n"},
        {"temp not creatable", "a.mpg", true, {}, vexel::kOpenFailed, "Couldn't create temp\n"},
        {"both", "none.mpg", true, {}, vexel::kOpenFailed, "Couldn't open none.mpg\nCouldn't create temp\n"},
        // Creating temp would empty the input before it is read.
        {"input is temp itself", "temp", false, {}, vexel::kOpenFailed, "Couldn't create temp\n"},
        {"disk full part-way", "big.mpg", false, {4096, false}, vexel::kCopyFailed, "Couldn't write temp\n"},
        {"disk full at once", "big.mpg", false, {0, false}, vexel::kCopyFailed, "Couldn't write temp\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(testenv::writeFile(dir.filePath("a.mpg"), "abc"));
        ASSERT_TRUE(testenv::writeFile(dir.filePath("big.mpg"), big));
        ASSERT_TRUE(testenv::writeFile(dir.filePath("locked.mpg"), "secret"));
        ASSERT_TRUE(QFile::setPermissions(dir.filePath("locked.mpg"), QFileDevice::WriteOwner));
        ASSERT_TRUE(QDir(dir.path()).mkpath("folder/inside"));
        if (c.tempIsFolder) {
            ASSERT_TRUE(QDir(dir.path()).mkdir("temp"));
        } else {
            ASSERT_TRUE(testenv::writeFile(dir.filePath("temp"), "old"));
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

        QByteArray out;
        EXPECT_EQ(runVexelIn(dir.path(), {c.input}, c.limits, &out), c.status);
        EXPECT_EQ(out, c.output);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        EXPECT_EQ(testenv::readFile(dir.filePath("a.mpg")), "abc");
        EXPECT_EQ(testenv::readFile(dir.filePath("big.mpg")), big);
        EXPECT_TRUE(QDir(dir.filePath("folder/inside")).exists());
        if (c.tempIsFolder) {
            EXPECT_TRUE(QDir(dir.filePath("temp")).exists());
        } else {
            EXPECT_EQ(testenv::readFile(dir.filePath("temp")), "old");
        }
        QFile::setPermissions(dir.filePath("locked.mpg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(testenv::readFile(dir.filePath("locked.mpg")), "secret");
    }
}

TEST_F(Vexel, ReplacedTempKeepsTheUsualPermissions) {
    ASSERT_TRUE(write("a.mpg", "abc"));
    QByteArray out;
    EXPECT_EQ(runVexelIn(m_dir.path(), {"a.mpg"}, {}, &out), vexel::kDone);
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path("temp")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Only a regular file is scrambled and deleted. A device node would be deleted (or, read without end, fill
// the disk), a FIFO would wait for ever for a writer; each is refused before anything is created, within a
// few seconds. Device nodes need the right to make them, so they are made where that is given.
TEST_F(Vexel, InputThatIsNotARegularFileIsRefusedAndKept) {
    const bool canMakeDevices =
        ::mknod(QFile::encodeName(path("probe")).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    QFile::remove(path("probe"));
    const QByteArray link = QFile::encodeName(path("to-zero"));
    ASSERT_EQ(::symlink("/dev/zero", link.constData()), 0);
    const struct {
        const char* name;
        mode_t type;
        dev_t device;
    } cases[] = {
        {"fifo", S_IFIFO, 0},
        {"socket", S_IFSOCK, 0},
        {"to-zero", 0, 0},  // a link to an endless device
        {"mynull", S_IFCHR, makedev(1, 3)},
        {"myzero", S_IFCHR, makedev(1, 5)},
        {"myloop", S_IFBLK, makedev(7, 0)},
    };
    int socketFd = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray name = QFile::encodeName(path(c.name));
        if (c.type == S_IFIFO) {
            ASSERT_EQ(::mkfifo(name.constData(), 0666), 0);
        } else if (c.type == S_IFSOCK) {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            ASSERT_LT(size_t(name.size()), sizeof addr.sun_path);
            std::copy(name.begin(), name.end(), addr.sun_path);
            ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        } else if (c.type != 0) {
            if (!canMakeDevices) continue;
            ASSERT_EQ(::mknod(name.constData(), c.type | 0666, c.device), 0);
        }
        ASSERT_TRUE(write("temp", "old"));
        const QString before =
            QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).join('|');

        QByteArray out;
        EXPECT_EQ(runVexelIn(m_dir.path(), {c.name}, {}, &out, 10000), vexel::kOpenFailed);
        EXPECT_EQ(out, QByteArray("Couldn't open ") + c.name + "\n");
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).join('|'),
                  before);
        EXPECT_EQ(testenv::readFile(path("temp")), "old");
        struct stat st {};
        EXPECT_EQ(::lstat(name.constData(), &st), 0);
    }
    if (socketFd >= 0) ::close(socketFd);
    if (!canMakeDevices)
        GTEST_SKIP() << "device nodes cannot be made here; the FIFO, socket and link were checked";
}

// A link to a regular file reads like the file: the copy is made and the link, the name given, is deleted;
// the file it pointed to stays.
TEST_F(Vexel, LinkToARegularFileIsScrambledAndOnlyTheLinkDeleted) {
    ASSERT_TRUE(write("movie.mpg", "abc"));
    ASSERT_EQ(::symlink("movie.mpg", QFile::encodeName(path("link.mpg")).constData()), 0);
    QByteArray out;
    EXPECT_EQ(runVexelIn(m_dir.path(), {"link.mpg"}, {}, &out, 10000), vexel::kDone);
    EXPECT_EQ(out, "");
    EXPECT_EQ(testenv::readFile(path("temp")), scrambled("abc"));
    EXPECT_FALSE(QFileInfo(path("link.mpg")).isSymLink());
    EXPECT_EQ(testenv::readFile(path("movie.mpg")), "abc");
}

// ---- The built program traced: a moment inside the run, and answers of the kernel ----

// A system call of the traced program, as it entered the kernel.
struct Syscall {
    long number = -1;
    QString file;  // the file its first argument names when taken as a descriptor; "" when none
};

// What a test does inside a traced run. onEntry runs while a call waits to enter the kernel; failWith gives
// the errno a call returns in place of its own answer (0 keeps the answer), for what a full disk reports
// after the writes were taken (at sync or at close) and a file-size limit cannot show.
struct Trace {
    std::function<void(const Syscall&)> onEntry;
    std::function<int(const Syscall&)> failWith;
};

// The file a traced program's descriptor names, "" when it names none.
QString fileOfDescriptor(pid_t pid, unsigned long long fd) {
    if (fd > 1u << 20) return QString();
    return QFileInfo(QString("/proc/%1/fd/%2").arg(pid).arg(fd)).symLinkTarget();
}

bool isCall(const Syscall& call, std::initializer_list<long> numbers) {
    return std::find(numbers.begin(), numbers.end(), call.number) != numbers.end();
}

// Runs the built vexel in dir under ptrace, stopping it at every system call, so that a test acts at one
// exact point of the run whatever the machine's load. The exit status as the program returned it
// (-1 stays -1); -1000 and below when the run could not be traced to its end.
int runVexelTraced(const QString& dir, const QStringList& args, const Trace& trace, QByteArray* out) {
#if !defined(__x86_64__)
    (void)dir, (void)args, (void)trace, (void)out;
    return -1000;
#else
    QTemporaryFile output;
    if (!output.open()) return -1000;
    const QByteArray program = QFile::encodeName(testenv::builtAppDir() + "/vexel");
    const QByteArray workDir = QFile::encodeName(dir);
    std::vector<QByteArray> argBytes{program};
    for (const QString& a : args) argBytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The leak check stops the program's threads through ptrace, which a traced program cannot give it; the
    // untraced runs above check for leaks.
    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("ASAN_OPTIONS=")) envBytes.emplace_back(*e);
    envBytes.push_back("ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":detect_leaks=0");
    std::vector<char*> envp;
    for (QByteArray& e : envBytes) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int outFd = output.handle();

    const pid_t pid = ::fork();
    if (pid < 0) return -1000;
    if (pid == 0) {
        if (::chdir(workDir.constData()) != 0 || ::dup2(outFd, 1) < 0 || ::dup2(outFd, 2) < 0 ||
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(125);
        ::raise(SIGSTOP);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(126);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1000;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    Syscall call;
    int deliver = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver) != 0) return -1000;
        deliver = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1000;
        if (WIFEXITED(status)) break;
        if (WIFSIGNALED(status)) return -1000 - WTERMSIG(status);
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // The stop after exec is the tracer's own; any other signal is the program's.
            if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) deliver = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) return -1000;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            call = {long(info.entry.nr), fileOfDescriptor(pid, info.entry.args[0])};
            if (trace.onEntry) trace.onEntry(call);
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && call.number >= 0) {
            const int error = trace.failWith ? trace.failWith(call) : 0;
            if (error != 0) {
                user_regs_struct regs{};
                if (::ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) return -1000;
                regs.rax = static_cast<unsigned long long>(-static_cast<long long>(error));
                if (::ptrace(PTRACE_SETREGS, pid, nullptr, &regs) != 0) return -1000;
            }
            call.number = -1;
        }
    }
    *out = testenv::readFile(output.fileName());
    return static_cast<signed char>(WEXITSTATUS(status));
#endif
}

class VexelTraced : public Vexel {
protected:
    void SetUp() override {
#if !defined(__x86_64__)
        GTEST_SKIP() << "the tracer reads and sets the registers of x86-64 only";
#endif
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("movies"));
        m_folder = QFileInfo(m_dir.path()).canonicalFilePath();
    }
    // A file directly in the folder the run works in: "temp" or the copy on its way to it.
    bool isOutput(const Syscall& call) const {
        return !call.file.isEmpty() && QFileInfo(call.file).path() == m_folder;
    }
    QStringList entries(const QString& folder) const {
        return QDir(path(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QString m_folder;
    const QStringList kBesideTemp = {"temp.part", "temp.tmp", "temp~", ".temp", "temp.XXXXXX"};
};

// The name given is what is deleted, not the file that was read: a file moved onto that name while the
// copy is made would be deleted in its place. It is kept and the run says so, with the status of a
// deletion that failed; "temp" holds the copy of the file that was read.
TEST_F(VexelTraced, FileMovedOntoTheInputsNameWhileItRunsIsKept) {
    const QByteArray original = allByteValues(1000);  // several reads long
    const QByteArray other = "the user's other file";
    const struct {
        const char* name;
        std::initializer_list<long> when;  // the first of these calls, as it enters the kernel
        bool onInput;                      // only when it works on the input's descriptor
        bool otherMovedIn;                 // else the input is moved away and nothing takes its name
        int status;
        const char* output;
    } cases[] = {
        {"while the input is read",
         {SYS_read},
         true,
         true,
         vexel::kDeleteFailed,
         "Kept movies/in.mpg: another file took its name while it was scrambled\n"},
        {"once the copy is written, as it is put in place",
         {SYS_rename, SYS_renameat, SYS_renameat2},
         false,
         true,
         vexel::kDeleteFailed,
         "Kept movies/in.mpg: another file took its name while it was scrambled\n"},
        {"input moved away while it is read", {SYS_read}, true, false, vexel::kDeleteFailed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write("movies/in.mpg", original));
        ASSERT_TRUE(write("other.mpg", other));
        for (const QString& name : kBesideTemp) ASSERT_TRUE(write(name, name.toUtf8()));
        const QString input = QFileInfo(path("movies/in.mpg")).canonicalFilePath();
        bool moved = false;
        Trace trace;
        trace.onEntry = [&](const Syscall& call) {
            if (moved || !isCall(call, c.when)) return;
            if (c.onInput && call.file != input) return;
            moved = true;
            if (c.otherMovedIn) {
                ASSERT_EQ(::rename(QFile::encodeName(path("other.mpg")).constData(),
                                   QFile::encodeName(input).constData()),
                          0);
            } else {
                ASSERT_EQ(::rename(QFile::encodeName(input).constData(),
                                   QFile::encodeName(path("away.mpg")).constData()),
                          0);
            }
        };
        QByteArray out;
        EXPECT_EQ(runVexelTraced(m_dir.path(), {"movies/in.mpg"}, trace, &out), c.status);
        EXPECT_TRUE(moved);
        EXPECT_EQ(out, c.output);
        EXPECT_EQ(testenv::readFile(path("temp")), scrambled(original));
        if (c.otherMovedIn) {
            EXPECT_EQ(testenv::readFile(path("movies/in.mpg")), other);
        } else {
            EXPECT_EQ(testenv::readFile(path("away.mpg")), original);
            QFile::remove(path("away.mpg"));
        }
        EXPECT_EQ(entries("movies"), c.otherMovedIn ? QStringList({"in.mpg"}) : QStringList());
        for (const QString& name : kBesideTemp) EXPECT_EQ(testenv::readFile(path(name)), name.toUtf8());
        QFile::remove(path("movies/in.mpg"));
    }
}

// A full disk shows at whichever step of writing the copy first meets it: the write, the flush of the
// buffered end, or, on file systems that take writes first and place them later, the sync or the close.
// Each is a failed run with a message, the input and an existing "temp" are kept, and nothing is left.
TEST_F(VexelTraced, FullDiskAtAnyStepOfWritingTheCopyKeepsEverything) {
    const struct {
        const char* name;
        QByteArray input;
        qint64 fileSizeLimit;                 // -1: none
        std::initializer_list<long> refused;  // calls on the copy that answer "no space left"
    } cases[] = {
        {"a write refused part-way", allByteValues(40), 4096, {}},
        {"the buffered end refused at the flush", QByteArray(100, 'x'), 50, {}},
        {"the sync reports the disk full", QByteArray(100, 'x'), -1, {SYS_fsync, SYS_fdatasync}},
        {"the close reports the disk full", QByteArray(100, 'x'), -1, {SYS_close}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write("movies/in.mpg", c.input));
        ASSERT_TRUE(write("temp", "old"));
        // Files of the user's beside "temp", named as a copy on its way might be.
        for (const QString& name : kBesideTemp) ASSERT_TRUE(write(name, name.toUtf8()));
        const QStringList before = entries(".");
        int refusals = 0;
        Trace trace;
        trace.failWith = [&](const Syscall& call) {
            if (!isCall(call, c.refused) || !isOutput(call)) return 0;
            ++refusals;
            return ENOSPC;
        };
        QByteArray out;
        int status = 0;
        {
            std::unique_ptr<testenv::FileSizeLimit> limit;
            if (c.fileSizeLimit >= 0) limit = std::make_unique<testenv::FileSizeLimit>(c.fileSizeLimit);
            status = runVexelTraced(m_dir.path(), {"movies/in.mpg"}, trace, &out);
        }
        EXPECT_EQ(status, vexel::kCopyFailed);
        EXPECT_EQ(out, "Couldn't write temp\n");
        EXPECT_EQ(refusals > 0, c.refused.size() > 0);
        EXPECT_EQ(testenv::readFile(path("movies/in.mpg")), c.input);
        EXPECT_EQ(testenv::readFile(path("temp")), "old");
        EXPECT_EQ(entries("."), before);
        for (const QString& name : kBesideTemp) EXPECT_EQ(testenv::readFile(path(name)), name.toUtf8());
    }
}

// ---- Failures the file system will not produce on demand, through the core run ----

class VexelRun : public Vexel {
protected:
    VexelRun() {
        m_files.tempPath = path("temp").toStdString();
        m_files.removeFile = [this](const std::string& p) {
            m_removed.push_back(p);
            return m_removeWorks && std::remove(p.c_str()) == 0;
        };
    }
    int runCore(const QString& input) { return vexel::run({input.toStdString()}, m_out, m_files); }

    vexel::Files m_files;
    std::ostringstream m_out;
    std::vector<std::string> m_removed;
    bool m_removeWorks = true;
};

TEST_F(VexelRun, UndeletableInputLeavesCompleteTempAndStatusMinusOne) {
    const QByteArray data = allByteValues(2);
    ASSERT_TRUE(write("in.mpg", data));
    m_removeWorks = false;
    EXPECT_EQ(runCore(path("in.mpg")), vexel::kDeleteFailed);
    EXPECT_EQ(m_out.str(), "");
    EXPECT_EQ(testenv::readFile(path("temp")), scrambled(data));
    EXPECT_EQ(testenv::readFile(path("in.mpg")), data);
}

TEST_F(VexelRun, FailedWriteKeepsTheInputAndTemp) {
    ASSERT_TRUE(write("in.mpg", allByteValues(10)));
    ASSERT_TRUE(write("temp", "old"));
    {
        // Every write fails with "no space left", as on a full disk.
        const filefaults::FullDisk full;
        EXPECT_EQ(runCore(path("in.mpg")), vexel::kCopyFailed);
    }
    EXPECT_EQ(m_out.str(), "Couldn't write " + m_files.tempPath + "\n");
    EXPECT_TRUE(m_removed.empty());
    EXPECT_EQ(testenv::readFile(path("in.mpg")), allByteValues(10));
    EXPECT_EQ(testenv::readFile(path("temp")), "old");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"in.mpg", "temp"}));
}

TEST_F(VexelRun, FailedReadKeepsTheInput) {
    // Opens fine but every read fails: offset 0 of a process's memory is never mapped.
    const QString input = "/proc/self/mem";
    if (!QFile::exists(input)) GTEST_SKIP() << "no /proc";
    EXPECT_EQ(runCore(input), vexel::kCopyFailed);
    EXPECT_EQ(m_out.str(), "Couldn't read /proc/self/mem\n");
    EXPECT_TRUE(m_removed.empty());
}

}  // namespace
