// Wave elements through command strings: opening, cutting and saving files on the drive-C folder, status
// replies, time formats and the result codes of commands that cannot be carried out. No sound is played.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <cerrno>
#include <cstring>

#include "mcitestkit.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/mcierror.h"
#include "platform/paths.h"
#include "testenv.h"

namespace {

// One second of 16-bit stereo at 44100 Hz whose every frame holds its own index, so a cut is checkable.
QByteArray countingPcm(int frames) {
    // Each frame is two 16-bit samples, 4 bytes. The index is masked to 15 bits, so the values
    // repeat only after frame 32767, beyond any stretch these tests cut.
    QByteArray pcm(frames * 4, 0);
    auto* s = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        // The left channel holds the index and the right its negation, both little-endian, so a
        // swapped channel or byte order also fails.
        s[2 * i] = qToLittleEndian(qint16(i & 0x7FFF));
        s[2 * i + 1] = qToLittleEndian(qint16(-(i & 0x7FFF)));
    }
    return pcm;
}

class WaveCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // m_pcm keeps the exact data, so saved files can be compared byte for byte.
        m_pcm = countingPcm(44100);
        // temp.wav is rewritten before every test, so cuts and saves made by one test never reach
        // the next.
        ASSERT_TRUE(testenv::writeFile(
            paths::driveC() + "/temp.wav",
            mci::waveHeader(mci::WaveFormat{2, 44100, 16}, uint32_t(m_pcm.size())) + m_pcm));
    }
    int send(const QString& c) { return m_mci.sendString(c, &m_reply); }
    QString status(const QString& c) {
        EXPECT_EQ(send(c), 0) << qPrintable(c);
        return m_reply;
    }

    mci::CommandInterpreter m_mci;
    QString m_reply;
    QByteArray m_pcm;
};

TEST_F(WaveCommands, CutsTheMarkedStretchIntoTheSegmentFile) {
    // The editor's cut: everything before the in-point, then everything after the out-point.
    const int markIn = 250, markOut = 600;
    ASSERT_EQ(send("open C:\\temp.wav type waveaudio alias voice1"), 0);
    const int length = status("status voice1 length").toInt();
    EXPECT_EQ(length, 1000);
    // After this first delete the element is 750 ms long, and every later mark moves 250 ms
    // earlier.
    ASSERT_EQ(send(QString("delete voice1 from 0 to %1").arg(markIn)), 0);
    // The out-point 600 is now at 350 and the end at 750, so this removes all that followed the
    // out-point.
    ASSERT_EQ(send(QString("delete voice1 from %1 to %2").arg(markOut - markIn).arg(length - markIn)), 0);
    ASSERT_EQ(send("save  voice1 c:\\temp2.wav"), 0);
    ASSERT_EQ(send("close voice1"), 0);

    const QByteArray saved = testenv::readFile(paths::driveC() + "/temp2.wav");
    ASSERT_GE(saved.size(), mci::kWaveHeaderSize);
    EXPECT_EQ(saved.left(mci::kWaveHeaderSize),
              mci::waveHeader(mci::WaveFormat{2, 44100, 16}, uint32_t(saved.size() - 44)));
    // 44100 × 250 / 1000 = 11025 frames and 44100 × 600 / 1000 = 26460; times 4 these give the
    // byte range kept.
    const int from = 44100 * markIn / 1000, to = 44100 * markOut / 1000;
    EXPECT_EQ(mcitest::waveData(saved), m_pcm.mid(from * 4, (to - from) * 4));
    // The working file itself is untouched.
    EXPECT_EQ(mcitest::waveData(testenv::readFile(paths::driveC() + "/temp.wav")), m_pcm);
}

