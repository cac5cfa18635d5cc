// The file layer (filesafe/filesafe.h) for the window programs: names as QString, contents as QByteArray,
// reasons as sentences that start with the file's name. Whole-file writes and reads that a full disk, a
// file-size limit, a name clash or a file that is not a file (a FIFO, a device, a link to /dev/zero) can
// never turn into a lost or half-written user file. The programs' files are the user's: they are synced
// before they take their names.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "filesafe/filesafe.h"

class QFile;

namespace fileio {

using filesafe::ReadError;

// A file written under a staging name beside its target and put in the target's place only whole.
class StagedFile {
public:
    StagedFile();
    ~StagedFile();  // removes the staging file unless it was committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the staging file beside target (links to the target followed, so a link keeps pointing at
    // the file it named). A folder, or a file that may not be written, is refused. False with the reason.
    bool open(const QString& target, QString* why);
    // Appends bytes; false once anything failed (commit then says why).
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Rewrites bytes at an offset already written.
    bool writeAt(const char* data, qint64 size, qint64 at);
    qint64 size() const { return static_cast<qint64>(m_file->size()); }
    // False once a write failed.
    bool ok() const { return m_file->ok(); }
    // Ends the write: checks that exactly expectedSize bytes were written (-1: as many as were), syncs,
    // checks the size on disk and the close, and renames the file over the target. On any failure the
    // staging file is removed, the target is untouched, and why says what failed.
    bool commit(qint64 expectedSize, QString* why);

private:
    std::unique_ptr<filesafe::StagedFile> m_file;
    QString m_target;
};

// Writes bytes as the whole content of path through a staged file (see above).
bool writeWhole(const QString& path, const QByteArray& bytes, QString* why);

// Copies the regular file from over to (created or replaced) through a staged file in to's folder: to is
// replaced only once the whole copy is on disk. False with the reason; to is then as it was.
bool copyWhole(const QString& from, const QString& to, QString* why);
// The same from a regular file already open (and judged) on fd, read from its start; from names it in
// messages. fd stays open.
bool copyWhole(int fd, const QString& from, const QString& to, QString* why);

// Opens path for reading when it is a regular file, judged on the descriptor (opened without blocking and
// without becoming a controlling terminal), and hands the descriptor to file, which closes it. why
// (optional) gets a sentence naming the cause.
ReadError openRegular(QFile& file, const QString& path, QString* why = nullptr);

// Reads the whole of a regular file of at most maxBytes. The kind of file is checked on the descriptor
// it is read from, so a FIFO, a device or a link to one is refused at once, and a file that grows while it
// is read is cut at the bound and refused. why (optional) gets a sentence naming the cause.
ReadError readRegular(const QString& path, qint64 maxBytes, QByteArray* out, QString* why = nullptr);

// True when path names a regular file (following links) that exists now. For what a dialog offers or a
// list shows; a reader opens with openRegular or readRegular instead, and judges what it opened.
bool isRegularFile(const QString& path);

// True when the two names are one file (see filesafe::sameFile).
bool sameFile(const QString& a, const QString& b);

// Makes a file-size limit (ulimit -f) a write error with a message instead of a silent kill: programs
// call this first thing in main.
inline void ignoreFileSizeSignal() {
    filesafe::ignoreFileSizeSignal();
}

}  // namespace fileio
