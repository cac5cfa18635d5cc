// Wave elements against the real sound server: what one element plays comes back as what another records
// (the test server's default source is its sink's monitor). Skipped where no server answers.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include "mcitestkit.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/mcierror.h"
#include "platform/mci/pcmio.h"
#include "platform/paths.h"
#include "testenv.h"

namespace {

class SoundCommands : public ::testing::Test {
protected:
    void SetUp() override {
        if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    }
    int send(const QString& c) { return m_mci.sendString(c, &m_reply); }
    QString status(const QString& c) {
        EXPECT_EQ(send(c), 0) << qPrintable(c);
        return m_reply;
    }
    void writeTone(const QString& name, double hz, int ms) {
        const QByteArray pcm = mcitest::tone(hz, ms);
        ASSERT_TRUE(
            testenv::writeFile(paths::driveC() + "/" + name,
                               mci::waveHeader(mci::WaveFormat{2, 44100, 16}, uint32_t(pcm.size())) + pcm));
    }
    void openCapture() {
        ASSERT_EQ(send("open new type waveaudio alias capture"), 0);
        ASSERT_EQ(
            send(
                "set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 bytespersec 176400"),
            0);
    }
    QByteArray captured() {
        const QString file = paths::driveC() + "/captured.wav";
        EXPECT_EQ(send("save capture \"" + file + "\""), 0);
        return mcitest::waveData(testenv::readFile(file));
    }

