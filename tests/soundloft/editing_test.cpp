// End to end through the window: files made by ffmpeg are opened into the working file, a marked stretch
// is cut into the segment file, saved as WAV and MP3, kept in the list and joined.
#include <gtest/gtest.h>
#include <stdio.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <functional>

#include "audioedit/editor/Frmwait.h"
#include "editor_fixture.h"
#include "filefaults.h"
#include "tests/mci/mcitestkit.h"

using soundloft::frmWriteWave;
using soundloft::WaveHeader;

namespace {

// Byte offset of a millisecond position in 16-bit stereo 44100 Hz data.
int offsetOf(int ms) {
    // The millisecond count is turned into whole sample frames in 64-bit arithmetic and only then
    // multiplied by 4 bytes. Every offset therefore falls on a frame boundary: 1000 ms gives 44100
    // frames, which is 176400 bytes, and 1 ms gives 44.1 frames, cut down to 44, which is 176
    // bytes.
    return static_cast<int>(static_cast<int64_t>(ms) * 44100 / 1000) * 4;
}

using testenv::probe;

}  // namespace

// Each case gets a new fixture. ffmpeg makes a two-second file with the case's codec arguments,
// and the format number set before the Open click picks the dialog's filter.
TEST(OpenTest, CompressedFilesDecodeIntoTheWorkingFile) {
    struct Case {
        const char* name;
        int filter;
        QStringList extra;
    };
    const Case cases[] = {{"tone.mp3", 0, {"-c:a", "libmp3lame"}},
                          {"tone.ogg", 1, {"-c:a", "libvorbis"}},
                          {"tone.aiff", 2, {}}};
    for (const Case& c : cases) {
        EditorFixture f;
        const QString source = f.makeSound(c.name, 2.0, c.extra);
        ASSERT_FALSE(source.isEmpty()) << c.name;
        frmWriteWave& w = f.open();
        // One queued answer: the dialog is accepted with the source path.
        f.dialogs.fileAnswers = {{true, source, 0}};
        w.transport().setOpenFilter(static_cast<int16_t>(c.filter));
        w.btnLoadFile_Click();
        ASSERT_EQ(f.dialogs.calls.size(), 1u) << c.name;
        EXPECT_EQ(f.dialogs.calls[0].flags, 0x81004u);
        WaveHeader h;
        const QByteArray pcm = pcmOf(w.files().WorkingWave, &h);
        EXPECT_EQ(h.channels, 2) << c.name;
        EXPECT_EQ(h.sampleRate, 44100);
        EXPECT_EQ(h.bytesPerSecond, 176400);
        EXPECT_EQ(h.blockAlign, 4);
        EXPECT_EQ(h.bitsPerSample, 16);
        // The header must agree with the data it holds. riffSize is dataSize plus the 36 header
        // bytes after the RIFF size field, and about 2 s times 176400 bytes per second gives
        // 352800 bytes, within a tenth of a second.
        EXPECT_EQ(h.dataSize, pcm.size());
        EXPECT_EQ(h.riffSize, pcm.size() + 36);
        EXPECT_NEAR(pcm.size(), 2 * 176400, 176400 / 10) << c.name;
        EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor -" + source);
        EXPECT_TRUE(w.ui().cmdPlay->isEnabled());
        EXPECT_TRUE(w.ui().CmdStep->isEnabled());
        EXPECT_FALSE(w.ui().CmdSetin->isEnabled());  // enabled by playing
        EXPECT_EQ(w.ui().TxtOut->text(), "00:00:02");
        // The slider's range is counted in whole seconds, so a two-second sound gives 2.
        EXPECT_EQ(w.ui().Slider1->maximum(), 2);
        EXPECT_FALSE(w.waitWindow()->isVisible());
    }
}

