// The recorder window over the editor that owns it, against the real sound server: what plays comes back
// as the captured input, so a backing track and a playback can be heard in the take.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTimer>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "audioedit/recorder/AudioRecorder.h"
#include "editor_fixture.h"
#include "platform/mci/interpreter.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "tests/mci/mcitestkit.h"

using soundloft::AudioRecorder;
using soundloft::frmWriteWave;

namespace {

const QString kStoppedCaption = QStringLiteral("OrvaneAudioRecorder: stopped");
const QStringList kSettingKeys = {"Rate", "Channels", "Resolution", "WaveFileName", "WaveAutomaticSave"};

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* app : {RecorderSettings::kApp, RecorderSettings::kResetApp})
            QFile::remove(settings::settingsFile(app));
    }

    frmWriteWave& openEditor() {
        frmWriteWave& w = f.open();
        EXPECT_FALSE(w.startupFailed());
        return w;
    }

    // "Mic in", as the user chooses it.
    AudioRecorder& micIn() {
        f.window->ui().Mic->trigger();
        return *f.window->recorderWindow();
    }

    // The close box; the window is destroyed once the event loop gets to it.
    void closeRecorder() {
        f.window->recorderWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool waitForCaption(AudioRecorder& r, const QString& caption, int ms = 3000) {
        return mcitest::waitFor([&] { return r.windowTitle() == caption; }, ms);
    }

    QString status(const QString& command) {
        QString reply;
        EXPECT_EQ(f.window->sound()->interpreter()->sendString(command, &reply), 0) << qPrintable(command);
        return reply;
    }

    int capturedMs() {
        QString reply;
        mci::CommandInterpreter* mci = f.window->sound()->interpreter();
        if (mci->sendString("set capture time format ms") != 0) return -1;
        if (mci->sendString("status capture length", &reply) != 0) return -1;
        return reply.toInt();
    }

    // Waits until the capture holds at least the given length; a freshly started server may deliver the
    // first captured sound late, so the wall clock says little about it.
    bool captureReaches(int ms) {
        return mcitest::waitFor([&] { return capturedMs() >= ms; }, 5000 + ms);
    }

    // Records about the given length with the question answered No, then stops.
    void recordFor(AudioRecorder& r, int ms) {
        f.dialogs.msgAnswers.push_back(dlg::No);
        QTest::mouseClick(r.ui().cmdRecord, Qt::LeftButton);
        EXPECT_TRUE(captureReaches(ms));
        QTest::mouseClick(r.ui().cmdStop, Qt::LeftButton);
    }

    QStringList storedSettings(const char* app) {
        QStringList values;
        for (const QString& key : kSettingKeys)
            values << settings::GetSetting(app, RecorderSettings::kSection, key, "<none>");
        return values;
    }

    EditorFixture f;
};

