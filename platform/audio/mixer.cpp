// Mixer over libpulse's own main loop, run by hand with a deadline, so that a server that stops answering
// can never hold the window thread longer than the time-out.
#include "platform/audio/mixer.h"

#include <pulse/pulseaudio.h>

#include <QDeadlineTimer>
#include <functional>
#include <string>

namespace {

struct MainloopFree {
    void operator()(pa_mainloop* p) const { pa_mainloop_free(p); }
};
// The context is disconnected before the last reference is dropped, so the server connection is
// closed at once.
struct ContextClose {
    void operator()(pa_context* p) const {
        pa_context_disconnect(p);
        pa_context_unref(p);
    }
};
struct OperationUnref {
    void operator()(pa_operation* p) const {
        // A request abandoned at its time-out must not call back into data that is gone.
        if (pa_operation_get_state(p) == PA_OPERATION_RUNNING) pa_operation_cancel(p);
        pa_operation_unref(p);
    }
};
using OperationPtr = std::unique_ptr<pa_operation, OperationUnref>;

// 65535 on the fader is the server's 100 %; the two maps are exact inverses of each other.
pa_volume_t toServerVolume(quint32 value) {
    // The 64-bit product cannot overflow, and the division rounds down; kMaxVolume in gives
    // PA_VOLUME_NORM out. Values above kMaxVolume are clamped first.
    const quint64 v = std::min<quint32>(value, Mixer::kMaxVolume);
    return static_cast<pa_volume_t>(v * PA_VOLUME_NORM / Mixer::kMaxVolume);
}
quint32 fromServerVolume(pa_volume_t volume) {
    // This rounds up, the reverse of toServerVolume's rounding down. A server volume above
    // PA_VOLUME_NORM comes out above kMaxVolume and is clamped to it.
    const quint64 v = (quint64{volume} * Mixer::kMaxVolume + PA_VOLUME_NORM - 1) / PA_VOLUME_NORM;
    return static_cast<quint32>(std::min<quint64>(v, Mixer::kMaxVolume));
}

// Shared with the C callbacks through their user pointer; found and failed are set only by the
// sink callback.
struct SinkState {
    std::string name;
    pa_cvolume volume{};
    bool found = false;
    bool done = false;
    bool failed = false;
};

}  // namespace

// Members are destroyed in reverse order, so the context, made from the loop's API, is closed
// before the loop is freed.
struct Mixer::Connection {
    std::unique_ptr<pa_mainloop, MainloopFree> loop;
    std::unique_ptr<pa_context, ContextClose> context;
    int timeoutMs = kDefaultTimeoutMs;

    // Runs the loop until done() or the deadline; false on time-out or a loop failure.
    bool runUntil(const std::function<bool()>& done) {
        // One deadline covers the whole wait, not each turn of the loop.
        const QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0) return false;
            // The poll time-out is in microseconds and capped at one second. For example, 2500 ms
            // left gives 1,000,000 and 300 ms gives 300,000. A negative result from any step (loop
            // quit or error) ends the wait.
            if (pa_mainloop_prepare(loop.get(), static_cast<int>(std::min<qint64>(left, 1000) * 1000)) < 0 ||
                pa_mainloop_poll(loop.get()) < 0 || pa_mainloop_dispatch(loop.get()) < 0)
                return false;
        }
        return true;
    }
    // Takes ownership of the operation, so it is cancelled and released on every return, time-out
    // included. A null operation means the request was never sent. Only DONE counts as success,
    // not CANCELLED.
    bool wait(pa_operation* raw) {
        if (!raw) return false;
        OperationPtr op(raw);
        return runUntil([&] { return pa_operation_get_state(op.get()) != PA_OPERATION_RUNNING; }) &&
               pa_operation_get_state(op.get()) == PA_OPERATION_DONE;
    }
    bool ready() const { return pa_context_get_state(context.get()) == PA_CONTEXT_READY; }

    // The default output device's name and volume.
    bool readDefaultSink(SinkState& sink) {
        auto onServer = [](pa_context*, const pa_server_info* info, void* user) {
            auto* s = static_cast<SinkState*>(user);
            if (info && info->default_sink_name) s->name = info->default_sink_name;
        };
        // Step one asks the server for the default sink's name; an empty name means there is no
        // default sink.
        if (!wait(pa_context_get_server_info(context.get(), onServer, &sink)) || sink.name.empty())
            return false;
        auto onSink = [](pa_context*, const pa_sink_info* info, int eol, void* user) {
            auto* s = static_cast<SinkState*>(user);
            // A negative eol marks a failed query; the end-of-list call comes with a null info and
            // changes nothing.
            if (eol < 0) s->failed = true;
            if (info) {
                s->volume = info->volume;
                s->found = true;
            }
        };
        return wait(pa_context_get_sink_info_by_name(context.get(), sink.name.c_str(), onSink, &sink)) &&
               sink.found && !sink.failed && pa_cvolume_valid(&sink.volume);
    }
};

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

