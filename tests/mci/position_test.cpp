// A wave element's position against the sound the server consumed, for every layout the editor meets
// and every way a play starts: the position a mark reads must be where the sound is.
#include <gtest/gtest.h>

#include <memory>

#include "heardposition.h"
#include "mcitestkit.h"
#include "platform/mci/interpreter.h"
#include "platform/paths.h"
#include "testenv.h"

namespace {

using mcitest::Step;

constexpr double kToleranceMs = 50;
constexpr int kFileMs = 3310;  // off the block grid, so a play to the end stops inside a tone

struct Layout {
    int rate, channels, bits;
};

struct History {
    const char* name;
    std::vector<Step> steps;
};

class PositionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!mcitest::haveSoundServer()) return;
        s_ear = std::make_unique<mcitest::MonitorEar>();
        // The first stream the listener hears can reach it with its first edge misdated by tens of
        // milliseconds; one short play before the table keeps that out of the judgement.
        const QString file = paths::driveC() + "/warmup.wav";
        if (!testenv::writeFile(file, mcitest::blockPatternFile(8000, 1, 8, 600))) return;
        mci::CommandInterpreter mci;
        mci.sendString("open \"" + file + "\" type waveaudio alias w");
        mci.sendString("play w");
        mcitest::waitFor(
            [&] {
                QString mode;
                mci.sendString("status w mode", &mode);
                return mode != "playing";
            },
            3000);
        mci.sendString("close w");
    }
    static void TearDownTestSuite() { s_ear.reset(); }
    void SetUp() override {
        if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
        ASSERT_TRUE(s_ear->ready()) << qPrintable(s_ear->error());
    }
    static std::unique_ptr<mcitest::MonitorEar> s_ear;
};
std::unique_ptr<mcitest::MonitorEar> PositionTest::s_ear;

TEST_F(PositionTest, FollowsTheSoundConsumedInEveryLayoutAfterEveryHistory) {
    const Layout layouts[] = {{8000, 1, 8}, {8000, 1, 16}, {22050, 1, 16}, {44100, 2, 16}};
    const History histories[] = {
        {"first play after the open", {{Step::Play}, {Step::Wait, 1300}, {Step::Stop}}},
        {"after stop mid-file",
         {{Step::Play},
          {Step::Wait, 900},
          {Step::Stop},
          {Step::Wait, 300},
          {Step::Play},
          {Step::Wait, 1100},
          {Step::Stop}}},
        {"after a play to the end",
         {{Step::PlayFrom, kFileMs - 700},
          {Step::WaitEnd, 3000},
          {Step::Rewind},
          {Step::Play},
          {Step::Wait, 1100},
          {Step::Stop}}},
        {"after pause and resume",
         {{Step::Play},
          {Step::Wait, 700},
          {Step::Pause},
          {Step::Wait, 400},
          {Step::Resume},
          {Step::Wait, 1000},
          {Step::Stop}}},
        {"after back",
         {{Step::Play}, {Step::Wait, 2500}, {Step::PlayBy, -2000}, {Step::Wait, 1000}, {Step::Stop}}},
        {"after step",
         {{Step::Play}, {Step::Wait, 500}, {Step::PlayBy, 1000}, {Step::Wait, 1000}, {Step::Stop}}},
    };
    for (const Layout& l : layouts) {
        const QString file =
            paths::driveC() + QString("/pattern%1_%2_%3.wav").arg(l.rate).arg(l.channels).arg(l.bits);
        ASSERT_TRUE(testenv::writeFile(file, mcitest::blockPatternFile(l.rate, l.channels, l.bits, kFileMs)));
        for (const History& h : histories) {
            SCOPED_TRACE(QString("%1 Hz, %2 channel(s), %3-bit, %4")
                             .arg(l.rate)
                             .arg(l.channels)
                             .arg(l.bits)
                             .arg(h.name)
                             .toStdString());
            mci::CommandInterpreter mci;
            ASSERT_EQ(mci.sendString("open \"" + file + "\" type waveaudio alias p"), 0);
            mcitest::HistoryRun run(mci, "p");
            const QString failure = run.run(h.steps);
            ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
            const mcitest::RunJudgement j = mcitest::judgeRun(run, *s_ear);
            EXPECT_TRUE(j.fault.isEmpty()) << qPrintable(j.fault);
            EXPECT_LE(j.worstMs, kToleranceMs) << qPrintable(j.worst);
            mci.sendString("close p");
        }
    }
}

}  // namespace