TEST_F(WaveCommands, StatusRepliesAndTimeFormats) {
    ASSERT_EQ(send("open \"C:\\TEMP.WAV\" type waveaudio alias Voice1"), 0);  // names ignore case
    EXPECT_EQ(status("status voice1 mode"), "stopped");
    EXPECT_EQ(status("status voice1 channels"), "2");
    EXPECT_EQ(status("status voice1 bitspersample"), "16");
    EXPECT_EQ(status("status voice1 samplespersec"), "44100");
    EXPECT_EQ(status("status voice1 time format"), "milliseconds");
    ASSERT_EQ(send("set voice1 time format bytes"), 0);
    // One second of 16-bit stereo at 44100 Hz is 176400 bytes.
    EXPECT_EQ(status("status voice1 length"), "176400");
    // In byte format, "to 1000" means byte 1000, not millisecond 1000.
    ASSERT_EQ(send("seek voice1 to 1000"), 0);
    EXPECT_EQ(status("status voice1 position"), "1000");
    ASSERT_EQ(send("set voice1 time format ms"), 0);
    // 1000 bytes / 176.4 bytes a millisecond is about 5.67, which rounds down to 5 ms.
    EXPECT_EQ(status("status voice1 position"), "5");
    ASSERT_EQ(send("seek voice1 to end"), 0);
    EXPECT_EQ(status("status voice1 position"), "1000");
    ASSERT_EQ(send("seek voice1 to start"), 0);
    EXPECT_EQ(status("status voice1 position"), "0");
    // A status reply is cleared before every command, also a failing one.
    EXPECT_NE(send("status nosuch mode"), 0);
    // The reply must be empty after a failure, so a caller cannot mistake an earlier reply for
    // this one.
    EXPECT_TRUE(m_reply.isEmpty());
}

TEST_F(WaveCommands, NewElementTakesTheCaptureFormatAndSavesEmpty) {
    ASSERT_EQ(send("open new type waveaudio alias capture"), 0);
    EXPECT_EQ(status("status capture length"), "0");
    EXPECT_EQ(status("status capture bitspersample"), "8");  // a new element starts as 11025 Hz 8-bit mono
    ASSERT_EQ(send("seek capture to start"), 0);
    ASSERT_EQ(
        send("set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 bytespersec 176400"),
        0);
    EXPECT_EQ(status("status capture channels"), "2");
    EXPECT_EQ(status("status capture samplespersec"), "44100");
    EXPECT_EQ(status("status capture bytespersec"), "176400");
    ASSERT_EQ(send("save capture C:\\empty.wav"), 0);
    // An empty element saves as a bare header with a data size of 0 that carries the format set
    // before.
    EXPECT_EQ(testenv::readFile(paths::driveC() + "/empty.wav"),
              mci::waveHeader(mci::WaveFormat{2, 44100, 16}, 0));
}

TEST_F(WaveCommands, NotifyArrivesLaterFromTheEventLoop) {
    QSignalSpy spy(&m_mci, &mci::CommandInterpreter::notified);
    ASSERT_EQ(send("open C:\\temp.wav type waveaudio alias voice1 notify"), 0);
    ASSERT_EQ(send("seek voice1 to start notify"), 0);
    // Both notifications are queued, and none is emitted while sendString is running.
    EXPECT_EQ(spy.count(), 0);
    // wait returns on the first signal, and the count covers the case where it was already
    // delivered.
    ASSERT_TRUE(spy.wait(1000) || spy.count() > 0);
    // This short wait lets the second queued notification arrive before they are counted.
    QTest::qWait(10);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "voice1");
    EXPECT_EQ(spy.at(1).at(1).toInt(), mci::NotifySuccessful);
}

struct ErrorCase {
    const char* name;
    const char* command;
    int error;
};

// Deriving from WaveCommands gives every row a fresh temp.wav and a fresh interpreter.
class WaveErrors : public WaveCommands, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(WaveErrors, CommandIsRefusedAndChangesNothing) {
    ASSERT_EQ(send("open C:\\temp.wav type waveaudio alias voice1"), 0);
    EXPECT_EQ(send(GetParam().command), GetParam().error) << GetParam().command;
    EXPECT_FALSE(mci::errorString(GetParam().error).isEmpty());
    // The element must still read its original 1000 ms and 2 channels, so a refused command leaves
    // nothing half applied.
    EXPECT_EQ(status("status voice1 length"), "1000");
    EXPECT_EQ(status("status voice1 channels"), "2");
}

