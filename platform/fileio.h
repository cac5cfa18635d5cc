// Whole-file writes and reads that a full disk, a file-size limit, a name clash or a file that is not
// a file (a FIFO, a device, a link to /dev/zero) can never turn into a lost or half-written user file.
//
// Writing: the new content goes to a staging file of a unique name beside the target (created
// exclusively, so nobody else's file is ever opened or removed), is flushed, synced and counted, and only
// then renamed over the target. Anything short of that removes the staging file and leaves the target as
// it was. Reading: only a regular file, checked on the open descriptor (opened without blocking, so a
// FIFO never waits for a writer), and never more than a bound the caller gives.
#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace fileio {

// Opens a QSaveFile for writing without Qt's write buffer, so that a write that does not reach the file
// fails at once instead of at commit, where Qt does not always report it. False with the reason.
bool openStaged(QSaveFile& file, QString* why);

// Writes all of size bytes to a staged file. A short write is followed by another, so that a full disk or a
// file-size limit answers with its own reason (a short write alone carries none). False when not every
// byte was taken; the file's errorString() then says why.
bool writeAll(QSaveFile& file, const char* data, qint64 size);
inline bool writeAll(QSaveFile& file, const QByteArray& bytes) {
    return writeAll(file, bytes.constData(), bytes.size());
}

// Ends a staged write: flushes, syncs to disk, checks that the staging file holds exactly expectedSize
// bytes (-1: as many as were written), then renames it over the target. On any failure the staging file
// is removed, the target is untouched, and why says what failed. The file is closed either way.
bool commitStaged(QSaveFile& file, qint64 expectedSize, QString* why);

// Writes bytes as the whole content of path through a staged file (see above).
bool writeWhole(const QString& path, const QByteArray& bytes, QString* why);

// Copies the regular file from over to (created or replaced) through a staged file in to's folder: to is
// replaced only once the whole copy is on disk. False with the reason; to is then as it was.
bool copyWhole(const QString& from, const QString& to, QString* why);

// Why a bounded read failed.
enum class ReadError { None, Missing, NotRegular, TooLarge, Unreadable };

// Reads the whole of a regular file of at most maxBytes. The kind of file is checked on the descriptor
// it is read from (opened without blocking and without becoming a controlling terminal), so a FIFO, a
// device or a link to one is refused at once, and a file that grows while it is read is cut at the
// bound and refused. why (optional) gets a sentence naming the cause.
ReadError readRegular(const QString& path, qint64 maxBytes, QByteArray* out, QString* why = nullptr);

// True when path names a regular file (following links) that exists now.
bool isRegularFile(const QString& path);

// Makes a file-size limit (ulimit -f) a write error with a message instead of a silent kill: programs
// call this first thing in main.
void ignoreFileSizeSignal();

}  // namespace fileio