// Each item of the Open menu asks for its own format: wav, then the compressed ones in menu order. A
// format number out of range asks for the nearest one.
TEST(OpenTest, FiltersOfTheOpenDialog) {
    // Every dialog is cancelled, so each case checks only the filter it was asked with. A format
    // of -1 asks for MP3 and 7 asks for AIFF.
    EditorFixture f;
    frmWriteWave& w = f.open();
    const struct {
        std::function<void()> open;
        const char* filter;
    } cases[] = {{[&] { w.ui().cmdwav->trigger(); }, "Wav File(*.wav)|*.wav"},
                 {[&] { w.ui().Open1->trigger(); }, "Mp3 (*.mp3)|*.mp3"},
                 {[&] { w.ui().ogg->trigger(); }, "0GG (*.ogg)|*.ogg"},
                 {[&] { w.ui().aiff->trigger(); }, "AIFF (*.AIFF)|*.AIFF"},
                 {[&] {
                      w.transport().setOpenFilter(-1);
                      w.btnLoadFile_Click();
                  },
                  "Mp3 (*.mp3)|*.mp3"},
                 {[&] {
                      w.transport().setOpenFilter(7);
                      w.btnLoadFile_Click();
                  },
                  "AIFF (*.AIFF)|*.AIFF"}};
    for (const auto& c : cases) {
        // A cancelled answer opens nothing, which is why the title stays without a file name at
        // the end.
        f.dialogs.fileAnswers = {{false, {}, 0}};
        const size_t before = f.dialogs.calls.size();
        c.open();
        ASSERT_EQ(f.dialogs.calls.size(), before + 1) << c.filter;
        EXPECT_EQ(f.dialogs.calls.back().filter, c.filter);
    }
    // The transport's file dialog keeps the filter of the last call.
    EXPECT_EQ(w.transport().fileDialog().filter, "AIFF (*.AIFF)|*.AIFF");
    EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor");
}

// A real MP3 is opened first and the working file is copied as it stands. Then 5000 'z' bytes
// named junk.mp3 are opened.
TEST(OpenTest, FileThatIsNoSoundShowsTheErrorAndKeepsTheFileOpenBefore) {
    EditorFixture f;
    const QString before = f.makeSound("before.mp3", 1.0, {"-c:a", "libmp3lame"});
    ASSERT_FALSE(before.isEmpty());
    frmWriteWave& w = f.open();
    f.dialogs.fileAnswers = {{true, before, 0}};
    w.btnLoadFile_Click();
    const QByteArray working = testenv::readFile(w.files().WorkingWave);
    ASSERT_FALSE(pcmOf(w.files().WorkingWave).isEmpty());
    const QString junk = f.media.filePath("junk.mp3");
    ASSERT_TRUE(testenv::writeFile(junk, QByteArray(5000, 'z')));
    // Clearing the calls makes index 0 the file dialog and index 1 the error message of the junk
    // open.
    f.dialogs.calls.clear();
    f.dialogs.fileAnswers = {{true, junk, 0}};
    w.btnLoadFile_Click();
    ASSERT_EQ(f.dialogs.calls.size(), 2u);
    EXPECT_TRUE(f.dialogs.calls[1].text.startsWith("Can't play the file\n\n" + junk + ": "));
    EXPECT_TRUE(f.dialogs.calls[1].text.endsWith("\n\nError Code : 4"));
    EXPECT_EQ(f.dialogs.calls[1].title, "Error");
    EXPECT_EQ(f.dialogs.calls[1].style, dlg::Exclamation);
    // The working file, the title and the player's length all still belong to the earlier MP3.
    EXPECT_EQ(testenv::readFile(w.files().WorkingWave), working);
    EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor -" + before);
    EXPECT_NE(w.sound()->length(soundloft::PlayerId::MMaudio), 0);
}

