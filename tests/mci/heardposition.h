// A wave element's position against the sound the server consumed. The element plays a pattern of tone
// blocks (350 ms of tone, 50 ms of silence) while its position is sampled; the monitor ear hears each block
// begin and end. Each edge the ear hears happened at a known place in the file, so between edges the
// place the server had reached is known to within a few milliseconds, whatever the element reports.
// Used by the position tests and the position bench.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

#include "monitorear.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/wavefile.h"

namespace mcitest {

constexpr int kToneMs = 350;
constexpr int kQuietMs = 50;
constexpr int kBlockMs = kToneMs + kQuietMs;

// Tone from each block's start, silence for its last 50 ms, in the given layout.
inline QByteArray blockPattern(int rate, int channels, int bits, int ms) {
    const qint64 frames = qint64(rate) * ms / 1000;
    const int bytes = bits / 8;
    QByteArray pcm(int(frames * channels * bytes), 0);
    for (qint64 i = 0; i < frames; ++i) {
        const qint64 inBlock = (i * 1000 / rate) % kBlockMs;
        const double v = inBlock < kToneMs ? 0.5 * std::sin(2 * M_PI * 440.0 * double(i) / rate) : 0.0;
        for (int c = 0; c < channels; ++c) {
            char* at = pcm.data() + (i * channels + c) * bytes;
            if (bits == 8) {
                *at = char(128 + int(std::lround(v * 127)));
            } else {
                qToLittleEndian(qint16(std::lround(v * 32767)), at);
            }
        }
    }
    return pcm;
}

inline QByteArray blockPatternFile(int rate, int channels, int bits, int ms) {
    const QByteArray pcm = blockPattern(rate, channels, bits, ms);
    return mci::waveHeader(mci::WaveFormat{channels, rate, bits}, uint32_t(pcm.size())) + pcm;
}

// The edges a play of the pattern from start to end makes: where the sound turns on and off.
inline std::vector<std::pair<double, bool>> expectedEdges(double start, double end) {
    std::vector<std::pair<double, bool>> edges;
    const auto inTone = [](double ms) { return std::fmod(ms, kBlockMs) < kToneMs; };
    // A start in the last few milliseconds of a tone makes too short a sound to hear.
    if (inTone(start) && std::fmod(start, kBlockMs) < kToneMs - 10) edges.push_back({start, true});
    for (double b = std::floor(start / kBlockMs) * kBlockMs; b < end; b += kBlockMs) {
        if (b > start) edges.push_back({b, true});
        if (b + kToneMs > start && b + kToneMs <= end) edges.push_back({b + kToneMs, false});
    }
    if (!edges.empty() && edges.back().second && inTone(end)) edges.push_back({end, false});
    return edges;
}

// One stretch of a history during which the element plays on without a command.
struct Stretch {
    qint64 fromUs = 0;  // the command that started it
    qint64 toUs = 0;    // the next command, or the end of the sound
    double start = 0;   // where the sound starts in the file, ms; NaN: continues where the last one was
    double end = 0;     // end of the play, ms
};

struct Sample {
    qint64 atUs;
    double position;
};

// How far the element's position strayed from the sound the server consumed over one stretch.
struct Judgement {
    double worstMs = 0;   // largest distance between the position and the place heard
    QString fault;        // set when the sound itself did not come as the pattern says
    double endHeard = 0;  // place the sound had reached at the stretch's end, ms
    QString worst;        // where the worst distance was seen
};

inline Judgement judge(const Stretch& s, double start, const std::vector<MonitorEar::Edge>& allEdges,
                       const std::vector<Sample>& samples) {
    Judgement j;
    auto expected = expectedEdges(start, s.end);
    std::vector<MonitorEar::Edge> heard;
    // An edge in the last few milliseconds before the next command may be that command's own doing.
    // The ear dates an edge from the latency the server states, which can be a little off.
    for (const auto& e : allEdges)
        if (e.atUs >= s.fromUs - 20000 && e.atUs < s.toUs - 5000) heard.push_back(e);
    // The sound a play replaced may be heard ending just after the new play was asked for.
    if (!heard.empty() && !heard.front().on && heard.front().atUs < s.fromUs + 30000 && !expected.empty() &&
        expected.front().second)
        heard.erase(heard.begin());
    // Sound resumed after a pause starts where the server had stopped taking it, which the monitor may
    // have heard a little further: the first edge to judge by is the next block's.
    if (std::isnan(s.start) && !expected.empty() && expected.front().first == start &&
        expected.front().second) {
        expected.erase(expected.begin());
        if (!heard.empty() && heard.front().on && heard.front().atUs < s.fromUs + 100000)
            heard.erase(heard.begin());
    }
    if (qEnvironmentVariableIsSet("ORVANE_DUMP_EDGES")) {
        for (const auto& e : heard)
            qInfo("heard %s at %.1f", e.on ? "on" : "off", (e.atUs - s.fromUs) / 1000.0);
        for (const auto& e : expected) qInfo("expected %s at %.1f", e.second ? "on" : "off", e.first);
    }
    if (heard.size() > expected.size()) {
        j.fault = QString("heard %1 edges where the file has %2").arg(heard.size()).arg(expected.size());
        return j;
    }
    for (size_t k = 0; k < heard.size(); ++k) {
        if (heard[k].on != expected[k].second) {
            j.fault = QString("edge %1 heard the wrong way round").arg(k);
            return j;
        }
        // The sound must keep time with the file between edges; a gap means it was interrupted.
        if (k > 0) {
            const double gap = (heard[k].atUs - heard[0].atUs) / 1000.0;
            if (std::abs(gap - (expected[k].first - expected[0].first)) > 30) {
                j.fault = QString("sound interrupted before %1 ms").arg(expected[k].first);
                return j;
            }
        }
    }
    if (heard.empty() && (s.toUs - s.fromUs) > 600000) {
        j.fault = QStringLiteral("nothing heard");
        return j;
    }
    // The place heard at a time: anchored at the edges, running with the clock between them.
    const auto place = [&](qint64 at) -> std::optional<double> {
        if (heard.empty() || at < heard.front().atUs) return std::nullopt;
        size_t k = 0;
        while (k + 1 < heard.size() && heard[k + 1].atUs <= at) ++k;
        const double run = (at - heard[k].atUs) / 1000.0;
        if (!heard[k].on) {
            // Silence: up to the next block unless the stretch ended there.
            return std::min(expected[k].first + run,
                            std::min(s.end, std::ceil(expected[k].first / kBlockMs) * kBlockMs));
        }
        return std::min(expected[k].first + run, s.end);
    };
    for (const Sample& p : samples) {
        if (p.atUs < s.fromUs || p.atUs >= s.toUs) continue;
        const std::optional<double> where = place(p.atUs);
        double err = 0;
        if (where) {
            err = std::abs(p.position - *where);
        } else if (!expected.empty() && expected.front().first == start) {
            // Nothing heard yet although the sound starts at once: the position must wait for it.
            err = std::abs(p.position - start);
        } else if (!expected.empty()) {
            err = std::max(0.0, p.position - expected.front().first);
        }
        if (err > j.worstMs) {
            j.worstMs = err;
            j.worst = QString("%1 ms into the stretch the position read %2 ms where the sound was at %3")
                          .arg((p.atUs - s.fromUs) / 1000.0, 0, 'f', 1)
                          .arg(p.position)
                          .arg(where ? QString::number(*where, 'f', 1) : QStringLiteral("no edge yet"));
        }
    }
    const std::optional<double> last = place(s.toUs);
    j.endHeard = last ? *last : start;
    return j;
}

// One step of a history on the element "p".
struct Step {
    enum Kind { Play, PlayFrom, PlayBy, Wait, WaitEnd, Stop, Pause, Resume, Rewind } kind;
    int ms = 0;
};

// Runs the steps on an open element while sampling its position every few milliseconds; returns the
// stretches and samples. Plays to the end of the element.
class HistoryRun {
public:
    HistoryRun(mci::CommandInterpreter& mci, const QString& alias) : m_mci(mci), m_alias(alias) {}

