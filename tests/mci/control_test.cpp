// The player control and the capture wrapper over the command interpreter: the player's commands, updates
// and Done events against the real sound server, and the wrapper's command sequences, message boxes,
// statistics text and recorder settings with scripted dialogs.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "mcitestkit.h"
#include "platform/dialogs.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/mcierror.h"
#include "platform/mci/modwave.h"
#include "platform/mci/playercontrol.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "testenv.h"

namespace {

// Writes a WAV file under the folder that the interpreter's "C:\" names map to: a header built for
// the PCM byte count, followed by the PCM data itself.
void writeTone(const QString& name, int ms) {
    const QByteArray pcm = mcitest::tone(523, ms);
    ASSERT_TRUE(
        testenv::writeFile(paths::driveC() + "/" + name,
                           mci::waveHeader(mci::WaveFormat{2, 44100, 16}, uint32_t(pcm.size())) + pcm));
}

// With no file open, every player command fails and sets lastError, while Position and Length stay
// at 0.
TEST(PlayerControl, CommandsWithoutAFileHaveNoEffect) {
    mci::CommandInterpreter m;
    mci::PlayerControl player(m, "MMaudio");
    for (const char* c : {"Play", "Pause", "Stop", "Prev", "Close"}) {
        player.setCommand(c);
        EXPECT_NE(player.lastError(), 0) << c;
    }
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Length(), 0);
    // Opening a file that does not exist reports FileNotFound, and "Jump" is rejected as
    // UnrecognizedCommand because it is not one of the player's command names.
    player.setFileName("C:\\missing.wav");
    player.setCommand("Open");
    EXPECT_EQ(player.lastError(), mci::FileNotFound);
    player.setCommand("Jump");
    EXPECT_EQ(player.lastError(), mci::UnrecognizedCommand);
}

TEST(PlayerControl, PlaysPausesReturnsToStartAndReportsDone) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    writeTone("a b.wav", 1500);  // a blank in the name needs no quoting here
    mci::CommandInterpreter m;
    mci::PlayerControl player(m, "MMCPlayList");
    player.setUpdateInterval(100);
    QSignalSpy updates(&player, &mci::PlayerControl::StatusUpdate);
    QSignalSpy done(&player, &mci::PlayerControl::Done);
    // The file was written as "a b.wav" but is opened as "C:\A B.WAV", so this also checks that
    // the name is found regardless of case.
    player.setFileName("C:\\A B.WAV");
    player.setCommand("Open");
    ASSERT_EQ(player.lastError(), 0);
    // Length is in milliseconds, so it equals the 1500 ms tone written above.
    EXPECT_EQ(player.Length(), 1500);
    // With a 100 ms update interval, at least one StatusUpdate should arrive within a second of
    // opening.
    EXPECT_TRUE(updates.wait(1000));

    player.setFrom(3000);  // outside the file: no effect
    player.setCommand("Play");
    EXPECT_EQ(player.lastError(), mci::OutOfRange);
    player.setFrom(1000);
    // The lower-case "play" is accepted, so command names are matched regardless of case.
    player.setCommand("play");
    ASSERT_EQ(player.lastError(), 0);
    // Playback starts at From = 1000, so a position past 1000 shows that it is moving.
    ASSERT_TRUE(mcitest::waitFor([&] { return player.Position() > 1000; }, 3000));
    player.setCommand("Pause");
    const int paused = player.Position();
    // After the first Pause, the position must not change during a 200 ms wait.
    QTest::qWait(200);
    EXPECT_EQ(player.Position(), paused);
    player.setCommand("Pause");  // a second Pause resumes
    ASSERT_TRUE(mcitest::waitFor([&] { return done.count() > 0; }, 3000));
    // The first Done argument carries the notify code; playing through to the end gives
    // NotifySuccessful and leaves the position at the full 1500.
    EXPECT_EQ(done.at(0).at(0).toInt(), mci::NotifySuccessful);
    EXPECT_EQ(player.Position(), 1500);

    // Prev followed by Stop brings the position back to 0 before the next play.
    player.setCommand("Prev");
    player.setCommand("Stop");
    EXPECT_EQ(player.Position(), 0);
    player.setCommand("Play");  // From applied to one play only: this one starts at the position
    QTest::qWait(100);
    player.setCommand("stop");
    // Stopping a play that is still running emits a second Done, this time with NotifyAborted.
    ASSERT_TRUE(mcitest::waitFor([&] { return done.count() > 1; }, 1000));
    EXPECT_EQ(done.at(1).at(0).toInt(), mci::NotifyAborted);

    // "close all" from elsewhere closes the player's device too; its updates stop with it.
    ASSERT_EQ(m.sendString("close all"), 0);
    // The first wait lets updates already under way arrive before the spy is cleared; after that,
    // 250 ms without updates shows they have stopped.
    QTest::qWait(150);
    updates.clear();
    QTest::qWait(250);
    EXPECT_EQ(updates.count(), 0);
    EXPECT_EQ(player.Length(), 0);
}

