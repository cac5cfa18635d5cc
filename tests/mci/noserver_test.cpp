// Without a sound server the command layer answers every command with a result code and never crashes or
// hangs. The check runs this binary again as a child whose runtime folder is empty, so it finds no server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "mcitestkit.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/mcierror.h"
#include "platform/paths.h"
#include "testenv.h"

namespace {

constexpr const char* kChildFlag = "ORVANE_MCI_NO_SERVER_CHILD";

TEST(NoSoundServer, CommandsFailCleanlyInAChild) {
    // The child inherits this binary's command line and runs with the flag set, so the flag is
    // what keeps the parent test from starting itself again.
    if (qEnvironmentVariableIsSet(kChildFlag)) GTEST_SKIP() << "runs in the parent only";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFlag, "1");
    // An empty temporary runtime folder is where the child looks for a server socket, so it finds
    // none.
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // Both variables could point the client at a running server directly, bypassing the empty
    // runtime folder.
    env.remove("PULSE_RUNTIME_PATH");
    env.remove("PULSE_SERVER");
    env.insert("PULSE_CLIENTCONFIG", runtime.path() + "/none.conf");  // no autospawn from a user config
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter runs only the child test, and the environment set above makes it run instead of
    // skipping.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NoSoundServerChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    // Sixty seconds bounds a hang; the child is killed and reaped so the failure is reported, not
    // waited on.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        FAIL() << "the child hung";
    }
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    // Exactly one passed test is required: if the flag failed to reach the child, its test would
    // skip and this line would read zero.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

TEST(NoSoundServerChild, EveryCommandAnswers) {
    if (!qEnvironmentVariableIsSet(kChildFlag)) GTEST_SKIP() << "runs as the child of NoSoundServer";
    const QByteArray pcm = mcitest::tone(440, 200);
    ASSERT_TRUE(
        testenv::writeFile(paths::driveC() + "/tone.wav",
                           mci::waveHeader(mci::WaveFormat{2, 44100, 16}, uint32_t(pcm.size())) + pcm));
    ASSERT_TRUE(testenv::writeFile(paths::driveC() + "/song.mid", mcitest::midiSong({60})));
    mci::CommandInterpreter m;
    QString reply;
    // Opening a new capture element succeeds without a server; only recording is expected to fail.
    ASSERT_EQ(m.sendString("open new type waveaudio alias capture"), 0);
    EXPECT_EQ(m.sendString("record capture"), mci::WaveInputsUnsuitable);
    // A failed start must leave the element stopped, not stuck in recording or playing.
    ASSERT_EQ(m.sendString("status capture mode", &reply), 0);
    EXPECT_EQ(reply, "stopped");
    ASSERT_EQ(m.sendString("open C:\\tone.wav type waveaudio alias tone"), 0);
    EXPECT_EQ(m.sendString("play tone notify"), mci::WaveOutputsUnsuitable);
    ASSERT_EQ(m.sendString("status tone mode", &reply), 0);
    EXPECT_EQ(reply, "stopped");
    ASSERT_EQ(m.sendString("open C:\\song.mid type sequencer alias midi"), 0);
    EXPECT_EQ(m.sendString("play midi"), mci::WaveOutputsUnsuitable);
    EXPECT_EQ(m.sendString("stop midi"), 0);
    // Saving a capture that never recorded still answers 0.
    EXPECT_EQ(m.sendString("save capture C:\\empty.wav"), 0);
    EXPECT_EQ(m.sendString("close all"), 0);
}

}  // namespace
