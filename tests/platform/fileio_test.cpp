// Staged writes that a full disk or a file beside the target cannot turn into a lost file, and bounded
// reads that refuse what is not a regular file at once.
#include "platform/fileio.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "testenv.h"

namespace {

QByteArray pattern(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace

// A write that does not fit replaces nothing and says so; the folder holds what it held before.
TEST(FileIo, AWriteThatDoesNotFitKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath("victim.wav");
    const QByteArray old = pattern(180 * 1024);
    ASSERT_TRUE(testenv::writeFile(target, old));
    // Files of the user's that merely look like staging files.
    ASSERT_TRUE(testenv::writeFile(target + ".part", "download"));
    ASSERT_TRUE(testenv::writeFile(target + ".tmp", "notes"));
    const QStringList before = entries(dir.path());

    const struct {
        const char* what;
        int bytes;
    } sizes[] = {{"small enough for Qt's buffer", 16 * 1024}, {"larger than the limit at once", 400 * 1024}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.what);
        QString why;
        {
            const testenv::FileSizeLimit limit(8 * 1024);
            EXPECT_FALSE(fileio::writeWhole(target, pattern(s.bytes), &why));
        }
        EXPECT_TRUE(why.startsWith(target + ": ")) << why.toStdString();
        EXPECT_EQ(testenv::readFile(target), old);
        EXPECT_EQ(entries(dir.path()), before);
    }
    EXPECT_EQ(testenv::readFile(target + ".part"), "download");

    // With room, the same write replaces the file and leaves nothing else behind.
    QString why;
    ASSERT_TRUE(fileio::writeWhole(target, pattern(16 * 1024), &why)) << why.toStdString();
    EXPECT_EQ(testenv::readFile(target), pattern(16 * 1024));
    EXPECT_EQ(entries(dir.path()), before);
}

// A caller's own writes through a staged file: a short write is caught by the size check even when the
// caller forgot to look at write()'s answer.
TEST(FileIo, CommitChecksEveryByteReachedTheFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath("frame.jpg");
    ASSERT_TRUE(testenv::writeFile(target, "old picture"));
    QString why;
    {
        const testenv::FileSizeLimit limit(4096);
        fileio::StagedFile f;
        ASSERT_TRUE(f.open(target, &why));
        f.write(pattern(3000));
        f.write(pattern(3000));  // answer ignored on purpose
        EXPECT_FALSE(f.commit(6000, &why));
    }
    EXPECT_EQ(testenv::readFile(target), "old picture");
    EXPECT_EQ(entries(dir.path()), QStringList{"frame.jpg"});

    fileio::StagedFile f;
    ASSERT_TRUE(f.open(target, &why));
    f.write("new");
    EXPECT_FALSE(f.commit(4, &why)) << "a size other than the one written";
    EXPECT_TRUE(why.contains("3 of 4 bytes")) << why.toStdString();
    EXPECT_EQ(testenv::readFile(target), "old picture");
}

TEST(FileIo, CopyReplacesOnlyWithTheWholeCopy) {
    QTemporaryDir dir;
    const QString from = dir.filePath("output.mpg");
    const QString to = dir.filePath("keep.mpg");
    ASSERT_TRUE(testenv::writeFile(from, pattern(300 * 1024)));
    ASSERT_TRUE(testenv::writeFile(to, "the user's movie"));
    ASSERT_TRUE(testenv::writeFile(to + ".part", "the user's download"));
    QString why;
    {
        const testenv::FileSizeLimit limit(100 * 1024);
        EXPECT_FALSE(fileio::copyWhole(from, to, &why));
    }
    EXPECT_EQ(testenv::readFile(to), "the user's movie");
    EXPECT_EQ(entries(dir.path()), (QStringList{"keep.mpg", "keep.mpg.part", "output.mpg"}));
    ASSERT_TRUE(fileio::copyWhole(from, to, &why)) << why.toStdString();
    EXPECT_EQ(testenv::readFile(to), pattern(300 * 1024));
    EXPECT_EQ(testenv::readFile(to + ".part"), "the user's download");
    EXPECT_EQ(entries(dir.path()), (QStringList{"keep.mpg", "keep.mpg.part", "output.mpg"}));
}

// Neither a read nor a copy waits on, or fills memory from, something that is not a regular file.
TEST(FileIo, ReadsRefuseWhatIsNotARegularFileAtOnce) {
    QTemporaryDir dir;
    const QString target = dir.filePath("copy");
    ASSERT_TRUE(testenv::writeFile(target, "kept"));
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        SCOPED_TRACE(testenv::toString(kind));
        const QString path = dir.filePath("input");
        ASSERT_TRUE(testenv::makeNotAFile(path, kind));
        QElapsedTimer clock;
        clock.start();
        QByteArray bytes;
        QString why;
        const fileio::ReadError error = fileio::readRegular(path, 1 << 20, &bytes, &why);
        EXPECT_EQ(error, kind == testenv::NotAFile::Huge ? fileio::ReadError::TooLarge
                                                         : fileio::ReadError::NotRegular);
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_TRUE(why.startsWith(path + ": ")) << why.toStdString();
        if (kind != testenv::NotAFile::Huge) {
            EXPECT_FALSE(fileio::copyWhole(path, target, &why));
        }
        EXPECT_EQ(testenv::readFile(target), "kept");
        EXPECT_LT(clock.elapsed(), 5000);
    }
    QByteArray bytes;
    EXPECT_EQ(fileio::readRegular(dir.filePath("missing"), 100, &bytes), fileio::ReadError::Missing);
    ASSERT_TRUE(testenv::writeFile(dir.filePath("bound"), pattern(100)));
    EXPECT_EQ(fileio::readRegular(dir.filePath("bound"), 99, &bytes), fileio::ReadError::TooLarge);
    EXPECT_EQ(fileio::readRegular(dir.filePath("bound"), 100, &bytes), fileio::ReadError::None);
    EXPECT_EQ(bytes, pattern(100));
}