    QString run(const std::vector<Step>& steps) {
        const double length = number("status " + m_alias + " length");
        for (const Step& st : steps) {
            switch (st.kind) {
                case Step::Play:
                    begin(number("status " + m_alias + " position"), length);
                    if (!send("play " + m_alias)) return m_failure;
                    break;
                case Step::PlayFrom:
                case Step::PlayBy: {
                    double from = st.ms;
                    if (st.kind == Step::PlayBy) from = number("status " + m_alias + " position") + st.ms;
                    from = std::clamp(from, 0.0, length);
                    begin(from, length);
                    if (!send(QString("play %1 from %2").arg(m_alias).arg(qint64(from)))) return m_failure;
                    break;
                }
                case Step::Resume:
                    begin(std::nan(""), m_stretches.empty() ? length : m_stretches.back().end);
                    if (!send("resume " + m_alias)) return m_failure;
                    break;
                case Step::Stop:
                case Step::Pause:
                case Step::Rewind:
                    close();
                    if (!send(QString(st.kind == Step::Stop    ? "stop %1"
                                      : st.kind == Step::Pause ? "pause %1"
                                                               : "seek %1 to start")
                                  .arg(m_alias)))
                        return m_failure;
                    break;
                case Step::Wait:
                    sampleFor(st.ms, false);
                    break;
                case Step::WaitEnd:
                    sampleFor(st.ms, true);
                    close();
                    break;
            }
        }
        close();
        return m_failure;
    }
    const std::vector<Stretch>& stretches() const { return m_stretches; }
    const std::vector<Sample>& samples() const { return m_samples; }

private:
    bool send(const QString& command) {
        QString reply;
        if (const int e = m_mci.sendString(command, &reply)) {
            m_failure = QString("%1: error %2").arg(command).arg(e);
            return false;
        }
        return true;
    }
    double number(const QString& command) {
        QString reply;
        m_mci.sendString(command, &reply);
        return reply.toDouble();
    }
    void begin(double start, double end) {
        close();
        Stretch s;
        s.fromUs = steadyUs();
        s.start = start;
        s.end = end;
        m_stretches.push_back(s);
        m_open = true;
    }
    void close() {
        if (m_open) m_stretches.back().toUs = steadyUs();
        m_open = false;
    }
    void sampleFor(int ms, bool untilStopped) {
        const qint64 until = steadyUs() + qint64(ms) * 1000;
        while (steadyUs() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            const qint64 at = steadyUs();
            m_samples.push_back({at, number("status " + m_alias + " position")});
            if (untilStopped) {
                QString mode;
                m_mci.sendString("status " + m_alias + " mode", &mode);
                if (mode == "stopped") return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    mci::CommandInterpreter& m_mci;
    QString m_alias;
    std::vector<Stretch> m_stretches;
    std::vector<Sample> m_samples;
    bool m_open = false;
    QString m_failure;
};

// Judges every stretch of a run in order; a stretch resumed after a pause starts where the sound was.
struct RunJudgement {
    double worstMs = 0;
    QString fault;
    QString worst;  // which stretch and when
};

inline RunJudgement judgeRun(const HistoryRun& run, const MonitorEar& ear) {
    RunJudgement r;
    const auto edges = ear.edgesSince(run.stretches().empty() ? 0 : run.stretches().front().fromUs);
    double heardSoFar = 0;
    for (size_t i = 0; i < run.stretches().size(); ++i) {
        const Stretch& s = run.stretches()[i];
        const double start = std::isnan(s.start) ? heardSoFar : s.start;
        const Judgement j = judge(s, start, edges, run.samples());
        if (!j.fault.isEmpty()) {
            r.fault = QString("stretch %1 from %2 ms: %3").arg(i).arg(start).arg(j.fault);
            return r;
        }
        if (j.worstMs > r.worstMs) {
            r.worstMs = j.worstMs;
            r.worst = QString("stretch %1 from %2 ms: %3").arg(i).arg(start).arg(j.worst);
        }
        heardSoFar = j.endHeard;
    }
    return r;
}

}  // namespace mcitest