TEST_F(RecorderTest, LoadedHiddenAtStartWithItsDesignAndRefreshingFromThen) {
    frmWriteWave& w = openEditor();
    ASSERT_TRUE(w.recorderLoaded());
    AudioRecorder& r = *w.recorderWindow();
    EXPECT_FALSE(r.isVisible());
    EXPECT_EQ(r.size(), QSize(351, 237));  // 5265 x 3555 twips
    struct Place {
        QWidget* widget;
        QRect rect;
    };
    const Place places[] = {{r.ui().cmdReset, {16, 8, 65, 33}},        {r.ui().cmdRecord, {81, 8, 65, 33}},
                            {r.ui().cmdStop, {144, 8, 65, 33}},        {r.ui().cmdPlay, {211, 8, 65, 33}},
                            {r.ui().cmdSave, {276, 8, 65, 33}},        {r.ui().Frame5, {16, 48, 321, 57}},
                            {r.ui().Slider1, {24, 64, 305, 25}},       {r.ui().Frame4, {16, 112, 321, 121}},
                            {r.ui().StatisticsLabel, {8, 16, 305, 97}}};
    for (const Place& p : places)
        EXPECT_EQ(p.widget->geometry(), p.rect) << qPrintable(p.widget->objectName());
    EXPECT_EQ(r.ui().Frame5->title(), "Starting position for play (in milliseconds)");
    EXPECT_EQ(r.ui().Frame4->title(), "Statistics");
    EXPECT_EQ(r.ui().Slider1->maximum(), 10);
    EXPECT_FALSE(r.ui().cmdStop->isEnabled());
    EXPECT_FALSE(r.ui().cmdSave->isEnabled());

    // Hidden or not, the refresh names the mode and offers Play although nothing was recorded.
    ASSERT_TRUE(waitForCaption(r, kStoppedCaption));
    EXPECT_FALSE(r.isVisible());
    EXPECT_TRUE(r.ui().cmdPlay->isEnabled());
    EXPECT_FALSE(r.ui().cmdStop->isEnabled());
    EXPECT_EQ(r.ui().StatisticsLabel->text(),
              "Length recording  0 s ( 0 bytes)\r\nStereo -  16 bits -  44100 samples per second \r\n\r\n");
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

TEST_F(RecorderTest, MicInDisablesTheEditorUntilTheRecorderCloses) {
    frmWriteWave& w = openEditor();
    AudioRecorder& r = micIn();
    EXPECT_TRUE(r.isVisible());
    EXPECT_FALSE(w.isEnabled());
    EXPECT_TRUE(r.isEnabled());
    EXPECT_EQ(w.ui().Text4->text(), w.texts().P(11));
    EXPECT_EQ(r.windowTitle(), "Orvane Audio Recorder");

    closeRecorder();
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(w.recorderLoaded());
    // The next Mic in loads it afresh.
    AudioRecorder& again = micIn();
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(again.ui().Timer2->isActive());
    closeRecorder();
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

TEST_F(RecorderTest, SettingsComeFromLoadOrResetAndAreWrittenAtClose) {
    struct Case {
        const char* name;
        std::vector<std::array<const char*, 3>> stored;  // application, key, value
        bool reopen;                                     // close once and Mic in again: a fresh load
        bool reset;
        QStringList written;  // under the reset's application name, in kSettingKeys order
    };
    const Case cases[] = {
        {"the editor's start-up state", {}, false, false, {"44100", "1", "8", "C:\\Radio.wav", "True"}},
        {"a fresh load reads its own name",
         {{RecorderSettings::kApp, "Channels", "2"},
          {RecorderSettings::kApp, "Resolution", "many"},
          {RecorderSettings::kApp, "WaveFileName", "D:\\take.wav"},
          {RecorderSettings::kApp, "WaveAutomaticSave", "False"},
          {RecorderSettings::kResetApp, "Channels", "7"}},
         true,
         false,
         {"44100", "2", "16", "D:\\take.wav", "False"}},
        {"reset with an empty store", {}, false, true, {"110025", "1", "16", "C:\\Radio.wav", "True"}},
        {"reset reads the other name; bad values are defaults",
         {{RecorderSettings::kResetApp, "Rate", "fast"},
          {RecorderSettings::kResetApp, "Channels", "2"},
          {RecorderSettings::kResetApp, "Resolution", "99999"},
          {RecorderSettings::kResetApp, "WaveAutomaticSave", "maybe"},
          {RecorderSettings::kApp, "Channels", "1"}},
         false,
         true,
         {"110025", "2", "16", "C:\\Radio.wav", "True"}},
    };
    // Without a sound server there is no mixer, and the editor's start-up then leaves the recorder state
    // unset: that case has nothing to check.
    const bool mixer = mcitest::haveSoundServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!mixer && &c == &cases[0]) continue;
        SetUp();
        for (const auto& s : c.stored)
            ASSERT_TRUE(settings::SaveSetting(s[0], RecorderSettings::kSection, s[1], s[2]));
        const QStringList before = storedSettings(RecorderSettings::kApp);
        openEditor();
        AudioRecorder* r = &micIn();
        if (c.reopen) {
            closeRecorder();
            r = &micIn();
        }
        if (c.reset) QTest::mouseClick(r->ui().cmdReset, Qt::LeftButton);
        // None of the stored values reaches the capture format.
        f.window->recorderState().GetCaptureStatistics();
        EXPECT_TRUE(
            f.window->recorderState().CaptureStatistics.contains("Stereo -  16 bits -  44100 samples"));
        closeRecorder();
        EXPECT_EQ(storedSettings(RecorderSettings::kResetApp), c.written);
        EXPECT_EQ(storedSettings(RecorderSettings::kApp), before);
        EXPECT_EQ(f.dialogs.unexpected, 0);
        f.window.reset();
    }
    if (!mixer) GTEST_SKIP() << "no sound server: the editor's start-up state was not checked";
}