// A WAV needs no decoding: the working file must equal the source byte for byte, and the marks
// span the whole 3000 ms.
TEST(OpenTest, WavIsCopiedAndPlayedAsItIs) {
    EditorFixture f;
    const QString source = f.makeSound("tone.wav", 3.0);
    ASSERT_FALSE(source.isEmpty());
    frmWriteWave& w = f.open();
    f.dialogs.fileAnswers = {{true, source, 0}};
    w.cmdwav_Click();
    EXPECT_EQ(testenv::readFile(w.files().WorkingWave), testenv::readFile(source));
    EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor -" + source);
    EXPECT_EQ(w.segment().markIn(), 0);
    EXPECT_EQ(w.segment().markOut(), 3000);
    EXPECT_EQ(w.ui().TxtOut->text(), "00:00:03");
    EXPECT_EQ(w.ui().lblAudio->text(), "00:00:00 / 00:00:03");
    for (QPushButton* b : {w.ui().cmdPlay, w.ui().CmdBack, w.ui().CmdPause, w.ui().cmdStop, w.ui().CmdStep,
                           w.ui().CmdSetin, w.ui().CmdOut, w.ui().CmdSetNew}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
}

// The chosen file is opened once for the checks and the copy: what is checked is what becomes the working
// file, even when another file takes its name right after that open. (The player then opens the user's file
// by its name, as it plays that file itself.)
TEST(OpenTest, WavIsReadFromTheOneOpenOfTheChosenFile) {
    EditorFixture f;
    const QString source = f.makeSound("tone.wav", 2.0);
    const QString other = f.makeSound("other.wav", 1.0);
    ASSERT_FALSE(source.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const QByteArray chosen = testenv::readFile(source);
    frmWriteWave& w = f.open();
    // Static so that the captureless lambda below can reach them. They are reset here because
    // statics outlive one test run.
    static std::string name, replacement;
    static bool swapped;
    name = QFile::encodeName(source).toStdString();
    replacement = QFile::encodeName(other).toStdString();
    swapped = false;
    {
        filefaults::Swap swap;
        // After the first successful open of the chosen path, other.wav is renamed over it. Any
        // later open by name then gets different bytes.
        swap.calls().open = [](const char* path, int flags, mode_t mode) {
            const int fd = filesafe::sys::real().open(path, flags, mode);
            // swapped becomes true only once, and only when the rename succeeded.
            if (fd >= 0 && !swapped && name == path) swapped = ::rename(replacement.c_str(), path) == 0;
            return fd;
        };
        f.dialogs.fileAnswers = {{true, source, 0}};
        w.cmdwav_Click();
    }
    // Without the swap the test would prove nothing, so it must have happened.
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(f.dialogs.messages().isEmpty());
    // The working file holds the bytes of the file as chosen, read before the swap.
    EXPECT_EQ(testenv::readFile(w.files().WorkingWave), chosen);
}

// Sound a few samples a second long is refused at Open with its rate and the lowest one the player takes,
// and the file open before stays open and plays; from that lowest rate up, 8 kHz telephone sound among
// them, files open and play to their end through the sound server.
TEST(OpenTest, WavRatesBelowTheLowestAreRefusedAndTheOthersPlay) {
    // Playing to the end needs a running sound server.
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    const struct Case {
        const char* name;
        int rate;
        int channels;
        const char* codec;
        double seconds;
        bool plays;
    } cases[] = {
        {"1Hz", 1, 1, "pcm_s16le", 2000, false},  // 2000 samples, 00:33:20
        {"10Hz", 10, 1, "pcm_s16le", 200.3, false},
        {"lowest4000Hz8bit", 4000, 1, "pcm_u8", 0.7071, true},
        {"telephone8000Hz", 8000, 1, "pcm_s16le", 0.9137, true},
        {"11025Hz8bitStereo", 11025, 2, "pcm_u8", 0.613, true},
    };
    EditorFixture f;
    frmWriteWave& w = f.open();
    const QString before = f.makeSound("before.wav", 1.5);
    ASSERT_FALSE(before.isEmpty());
    QSignalSpy done(w.sound(), &soundloft::SoundServices::done);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = f.media.filePath(QString(c.name) + ".wav");
        // aevalsrc makes a sine at a quarter of the sample rate, with the case's rate, length and
        // codec.
        ASSERT_EQ(testenv::runProgram(
                      "ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                 QString("aevalsrc=sin(2*PI*t*%1/4):s=%1:d=%2").arg(c.rate).arg(c.seconds),
                                 "-ac", QString::number(c.channels), "-c:a", c.codec, path}),
                  0);
        // The first answer opens the earlier file; the second opens the case's file. Clearing the
        // calls in between leaves only the second open's messages.
        f.dialogs.fileAnswers = {{true, before, 0}, {true, path, 0}};
        w.cmdwav_Click();
        f.dialogs.calls.clear();
        w.cmdwav_Click();
        // A refused file leaves the earlier 1.5 s file open, so the title and the length must
        // belong to it.
        const QString opened = c.plays ? path : before;
        if (c.plays) {
            EXPECT_TRUE(f.dialogs.messages().isEmpty());
        } else {
            // Played on even when the message is missing: such a file once brought the program down there.
            EXPECT_EQ(f.dialogs.messages(),
                      QStringList{"Can't play the file\n\n" + path + ": Its sample rate of " +
                                  QString::number(c.rate) +
                                  " Hz is below 4000 Hz, the lowest rate this program plays."});
        }
        EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor -" + opened);
        const int64_t length = w.sound()->length(soundloft::PlayerId::MMaudio);
        EXPECT_NEAR(length, c.plays ? c.seconds * 1000 : 1500, 2);
        done.clear();
        QTest::mouseClick(w.ui().cmdPlay, Qt::LeftButton);
        // The wait allows the sound's length plus five seconds. Playback must stop exactly at the
        // end.
        EXPECT_TRUE(done.wait(int(length) + 5000));
        EXPECT_EQ(w.sound()->position(soundloft::PlayerId::MMaudio), length);
    }
}

