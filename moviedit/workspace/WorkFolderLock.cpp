// The work folder's lock and the start that honours it.
#include "moviedit/workspace/WorkFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/frmPaint.h"

WorkFolderLock::WorkFolderLock(const QString& workDir) : m_folder(workDir) {}

WorkFolderLock::~WorkFolderLock() {
    unlock();
}

bool WorkFolderLock::tryLock() {
    unlock();
    QDir().mkpath(m_folder);
    const QByteArray path = QFile::encodeName(m_folder + "/" + kFileName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return true;  // nowhere to hold a lock, so nobody else holds one either
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldByOther = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldByOther;
    }
    m_fd = fd;
    // The file is never removed: a copy that opened it just before would then hold a lock on a file
    // nobody else sees. Its text only names the holder, so a failed write changes nothing.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
        (void)written;
    }
    return true;
}

void WorkFolderLock::unlock() {
    if (m_fd < 0) return;
    ::close(m_fd);  // closing the only descriptor drops the lock
    m_fd = -1;
}

std::unique_ptr<frmPaint> openMainWindow(const Services& services, WorkFolderLock& lock) {
    if (lock.tryLock()) return std::make_unique<frmPaint>(services);
    lang::Tables tables;
    LoadLanguageStrings(services.paths.appDir(), frmPaint::registryLanguageNumber(services.registry),
                        &tables);
    services.dialogs.msgBox(nullptr,
                            lang::item(tables.errorMessages, kErrorAlreadyRunning) + "\n\n" +
                                QDir::toNativeSeparators(lock.folder()),
                            dlg::OKOnly + dlg::Exclamation, QString::fromLatin1(frmPaint::kAppTitle));
    return nullptr;
}
