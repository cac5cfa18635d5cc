// The MIDI sequencer against FluidSynth and the real sound server: a small song made here plays, its
// sound comes back through the capture, and its length, position and mode replies follow it.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "mcitestkit.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/mcierror.h"
#include "platform/paths.h"
#include "testenv.h"

namespace {

// Before every test the fixture rewrites song.mid with three notes. send keeps the last reply in
// m_reply, and status adds a check that the command succeeded before returning that reply.
class SequencerCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::writeFile(paths::driveC() + "/song.mid", mcitest::midiSong({60, 64, 67})));
    }
    int send(const QString& c) { return m_mci.sendString(c, &m_reply); }
    QString status(const QString& c) {
        EXPECT_EQ(send(c), 0) << qPrintable(c);
        return m_reply;
    }

    mci::CommandInterpreter m_mci;
    QString m_reply;
};

TEST_F(SequencerCommands, OpensWithLengthAndRefusesWhatItCannotDo) {
    ASSERT_EQ(send("open C:\\song.mid type sequencer alias midi"), 0);
    EXPECT_EQ(status("status midi length"), "1500");  // three quarter notes at 120 beats per minute
    EXPECT_EQ(status("status midi position"), "0");
    EXPECT_EQ(status("status midi mode"), "stopped");
    EXPECT_EQ(send("set midi time format ms"), 0);
    // A sequencer takes milliseconds only, so the byte format that wave elements accept is refused
    // here with BadTimeFormat.
    EXPECT_EQ(send("set midi time format bytes"), mci::BadTimeFormat);
    EXPECT_EQ(send("record midi"), mci::UnsupportedFunction);
    EXPECT_EQ(send("delete midi from 0 to 100"), mci::UnsupportedFunction);
    EXPECT_EQ(send("save midi C:\\x.mid"), mci::UnsupportedFunction);
    // The start is checked against the 1500 ms length before any play begins, so 1600 is
    // OutOfRange.
    EXPECT_EQ(send("play midi from 1600"), mci::OutOfRange);
    EXPECT_EQ(send("open new type sequencer alias other"), mci::UnsupportedFunction);
    ASSERT_EQ(send("close midi"), 0);
}

TEST_F(SequencerCommands, MissingSoundFontIsAClearError) {
    // With a sound font file that does not exist, open fails with SequencerNoMidiPresent and the
    // alias is not registered.
    m_mci.setSoundFont(paths::driveC() + "/none.sf2");
    EXPECT_EQ(send("open C:\\song.mid type sequencer alias midi"), mci::SequencerNoMidiPresent);
    EXPECT_FALSE(m_mci.isOpen("midi"));
}

TEST_F(SequencerCommands, SongIsHeardThroughTheCapture) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    ASSERT_EQ(send("open new type waveaudio alias capture"), 0);
    // The capture is set to 16-bit stereo at 44100 Hz so the later byte and level thresholds hold
    // for its data.
    ASSERT_EQ(
        send("set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 bytespersec 176400"),
        0);
    ASSERT_EQ(send("open C:\\song.mid type sequencer alias midi"), 0);
    // The spy must exist before "play ... notify", since the notification is emitted later and
    // would otherwise be missed.
    QSignalSpy notes(&m_mci, &mci::CommandInterpreter::notified);
    // Recording starts before the play, so the song's first note is already inside the capture.
    ASSERT_EQ(send("record capture"), 0);
    ASSERT_EQ(send("play midi notify"), 0);
    EXPECT_EQ(status("status midi mode"), "playing");
    int position = 0;
    // The position is polled until it leaves 0, because the server may hold the first buffer for a
    // while.
    EXPECT_TRUE(
        mcitest::waitFor([&] { return (position = status("status midi position").toInt()) > 0; }, 3000));
    EXPECT_LE(position, 1500);
    // 6000 ms leaves ample margin over the 1500 ms song for start-up delay.
    ASSERT_TRUE(mcitest::waitFor([&] { return notes.count() > 0; }, 6000));
    EXPECT_EQ(notes.at(0).at(0).toString(), "midi");
    EXPECT_EQ(notes.at(0).at(1).toInt(), mci::NotifySuccessful);
    EXPECT_EQ(status("status midi mode"), "stopped");
    // After the song's natural end the position reads the full length, not 0.
    EXPECT_EQ(status("status midi position"), "1500");
    ASSERT_EQ(send("stop capture"), 0);

    const QString file = paths::driveC() + "/heard.wav";
    ASSERT_EQ(send("save capture \"" + file + "\""), 0);
    const QByteArray rec = mcitest::waveData(testenv::readFile(file));
    // 176400 bytes is one second in this format, so the 1.5 s song must leave more than that.
    EXPECT_GT(rec.size(), 176400);
    EXPECT_GT(mcitest::rms(rec), 0.005);
    // The first note, middle C, is there at its pitch, well above a pitch the song never touches.
    EXPECT_GT(mcitest::toneLevel(rec, 261.63), 4 * mcitest::toneLevel(rec, 1111));

    // "stop" ends a play early and the song can start again from a position.
    ASSERT_EQ(send("play midi from 500"), 0);
    ASSERT_EQ(send("stop midi"), 0);
    EXPECT_EQ(status("status midi mode"), "stopped");
    // Stop keeps the position reached, which is at least the 500 ms the play started from.
    EXPECT_GE(status("status midi position").toInt(), 500);
    ASSERT_EQ(send("close all"), 0);
}

TEST_F(SequencerCommands, SongWithTempoZeroPlaysAtTheDefaultTempo) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    // Its length must still read 1500, the same as the default-tempo song, so a tempo of zero adds
    // no time.
    ASSERT_TRUE(testenv::writeFile(paths::driveC() + "/zero.mid", mcitest::midiSong({60, 64, 67}, 1, 0)));
    ASSERT_EQ(send("open C:\\zero.mid type sequencer alias midi"), 0);
    EXPECT_EQ(status("status midi length"), "1500");
    ASSERT_EQ(send("open new type waveaudio alias capture"), 0);
    ASSERT_EQ(
        send("set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 bytespersec 176400"),
        0);
    QSignalSpy notes(&m_mci, &mci::CommandInterpreter::notified);
    ASSERT_EQ(send("record capture"), 0);
    ASSERT_EQ(send("play midi notify"), 0);
    ASSERT_TRUE(mcitest::waitFor([&] { return notes.count() > 0; }, 6000));
    EXPECT_EQ(notes.at(0).at(1).toInt(), mci::NotifySuccessful);
    // Reaching 1500 after the notification shows the play ran through the whole song instead of
    // ending at once.
    EXPECT_EQ(status("status midi position"), "1500");
    ASSERT_EQ(send("stop capture"), 0);
    const QString file = paths::driveC() + "/zero.wav";
    ASSERT_EQ(send("save capture \"" + file + "\""), 0);
    const QByteArray rec = mcitest::waveData(testenv::readFile(file));
    // The last note, G above middle C, is played for its whole quarter, not skipped at once.
    EXPECT_GT(mcitest::toneLevel(rec, 392.0), 4 * mcitest::toneLevel(rec, 1111));
    ASSERT_EQ(send("close all"), 0);
}

}  // namespace