// 3 s is past a 2 s sound and gives one message titled Orvane. 2 s is accepted, so the count stays
// at 1.
TEST(GoToTest, BeyondTheEndShowsTheMessage) {
    EditorFixture f;
    const QString source = f.makeSound("tone.wav", 2.0);
    frmWriteWave& w = f.open();
    f.dialogs.fileAnswers = {{true, source, 0}};
    w.cmdwav_Click();
    w.ui().CmbSS->setCurrentText("03");
    w.CmdGoto_Click();
    ASSERT_EQ(f.dialogs.messages().size(), 1);
    EXPECT_EQ(f.dialogs.calls.back().title, "Orvane");
    w.ui().CmbSS->setCurrentText("02");  // equal to the length: plays from the end, no message
    w.CmdGoto_Click();
    EXPECT_EQ(f.dialogs.messages().size(), 1);
}

class SegmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the encoder tag the file has the plain 44-byte header the editor works with.
        source = f.makeSound("tone.wav", 4.0, {"-bitexact"});
        ASSERT_FALSE(source.isEmpty());
        w = &f.open();
        f.dialogs.fileAnswers = {{true, source, 0}};
        w->cmdwav_Click();
        // The PCM of the whole working file, against which every cut is compared.
        working = pcmOf(w->files().WorkingWave);
        ASSERT_FALSE(working.isEmpty());
    }

    // Cuts [in, out) of the working file into the segment file.
    void cut(int in, int out) {
        // Both marks are set in milliseconds before Set makes the segment.
        w->segment().setIn(in);
        w->segment().setOut(out);
        w->CmdSetNew_Click();
    }

    EditorFixture f;
    QString source;
    QByteArray working;
    frmWriteWave* w = nullptr;
};

