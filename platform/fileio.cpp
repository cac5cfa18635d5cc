// Staged, checked writes and bounded reads of regular files (see fileio.h).
#include "platform/fileio.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void say(QString* why, const QString& text) {
    if (why) *why = text;
}

// Gives up a staged write: the staging file goes, the target stays as it was.
bool abandon(QSaveFile& file, QString* why, const QString& reason) {
    file.cancelWriting();
    file.commit();  // after cancelWriting this only removes the staging file
    say(why, reason);
    return false;
}

// A descriptor closed on every path out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens path for reading as a regular file; errno-style reason on failure.
ReadError openRegular(const QString& path, Fd* in, struct stat* st, QString* why) {
    in->fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in->fd < 0) {
        const int error = errno;
        say(why, path + ": " + systemReason(error));
        return error == ENOENT || error == ENOTDIR ? ReadError::Missing : ReadError::Unreadable;
    }
    if (::fstat(in->fd, st) != 0) {
        say(why, path + ": " + systemReason(errno));
        return ReadError::Unreadable;
    }
    if (!S_ISREG(st->st_mode)) {
        say(why, path + ": not a regular file");
        return ReadError::NotRegular;
    }
    // Reads of a regular file never block; back to plain reads all the same.
    ::fcntl(in->fd, F_SETFL, 0);
    return ReadError::None;
}

}  // namespace

bool openStaged(QSaveFile& file, QString* why) {
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return true;
    say(why, file.fileName() + ": " + file.errorString());
    return false;
}

bool writeAll(QSaveFile& file, const char* data, qint64 size) {
    for (qint64 done = 0; done < size;) {
        const qint64 n = file.write(data + done, size - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool commitStaged(QSaveFile& file, qint64 expectedSize, QString* why) {
    const QString target = file.fileName();
    if (!file.isOpen()) return abandon(file, why, target + ": the file could not be written");
    if (file.error() != QFileDevice::NoError || !file.flush())
        return abandon(file, why, target + ": " + file.errorString());
    // A sync reports what the disk refused after the writes were taken (a full disk on some file systems);
    // a file system that cannot sync at all is taken at its word.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        return abandon(file, why, target + ": " + systemReason(errno));
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0) return abandon(file, why, target + ": " + systemReason(errno));
    if (expectedSize >= 0 && st.st_size != expectedSize)
        return abandon(file, why,
                       target + ": " + QString::fromLatin1("only %1 of %2 bytes could be written")
                                           .arg(st.st_size)
                                           .arg(expectedSize));
    if (!file.commit()) {
        say(why, target + ": " + file.errorString());
        return false;
    }
    return true;
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* why) {
    QSaveFile file(path);
    if (!openStaged(file, why)) return false;
    if (!writeAll(file, bytes)) return abandon(file, why, path + ": " + file.errorString());
    return commitStaged(file, bytes.size(), why);
}

bool copyWhole(const QString& from, const QString& to, QString* why) {
    Fd in;
    struct stat st {};
    if (openRegular(from, &in, &st, why) != ReadError::None) return false;
    QSaveFile out(to);
    if (!openStaged(out, why)) return false;
    static constexpr qint64 kBlock = 1 << 20;
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const ssize_t got = ::read(in.fd, block.data(), kBlock);
        if (got < 0) {
            if (errno == EINTR) continue;
            return abandon(out, why, from + ": " + systemReason(errno));
        }
        if (got == 0) break;
        if (!writeAll(out, block.constData(), got)) return abandon(out, why, to + ": " + out.errorString());
        copied += got;
    }
    return commitStaged(out, copied, why);
}

ReadError readRegular(const QString& path, qint64 maxBytes, QByteArray* out, QString* why) {
    out->clear();
    Fd in;
    struct stat st {};
    const ReadError opened = openRegular(path, &in, &st, why);
    if (opened != ReadError::None) return opened;
    const auto tooLarge = [&] {
        say(why, path + ": " + QString::fromLatin1("larger than %1 bytes").arg(maxBytes));
        out->clear();
        return ReadError::TooLarge;
    };
    if (st.st_size > maxBytes) return tooLarge();
    // One byte past the bound tells a file that grew while it was read.
    out->resize(static_cast<qsizetype>(st.st_size) + 1);
    qint64 have = 0;
    for (;;) {
        if (have == out->size()) {
            if (have > maxBytes) return tooLarge();
            out->resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, have * 2 + 4096)));
        }
        const ssize_t got = ::read(in.fd, out->data() + have, static_cast<size_t>(out->size() - have));
        if (got < 0) {
            if (errno == EINTR) continue;
            say(why, path + ": " + systemReason(errno));
            out->clear();
            return ReadError::Unreadable;
        }
        if (got == 0) break;
        have += got;
    }
    if (have > maxBytes) return tooLarge();
    out->resize(static_cast<qsizetype>(have));
    return ReadError::None;
}

bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace fileio
