// The fuzz replays' scratch folders, which live in memory (/dev/shm): a replay leaves none behind, and the
// folder of a replay that was killed is removed by a later replay.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include "testenv.h"

namespace {

const QString kBase = "/dev/shm";

// The scratch folder whose language input holds marker, "" when there is none.
QString folderHolding(const QByteArray& marker) {
    for (const QString& name : QDir(kBase).entryList({"orvane-fuzz-*"}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (testenv::readFile(kBase + "/" + name + "/app/English.lng") == marker) return kBase + "/" + name;
    return QString();
}

// Starts the language replay over an input that marks its folder, then a FIFO nobody writes to yet: the
// replay waits there with its folder made. Returns that folder, "" when it never appeared.
QString startWaitingReplay(QProcess& replay, const QTemporaryDir& dir) {
    const QByteArray marker = "fuzzkit test " + QUuid::createUuid().toByteArray();
    const QString input = dir.filePath("marked.lng"), fifo = dir.filePath("waiting.lng");
    if (!testenv::writeFile(input, marker) || ::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        return QString();
    replay.start(FUZZ_REPLAY_LANGUAGE, {input, fifo});
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QThread::msleep(20)) {
        const QString folder = folderHolding(marker);
        if (!folder.isEmpty()) return folder;
    }
    return QString();
}

class FuzzScratch : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(QFile::encodeName(kBase).constData(), W_OK) != 0) GTEST_SKIP() << "no /dev/shm to write";
    }
    QTemporaryDir m_dir;
};

TEST_F(FuzzScratch, ReplayRemovesItsFolderWhenItEnds) {
    QProcess replay;
    const QString folder = startWaitingReplay(replay, m_dir);
    ASSERT_FALSE(folder.isEmpty());
    QFile fifo(m_dir.filePath("waiting.lng"));
    ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));  // the replay reads it as an empty input and ends
    fifo.close();
    ASSERT_TRUE(replay.waitForFinished(30000));
    EXPECT_EQ(replay.exitCode(), 0) << replay.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(FuzzScratch, FolderOfAKilledReplayIsRemovedByALaterOne) {
    QProcess killed;
    const QString folder = startWaitingReplay(killed, m_dir);
    ASSERT_FALSE(folder.isEmpty());
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(folder));
    // A folder only moments old may belong to a run about to lock it: the next run takes one that is older.
    const timeval anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(folder).constData(), anHourAgo), 0);

    QByteArray out;
    EXPECT_EQ(
        testenv::runProgram(FUZZ_REPLAY_LANGUAGE, {QString(FUZZ_CORPUS) + "/language"}, m_dir.path(), &out),
        0)
        << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
