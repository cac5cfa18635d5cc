// One running editor per work folder: a real cinemill process holds the folder, and a second start in this
// process, built as the program builds it, must leave that folder alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QtTest/QTest>

#include "moviedit/workspace/WorkFolderLock.h"
#include "window_fixture.h"

namespace {

// A cinemill process over the fixture's application folder; killed when the object dies.
class RunningCopy {
public:
    explicit RunningCopy(const testenv::AppCopy& app)
        : m_lockFile(app.path("tmp/") + WorkFolderLock::kFileName) {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(app.path("cinemill"), {});
    }
    ~RunningCopy() { crash(); }

    // True once the process holds its work folder: the lock file then names it.
    bool waitUntilHolding() {
        if (!m_process.waitForStarted()) return false;
        const QByteArray pid = QByteArray::number(m_process.processId());
        const auto holding = [&] { return testenv::readFile(m_lockFile).trimmed() == pid; };
        const bool settled = QTest::qWaitFor([&] { return holding() || !running(); }, 60000);
        return settled && running() && holding();
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Ends the process the way a crash would: nothing of its own clean-up runs.
    void crash() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QString m_lockFile;
    QProcess m_process;
};

QByteArray folderContents(const QString& folder) {
    QByteArray all;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        all += file.fileName().toUtf8() + ":" + testenv::readFile(file.filePath()) + "\n";
    return all;
}

Services servicesOf(WindowFixture& f) {
    return Services{paths::AppPaths(f.app.dir()), f.registry, f.dialogs};
}

}  // namespace

TEST(OneCopyPerWorkFolder, SecondCopySaysSoAndLeavesTheRunningOnesFramesAlone) {
    WindowFixture f;
    ASSERT_TRUE(f.writeFrames(7, QSize(64, 36)));
    RunningCopy first(f.app);
    ASSERT_TRUE(first.waitUntilHolding());
    const QByteArray before = folderContents(f.app.path("tmp"));

    WorkFolderLock lock(servicesOf(f).paths.workDir());
    const std::unique_ptr<frmPaint> second = openMainWindow(servicesOf(f), lock);

    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(f.dialogs.messages().size(), 1);
    const QString message = f.dialogs.messages()[0];
    EXPECT_TRUE(message.contains("already running")) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(f.app.path("tmp")))) << message.toStdString();
    EXPECT_EQ(f.dialogs.calls[0].style, dlg::OKOnly + dlg::Exclamation);
    EXPECT_EQ(folderContents(f.app.path("tmp")), before);
    EXPECT_TRUE(first.running());
}

TEST(OneCopyPerWorkFolder, LockOfACrashedCopyDoesNotLockTheUserOut) {
    WindowFixture f;
    RunningCopy first(f.app);
    ASSERT_TRUE(first.waitUntilHolding());
    first.crash();
    ASSERT_TRUE(QFile::exists(f.app.path("tmp/") + WorkFolderLock::kFileName));

    WorkFolderLock lock(servicesOf(f).paths.workDir());
    const std::unique_ptr<frmPaint> second = openMainWindow(servicesOf(f), lock);
    EXPECT_NE(second, nullptr);
    EXPECT_TRUE(f.dialogs.calls.empty());
}

TEST(OneCopyPerWorkFolder, ClosedCopyFreesTheFolder) {
    WindowFixture f;
    auto firstLock = std::make_unique<WorkFolderLock>(servicesOf(f).paths.workDir());
    std::unique_ptr<frmPaint> first = openMainWindow(servicesOf(f), *firstLock);
    ASSERT_NE(first, nullptr);
    {
        WorkFolderLock lock(servicesOf(f).paths.workDir());
        EXPECT_EQ(openMainWindow(servicesOf(f), lock), nullptr);
    }
    first->show();
    ASSERT_TRUE(first->close());
    first.reset();
    firstLock.reset();

    f.dialogs.calls.clear();
    WorkFolderLock lock(servicesOf(f).paths.workDir());
    EXPECT_NE(openMainWindow(servicesOf(f), lock), nullptr);
    EXPECT_TRUE(f.dialogs.calls.empty());
}

// Whatever a copy that ended left in the lock file (it may have died while writing it, or on another
// host name), the lock itself went with its process.
TEST(OneCopyPerWorkFolder, LeftoverLockFileOfAnyContentDoesNotLockTheUserOut) {
    const struct {
        const char* name;
        QByteArray content;
    } leftovers[] = {{"empty", ""},
                     {"another host", "4242\ncinemill\nsome-other-host\n"},
                     {"this host's pid 1", "1\ncinemill\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
                     {"garbage", QByteArray("\xff\x00\x01 not a lock", 15)}};
    for (const auto& l : leftovers) {
        SCOPED_TRACE(l.name);
        WindowFixture f;
        ASSERT_TRUE(testenv::writeFile(f.app.path("tmp/") + WorkFolderLock::kFileName, l.content));
        WorkFolderLock lock(servicesOf(f).paths.workDir());
        EXPECT_NE(openMainWindow(servicesOf(f), lock), nullptr);
        EXPECT_TRUE(f.dialogs.calls.empty());
    }
}
