// Test environment helpers shared by every test binary.
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {

// The folder is the ORVANE_APP_DIR macro, fixed when this file is compiled and not looked up at
// run time.
QString builtAppDir() {
    return QStringLiteral(ORVANE_APP_DIR);
}

// Walks every entry under from, hidden ones included, and recreates it at the same relative place
// under to; returns false at the first folder or file that cannot be made, leaving what was
// already copied.
static bool copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir src(from);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo fi(p);
        // For example, from "/b/app" and p "/b/app/bin/x" give the relative path "bin/x", so
        // target is to + "/bin/x".
        const QString target = to + "/" + src.relativeFilePath(p);
        if (fi.isDir()) {
            if (!QDir().mkpath(target)) return false;
        } else {
            // Makes the parent here so a file's copy does not rely on its folder's entry having
            // come first.
            QDir().mkpath(QFileInfo(target).path());
            // QFile::copy does not overwrite, so a file already at target makes the whole copy
            // fail.
            if (!QFile::copy(p, target)) return false;
            // Adds the owner's write bit so a test can overwrite a copied file even when the built
            // one is read-only.
            QFile::setPermissions(target, fi.permissions() | QFileDevice::WriteOwner);
        }
    }
    return true;
}

AppCopy::AppCopy() {
    // The copy and everything a test adds to it are deleted when the AppCopy is destroyed.
    m_dir.setAutoRemove(true);
    copyTree(builtAppDir(), m_dir.path());
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Truncate makes shorter new contents replace a longer old file entirely.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // True only when every byte was written and flushed; empty bytes leave an empty file and
    // return true.
    return f.write(bytes) == bytes.size() && f.flush();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Waits for a started process; its exit code, or -1 when it did not start, ran too long or crashed.
static int waitForExit(QProcess& p, int timeoutMs, QByteArray* out) {
    if (!p.waitForStarted()) return -1;
    if (!p.waitForFinished(timeoutMs)) {
        // Kills the overrunning process and waits again so it is reaped before the QProcess goes
        // away.
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // Output is collected only on a finished run; after a timeout or failed start, *out is left as
    // it was.
    if (out) *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int runProgram(const QString& program, const QStringList& args, const QString& workDir, QByteArray* out,
               int timeoutMs) {
    QProcess p;
    // An empty workDir keeps the caller's working folder.
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    return waitForExit(p, timeoutMs, out);
}

QString probe(const QString& path, const QString& entries) {
    QByteArray out;
    // The writer options print bare values, one a line, without section headers or keys; the exit
    // code is not checked, and with merged channels ffprobe's error lines come back in the string
    // too.
    runProgram("ffprobe", {"-v", "error", "-show_entries", entries, "-of", "default=nw=1:nk=1", path},
               QString(), &out);
    return QString::fromUtf8(out).trimmed();
}

bool haveProgram(const QString& name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

namespace {

// A copy of a file in folder, readable and runnable by everyone; its path, or "" when it cannot be made.
QString handOverCopy(const QString& file, const QString& folder) {
    const QString copy = folder + "/" + QFileInfo(file).fileName();
    // Fails when a file of that name is already in folder, since QFile::copy does not overwrite.
    if (!QFile::copy(file, copy) || !QFile::setPermissions(copy, QFile::Permissions(0x7555)))
        return QString();
    return copy;
}

// The sanitizers read their suppression files as the process they watch: each one an option names is
// replaced by a copy in folder. False when a copy cannot be made.
bool handOverSuppressions(QProcessEnvironment* env, const QString& folder) {
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (!env->contains(name)) continue;
        // For example, "halt_on_error=1:suppressions=/src/a.supp" keeps its first option and gets
        // "suppressions=<folder>/a.supp" in place of the second.
        QStringList options = env->value(name).split(':');
        for (QString& option : options) {
            if (!option.startsWith("suppressions=")) continue;
            // section('=', 1) keeps everything after the first '=', so a path containing '=' stays
            // whole.
            const QString copy = handOverCopy(option.section('=', 1), folder);
            if (copy.isEmpty()) return false;
            option = "suppressions=" + copy;
        }
        env->insert(name, options.join(':'));
    }
    return true;
}

}  // namespace

int runTestsAsNobody(const QString& gtestFilter, QByteArray* out, const QStringList& environment,
                     int timeoutMs) {
    // Passed to setpriv as both the user id and the group id.
    constexpr char kNobody[] = "65534";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test entry point makes private XDG folders the user can write; root's are closed to it.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) env.remove(name);
    // Gives the child a home it can reach, as it cannot enter root's.
    env.insert("HOME", QDir::tempPath());
    // Each entry splits at its first '=': "A=b=c" sets A to "b=c", and an entry with no '=' sets
    // that name to "". These go in after the removals, so a caller may set the XDG variables
    // again.
    for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    // The build may lie where the user cannot enter (a clone inside a private folder): the user gets this
    // binary and the sanitizers' suppression files as copies in a folder everyone may read.
    QTemporaryDir handOver;
    const QString program = handOverCopy(QCoreApplication::applicationFilePath(), handOver.path());
    // The folder itself must be enterable by the other user, or the copies inside it cannot be
    // reached.
    if (!QFile::setPermissions(handOver.path(), QFile::Permissions(0x7755)) || program.isEmpty() ||
        !handOverSuppressions(&env, handOver.path())) {
        if (out) *out = "cannot hand the tests over to nobody in " + handOver.path().toUtf8();
        return -1;
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // setpriv sets the real and effective user and group ids and drops supplementary groups before
    // running the copy.
    p.start("setpriv", {"--reuid", kNobody, "--regid", kNobody, "--clear-groups", "--", program,
                        "--gtest_filter=" + gtestFilter});
    return waitForExit(p, timeoutMs, out);
}

namespace {
// A captureless handler cannot hold state, so the live log's lines are reached through this
// pointer; a second MessageLog would take it over.
QStringList* g_messageLines = nullptr;
}  // namespace

MessageLog::MessageLog() {
    g_messageLines = &m_lines;
    // The handler stores the text instead of passing it to the previous one, which is kept for the
    // destructor.
    m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (g_messageLines) g_messageLines->append(text);
    });
}

MessageLog::~MessageLog() {
    qInstallMessageHandler(m_previous);
    g_messageLines = nullptr;
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    // Ignoring SIGXFSZ turns a write past the limit into a failing write (EFBIG) instead of the
    // signal's default of ending the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) qFatal("getrlimit: %s", strerror(errno));
    m_oldSoft = static_cast<qint64>(limit.rlim_cur);
    // Only the soft limit changes, so the destructor can raise it back; a value above the hard
    // limit makes setrlimit fail and ends the test through qFatal. For example, 16 << 20 is
    // 16777216 bytes.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) qFatal("setrlimit: %s", strerror(errno));
}

FileSizeLimit::~FileSizeLimit() {
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The hard limit is re-read, and only the saved soft limit is put back.
    limit.rlim_cur = static_cast<rlim_t>(m_oldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

const char* toString(NotAFile kind) {
    switch (kind) {
    case NotAFile::Fifo: return "a FIFO";
    case NotAFile::DevZero: return "a link to /dev/zero";
    case NotAFile::DevNull: return "a link to a device";
    case NotAFile::Folder: return "a folder";
    case NotAFile::Huge: return "a 3 GB file";
    }
    return "?";
}

bool makeNotAFile(const QString& path, NotAFile kind) {
    // Both removals run so that a file, a link or a folder at path is gone before the new thing is
    // made.
    QFile::remove(path);
    QDir(path).removeRecursively();
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case NotAFile::Fifo: return ::mkfifo(name.constData(), 0666) == 0;
    case NotAFile::DevZero: return ::symlink("/dev/zero", name.constData()) == 0;
    case NotAFile::DevNull: return ::symlink("/dev/null", name.constData()) == 0;
    case NotAFile::Folder: return QDir().mkdir(path);
    case NotAFile::Huge: {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        // off_t{3} << 30 is 3221225472 bytes; ftruncate only sets the length, so the file is
        // sparse and no data is written.
        const bool sized = ::ftruncate(fd, off_t{3} << 30) == 0;
        ::close(fd);
        return sized;
    }
    }
    return false;
}

}  // namespace testenv