TEST_F(RecorderTest, RecordStopPlayFromAPositionAndStopThePlayback) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    frmWriteWave& w = openEditor();
    AudioRecorder& r = micIn();
    recordFor(r, 1000);
    EXPECT_EQ(f.dialogs.calls.back().text, w.texts().P(11));
    EXPECT_EQ(f.dialogs.calls.back().style, dlg::YesNo);
    EXPECT_TRUE(r.ui().cmdPlay->isEnabled());
    EXPECT_TRUE(r.ui().cmdSave->isEnabled());
    EXPECT_FALSE(r.ui().cmdStop->isEnabled());
    EXPECT_FALSE(r.ui().cmdRecord->isEnabled());  // a second take needs Reset first
    const int length = r.ui().Slider1->maximum();
    EXPECT_GE(length, 900);
    EXPECT_LE(length, 2500);

    // The statistics follow on the next refresh: seconds and bytes of the same take.
    ASSERT_TRUE(mcitest::waitFor([&] { return r.ui().StatisticsLabel->text().contains("bytes"); }, 2000));
    ASSERT_TRUE(mcitest::waitFor(
        [&] { return r.ui().StatisticsLabel->text() != " " && r.windowTitle() == kStoppedCaption; }, 2000));
    const QRegularExpression stats(
        "^Length recording  (\\.?\\d[\\d.]*) s \\( (\\d+) bytes\\)\r\nStereo -  16 bits -  44100 samples per "
        "second "
        "\r\n\r\n$");
    const auto m = stats.match(r.ui().StatisticsLabel->text());
    ASSERT_TRUE(m.hasMatch()) << qPrintable(r.ui().StatisticsLabel->text());
    EXPECT_NEAR(m.captured(1).toDouble() * 1000, length, 1.0);
    EXPECT_NEAR(m.captured(2).toDouble() / 176.4, length, 1.0);

    // Play from half-way: the device starts there, and the take plays to its end.
    r.ui().Slider1->setValue(length / 2);
    QTest::mouseClick(r.ui().cmdPlay, Qt::LeftButton);
    EXPECT_TRUE(w.recorderState().CapturePlaying);
    EXPECT_TRUE(r.ui().cmdStop->isEnabled());
    EXPECT_FALSE(r.ui().cmdPlay->isEnabled());
    EXPECT_EQ(status("status capture mode"), "playing");
    const int from = status("status capture position").toInt();
    EXPECT_GE(from, length / 2 - 1);  // whole sample frames: a position can read 1 ms short
    EXPECT_LT(from, length);
    ASSERT_TRUE(waitForCaption(r, "OrvaneAudioRecorder: playing"));
    ASSERT_TRUE(waitForCaption(r, kStoppedCaption, 5000));
    EXPECT_TRUE(r.ui().cmdPlay->isEnabled());
    EXPECT_FALSE(r.ui().cmdStop->isEnabled());

    // Stopping a playback keeps the slider's range.
    r.ui().Slider1->setValue(0);
    QTest::mouseClick(r.ui().cmdPlay, Qt::LeftButton);
    QTest::qWait(300);
    QTest::mouseClick(r.ui().cmdStop, Qt::LeftButton);
    EXPECT_EQ(r.ui().Slider1->maximum(), length);
    EXPECT_FALSE(w.recorderState().CapturePlaying);

    // Reset forgets the take and offers Record again.
    QTest::mouseClick(r.ui().cmdReset, Qt::LeftButton);
    EXPECT_EQ(r.ui().Slider1->maximum(), 10);
    EXPECT_EQ(r.ui().Slider1->value(), 0);
    EXPECT_TRUE(r.ui().cmdRecord->isEnabled());
    EXPECT_EQ(status("status capture length"), "0");
    EXPECT_EQ(f.dialogs.unexpected, 0);
    EXPECT_EQ(f.dialogs.messages().size(), 1);  // only the question
}

