// The file layer under QString names (see fileio.h).
#include "platform/fileio.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <string>

namespace fileio {

namespace {

// The name is encoded in the form the file system expects, and decoded() turns system text back
// for messages.
std::string encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
QString decoded(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

// This always returns false, so a caller can write "return say(why, ...)". A null why is allowed.
bool say(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

// Why a staged file failed, in the system's words where it has them.
QString reasonOf(const filesafe::StagedFile& file) {
    return file.systemError() != 0 ? decoded(filesafe::systemReason(file.systemError()))
                                   : decoded(file.error());
}

// Where a write to path lands: a link is followed to the file it names, so that it keeps naming it.
QString finalTarget(const QString& path) {
    QFileInfo info(path);
    // Links are followed for at most 40 steps. A chain still unresolved after that, such as a
    // loop, falls back to the path as given.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

}  // namespace

StagedFile::StagedFile() : m_file(std::make_unique<filesafe::StagedFile>(filesafe::Sync::UserFile)) {}
StagedFile::~StagedFile() = default;

bool StagedFile::open(const QString& target, QString* why) {
    // The name as given is kept for messages, while checks and the staged write use the link's
    // final target.
    m_target = target;
    const QString final = finalTarget(target);
    const QFileInfo there(final);
    if (there.isDir()) return say(why, target + ": a folder of that name is there");
    if (there.exists() && !there.isWritable()) return say(why, target + ": the file may not be written");
    if (m_file->open(encoded(final))) return true;
    return say(why, target + ": " + reasonOf(*m_file));
}

bool StagedFile::write(const char* data, qint64 size) {
    return size >= 0 && m_file->write(data, static_cast<size_t>(size));
}

bool StagedFile::writeAt(const char* data, qint64 size, qint64 at) {
    return size >= 0 && m_file->writeAt(data, static_cast<size_t>(size), static_cast<off_t>(at));
}

bool StagedFile::commit(qint64 expectedSize, QString* why) {
    // The size check runs only while the file is still good, so an earlier failure keeps its own
    // reason. An expectedSize below 0 skips the check.
    if (m_file->ok() && expectedSize >= 0 && size() != expectedSize)
        m_file->fail(QString::fromLatin1("only %1 of %2 bytes could be written")
                         .arg(size())
                         .arg(expectedSize)
                         .toStdString());
    if (m_file->commit()) return true;
    return say(why, m_target + ": " + reasonOf(*m_file));
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* why) {
    StagedFile file;
    if (!file.open(path, why)) return false;
    // The write's result is not checked here, because the commit with the expected size reports a
    // short or failed write.
    file.write(bytes);
    return file.commit(bytes.size(), why);
}

bool copyWhole(const QString& from, const QString& to, QString* why) {
    filesafe::InputFile in;
    std::string reason;
    // The input stays open for the whole copy, since the overload below reads from its descriptor.
    if (in.open(encoded(from), &reason) != ReadError::None) return say(why, from + ": " + decoded(reason));
    return copyWhole(in.fd(), from, to, why);
}

bool copyWhole(int fd, const QString& from, const QString& to, QString* why) {
    // The copy rewinds first, so a descriptor that was already read from is still copied from its
    // start.
    if (::lseek(fd, 0, SEEK_SET) != 0) return say(why, from + ": " + decoded(filesafe::systemReason(errno)));
    StagedFile out;
    if (!out.open(to, why)) return false;
    static constexpr size_t kBlock = 1 << 20;
    std::string block(kBlock, '\0');
    for (;;) {
        const ssize_t got = filesafe::sys::calls().read(fd, block.data(), kBlock);
        if (got < 0) {
            // A read interrupted by a signal is retried rather than treated as an error.
            if (errno == EINTR) continue;
            return say(why, from + ": " + decoded(filesafe::systemReason(errno)));
        }
        if (got == 0) break;
        if (!out.write(block.data(), got)) break;  // the commit says why
    }
    // The source length is not known in advance, so no expected size is checked.
    return out.commit(-1, why);
}

ReadError openRegular(QFile& file, const QString& path, QString* why) {
    filesafe::InputFile in;
    std::string reason;
    const ReadError error = in.open(encoded(path), &reason);
    // The comma operator makes this fill in why and then return the error itself.
    if (error != ReadError::None) return say(why, path + ": " + decoded(reason)), error;
    const int fd = in.fd();
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        say(why, path + ": " + file.errorString());
        return ReadError::Unreadable;
    }
    // The open is released only after the QFile has taken the descriptor. With AutoCloseHandle,
    // the QFile closes the descriptor when it is done.
    in.release();
    return ReadError::None;
}

ReadError readRegular(const QString& path, qint64 maxBytes, QByteArray* out, QString* why) {
    std::string reason;
    const ReadError error = filesafe::readRegular(
        encoded(path), static_cast<size_t>(std::max<qint64>(maxBytes, 0)), out, &reason);
    if (error != ReadError::None) say(why, path + ": " + decoded(reason));
    return error;
}

bool isRegularFile(const QString& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file also counts as one.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool sameFile(const QString& a, const QString& b) {
    return filesafe::sameFile(encoded(a), encoded(b));
}

}  // namespace fileio
