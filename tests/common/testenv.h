// Test environment: private XDG folders per process and fresh copies of the built application folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

namespace testenv {

// The application folder the build produced (read-only for tests).
QString builtAppDir();

// A fresh copy of the application folder, removed when the object dies.
class AppCopy {
public:
    AppCopy();
    QString dir() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

// Writes bytes to a file, creating folders; returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Runs a program and waits; returns its exit code (or -1 when it could not run). Output goes to *out.
int runProgram(const QString& program, const QStringList& args, const QString& workDir = QString(),
               QByteArray* out = nullptr, int timeoutMs = 120000);

// What ffprobe says of a file for the given -show_entries, one value a line (e.g. "stream=codec_name").
QString probe(const QString& path, const QString& entries);

// True when a program is on PATH (ffmpeg, ffprobe).
bool haveProgram(const QString& name);

// Root may write where the permission bits say no: a test of what a user meets in a read-only folder
// runs its checks again as the unprivileged user "nobody". This runs the tests of this binary that match
// the filter as that user (with their own temporary XDG folders) and returns the exit code, -1 when they
// could not run; their output goes to *out.
int runTestsAsNobody(const QString& gtestFilter, QByteArray* out,
                     const QStringList& environment = QStringList(), int timeoutMs = 600000);

// Collects the text of every Qt message (qWarning and the like) sent while it lives, in place of printing
// them; one at a time.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
    QtMessageHandler m_previous;
};

// While it lives, no file this process (or a program it starts) writes may grow past `bytes`, as under
// `ulimit -f`, and the signal that limit raises is ignored: a write past it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    qint64 m_oldSoft = -1;
    void (*m_oldHandler)(int) = nullptr;
};

// What a reader must refuse at once, without blocking, and without reading it into memory.
enum class NotAFile {
    Fifo,       // a FIFO nobody writes to
    DevZero,    // a link to /dev/zero: endless
    DevNull,    // a link to a device node
    Folder,     // a folder of that name
    Huge,       // a sparse regular file of 3 GB
};
// All of the above, for a table of cases.
const NotAFile kNotAFile[] = {NotAFile::Fifo, NotAFile::DevZero, NotAFile::DevNull, NotAFile::Folder,
                              NotAFile::Huge};
const char* toString(NotAFile kind);
// Puts that thing at path (replacing any file there); false when it could not be made.
bool makeNotAFile(const QString& path, NotAFile kind);

}  // namespace testenv