// Str formats numbers with a leading blank for values of zero or more and a minus sign otherwise,
// and drops the zero before the point: 0.25 gives " .25" and -0.5 gives "-.5".
TEST(CaptureText, NumbersAsTheClassicConversion) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{2.5, " 2.5"}, {0.25, " .25"}, {0.4, " .4"},        {1, " 1"},         {0, " 0"},
                 {-0.5, "-.5"}, {-3, "-3"},     {176400, " 176400"}, {44100, " 44100"}, {1.234, " 1.234"}};
    for (const auto& c : cases) EXPECT_EQ(Str(c.value), QString(c.text)) << c.value;
}

// m_wave is declared last so that the interpreter and the scripted dialogs it is given are already
// constructed when it is built.
class CaptureWrapper : public ::testing::Test {
protected:
    mci::CommandInterpreter m_mci;
    dlg::ScriptedDialogs m_dialogs;
    modWave m_wave{m_mci, m_dialogs};
};

// Statistics taken before anything is recorded show 0 s and 0 bytes together with the stereo,
// 16-bit, 44100 format set by SetCaptureFormat, and they raise no message box.
TEST_F(CaptureWrapper, StatisticsOfAnEmptyCaptureAndModeText) {
    m_wave.OpenCaptureDevice();
    m_wave.SetCaptureFormat();
    m_wave.GetCaptureStatistics();
    EXPECT_EQ(m_wave.CaptureStatistics,
              "Length recording  0 s ( 0 bytes)\r\nStereo -  16 bits -  44100 samples per second \r\n\r\n");
    m_wave.GetCaptureMode();
    EXPECT_EQ(m_wave.CaptureStatus, "AudioRecorder: stopped");
    EXPECT_TRUE(m_dialogs.messages().isEmpty());
    // The statistics leave the time format at bytes; the position asks for milliseconds itself.
    EXPECT_EQ(m_wave.GetCapturePosition(), 0);
}

