// The work folder's lock and the start that honours it.
#include "moviedit/workspace/WorkFolderLock.h"

#include <QDir>
#include <QLockFile>

#include "moviedit/workspace/frmPaint.h"

namespace {

constexpr int kAlreadyRunningError = 28;

}  // namespace

WorkFolderLock::WorkFolderLock(const QString& workDir) : m_folder(workDir) {}

WorkFolderLock::~WorkFolderLock() = default;

bool WorkFolderLock::tryLock() {
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(m_folder + "/" + kFileName);
    // Held for the whole run, so age never makes it stale; a lock whose copy is gone is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) return true;
    const bool heldByOther = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return !heldByOther;
}

void WorkFolderLock::unlock() {
    m_lock.reset();  // a QLockFile unlocks as it dies
}

std::unique_ptr<frmPaint> openMainWindow(const Services& services, WorkFolderLock& lock) {
    if (lock.tryLock()) return std::make_unique<frmPaint>(services);
    lang::Tables tables;
    LoadLanguageStrings(services.paths.appDir(), frmPaint::registryLanguageNumber(services.registry),
                        &tables);
    services.dialogs.msgBox(nullptr,
                            lang::item(tables.errorMessages, kAlreadyRunningError) + "\n\n" +
                                QDir::toNativeSeparators(lock.folder()),
                            dlg::OKOnly + dlg::Exclamation, QString::fromLatin1(frmPaint::kAppTitle));
    return nullptr;
}