TEST_F(SegmentTest, SetCutsTheMarkedSamples) {
    // 1000..2500 ms is bytes 176400 to 441000 of the working data, 264600 bytes in all.
    cut(1000, 2500);
    WaveHeader h;
    const QByteArray segment = pcmOf(w->files().SegmentWave, &h);
    EXPECT_EQ(h.sampleRate, 44100);
    EXPECT_EQ(segment, working.mid(offsetOf(1000), offsetOf(2500) - offsetOf(1000)));
    for (QPushButton* b : {w->ui().CmdPlayTemp, w->ui().CmdStopTemp, w->ui().CmdSaveas, w->ui().Command3,
                           w->ui().CmdaddList}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_EQ(pcmOf(w->files().WorkingWave), working);  // the working file stays whole
}

TEST_F(SegmentTest, MarksThatEncloseNothingAreRefused) {
    // An empty range and a reversed range give the same message, and no segment file is created.
    for (auto [in, out] : {std::pair{2000, 2000}, std::pair{3000, 1000}}) {
        f.dialogs.calls.clear();
        cut(in, out);
        ASSERT_EQ(f.dialogs.calls.size(), 1u);
        EXPECT_EQ(f.dialogs.calls[0].text, "The in-point must lie before the out-point.");
        EXPECT_EQ(f.dialogs.calls[0].title, "Orvane MP3 Editor");
        EXPECT_FALSE(QFile::exists(w->files().SegmentWave));
    }
}

// The target already exists, so the queued Yes answers the question whether to replace it.
TEST_F(SegmentTest, SaveAsWavWritesTheSegmentAndLeavesNoStagingFile) {
    cut(500, 1500);
    const QString target = f.media.filePath("piece.wav");
    ASSERT_TRUE(testenv::writeFile(target, "older file"));
    f.dialogs.fileAnswers = {{true, target, 0}};
    f.dialogs.msgAnswers = {dlg::Yes};  // replace the older file
    w->Command3_Click();
    EXPECT_EQ(f.dialogs.calls.back().text, "Done.");
    EXPECT_EQ(pcmOf(target), working.mid(offsetOf(500), offsetOf(1500) - offsetOf(500)));
    EXPECT_FALSE(QFile::exists(w->files().SaveStaging));
}

// Cancelling gives no message and leaves no staging file.
TEST_F(SegmentTest, CancelledWavSaveWritesNothing) {
    cut(500, 1500);
    f.dialogs.fileAnswers = {{false, {}, 0}};
    w->Command3_Click();
    EXPECT_TRUE(f.dialogs.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(w->files().SaveStaging));
}

// Option2 sets 96 kbps. Encoding runs in the background: the wait window shows until
// encodeFinished, and then ffprobe checks the codec, the rate and the 2 s length.
TEST_F(SegmentTest, SaveAsMp3EncodesAtTheChosenBitRate) {
    cut(0, 2000);
    w->ui().Option2->click();
    EXPECT_EQ(w->segment().bitrate(), 96);
    const QString target = f.media.filePath("piece.mp3");
    f.dialogs.fileAnswers = {{true, target, 0}};
    QSignalSpy finished(w->sound(), &soundloft::SoundServices::encodeFinished);
    w->CmdSaveas_Click();
    EXPECT_TRUE(w->waitWindow()->isVisible());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(w->waitWindow()->isVisible());
    EXPECT_EQ(f.dialogs.messages().last(), "Done.");
    EXPECT_EQ(probe(target, "stream=codec_name"), "mp3");
    EXPECT_EQ(probe(target, "stream=bit_rate"), "96000");
    EXPECT_NEAR(probe(target, "format=duration").toDouble(), 2.0, 0.1);
}

// A name with a space is not added. "take1" is refused as already in the list next to "Take1", so
// the comparison ignores case. "../escape" is refused without any file being made outside the list
// folder.
TEST_F(SegmentTest, ListAddChecksNamesAndJoinToWavConcatenates) {
    cut(0, 1000);
    const QByteArray a = pcmOf(w->files().SegmentWave);
    f.dialogs.inputAnswers = {{true, "Take 1"}};
    w->CmdaddList_Click();
    EXPECT_EQ(w->ui().List1->count(), 0);
    f.dialogs.inputAnswers = {{true, "Take1"}};
    w->CmdaddList_Click();
    cut(2000, 3500);
    const QByteArray b = pcmOf(w->files().SegmentWave);
    f.dialogs.calls.clear();
    f.dialogs.inputAnswers = {{true, "take1"}, {true, "../escape"}, {true, "C"}, {true, "B"}};
    w->CmdaddList_Click();  // duplicate, asked again; a name reaching outside is refused
    EXPECT_EQ(
        f.dialogs.messages(),
        QStringList({"This name is already in the list. Please enter another one.",
                     "A segment name becomes a file name, so it must not contain / or \\ and must not be "
                     "\".\" or \"..\"."}));
    EXPECT_FALSE(QFile::exists(w->files().ListFolder + "/../escape.wav"));
    w->CmdaddList_Click();
    w->CmdaddList_Click();
    EXPECT_EQ(w->listNames(), QStringList({"Take1", "C", "B"}));
    // Row 1 is C. Deleting asks Yes/No with No as the default, and removes C's file as well as its
    // name.
    w->ui().List1->setCurrentRow(1);
    f.dialogs.msgAnswers = {dlg::Yes};
    w->Command5_Click();
    EXPECT_EQ(f.dialogs.calls.back().style, dlg::YesNo + dlg::DefaultButton2);
    EXPECT_EQ(w->listNames(), QStringList({"Take1", "B"}));
    EXPECT_FALSE(QFile::exists(soundloft::listFilePath(w->files().ListFolder, "C")));

    // Joining to WAV writes the segments in list order, a then b. It then empties the list and
    // deletes the list files.
    const QString target = f.media.filePath("joined.wav");
    f.dialogs.fileAnswers = {{true, target, 0}};
    w->Command2_Click();
    WaveHeader h;
    EXPECT_EQ(pcmOf(target, &h), a + b);
    EXPECT_EQ(h.dataSize, a.size() + b.size());
    EXPECT_EQ(w->ui().List1->count(), 0);
    EXPECT_FALSE(QFile::exists(soundloft::listFilePath(w->files().ListFolder, "Take1")));
    EXPECT_EQ(w->transport().fileDialog().dialogTitle, "Select a file to Save");
}

// The target is A's own list file, so the join must read its inputs before writing over A.
TEST_F(SegmentTest, JoinOntoAListFileKeepsTheResult) {
    cut(0, 500);
    const QByteArray a = pcmOf(w->files().SegmentWave);
    f.dialogs.inputAnswers = {{true, "A"}};
    w->CmdaddList_Click();
    cut(1000, 1500);
    const QByteArray b = pcmOf(w->files().SegmentWave);
    f.dialogs.inputAnswers = {{true, "B"}};
    w->CmdaddList_Click();
    const QString target = soundloft::listFilePath(w->files().ListFolder, "A");
    f.dialogs.fileAnswers = {{true, target, 0}};
    f.dialogs.msgAnswers = {dlg::Yes};  // replace A's file with the join
    w->Command2_Click();
    EXPECT_EQ(pcmOf(target), a + b);
}

// CmdCreate joins to MP3. OK answers "Done." and Yes agrees to delete the list. Two 700 ms
// segments give about 1.4 s.
TEST_F(SegmentTest, JoinToMp3AsksToDeleteTheList) {
    for (const char* name : {"A", "B"}) {
        cut(0, 700);
        f.dialogs.inputAnswers = {{true, name}};
        w->CmdaddList_Click();
    }
    const QString target = f.media.filePath("joined.mp3");
    f.dialogs.fileAnswers = {{true, target, 0}};
    f.dialogs.msgAnswers = {dlg::OK, dlg::Yes};
    QSignalSpy finished(w->sound(), &soundloft::SoundServices::encodeFinished);
    w->CmdCreate_Click();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(f.dialogs.messages(), QStringList({"Done.", "Do you want to delete every item of the list?"}));
    EXPECT_EQ(w->ui().List1->count(), 0);
    EXPECT_FALSE(QFile::exists(w->files().ConcatWave));
    EXPECT_NEAR(probe(target, "format=duration").toDouble(), 1.4, 0.1);
}

// Three 300 ms items. With no row selected one message is shown; from row 1, B and then C play,
// and done fires once for each.
TEST_F(SegmentTest, ListPlaybackPlaysFromTheSelectedItemAndRestoresTheButtons) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    for (const char* name : {"A", "B", "C"}) {
        cut(0, 300);
        f.dialogs.inputAnswers = {{true, name}};
        w->CmdaddList_Click();
    }
    f.dialogs.calls.clear();
    w->CmdPlayList_Click();
    EXPECT_EQ(f.dialogs.messages().size(), 1);  // nothing selected
    w->ui().List1->setCurrentRow(1);
    QSignalSpy done(w->sound(), &soundloft::SoundServices::done);
    w->CmdPlayList_Click();
    EXPECT_TRUE(w->ui().CmdPlayList->isHidden());
    EXPECT_FALSE(w->ui().cmdPlay->isEnabled());
    EXPECT_EQ(w->ui().List1->currentRow(), 1);
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(w->ui().List1->currentRow(), 2);
    ASSERT_TRUE(done.wait(30000));
    EXPECT_TRUE(w->ui().CmdStopList->isHidden());
    EXPECT_FALSE(w->ui().CmdPlayList->isHidden());
    EXPECT_TRUE(w->ui().cmdPlay->isEnabled());
    EXPECT_EQ(done.count(), 2);
}

