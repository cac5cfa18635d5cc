// The sound server's own account of what it has played: a listener on the default sink's monitor that
// notes, on the steady clock, when the sound it hears turns on and off. A null sink hands each block of
// sound to its monitor as it takes it from the streams, so those times are when the server consumed the
// sound, independent of anything a player reports about itself. Used by the position tests and the bench.
#pragma once

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace mcitest {

inline qint64 steadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class MonitorEar {
public:
    struct Edge {
        qint64 atUs;  // steady clock
        bool on;      // sound began (true) or ended (false)
    };

    // Listens until destroyed. ready() is false (and error() says why) when the server refused.
    MonitorEar() {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
        pa_buffer_attr attr;
        attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        attr.fragsize = kChunkFrames * 2;
        int err = 0;
        m_stream = pa_simple_new(nullptr, "orvane monitor ear", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "ear",
                                 &spec, nullptr, &attr, &err);
        if (!m_stream) {
            m_error = QString::fromUtf8(pa_strerror(err));
            return;
        }
        m_thread = std::thread([this] { listen(); });
        // A sink that had no listener works a long stretch ahead; what it rendered before the listener
        // asked for short blocks reaches the monitor early. Listen past that before anything is timed.
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    }
    ~MonitorEar() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        if (m_stream) pa_simple_free(m_stream);
    }
    MonitorEar(const MonitorEar&) = delete;
    MonitorEar& operator=(const MonitorEar&) = delete;

    bool ready() const { return m_stream != nullptr; }
    const QString& error() const { return m_error; }

    // The edges heard at or after the given time (steady clock, microseconds).
    std::vector<Edge> edgesSince(qint64 fromUs) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Edge> out;
        for (const Edge& e : m_edges)
            if (e.atUs >= fromUs) out.push_back(e);
        return out;
    }
    bool failed() const { return m_failed; }

private:
    static constexpr int kRate = 44100;
    static constexpr int kChunkFrames = kRate / 500;  // 2 ms
    static constexpr double kLoudRms = 0.05;
    static constexpr int kSettleMs = 2500;

    void listen() {
        std::vector<qint16> chunk(kChunkFrames);
        bool loud = false;
        int err = 0;
        while (m_running) {
            if (pa_simple_read(m_stream, chunk.data(), chunk.size() * 2, &err) < 0) {
                m_failed = true;
                return;
            }
            // The chunk's last frame left the sink this long ago.
            const pa_usec_t latency = pa_simple_get_latency(m_stream, &err);
            const qint64 at = steadyUs() - qint64(latency);
            double sum = 0;
            for (qint16 v : chunk) sum += double(v) * v;
            const bool now = std::sqrt(sum / double(chunk.size())) / 32768.0 > kLoudRms;
            if (now != loud) {
                // The edge lies within the chunk; its middle is the best guess.
                const qint64 chunkUs = qint64(kChunkFrames) * 1000000 / kRate;
                std::lock_guard<std::mutex> lock(m_mutex);
                m_edges.push_back({at - chunkUs / 2, now});
                loud = now;
            }
        }
    }

    pa_simple* m_stream = nullptr;
    QString m_error;
    std::thread m_thread;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_failed{false};
    mutable std::mutex m_mutex;
    std::vector<Edge> m_edges;
};

}  // namespace mcitest
