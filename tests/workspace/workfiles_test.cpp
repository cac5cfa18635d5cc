// Work-folder clean-up, removal of a previous output movie and the path of the frame on the canvas.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLineEdit>

#include "platform/mediaplayer.h"
#include "window_fixture.h"

namespace {

// Makes one file impossible to delete for as long as the object lives: immutable when the tests run as
// root (permissions do not stop root), otherwise its folder is made read-only.
class UndeletableFile {
public:
    // Picks the protection by effective user id, because only root can set the immutable flag and
    // only non-root users are stopped by folder permissions; ok() reports whether the protection
    // took hold, and the tests skip when it did not.
    explicit UndeletableFile(const QString& path) : m_path(path) {
        if (geteuid() == 0) {
            // m_immutable stays false when setting the flag failed, so the destructor only clears
            // a flag this object set.
            m_immutable = setImmutable(true);
            m_ok = m_immutable;
        } else {
            m_folder = QFileInfo(path).absolutePath();
            // Removing write permission from the folder stops unlink of any entry in it, while the
            // file itself keeps its mode.
            m_ok = chmod(QFile::encodeName(m_folder).constData(), 0555) == 0;
        }
    }
    // Undoes whichever protection was applied, so the file can be deleted again once the test
    // ends.
    ~UndeletableFile() {
        if (m_immutable) setImmutable(false);
        // m_folder is set only in the non-root branch; the folder gets mode 0755, not whatever
        // mode it had before.
        if (!m_folder.isEmpty()) chmod(QFile::encodeName(m_folder).constData(), 0755);
    }
    bool ok() const { return m_ok; }

private:
    // Reads the current inode flags and changes only FS_IMMUTABLE_FL, keeping the others; returns
    // false if the open or either ioctl fails, for example on a file system without this flag.
    bool setImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString m_path;
    QString m_folder;
    bool m_immutable = false;
    bool m_ok = false;
};

// Gives the file one byte of content and returns writeFile's result, so a failed setup can be
// asserted.
bool touch(const QString& path) {
    return testenv::writeFile(path, "x");
}

}  // namespace

TEST(KillFile, EmptyWorkFolderIsClean) {
    WindowFixture f;
    frmPaint& w = f.open();
    // With no work files present, there is nothing to fail on and KillFile reports success.
    EXPECT_TRUE(w.KillFile());
}

// Every listed kind of work file goes, whatever the case of its name; other files stay.
TEST(KillFile, DeletesEveryWorkFileAndKeepsOthers) {
    WindowFixture f;
    frmPaint& w = f.open();
    // The base name makes vfsrc.m1v and vfsrc.mp2 targets.
    w.conversion().setWorkBaseName("vfsrc");
    const QString removed[] = {"tmp/f0.bmp", "tmp/F12.BMP", "tmp/a.tga", "tmp/vfsrc.m1v", "tmp/output.m1v",
                               "tmp/musicin.txt", "tmp/x.y", "tmp/x.u", "tmp/x.V", "tmp/vfsrc.mp2",
                               "tmp/stat.out", "tmp/out.mpg", "tmp/temp.dec", "tmp/a.jar", "convkit/p.y",
                               "convkit/p.u", "convkit/p.v",
                               // the conversion tools' own side files
                               "tmp/frames.inf", "tmp/f3.bmp.part", "convkit/output.mp2.part",
                               "convkit/temp.dec", "convkit/output.mp2"};
    // Names close to the patterns: a file called bmp with no extension, a .bmp outside tmp, and a
    // .ctl file.
    const QString kept[] = {"tmp/keep.wav", "tmp/bmp", "convkit/notes.bmp", "tmp/ipb.ctl"};
    for (const QString& name : removed) ASSERT_TRUE(touch(f.app.path(name))) << name.toStdString();
    for (const QString& name : kept) ASSERT_TRUE(touch(f.app.path(name))) << name.toStdString();
    EXPECT_TRUE(w.KillFile());
    for (const QString& name : removed) EXPECT_FALSE(QFile::exists(f.app.path(name))) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(QFile::exists(f.app.path(name))) << name.toStdString();
}

// The first file that cannot be deleted ends the clean-up: later patterns are left alone.
TEST(KillFile, StopsAtAFileItCannotDelete) {
    WindowFixture f;
    frmPaint& w = f.open();
    ASSERT_TRUE(touch(f.workFile("f0.bmp")));
    ASSERT_TRUE(touch(f.workFile("later.tga")));
    ASSERT_TRUE(touch(f.workFile("later.jar")));
    // The protection comes after all three files exist, so later.tga and later.jar are present
    // when the clean-up stops at f0.bmp.
    UndeletableFile stuck(f.workFile("f0.bmp"));
    if (!stuck.ok()) GTEST_SKIP() << "this file system cannot protect a file from deletion";
    EXPECT_FALSE(w.KillFile());
    EXPECT_TRUE(QFile::exists(f.workFile("later.tga")));
    EXPECT_TRUE(QFile::exists(f.workFile("later.jar")));
}

TEST(KillOutput, StopsThePlayerAndDeletesTheOldMovie) {
    WindowFixture f;
    frmPaint& w = f.open();
    const QString folder = f.app.path("out");
    // The movie name differs in case from the output name, and only the .mpg file is expected to
    // go.
    ASSERT_TRUE(touch(folder + "/Movie.MPG"));
    ASSERT_TRUE(touch(folder + "/movie.mp2"));
    w.ui().txtOutput->setText(folder);
    w.ui().txtOutputName->setText("movie");
    // The player holds the old movie; KillOutput must leave it with an empty file name.
    w.ui().outputMediaPlayer->setFileName(folder + "/Movie.MPG");
    EXPECT_TRUE(w.KillOutput());
    EXPECT_EQ(w.ui().outputMediaPlayer->fileName(), "");
    EXPECT_FALSE(QFile::exists(folder + "/Movie.MPG"));
    EXPECT_TRUE(QFile::exists(folder + "/movie.mp2"));
    // A missing movie counts as success.
    EXPECT_TRUE(w.KillOutput());  // nothing left to delete
}

TEST(KillOutput, ReportsAMovieThatStays) {
    WindowFixture f;
    frmPaint& w = f.open();
    const QString folder = f.app.path("out");
    ASSERT_TRUE(touch(folder + "/movie.mpg"));
    w.ui().txtOutput->setText(folder);
    w.ui().txtOutputName->setText("movie");
    UndeletableFile stuck(folder + "/movie.mpg");
    if (!stuck.ok()) GTEST_SKIP() << "this file system cannot protect a file from deletion";
    // The .mpg that cannot be removed makes KillOutput return false.
    EXPECT_FALSE(w.KillOutput());
}

TEST(FrameStorePaths, SavingPathNamesTheFrameOnTheCanvas) {
    WindowFixture f;
    frmPaint& w = f.open();
    // Selecting frame 12 makes the saving path f12.bmp in the work folder, while frameFile(0)
    // names frame 0 whatever is selected.
    w.frames().select(12);
    EXPECT_EQ(w.getSavingPath(), f.workFile("f12.bmp"));
    EXPECT_EQ(w.frameFile(0), f.workFile("f0.bmp"));
}