// B's file is deleted and C's holds text. After A ends, both are skipped with a message each and
// playback moves on to D, row 3. Skipping removes no names.
TEST_F(SegmentTest, ListPlaybackSkipsItemsThatCannotBePlayed) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    for (const char* name : {"A", "B", "C", "D"}) {
        cut(0, 300);
        f.dialogs.inputAnswers = {{true, name}};
        w->CmdaddList_Click();
    }
    QFile::remove(soundloft::listFilePath(w->files().ListFolder, "B"));
    ASSERT_TRUE(testenv::writeFile(soundloft::listFilePath(w->files().ListFolder, "C"), "not a sound"));
    f.dialogs.calls.clear();
    w->ui().List1->setCurrentRow(0);
    QSignalSpy done(w->sound(), &soundloft::SoundServices::done);
    w->CmdPlayList_Click();
    ASSERT_TRUE(done.wait(30000));  // A
    EXPECT_EQ(w->ui().List1->currentRow(), 3);
    const QStringList messages = f.dialogs.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("This list item cannot be played; it is skipped.\n\nB: "));
    EXPECT_TRUE(messages[1].startsWith("This list item cannot be played; it is skipped.\n\nC: "));
    ASSERT_TRUE(done.wait(30000));  // D, the last: the list playback ends
    EXPECT_FALSE(w->ui().CmdPlayList->isHidden());
    EXPECT_TRUE(w->ui().cmdPlay->isEnabled());
    EXPECT_EQ(w->listNames(), QStringList({"A", "B", "C", "D"}));
}

