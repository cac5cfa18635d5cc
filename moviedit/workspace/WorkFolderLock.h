// One running copy of the editor per work folder: a second copy over the same folder would delete or
// overwrite the frames the first one shows. The first copy holds a lock on a file in the folder. The
// system drops the lock when its process ends in any way, so a copy that crashed never locks the user out;
// the file itself stays and only says which process held it last.
#pragma once

#include <QString>
#include <memory>

#include "platform/services.h"

class frmPaint;

class WorkFolderLock {
public:
    explicit WorkFolderLock(const QString& workDir);
    ~WorkFolderLock();
    WorkFolderLock(const WorkFolderLock&) = delete;
    WorkFolderLock& operator=(const WorkFolderLock&) = delete;

    // False only while another running copy holds the folder. A folder where no lock file can be made
    // (read-only) is not held by anyone: the editor then starts and says what fails when it writes there.
    bool tryLock();
    void unlock();
    const QString& folder() const { return m_folder; }

    static constexpr char kFileName[] = "cinemill.lock";

private:
    QString m_folder;
    int m_fd = -1;
};

// The program's start: takes the work folder, and only then builds the main window. When another copy
// holds the folder, says so through the dialogs and returns null without touching the folder.
std::unique_ptr<frmPaint> openMainWindow(const Services& services, WorkFolderLock& lock);