// A take holds the time between Record and Stop, however late the sound server starts to deliver (the
// monitor of its idle sink can keep a new stream waiting for seconds) and whatever it still holds at the
// stop: the first take after the window opens and the takes after a Reset alike. The slider, the statistics,
// the saved file and the MP3 all say the same length.
TEST_F(RecorderTest, TakesLastFromRecordToStop) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    constexpr double kBytesPerMs = 176.4;
    const QRegularExpression stats("^Length recording  (\\.?\\d[\\d.]*) s \\( (\\d+) bytes\\)");
    for (const int ms : {1000, 3000, 10000}) {
        for (const int take : {1, 2}) {
            SCOPED_TRACE(QString("%1 ms, take %2").arg(ms).arg(take).toStdString());
            if (take == 1) {
                f.window.reset();
                openEditor();
                micIn();
            }
            AudioRecorder& r = *f.window->recorderWindow();
            if (take > 1) QTest::mouseClick(r.ui().cmdReset, Qt::LeftButton);
            f.dialogs.msgAnswers.push_back(dlg::No);
            QElapsedTimer wall;
            wall.start();
            QTest::mouseClick(r.ui().cmdRecord, Qt::LeftButton);
            QTest::qWait(ms);
            const qint64 recorded = wall.elapsed();
            QTest::mouseClick(r.ui().cmdStop, Qt::LeftButton);

            const int length = r.ui().Slider1->maximum();
            EXPECT_NEAR(length, recorded, 100);
            ASSERT_TRUE(mcitest::waitFor(
                [&] {
                    return r.windowTitle() == kStoppedCaption &&
                           stats.match(r.ui().StatisticsLabel->text()).hasMatch();
                },
                2000));
            const auto m = stats.match(r.ui().StatisticsLabel->text());
            EXPECT_NEAR(m.captured(1).toDouble() * 1000, length, 1.0);
            EXPECT_NEAR(m.captured(2).toDouble() / kBytesPerMs, length, 1.0);

            ASSERT_TRUE(f.window->recorderState().SaveCapture("C:\\take.wav"));
            EXPECT_NEAR(
                mcitest::waveData(testenv::readFile(paths::driveC() + "/take.wav")).size() / kBytesPerMs,
                length, 1.0);
            const QString mp3 = f.media.filePath(QString("take%1-%2.mp3").arg(ms).arg(take));
            f.dialogs.fileAnswers = {{true, mp3, 0}};
            f.dialogs.msgAnswers = {dlg::OK};
            f.dialogs.calls.clear();
            QTest::mouseClick(r.ui().cmdSave, Qt::LeftButton);
            ASSERT_TRUE(
                mcitest::waitFor([&] { return f.dialogs.messages().contains("File is Save"); }, 30000));
            // The encoder's frames round the end up by at most one frame of 26 ms, plus its start delay.
            EXPECT_NEAR(testenv::probe(mp3, "format=duration").toDouble() * 1000, length, 100);
            EXPECT_EQ(f.dialogs.unexpected, 0);
        }
    }
}