bool Mixer::open(const QString& server, int timeoutMs) {
    // The old connection is closed first, so a failed open leaves the mixer closed. The new one
    // stays local until it is READY, and any failure path frees it.
    close();
    auto c = std::make_unique<Connection>();
    c->timeoutMs = timeoutMs;
    c->loop.reset(pa_mainloop_new());
    if (!c->loop) return m_error = QStringLiteral("mixer: out of memory"), false;
    c->context.reset(pa_context_new(pa_mainloop_get_api(c->loop.get()), "orvane mixer"));
    if (!c->context) return m_error = QStringLiteral("mixer: out of memory"), false;
    const QByteArray address = server.toUtf8();
    // An empty server string passes null, so libpulse picks its default server. NOAUTOSPAWN keeps
    // it from starting a server.
    if (pa_context_connect(c->context.get(), server.isEmpty() ? nullptr : address.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        m_error = QStringLiteral("mixer: %1").arg(pa_strerror(pa_context_errno(c->context.get())));
        return false;
    }
    // This stops at READY or at any failed or terminated state, so a refusal ends the wait early
    // rather than running to the time-out.
    const bool settled = c->runUntil([&] {
        const pa_context_state_t s = pa_context_get_state(c->context.get());
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    if (!settled || !c->ready()) {
        m_error = settled ? QStringLiteral("mixer: %1").arg(pa_strerror(pa_context_errno(c->context.get())))
                          : QStringLiteral("mixer: the sound server did not answer");
        return false;
    }
    m_connection = std::move(c);
    m_error.clear();
    return true;
}

bool Mixer::isOpen() const {
    // The state is checked again, so a connection that dropped after open counts as closed.
    return m_connection && m_connection->ready();
}

void Mixer::close() {
    m_connection.reset();
}

bool Mixer::setVolume(quint32 value) {
    if (!isOpen()) return m_error = QStringLiteral("mixer: not open"), false;
    SinkState sink;
    if (!m_connection->readDefaultSink(sink))
        return m_error = QStringLiteral("mixer: no output device"), false;
    // Starting from the sink's current channel volumes keeps their balance: pa_cvolume_scale sets
    // the loudest channel to the target and the others in proportion. For example, 0.5 and 1.0 of
    // PA_VOLUME_NORM scaled to 0.8 become 0.4 and 0.8.
    pa_cvolume volume = sink.volume;
    if (!pa_cvolume_scale(&volume, toServerVolume(value))) return false;
    auto onDone = [](pa_context*, int success, void* user) { *static_cast<bool*>(user) = success != 0; };
    // Starts false, so a time-out or a cancelled request counts as refused.
    bool accepted = false;
    if (!m_connection->wait(pa_context_set_sink_volume_by_name(m_connection->context.get(), sink.name.c_str(),
                                                               &volume, onDone, &accepted)) ||
        !accepted)
        return m_error = QStringLiteral("mixer: the sound server refused the volume"), false;
    return true;
}

std::optional<quint32> Mixer::volume() {
    if (!isOpen()) return m_error = QStringLiteral("mixer: not open"), std::nullopt;
    SinkState sink;
    if (!m_connection->readDefaultSink(sink))
        return m_error = QStringLiteral("mixer: no output device"), std::nullopt;
    // The loudest channel stands for the sink, matching the scaling in setVolume.
    return fromServerVolume(pa_cvolume_max(&sink.volume));
}
