// Child processes in their own process group, waited for through a pidfd (or by polling where the
// kernel has none) and killed as a group, so a tool's own children end with it.
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

// The environment of this process; posix_spawnp passes it unchanged to every program started here.
extern char** environ;

namespace proc {

namespace {

using Clock = std::chrono::steady_clock;

// Returns a descriptor that becomes readable when pid ends, or -1 when the headers or kernel lack
// pidfd_open, in which case wait() checks every few milliseconds instead.
int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<int>(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

// Spawn attributes: own process group, default signal dispositions (the GUI ignores SIGPIPE, a tool
// should not inherit that), nothing blocked.
bool initAttributes(posix_spawnattr_t* attr) {
    if (posix_spawnattr_init(attr) != 0) return false;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A group id of 0 makes the child lead a new group whose id equals its own pid, which is what
    // lets terminate() signal -pid and pid() double as the group id.
    return posix_spawnattr_setflags(
               attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
           posix_spawnattr_setpgroup(attr, 0) == 0 && posix_spawnattr_setsigmask(attr, &none) == 0 &&
           posix_spawnattr_setsigdefault(attr, &all) == 0;
}

}  // namespace

// Kills and reaps a still-running group before closing the pidfd, so neither the child nor the
// descriptor outlives the object.
Process::~Process() {
    if (running()) terminate();
    if (m_pidfd >= 0) ::close(m_pidfd);
}

// Example: "sh -c echo a  b" gives program "sh" and args {"-c", "echo a  b"}, while "cp  x  y"
// gives "cp" and {"x", "y"} because the empty pieces between repeated blanks are dropped. A blank
// line fails with an empty program.
bool Process::splitCommandLine(const QString& commandLine, QString* program, QStringList* args) {
    const QString line = commandLine.trimmed();
    const int blank = line.indexOf(' ');
    *program = blank < 0 ? line : line.left(blank);
    // Cleared before the emptiness check, so a failed split leaves no old arguments behind.
    args->clear();
    if (program->isEmpty()) return false;
    if (blank < 0) return true;
    const QString rest = line.mid(blank + 1);
    // Only a switch directly after the first word counts; a "-c" further on is split like any
    // other word.
    static const QString interpreterSwitch = QStringLiteral("-c ");
    if (rest.startsWith(interpreterSwitch)) {
        *args << QStringLiteral("-c") << rest.mid(interpreterSwitch.size());
    } else {
        *args = rest.split(' ', Qt::SkipEmptyParts);
    }
    return true;
}

bool Process::start(const QString& program, const QStringList& args, const QString& folder, QString* error,
                    const QString& errorFile) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (running()) return fail(QStringLiteral("a program of this record is still running"));

    // argv points into these byte arrays, so words must stay alive and unchanged until
    // posix_spawnp returns.
    std::vector<QByteArray> words;
    words.push_back(QFile::encodeName(program));
    for (const QString& a : args) words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // An empty folder means the caller's current directory, so the chdir action always gets a
    // path.
    const QByteArray dir = QFile::encodeName(folder.isEmpty() ? QDir::currentPath() : folder);
    const QByteArray errorPath = QFile::encodeName(errorFile);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return fail(QStringLiteral("out of memory"));
    // The child changes into dir, reads standard input from /dev/null so it never waits on the
    // terminal, and only with an errorFile writes standard error there with owner-only rights; if
    // any setup step fails, nothing is spawned and ENOMEM is reported.
    const bool ready =
        initAttributes(&attr) && posix_spawn_file_actions_addchdir_np(&actions, dir.constData()) == 0 &&
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
        (errorPath.isEmpty() ||
         posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.constData(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0600) == 0);
    pid_t pid = -1;
    // posix_spawnp searches PATH when argv[0] has no slash and returns an errno value rather than
    // setting errno.
    const int rc = ready ? posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ) : ENOMEM;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return fail(QString::fromLocal8Bit(std::strerror(rc)));

    // The exit results are reset so they never describe an earlier program, and any earlier pidfd
    // is replaced.
    m_pid = pid;
    m_exitCode = -1;
    m_exitSignal = 0;
    if (m_pidfd >= 0) ::close(m_pidfd);
    m_pidfd = openPidfd(pid);
    return true;
}

// Exit code -1 marks an end by signal and signal 0 marks a normal exit; afterwards running() is
// false.
void Process::reaped(int status) {
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_exitSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    m_pid = -1;
    if (m_pidfd >= 0) ::close(m_pidfd);
    m_pidfd = -1;
}

// A negative timeout counts as zero, so wait(0) checks once and returns TimedOut while the program
// still runs.
Process::Wait Process::wait(int timeoutMs) {
    if (!running()) return Wait::Failed;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        int status = 0;
        // With WNOHANG this returns 0 while the child lives, so the check never blocks.
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            reaped(status);
            return Wait::Ended;
        }
        // EINTR just retries; any other error, such as ECHILD, ends the tracking.
        if (r < 0 && errno != EINTR) {
            m_pid = -1;  // not our child any more: nothing left to wait for
            return Wait::Failed;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Wait::TimedOut;
        if (m_pidfd >= 0) {
            pollfd p{m_pidfd, POLLIN, 0};
            // poll returns when the pidfd turns readable at exit or the time left runs out; either
            // way the loop goes back to waitpid, which reaps or reports the time-out.
            if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return Wait::Failed;
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
}

bool Process::terminate() {
    if (!running()) return false;
    int status = 0;
    // A program that has already ended keeps its real exit status and the call reports false.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {  // it ended by itself just now
        reaped(status);
        return false;
    }
    const pid_t group = m_pid;
    // The whole group is signalled first; only if that fails is the child alone signalled, and the
    // call fails when both do.
    if (kill(-group, SIGKILL) != 0 && kill(group, SIGKILL) != 0) return false;
    while (waitpid(group, &status, 0) < 0 && errno == EINTR) {
    }
    reaped(status);
    // Reset after reaped() so a killed program reports neither exit code nor signal.
    m_exitCode = -1;
    m_exitSignal = 0;
    // Grandchildren get the signal too; give the kernel a moment to end them before we report.
    const auto until = Clock::now() + std::chrono::seconds(2);
    // Bounded to two seconds, so terminate() returns even if a member of the group lingers.
    while (groupAlive(group) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

// Reads the stat line of each numeric /proc entry and stops at the first live member. Without
// /proc it falls back to kill with signal 0, which also counts zombies.
bool groupAlive(pid_t pgid) {
    DIR* proc = opendir("/proc");
    if (!proc) return kill(-pgid, 0) == 0;
    bool alive = false;
    while (!alive) {
        const dirent* e = readdir(proc);
        if (!e) break;
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(e->d_name)));
        // A process that ended between readdir and open is simply skipped.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid pgrp ...": comm may hold blanks and parentheses, so cut at the last ')'.
        const int close = line.lastIndexOf(')');
        if (close < 0) continue;
        // After ") " the fields are state, ppid and pgrp, so fields[2] is the group. Example: "12
        // (a) b) S 1 12" is cut at the last ')', leaving "S 1 12".
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 3) continue;
        const char state = fields[0].isEmpty() ? '?' : fields[0][0];
        alive = fields[2].toLongLong() == pgid && state != 'Z' && state != 'X';
    }
    closedir(proc);
    return alive;
}

}  // namespace proc