    mci::CommandInterpreter m_mci;
    QString m_reply;
};

// Rates of a few samples a second make the sound server's sink divide by periods of no sample. An element
// refuses them when they are set, and playback and capture refuse them at their start whoever asks; the
// lowest rate itself plays and records.
TEST_F(SoundCommands, RatesBelowTheLowestNeverReachTheServer) {
    ASSERT_EQ(send("open new type waveaudio alias capture"), 0);
    for (int rate : {1, 10, 3999, 4000}) {
        SCOPED_TRACE(rate);
        const bool refused = rate < 4000;
        EXPECT_EQ(send(QString("set capture samplespersec %1 channels 1 bitspersample 16").arg(rate)),
                  refused ? mci::OutOfRange : 0);
        const QAudioFormat format = mci::audioFormat(rate, 1, 16);
        mci::PcmOutput output(
            format,
            [](char* data, qint64 max) {
                std::fill(data, data + max, '\x10');
                return max;
            },
            nullptr);
        EXPECT_EQ(output.start(), refused ? mci::WaveOutputsUnsuitable : 0);
        mci::PcmInput input(format, nullptr);
        EXPECT_EQ(input.start(), refused ? mci::WaveInputsUnsuitable : 0);
        QTest::qWait(100);  // long enough for a started sink to ask for its first period
        output.stop();
        input.stop();
    }
}

TEST_F(SoundCommands, PlayedToneComesBackRecordedWithPositionAndNotify) {
    writeTone("tone.wav", 440, 800);
    openCapture();
    ASSERT_EQ(send("open C:\\tone.wav type waveaudio alias tone"), 0);
    QSignalSpy notes(&m_mci, &mci::CommandInterpreter::notified);
    ASSERT_EQ(send("record capture"), 0);
    EXPECT_EQ(status("status capture mode"), "recording");
    ASSERT_EQ(send("play tone notify"), 0);
    EXPECT_EQ(status("status tone mode"), "playing");

    // A freshly started server may hold the first buffer a while; the position waits for it.
    int early = 0;
    ASSERT_TRUE(mcitest::waitFor([&] { return (early = status("status tone position").toInt()) > 0; }, 3000));
    int later = 0;
    EXPECT_TRUE(
        mcitest::waitFor([&] { return (later = status("status tone position").toInt()) > early; }, 3000));
    EXPECT_LE(later, 800);

    ASSERT_TRUE(mcitest::waitFor([&] { return notes.count() > 0; }, 3000));
    EXPECT_EQ(notes.at(0).at(0).toString(), "tone");
    EXPECT_EQ(notes.at(0).at(1).toInt(), mci::NotifySuccessful);
    EXPECT_EQ(status("status tone mode"), "stopped");
    EXPECT_EQ(status("status tone position"), "800");

    QTest::qWait(150);
    ASSERT_EQ(send("stop capture"), 0);
    EXPECT_EQ(status("status capture mode"), "stopped");
    const QByteArray rec = captured();
    EXPECT_GT(rec.size(), 176400 * 6 / 10);
    // The 0.5 tone fills about half the recording; a pitch nobody plays stays near nothing.
    EXPECT_GT(mcitest::rms(rec), 0.05);
    EXPECT_GT(mcitest::toneLevel(rec, 440), 0.08);
    EXPECT_GT(mcitest::toneLevel(rec, 440), 5 * mcitest::toneLevel(rec, 1111));
}

// A recording lasts from "record" to "stop" at every layout, though the sound server hands a new stream its
// first sound late (up to seconds from the monitor of an idle sink) and still holds the last moments at the
// stop; a pause is left out. The position reads the length after the stop.
TEST_F(SoundCommands, RecordingLastsFromRecordToStop) {
    struct Case {
        int rate, channels, bits, ms;
        int pauseMs;  // paused this long in the middle; 0 for none
    };
    const Case cases[] = {{8000, 1, 8, 1000, 0},   {11025, 1, 16, 700, 0},  {22050, 2, 8, 1300, 0},
                          {44100, 2, 16, 1000, 0}, {48000, 1, 16, 1500, 0}, {44100, 2, 16, 1200, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 Hz, %2 ch, %3 bit, %4 ms")
                         .arg(c.rate)
                         .arg(c.channels)
                         .arg(c.bits)
                         .arg(c.ms)
                         .toStdString());
        ASSERT_EQ(send("close all"), 0);
        ASSERT_EQ(send("open new type waveaudio alias capture"), 0);
        ASSERT_EQ(send(QString("set capture samplespersec %1 channels %2 bitspersample %3")
                           .arg(c.rate)
                           .arg(c.channels)
                           .arg(c.bits)),
                  0);
        QElapsedTimer wall;
        wall.start();
        ASSERT_EQ(send("record capture"), 0);
        qint64 paused = 0;
        if (c.pauseMs > 0) {
            QTest::qWait(c.ms / 2);
            ASSERT_EQ(send("pause capture"), 0);
            QElapsedTimer pause;
            pause.start();
            QTest::qWait(c.pauseMs);
            ASSERT_EQ(send("resume capture"), 0);
            paused = pause.elapsed();
            QTest::qWait(c.ms - c.ms / 2);
        } else {
            QTest::qWait(c.ms);
        }
        const qint64 recorded = wall.elapsed() - paused;
        ASSERT_EQ(send("stop capture"), 0);
        ASSERT_EQ(send("set capture time format ms"), 0);
        const int ms = status("status capture length").toInt();
        EXPECT_NEAR(ms, recorded, 100);
        ASSERT_EQ(send("set capture time format bytes"), 0);
        const int bytes = status("status capture length").toInt();
        const int align = c.channels * c.bits / 8;
        EXPECT_EQ(bytes % align, 0);
        EXPECT_NEAR(bytes, ms * (c.rate * align / 1000.0), c.rate * align / 1000.0 + align);
        EXPECT_EQ(status("status capture position").toInt(), bytes);
    }
}

TEST_F(SoundCommands, StopAbortsAndANewPlaySupersedes) {
    writeTone("long.wav", 330, 3000);
    ASSERT_EQ(send("open C:\\long.wav type waveaudio alias long"), 0);
    QSignalSpy notes(&m_mci, &mci::CommandInterpreter::notified);
    ASSERT_EQ(send("play long notify"), 0);
    QTest::qWait(100);
    ASSERT_EQ(send("play long from 1000 notify"), 0);
    QTest::qWait(200);
    ASSERT_EQ(send("pause long"), 0);
    EXPECT_EQ(status("status long mode"), "paused");
    const int paused = status("status long position").toInt();
    EXPECT_GE(paused, 1000);
    QTest::qWait(200);
    EXPECT_EQ(status("status long position").toInt(), paused);
    ASSERT_EQ(send("resume long"), 0);
    EXPECT_EQ(status("status long mode"), "playing");
    ASSERT_EQ(send("stop long"), 0);
    ASSERT_TRUE(mcitest::waitFor([&] { return notes.count() >= 2; }, 1000));
    EXPECT_EQ(notes.at(0).at(1).toInt(), mci::NotifySuperseded);
    EXPECT_EQ(notes.at(1).at(1).toInt(), mci::NotifyAborted);
    // Stop keeps the position; playing on from there works, and seeking to the start stops it.
    const int stopped = status("status long position").toInt();
    EXPECT_GE(stopped, paused);
    ASSERT_EQ(send("play long"), 0);
    ASSERT_EQ(send("seek long to start"), 0);
    EXPECT_EQ(status("status long mode"), "stopped");
    EXPECT_EQ(status("status long position"), "0");
    ASSERT_EQ(send("close long"), 0);
    QTest::qWait(50);
    EXPECT_EQ(notes.count(), 2);  // the last play had no notify
}

}  // namespace
