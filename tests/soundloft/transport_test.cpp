// The transport through the window against the real sound server: marks pressed while the working file
// plays cut what was heard between them, and the level bars show only while the player sounds.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>

#include "editor_fixture.h"
#include "tests/mci/mcitestkit.h"

using soundloft::frmWriteWave;
using soundloft::PlayerId;

namespace {

// Waits the given time on the steady clock while the window works; returns the time waited, ms.
double waitMs(int ms) {
    QElapsedTimer t;
    t.start();
    QTest::qWait(ms);
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

// Mark In half a second after the sound begins, Mark Out 0.6 s later, Set: the segment lasts as long as
// the time between the two presses, on the first play after an open, after a stop mid-file and after a play
// to the end, for CD sound and for 8 kHz mono.
TEST(MarkTest, MarksCutWhatWasPlayedBetweenThem) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    const struct Layout {
        const char* name;
        int rate, channels;
        const char* codec;
    } layouts[] = {{"cd", 44100, 2, "pcm_s16le"}, {"phone", 8000, 1, "pcm_u8"}};
    enum History { FirstPlay, AfterStopMidFile, AfterPlayToEnd };
    for (const Layout& l : layouts) {
        EditorFixture f;
        const QString path = f.media.filePath(QString(l.name) + ".wav");
        ASSERT_EQ(testenv::runProgram(
                      "ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                 QString("sine=frequency=440:sample_rate=%1:duration=2.537").arg(l.rate),
                                 "-ac", QString::number(l.channels), "-c:a", l.codec, path}),
                  0);
        frmWriteWave& w = f.open();
        for (History h : {FirstPlay, AfterStopMidFile, AfterPlayToEnd}) {
            SCOPED_TRACE(QString("%1, history %2").arg(l.name).arg(int(h)).toStdString());
            f.dialogs.fileAnswers = {{true, path, 0}};
            w.cmdwav_Click();
            if (h == AfterStopMidFile) {
                QTest::mouseClick(w.ui().cmdPlay, Qt::LeftButton);
                QTest::qWait(1500);
                QTest::mouseClick(w.ui().cmdStop, Qt::LeftButton);
            } else if (h == AfterPlayToEnd) {
                QSignalSpy done(w.sound(), &soundloft::SoundServices::done);
                QTest::mouseClick(w.ui().cmdPlay, Qt::LeftButton);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !w.sound()->isPlaying(PlayerId::MMaudio); }, 8000));
                QTest::mouseClick(w.ui().cmdStop, Qt::LeftButton);
            }
            QTest::mouseClick(w.ui().cmdPlay, Qt::LeftButton);
            // A null sink that stood idle has already worked up to two seconds of silence ahead, and plays
            // a new stream only after it; the marks are pressed once the sound has begun.
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.sound()->position(PlayerId::MMaudio) > 0; }, 3000));
            const int64_t begun = w.sound()->position(PlayerId::MMaudio);
            waitMs(500);
            QTest::mouseClick(w.ui().CmdSetin, Qt::LeftButton);
            const double between = waitMs(600);
            QTest::mouseClick(w.ui().CmdOut, Qt::LeftButton);
            ASSERT_TRUE(f.dialogs.messages().isEmpty()) << qPrintable(f.dialogs.messages().join("; "));
            w.CmdSetNew_Click();
            ASSERT_TRUE(f.dialogs.messages().isEmpty()) << qPrintable(f.dialogs.messages().join("; "));
            const qint64 segmentMs = w.sound()->length(PlayerId::MMControl1);
            EXPECT_NEAR(segmentMs, between, 50);
            EXPECT_NEAR(w.segment().markIn() - begun, 500, 100);
        }
    }
}

// The bars never show while the working file stands still: stopped at the start, paused, at its end; while
// it plays they come and go.
TEST(LevelBarsTest, ShowOnlyWhileTheWorkingFilePlays) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    EditorFixture f;
    const QString source = f.makeSound("tone.wav", 1.6);
    ASSERT_FALSE(source.isEmpty());
    frmWriteWave& w = f.open();
    f.dialogs.fileAnswers = {{true, source, 0}};
    w.cmdwav_Click();
    const auto shown = [&] {
        int n = 0;
        for (QFrame* bar : w.ui().Shape1) n += bar->isVisibleTo(&w) ? 1 : 0;
        return n;
    };
    // Several updates, since one draw may show no bar by chance.
    const auto mostShownOverUpdates = [&] {
        int most = 0;
        for (int i = 0; i < 12; ++i) {
            w.MMaudio_StatusUpdate();
            most = std::max(most, shown());
        }
        return most;
    };
    EXPECT_EQ(mostShownOverUpdates(), 0) << "stopped at the start";
    QTest::mouseClick(w.ui().cmdPlay, Qt::LeftButton);
    QTest::qWait(200);
    EXPECT_GT(mostShownOverUpdates(), 0) << "playing";
    QTest::mouseClick(w.ui().CmdPause, Qt::LeftButton);
    EXPECT_EQ(mostShownOverUpdates(), 0) << "paused";
    QTest::mouseClick(w.ui().CmdPause, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.sound()->isPlaying(PlayerId::MMaudio); }, 8000));
    EXPECT_EQ(mostShownOverUpdates(), 0) << "at the end";
    QTest::mouseClick(w.ui().cmdStop, Qt::LeftButton);
    EXPECT_EQ(mostShownOverUpdates(), 0) << "stopped after the end";
}