TEST_F(RecorderTest, BackingTrackIsHeardInTheTakeAndResetDropsIt) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    const QString song = f.media.filePath("song.mid");
    ASSERT_TRUE(testenv::writeFile(song, mcitest::midiSong({60}, 4)));  // middle C for two seconds
    frmWriteWave& w = openEditor();
    AudioRecorder& r = micIn();
    f.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
    f.dialogs.fileAnswers = {{true, song, 0}};
    QTest::mouseClick(r.ui().cmdRecord, Qt::LeftButton);
    ASSERT_EQ(f.dialogs.calls.size(), 3u);
    EXPECT_EQ(f.dialogs.calls[1].kind, "open");
    EXPECT_EQ(f.dialogs.calls[1].filter, "Midi file (*.mid)|*.mid");
    EXPECT_EQ(f.dialogs.calls[2].text, "Midi file " + song + " will be recorded");
    EXPECT_EQ(status("status midi mode"), "playing");
    // The take runs from Record on; the track is heard once its own playback has started, and its note
    // lasts two seconds.
    ASSERT_TRUE(captureReaches(3000));
    QTest::mouseClick(r.ui().cmdStop, Qt::LeftButton);

    ASSERT_TRUE(w.recorderState().SaveCapture("C:\\take.wav"));
    const QByteArray take = mcitest::waveData(testenv::readFile(paths::driveC() + "/take.wav"));
    EXPECT_GE(take.size(), 176400);
    EXPECT_GT(mcitest::rms(take), 0.005);
    EXPECT_GT(mcitest::toneLevel(take, 261.63), 4 * mcitest::toneLevel(take, 1111));

    // After Reset, No means no backing track, also though the first take had one.
    QTest::mouseClick(r.ui().cmdReset, Qt::LeftButton);
    EXPECT_TRUE(w.recorderState().MidiFile.isEmpty());
    recordFor(r, 200);
    EXPECT_EQ(f.dialogs.messages().filter("will be recorded").size(), 1);
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