// A list playback that finds nothing it can play ends at once, and leaves the window as usable as before:
// with items that cannot be played, and on a desktop without a sound server, where nothing plays.
TEST_F(SegmentTest, ListPlaybackThatPlaysNothingGivesTheWindowBack) {
    // From row 1 no item can be played, so playback ends inside the click, and every control
    // listed below must be enabled again.
    for (const char* name : {"A", "B", "C"}) {
        cut(0, 300);
        f.dialogs.inputAnswers = {{true, name}};
        w->CmdaddList_Click();
    }
    QFile::remove(soundloft::listFilePath(w->files().ListFolder, "B"));
    ASSERT_TRUE(testenv::writeFile(soundloft::listFilePath(w->files().ListFolder, "C"), "not a sound"));
    f.dialogs.calls.clear();
    w->ui().List1->setCurrentRow(1);
    w->CmdPlayList_Click();
    const QStringList messages = f.dialogs.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("This list item cannot be played; it is skipped.\n\nB: "));
    EXPECT_TRUE(messages[1].startsWith("This list item cannot be played; it is skipped.\n\nC: "));
    EXPECT_TRUE(w->ui().CmdStopList->isHidden());
    EXPECT_FALSE(w->ui().CmdPlayList->isHidden());
    for (QWidget* b : std::initializer_list<QWidget*>{
             w->ui().cmdPlay, w->ui().CmdBack, w->ui().cmdStop, w->ui().CmdPause, w->ui().CmdStep,
             w->ui().CmdSetin, w->ui().CmdOut, w->ui().CmdSetNew, w->ui().CmdPlayTemp, w->ui().CmdStopTemp,
             w->ui().CmdSaveas, w->ui().Command3, w->ui().CmdaddList, w->ui().CmdGoto}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }

    // A: played where a sound server answers, refused with the reason where none does.
    f.dialogs.calls.clear();
    // A is playable; whether it plays depends on the sound server. Either way the play and add
    // buttons must come back.
    w->ui().List1->setCurrentRow(0);
    w->CmdPlayList_Click();
    if (mcitest::haveSoundServer()) {
        EXPECT_TRUE(w->ui().CmdPlayList->isHidden());
        w->CmdStopList_Click();
    } else {
        ASSERT_EQ(f.dialogs.messages().size(), 1);
        EXPECT_TRUE(f.dialogs.messages()[0].startsWith("The list cannot be played.\n\nA: "));
    }
    EXPECT_FALSE(w->ui().CmdPlayList->isHidden());
    EXPECT_TRUE(w->ui().cmdPlay->isEnabled());
    EXPECT_TRUE(w->ui().CmdaddList->isEnabled());
}