// Some rows fix less obvious rules: aliases match without regard to case (VOICE1); the alignment
// must equal channels × bits / 8, so 2 is wrong where 4 is due; 44100 × 4 = 176400 bytes a second
// makes 1000 inconsistent; 1001 ms lies just past the 1000 ms length; and only close accepts
// "all".
INSTANTIATE_TEST_SUITE_P(
    Table, WaveErrors,
    ::testing::Values(
        ErrorCase{"UnknownAlias", "play nosuch", mci::InvalidDeviceName},
        ErrorCase{"CloseUnknown", "close nosuch", mci::InvalidDeviceName},
        ErrorCase{"UnknownCommand", "rewind voice1", mci::UnrecognizedCommand},
        ErrorCase{"DuplicateAlias", "open C:\\temp.wav type waveaudio alias VOICE1", mci::DuplicateAlias},
        ErrorCase{"MissingFile", "open C:\\nothere.wav type waveaudio alias other", mci::FileNotFound},
        ErrorCase{"NewWithoutAlias", "open new type waveaudio", mci::NewRequiresAlias},
        ErrorCase{"UnknownType", "open C:\\temp.wav type cdaudio alias other", mci::InvalidDeviceName},
        ErrorCase{"NoTypeNoExtension", "open C:\\temp alias other", mci::InvalidDeviceName},
        ErrorCase{"PlayPastEnd", "play voice1 from 1001", mci::OutOfRange},
        ErrorCase{"PlayBackwards", "play voice1 from 500 to 100", mci::OutOfRange},
        ErrorCase{"DeletePastEnd", "delete voice1 from 0 to 5000", mci::OutOfRange},
        ErrorCase{"SeekPastEnd", "seek voice1 to 2000", mci::OutOfRange},
        ErrorCase{"InconsistentAlignment", "set voice1 alignment 2 bitspersample 16 channels 2",
                  mci::OutOfRange},
        ErrorCase{"InconsistentRate", "set voice1 samplespersec 44100 channels 2 bytespersec 1000",
                  mci::OutOfRange},
        ErrorCase{"ReformatRecordedSound", "set voice1 channels 1", mci::WaveSetInputInUse},
        ErrorCase{"TwentyFourBits", "set voice1 bitspersample 24", mci::OutOfRange},
        ErrorCase{"SaveIntoMissingFolder", "save voice1 C:\\no\\such\\folder\\x.wav", mci::FileNotSaved},
        ErrorCase{"OnlyCloseTakesAll", "play all", mci::InvalidDeviceName},
        ErrorCase{"DuplicateNotify", "open C:\\temp.wav type waveaudio alias voice1 shareable notify notify",
                  mci::DuplicateFlags}),
    [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

TEST_F(WaveCommands, DamagedFileIsRefused) {
    // The file starts with RIFF and WAVE but has no fmt chunk, only four other bytes.
    ASSERT_TRUE(testenv::writeFile(paths::driveC() + "/bad.wav", "RIFF\x04\x00\x00\x00WAVEjunk"));
    EXPECT_EQ(send("open C:\\bad.wav type waveaudio alias bad"), mci::InvalidFile);
    // A failed open registers no alias, so later commands on it fail with InvalidDeviceName.
    EXPECT_EQ(send("status bad mode"), mci::InvalidDeviceName);
    ASSERT_TRUE(testenv::writeFile(paths::driveC() + "/song.mid", "not midi"));
    // A file that exists but is not MIDI gives InvalidFile; a missing one gives FileNotFound, as
    // for wave files.
    EXPECT_EQ(send("open C:\\song.mid type sequencer alias midi"), mci::InvalidFile);
    EXPECT_EQ(send("open C:\\nothere.mid type sequencer alias midi"), mci::FileNotFound);
}

TEST_F(WaveCommands, CloseAllClosesEveryDevice) {
    ASSERT_EQ(send("open C:\\temp.wav type waveaudio alias a"), 0);
    ASSERT_EQ(send("open new type waveaudio alias capture"), 0);
    ASSERT_EQ(send("close all"), 0);
    EXPECT_FALSE(m_mci.isOpen("a"));
    EXPECT_EQ(send("status capture mode"), mci::InvalidDeviceName);
    // With nothing open, "close all" still returns 0.
    EXPECT_EQ(send("close all"), 0);                              // nothing open is no failure
    ASSERT_EQ(send("open new type waveaudio alias capture"), 0);  // the alias is free again
}

// A save that the disk cannot take (a file-size limit stands in for a full disk) keeps the file that was
// there and the user's unfinished download beside it, and says which file and why; with room the same save
// goes through.
TEST_F(WaveCommands, SaveOnAFullDiskKeepsTheOldFileAndSaysWhy) {
    ASSERT_EQ(send("open C:\\temp.wav type waveaudio alias voice1"), 0);
    ASSERT_EQ(send("delete voice1 from 0 to 300"), 0);  // an element of its own, not the file as it was
    const QDir folder(paths::driveC() + "/fulldisk");
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const QString target = folder.filePath("kept.wav");
    ASSERT_TRUE(testenv::writeFile(target, "the user's older file"));
    ASSERT_TRUE(testenv::writeFile(target + ".part", "a download not yet finished"));
    const QStringList names = {"kept.wav", "kept.wav.part"};
    // Each room in bytes is too small: 700 ms of 176400 bytes a second is 123480 data bytes plus
    // 44 of header, above the largest 100000.
    for (const qint64 room : {qint64{0}, qint64{44}, qint64{4000}, qint64{100000}}) {
        SCOPED_TRACE(room);
        {
            // The limit lives only in this block, so the checks below and the next pass run
            // without it.
            testenv::FileSizeLimit limit(room);
            EXPECT_EQ(send("save voice1 C:\\fulldisk\\kept.wav"), mci::FileNotSaved);
        }
        // The failure text names the target path and then the system's message for EFBIG, the
        // error raised by a file-size limit.
        EXPECT_EQ(m_mci.fileFailure().toStdString(),
                  (target + ": " + QString::fromLocal8Bit(strerror(EFBIG))).toStdString());
        EXPECT_EQ(testenv::readFile(target), "the user's older file");
        // Exactly the two files that were there remain, so a failed save leaves no temporary file
        // behind.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    }
    ASSERT_EQ(send("save voice1 C:\\fulldisk\\kept.wav"), 0);
    EXPECT_TRUE(m_mci.fileFailure().isEmpty());
    // The deleted 300 ms are 52920 bytes at 176400 bytes a second, and the saved data is what
    // followed them.
    EXPECT_EQ(testenv::readFile(target).mid(mci::kWaveHeaderSize), m_pcm.mid(300 * 176400 / 1000));
    EXPECT_EQ(testenv::readFile(target + ".part"), "a download not yet finished");
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
}

// Only a regular file of a size the device can hold opens, wave or MIDI: a FIFO nobody writes to, a device,
// a folder or a file of gigabytes is refused at once with the file named, never read to its end.
TEST_F(WaveCommands, OnlyARegularFileOfSaneSizeOpens) {
    const struct {
        const char* name;
        const char* type;
    } devices[] = {{"x.wav", "waveaudio"}, {"x.mid", "sequencer"}};
    // Each kind of non-regular path is tried under both a wave and a sequencer open.
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        for (const auto& d : devices) {
            SCOPED_TRACE(std::string(testenv::toString(kind)) + " as " + d.type);
            const QString path = paths::driveC() + "/" + d.name;
            ASSERT_TRUE(testenv::makeNotAFile(path, kind));
            const int e = send(QString("open C:\\%1 type %2 alias x").arg(d.name, d.type));
            // A huge file is refused as OutOfMemory and every other kind as FileNotFound, and in
            // either case the file is not read.
            EXPECT_EQ(e, kind == testenv::NotAFile::Huge ? mci::OutOfMemory : mci::FileNotFound);
            EXPECT_TRUE(m_mci.fileFailure().startsWith(path + ": ")) << m_mci.fileFailure().toStdString();
            EXPECT_FALSE(m_mci.isOpen("x"));
            // Both removals run because a kind may have made a file or a folder, and the next kind
            // is made at the same path.
            QFile::remove(path);
            QDir(path).removeRecursively();
        }
    }
}

}  // namespace