TEST_F(RecorderTest, CancelledMidiChoiceRecordsNothing) {
    openEditor();
    AudioRecorder& r = micIn();
    f.dialogs.msgAnswers = {dlg::Yes};
    f.dialogs.fileAnswers = {{false, QString(), 0}};
    QTest::mouseClick(r.ui().cmdRecord, Qt::LeftButton);
    EXPECT_TRUE(r.ui().cmdRecord->isEnabled());
    EXPECT_FALSE(r.ui().cmdStop->isEnabled());
    EXPECT_NE(status("status capture mode"), "recording");
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

TEST_F(RecorderTest, SavedAsMp3AfterACancelThatWroteNothing) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    frmWriteWave& w = openEditor();
    AudioRecorder& r = micIn();
    recordFor(r, 1000);
    const int length = r.ui().Slider1->maximum();
    const QString staging = paths::driveC() + "/temp2.wav";
    ASSERT_TRUE(testenv::writeFile(staging, "older segment"));

    f.dialogs.fileAnswers = {{false, QString(), 0}};
    QTest::mouseClick(r.ui().cmdSave, Qt::LeftButton);
    EXPECT_EQ(testenv::readFile(staging), "older segment");
    const dlg::ScriptedDialogs::Call save = f.dialogs.calls.back();
    EXPECT_EQ(save.kind, "save");
    EXPECT_EQ(save.filter, "MP3 file (*.mp3)|*.mp3");
    // The window asks before replacing, once the name carries its extension; the dialog does not.
    EXPECT_FALSE(save.flags & dlg::kOverwritePrompt);
    EXPECT_TRUE(save.fileName.isEmpty());

    // A name typed without an extension is saved with the filter's, and a file of that name is replaced
    // only on Yes: Enter at the question keeps it and writes nothing.
    const QString typed = f.media.filePath("take");
    const QString target = typed + ".mp3";
    ASSERT_TRUE(testenv::writeFile(target, "the user's older take"));
    f.dialogs.fileAnswers = {{true, typed, 0}};
    f.dialogs.msgAnswers = {dlg::ScriptedDialogs::kEnter};
    QTest::mouseClick(r.ui().cmdSave, Qt::LeftButton);
    const dlg::ScriptedDialogs::Call question = f.dialogs.calls.back();
    EXPECT_EQ(question.text, "This file already exists. Do you want to replace it?\n\n" + target);
    EXPECT_EQ(question.style, dlg::YesNo + dlg::Exclamation + dlg::DefaultButton2);
    EXPECT_EQ(testenv::readFile(staging), "older segment");
    QTest::qWait(300);
    EXPECT_EQ(testenv::readFile(target), "the user's older take");

    f.dialogs.fileAnswers = {{true, typed, 0}};
    f.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
    QTest::mouseClick(r.ui().cmdSave, Qt::LeftButton);
    ASSERT_TRUE(mcitest::waitFor([&] { return f.dialogs.messages().contains("File is Save"); }, 30000));
    EXPECT_EQ(f.dialogs.calls.back().title, "Orvane MP3 Editor");
    EXPECT_GE(testenv::readFile(staging).size(), 176400);
    EXPECT_FALSE(QFile::exists(typed));

    QByteArray out;
    ASSERT_EQ(
        testenv::runProgram("ffprobe",
                            {"-v", "error", "-show_entries", "stream=codec_name,sample_rate:format=duration",
                             "-of", "default=nw=1:nk=1", target},
                            QString(), &out),
        0);
    const QStringList probed = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(probed.size(), 3) << out.constData();
    EXPECT_EQ(probed[0], "mp3");
    EXPECT_EQ(probed[1], "44100");
    EXPECT_NEAR(probed[2].toDouble() * 1000, length, 100);
    EXPECT_FALSE(w.isEnabled());  // still open, the recorder keeps the editor disabled
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// A disk that cannot take the recording (a file-size limit stands in) fails the save with the user's file and
// the reason, keeps that file and a download beside it, and never says "File is Save"; so does a staging file
// that cannot be replaced. With room again the same save goes through and still keeps the download.
TEST_F(RecorderTest, SaveOnAFullDiskNamesTheUsersFileAndKeepsIt) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    openEditor();
    AudioRecorder& r = micIn();
    recordFor(r, 500);
    const QString target = f.media.filePath("take.mp3");
    const QByteArray older(180 * 1024, 'o');
    const QByteArray download = "a download not yet finished";
    ASSERT_TRUE(testenv::writeFile(target, older));
    ASSERT_TRUE(testenv::writeFile(target + ".part", download));
    const QStringList files = QDir(f.media.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QString question = "This file already exists. Do you want to replace it?\n\n" + target;

    f.dialogs.calls.clear();
    f.dialogs.fileAnswers = {{true, target, 0}};
    f.dialogs.msgAnswers = {dlg::Yes, dlg::OK, dlg::OK};
    {
        testenv::FileSizeLimit limit(20000);  // half a second of the capture is 88200 bytes
        QTest::mouseClick(r.ui().cmdSave, Qt::LeftButton);
        // An encode started all the same would end within this.
        mcitest::waitFor([&] { return f.dialogs.messages().size() > 2; }, 3000);
    }
    EXPECT_EQ(f.dialogs.messages().join('\n').toStdString(),
              (question + "\nThe MP3 file could not be saved: " + target + ": " +
               QString::fromLocal8Bit(strerror(EFBIG)))
                  .toStdString());
    EXPECT_EQ(testenv::readFile(target), older);
    EXPECT_EQ(testenv::readFile(target + ".part"), download);
    EXPECT_EQ(QDir(f.media.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);

    // The take's staging file cannot be replaced (a folder stands in its place): that is said too.
    const QString staging = paths::driveC() + "/temp2.wav";
    QFile::remove(staging);
    ASSERT_TRUE(QDir().mkpath(staging));
    ASSERT_TRUE(testenv::writeFile(staging + "/inside", "x"));
    f.dialogs.calls.clear();
    f.dialogs.fileAnswers = {{true, target, 0}};
    f.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
    QTest::mouseClick(r.ui().cmdSave, Qt::LeftButton);
    ASSERT_EQ(f.dialogs.messages().size(), 2);
    EXPECT_TRUE(f.dialogs.messages()[1].startsWith("The MP3 file could not be saved: " + target + ": " +
                                                   QFileInfo(staging).absoluteFilePath() + ": "))
        << f.dialogs.messages()[1].toStdString();
    EXPECT_EQ(testenv::readFile(target), older);
    ASSERT_TRUE(QDir(staging).removeRecursively());

    f.dialogs.calls.clear();
    f.dialogs.fileAnswers = {{true, target, 0}};
    f.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
    QTest::mouseClick(r.ui().cmdSave, Qt::LeftButton);
    ASSERT_TRUE(mcitest::waitFor([&] { return f.dialogs.messages().size() > 1; }, 30000));
    EXPECT_EQ(f.dialogs.messages().join('\n').toStdString(), (question + "\nFile is Save").toStdString());
    EXPECT_EQ(testenv::probe(target, "stream=codec_name"), "mp3");
    EXPECT_EQ(testenv::readFile(target + ".part"), download);
    EXPECT_EQ(QDir(f.media.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

}  // namespace