// Without an open device, each of the seven statistics queries fails and shows its own box, in
// this order.
TEST_F(CaptureWrapper, FailedQueriesAreReportedOnceUntilTheyWorkAgain) {
    m_wave.GetCaptureStatistics();  // no device open
    const QStringList first = m_dialogs.messages();
    EXPECT_EQ(first,
              QStringList({"Setting time format in milliseconds failed!",
                           "Finding length recording in milliseconds failed!",
                           "Setting time format in bytes failed!",
                           "Finding length recording in bytes failed!", "Finding number of channels failed!",
                           "Finding resolution failed!", "Finding sample rate failed!"}));
    // With every query failed, the text keeps its zeros and has no channel word.
    EXPECT_EQ(m_wave.CaptureStatistics,
              "Length recording  0 s ( 0 bytes)\r\n 0 bits -  0 samples per second \r\n\r\n");
    // The repeated statistics call and the second mode query add no box; only the first failure of
    // GetCaptureMode adds one.
    m_wave.GetCaptureStatistics();
    m_wave.GetCaptureMode();
    m_wave.GetCaptureMode();
    EXPECT_EQ(m_dialogs.messages().size(), first.size() + 1);
    EXPECT_EQ(m_dialogs.messages().last(), "Failure getting wave status...");
    EXPECT_EQ(m_wave.CaptureStatus, "AudioRecorder: ");
    // A successful mode query resets the suppression, so the failure after the device is closed is
    // shown again, bringing the total to two extra boxes.
    m_wave.OpenCaptureDevice();
    m_wave.GetCaptureMode();  // works once, so the next failure is shown again
    m_wave.CloseCaptureDevice();
    m_wave.GetCaptureMode();
    EXPECT_EQ(m_dialogs.messages().size(), first.size() + 2);
    // Every box raised by the wrapper uses the editor's title and the OK-only style.
    for (const auto& call : m_dialogs.calls) {
        EXPECT_EQ(call.title, "Orvane MP3 Editor");
        EXPECT_EQ(call.style, dlg::OKOnly);
    }
}

// The expected list holds the position query's three messages, followed by the three messages of
// the play from position.
TEST_F(CaptureWrapper, PositionAndPlayWithoutADeviceShowTwoBoxesEach) {
    EXPECT_EQ(m_wave.GetCapturePosition(), 0);
    m_wave.PlayCaptureFrom(0);
    EXPECT_EQ(
        m_dialogs.messages(),
        QStringList({"Setting format in milliseconds failed!", "Finding position failed!",
                     "Error in position", "Setting format in milliseconds failed!",
                     "Playing from indicated position failed!", "Play from position doesn't work...."}));
}

// A backing track that cannot be opened or played is announced and reported, yet the capture still
// goes into recording mode.
TEST_F(CaptureWrapper, BackingTrackThatDoesNotOpenStillRecords) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    m_wave.OpenCaptureDevice();
    m_wave.SetCaptureFormat();
    m_wave.MidiFile = paths::driveC() + "/none.mid";
    m_wave.StartCapture();
    EXPECT_EQ(m_dialogs.messages(), QStringList({"Midi file " + m_wave.MidiFile + " will be recorded",
                                                 "Opening midi file failed!", "Playing midi file failed!"}));
    m_wave.GetCaptureMode();
    EXPECT_EQ(m_wave.CaptureStatus, "AudioRecorder: recording");
    m_wave.StopCapture();  // "stop midi" fails as well
    EXPECT_EQ(m_dialogs.messages().last(), "Stopping playing midi file failed!");
    m_wave.CloseCaptureDevice();
}

// A take recorded over an existing temp2.wav replaces the old content.
TEST_F(CaptureWrapper, RecordingWithoutBackingTrackIsSavedOverAnOldFile) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    ASSERT_TRUE(testenv::writeFile(paths::driveC() + "/temp2.wav", "old content"));
    m_wave.OpenCaptureDevice();
    m_wave.SetCaptureFormat();
    m_wave.StartCapture();
    // The take lasts as long as it was recorded, however late the server delivers its first sound.
    QTest::qWait(400);
    m_wave.StopCapture();
    const int32_t ms = m_wave.GetCapturePosition();
    // The 400 ms wait puts the take between 300 and 1000 ms, which allows for timer slack on both
    // sides.
    EXPECT_GT(ms, 300);
    EXPECT_LT(ms, 1000);
    ASSERT_TRUE(m_wave.SaveCapture("c:\\temp2.wav"));
    EXPECT_TRUE(m_dialogs.messages().isEmpty()) << m_dialogs.messages().join('|').toStdString();
    const QByteArray file = testenv::readFile(paths::driveC() + "/temp2.wav");
    ASSERT_GE(file.size(), mci::kWaveHeaderSize);
    // The header must match one built for stereo, 44100, 16-bit data whose size is the file size
    // minus the header, so it describes the bytes actually saved.
    EXPECT_EQ(file.left(mci::kWaveHeaderSize),
              mci::waveHeader(mci::WaveFormat{2, 44100, 16}, uint32_t(file.size() - mci::kWaveHeaderSize)));
    m_wave.GetCaptureStatistics();
    EXPECT_TRUE(m_wave.CaptureStatistics.startsWith("Length recording  ."));  // under a second: no zero
    m_wave.CloseCaptureDevice();
}

