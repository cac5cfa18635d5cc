// The worst distance between a wave element's position and the sound the server consumed over a play, at
// each layout the editor meets: the element plays a pattern of tone blocks from the start, is stopped and
// played on, paused and resumed, while a listener on the sink's monitor times the blocks. Several runs;
// the median and the worst of each run's worst distance are printed with the load average. Run beside a
// null-sink server (scripts/with-sound-server.sh).
// Usage: position_bench [runs]
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "heardposition.h"

namespace {

constexpr double kGoalMs = 50.0;
constexpr int kFileMs = 3310;
constexpr int kRetries = 5;

QString loadAverage() {
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly)) return "?";
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    using mcitest::Step;
    const std::vector<Step> history = {{Step::Play},   {Step::Wait, 1300}, {Step::Stop},  {Step::Wait, 300},
                                       {Step::Play},   {Step::Wait, 700},  {Step::Pause}, {Step::Wait, 300},
                                       {Step::Resume}, {Step::Wait, 700},  {Step::Stop}};
    const struct Layout {
        int rate, channels, bits;
    } layouts[] = {{8000, 1, 8}, {8000, 1, 16}, {22050, 1, 16}, {44100, 2, 16}};

    mcitest::MonitorEar ear;
    if (!ear.ready()) {
        std::fprintf(stderr, "position_bench: cannot listen to the sound server: %s\n",
                     qPrintable(ear.error()));
        return 1;
    }
    const QString loadBefore = loadAverage();
    for (const Layout& l : layouts) {
        const QString file =
            dir.filePath(QString("pattern%1_%2_%3.wav").arg(l.rate).arg(l.channels).arg(l.bits));
        QFile out(file);
        const QByteArray bytes = mcitest::blockPatternFile(l.rate, l.channels, l.bits, kFileMs);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "position_bench: %s: cannot write\n", qPrintable(file));
            return 1;
        }
        out.close();
        std::vector<double> worst;
        int interrupted = 0;
        for (int r = 0; r < runs; ++r) {
            mci::CommandInterpreter mci;
            if (mci.sendString("open \"" + file + "\" type waveaudio alias p") != 0) {
                std::fprintf(stderr, "position_bench: %s: cannot open\n", qPrintable(file));
                return 1;
            }
            mcitest::HistoryRun run(mci, "p");
            const QString failure = run.run(history);
            const mcitest::RunJudgement j = mcitest::judgeRun(run, ear);
            mci.sendString("close p");
            // A busy machine can leave the sink without sound for a moment, and then the edges heard no
            // longer match the file; such a run cannot be judged and is made again, a few times at most.
            if (failure.isEmpty() && !j.fault.isEmpty() && !ear.failed() && ++interrupted <= kRetries) {
                --r;
                continue;
            }
            if (!failure.isEmpty() || !j.fault.isEmpty() || ear.failed()) {
                std::fprintf(stderr, "position_bench: %d Hz %d ch %d-bit: %s\n", l.rate, l.channels, l.bits,
                             qPrintable(!failure.isEmpty() ? failure
                                        : ear.failed()     ? QStringLiteral("the listener lost the server")
                                                           : j.fault));
                return 1;
            }
            worst.push_back(j.worstMs);
        }
        std::sort(worst.begin(), worst.end());
        const QString name =
            QString("position error, %1 Hz %2 ch %3-bit").arg(l.rate).arg(l.channels).arg(l.bits);
        std::printf("%-40s median %7.1f ms  worst %7.1f ms  (goal %.0f ms: %s; runs made again: %d)\n",
                    qPrintable(name), worst[worst.size() / 2], worst.back(), kGoalMs,
                    worst.back() <= kGoalMs ? "met" : "MISSED", interrupted);
    }
    std::printf("position error runs: %d per layout; load average before %s, after %s, %d cores\n", runs,
                qPrintable(loadBefore), qPrintable(loadAverage()), QThread::idealThreadCount());
    return 0;
}
