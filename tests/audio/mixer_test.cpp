// The speakers fader against a null sink of a sound server of this test's own, read back with pactl; and
// the absent mixer when no server answers. The shared test server is left alone: other tests record what
// they play through it, and a changed volume would change what they hear.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>

#include "testenv.h"

namespace {

// A sound server with one null sink, started for this process and stopped by its own process object.
class PrivateSoundServer {
public:
    // Returns false, failing SetUp, when the temporary folder could not be made or pulseaudio is
    // not installed. XDG_RUNTIME_DIR, PULSE_RUNTIME_PATH and HOME all point into the temporary
    // folder, so the server keeps its state and socket there, apart from the user's session and
    // the shared test server.
    bool start() {
        if (!m_dir.isValid() || !testenv::haveProgram("pulseaudio")) return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_dir.path());
        env.insert("PULSE_RUNTIME_PATH", m_dir.filePath("pulse"));
        env.insert("HOME", m_dir.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // --daemonize=no keeps the server as this child process, so the destructor can stop it.
        // --exit-idle-time=-1 keeps it alive while no client is connected. The socket path given
        // here is the same one that address() returns.
        m_process.start("pulseaudio",
                        {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                         "--load=module-null-sink sink_name=mixersink",
                         "--load=module-native-protocol-unix socket=" + m_dir.filePath("native")});
        // A started process is not yet a server that answers, so the loop below polls until a
        // Mixer can open it.
        if (!m_process.waitForStarted()) return false;
        // Ready once it answers; each try is bounded by the mixer's own time-out.
        for (int attempt = 0; attempt < 50 && m_process.state() == QProcess::Running; ++attempt) {
            // Each try uses a new Mixer, so a failed open leaves nothing behind for the next try.
            Mixer probe;
            if (probe.open(address())) return true;
            QThread::msleep(100);
        }
        // Reached when the server process exited, or when 50 tries at 100 ms apiece never got an
        // answer.
        return false;
    }
    // Asks the server to stop, waits up to 5 s, and only then kills it. Members are destroyed
    // after this body runs, so the server is gone before the temporary folder that holds its
    // socket is removed.
    ~PrivateSoundServer() {
        // Covers a server that never started or has already exited; then there is nothing to stop.
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // The prefixed socket path that the probe, the fixture's mixer and pactl's --server all
    // connect to.
    QString address() const { return "unix:" + m_dir.filePath("native"); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Percentages pactl reports for the default sink's channels.
QList<int> pactlPercents(const QString& server) {
    // EXPECT rather than ASSERT, so a failed pactl still returns an empty list, and its output is
    // printed with the failure.
    QByteArray out;
    EXPECT_EQ(testenv::runProgram("pactl", {"--server=" + server, "get-sink-volume", "@DEFAULT_SINK@"},
                                  QString(), &out),
              0)
        << out.toStdString();
    QList<int> percents;
    // Only the first line of the output is read, so any later lines cannot add numbers to the
    // list.
    const QString firstLine = QString::fromUtf8(out).section('\n', 0, 0);
    // Each run of digits right before a '%' is one channel's percentage; "front-left: 32768 / 50%
    // / ..." gives 50.
    QRegularExpressionMatchIterator it = QRegularExpression(R"((\d+)%)").globalMatch(firstLine);
    while (it.hasNext()) percents << it.next().captured(1).toInt();
    return percents;
}

// Takes one value for every channel, or one value per channel; true when pactl exits with 0.
bool pactlSetVolume(const QString& server, const QStringList& volumes) {
    return testenv::runProgram(
               "pactl", QStringList{"--server=" + server, "set-sink-volume", "@DEFAULT_SINK@"} + volumes) ==
           0;
}

// Sets an environment variable (or removes it, for a null value) for one scope.
class EnvOverride {
public:
    // The old value and whether it was set are both recorded. A null value unsets the variable,
    // while an empty non-null value sets it to empty.
    EnvOverride(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // m_had tells "was unset" apart from "was set to empty", so both states come back exactly.
    ~EnvOverride() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Each test gets its own server and a mixer already open on it. m_mixer is destroyed before
// m_server, so the mixer goes before its server stops.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::haveProgram("pactl"));
        ASSERT_TRUE(m_server.start()) << "pulseaudio did not start";
        ASSERT_TRUE(m_mixer.open(m_server.address())) << m_mixer.errorString().toStdString();
    }
    QList<int> percents() const { return pactlPercents(m_server.address()); }
    // Changes the volume through pactl, a second client, as some other program would.
    bool setByOthers(const QStringList& volumes) const { return pactlSetVolume(m_server.address(), volumes); }

    PrivateSoundServer m_server;
    Mixer m_mixer;
};

// The last case sets a value past the top and expects it to read back as 65535. The other values
// read back unchanged.
TEST_F(MixerTest, SetsTheDefaultOutputsVolume) {
    const struct {
        quint32 value;
        quint32 readBack;
    } cases[] = {
        {0, 0}, {1, 1}, {32768, 32768}, {45000, 45000}, {65000, 65000}, {65535, 65535}, {100000, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(m_mixer.setVolume(c.value)) << m_mixer.errorString().toStdString();
        EXPECT_EQ(m_mixer.volume(), std::optional<quint32>(c.readBack));
        // The percentage pactl should show, rounded from readBack over kMaxVolume. Each channel
        // may differ by 1 because pactl rounds on its own.
        const int percent = static_cast<int>(std::lround(100.0 * c.readBack / Mixer::kMaxVolume));
        for (int p : percents()) EXPECT_NEAR(p, percent, 1);
    }
}

// The mixer reads a volume that another client set. 150% reads back as the full kMaxVolume. Uneven
// channels of 30% and 60% read back as the louder one, 0.6.
TEST_F(MixerTest, ReadsWhatOthersSet) {
    const struct {
        QStringList pactl;
        double fraction;
    } cases[] = {{{"40%"}, 0.4}, {{"0%"}, 0.0}, {{"150%"}, 1.0}, {{"30%", "60%"}, 0.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pactl.join(' ').toStdString());
        ASSERT_TRUE(setByOthers(c.pactl));
        const std::optional<quint32> v = m_mixer.volume();
        ASSERT_TRUE(v.has_value());
        // A tolerance of 2 units allows for rounding between pactl's percent steps and the mixer's
        // scale.
        EXPECT_NEAR(double(*v), c.fraction* Mixer::kMaxVolume, 2);
    }
}

// Channels at 50% and 25%, set to the full volume, become 100% and 50%: the louder channel takes
// the new value and the other keeps its ratio to it.
TEST_F(MixerTest, KeepsTheBalanceBetweenChannels) {
    ASSERT_TRUE(setByOthers({"50%", "25%"}));
    ASSERT_TRUE(m_mixer.setVolume(Mixer::kMaxVolume));
    const QList<int> now = percents();
    ASSERT_EQ(now.size(), 2);
    EXPECT_NEAR(now[0], 100, 1);
    EXPECT_NEAR(now[1], 50, 1);
}

// Neither case has a server. The first names a socket where nothing listens. The second leaves
// PULSE_SERVER unset and points the runtime folders at an empty folder. DISPLAY is removed in
// both, so no server address can come through a display either.
TEST(MixerAbsent, NoServerMeansNoMixer) {
    QTemporaryDir empty;
    const QByteArray emptySocket = "unix:" + QDir(empty.path()).filePath("native").toUtf8();
    const QByteArray unset;
    const struct {
        const char* name;
        QByteArray server;
        QByteArray runtime;
    } cases[] = {
        {"server named but absent", emptySocket, empty.path().toUtf8()},
        {"session folder without a server", unset, empty.path().toUtf8()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These overrides end at the close of each iteration in reverse order, so the environment
        // is back as it was before the next case.
        const EnvOverride server("PULSE_SERVER", c.server);
        const EnvOverride runtime("PULSE_RUNTIME_PATH", c.runtime);
        const EnvOverride xdg("XDG_RUNTIME_DIR", c.runtime);
        const EnvOverride display("DISPLAY", unset);
        Mixer mixer;
        EXPECT_FALSE(mixer.open());
        EXPECT_FALSE(mixer.isOpen());
        EXPECT_FALSE(mixer.errorString().isEmpty());
        // A mixer that failed to open refuses to set a volume and reports no volume.
        EXPECT_FALSE(mixer.setVolume(30000));
        EXPECT_EQ(mixer.volume(), std::nullopt);
    }
}

TEST(MixerAbsent, ASilentServerTimesOut) {
    // Something listens on the socket but never speaks the protocol: open gives up at its time-out.
    QTemporaryDir dir;
    // Accepts connections but never reads or writes, so the client's handshake never completes.
    QLocalServer silent;
    const QString socket = QDir(dir.path()).filePath("native");
    ASSERT_TRUE(silent.listen(socket)) << silent.errorString().toStdString();
    Mixer mixer;
    // With a 300 ms time-out, open must fail instead of waiting for a reply that never comes.
    EXPECT_FALSE(mixer.open("unix:" + socket, 300));
    EXPECT_FALSE(mixer.isOpen());
    EXPECT_EQ(mixer.volume(), std::nullopt);
}

}  // namespace