// GetShortName resolves a name to the existing file's own case. For a new name in an existing
// folder it gives the path as written, and it gives nothing when the folder does not exist.
TEST_F(CaptureWrapper, ShortNamesAndFileSearch) {
    const QString dir = paths::driveC() + "/search";
    ASSERT_TRUE(testenv::writeFile(dir + "/Song.MID", "x"));
    EXPECT_EQ(m_wave.GetShortName("C:\\search\\song.mid").value_or("?"), dir + "/Song.MID");
    EXPECT_EQ(m_wave.GetShortName("C:\\search\\new.mid").value_or("?"), dir + "/new.mid");
    EXPECT_FALSE(QFile::exists(dir + "/new.mid"));  // the scratch file is gone again
    EXPECT_FALSE(m_wave.GetShortName("C:\\no\\such\\folder\\a.mid").has_value());
    // WaveFileExists matches names regardless of case and accepts wildcards.
    EXPECT_TRUE(m_wave.WaveFileExists("C:\\search\\SONG.mid"));
    EXPECT_TRUE(m_wave.WaveFileExists("C:\\search\\*.mid"));
    EXPECT_FALSE(m_wave.WaveFileExists("C:\\search\\*.wav"));
    EXPECT_FALSE(m_wave.WaveFileExists("C:\\search\\other.mid"));
}

TEST_F(CaptureWrapper, RecorderSettingsDefaultsBadValuesAndWrite) {
    using S = RecorderSettings;
    // With nothing stored under kApp, reading gives the defaults: rate 8000, one channel, 16 bits,
    // autosave on to "C:\Radio.wav".
    m_wave.readRecorderSettings(S::kApp, S::kLoadRate);
    EXPECT_EQ(m_wave.RecordRate, 8000);
    EXPECT_EQ(m_wave.RecordChannels, 1);
    EXPECT_EQ(m_wave.RecordBits, 16);
    EXPECT_EQ(m_wave.AutoSaveFileName, "C:\\Radio.wav");
    EXPECT_TRUE(m_wave.AutoSave);
    ASSERT_TRUE(settings::SaveSetting(S::kResetApp, S::kSection, "Rate", "fast"));
    ASSERT_TRUE(settings::SaveSetting(S::kResetApp, S::kSection, "Channels", "70000"));  // beyond 16 bits
    ASSERT_TRUE(settings::SaveSetting(S::kResetApp, S::kSection, "WaveAutomaticSave", "False"));
    // The stored values "fast" and 70000 are not used: the rate falls back to the kResetRate
    // passed in, giving 110025, and the channel count stays at 1.
    m_wave.readRecorderSettings(S::kResetApp, S::kResetRate);
    EXPECT_EQ(m_wave.RecordRate, 110025);
    EXPECT_EQ(m_wave.RecordChannels, 1);
    EXPECT_FALSE(m_wave.AutoSave);
    m_wave.RecordRate = 44100;
    m_wave.RecordBits = 8;
    // The write stores the changed rate and resolution, plus the autosave flag read earlier, under
    // kResetApp only.
    ASSERT_TRUE(m_wave.writeRecorderSettings(S::kResetApp));
    EXPECT_EQ(settings::GetSetting(S::kResetApp, S::kSection, "Rate"), "44100");
    EXPECT_EQ(settings::GetSetting(S::kResetApp, S::kSection, "Resolution"), "8");
    EXPECT_EQ(settings::GetSetting(S::kResetApp, S::kSection, "WaveAutomaticSave"), "False");
    EXPECT_TRUE(settings::GetSetting(S::kApp, S::kSection, "Rate").isEmpty());  // the other name is untouched
}

}  // namespace
