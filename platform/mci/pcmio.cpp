// Playback and capture through Qt Multimedia to the sound server's default devices.
#include "platform/mci/pcmio.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <utility>

#include "platform/mci/mcierror.h"
#include "shared/samplerates.h"

namespace mci {

namespace {
constexpr int kClockIntervalMs = 20;
// A device that never runs dry reports this much, enough for any sink read.
constexpr qint64 kOpenEndedAvailable = 1 << 20;
// Sound still buffered when a playback counts as done: less than one period of the sink.
constexpr qint64 kDoneMarginMs = 10;
// How far the server's clock is believed behind the count of what the server took (the sound its device
// still holds; the clock can lag a tenth of a second while a sink settles, which the sound does not) and
// ahead of it (a request on its way); how long a count that stands still is run on.
constexpr qint64 kDeviceLatencyAllowanceMs = 20;
constexpr qint64 kRequestLagAllowanceMs = 20;
constexpr qint64 kStaleCountLimitMs = 250;
// A playback whose position stands still this long (server gone, device stuck) ends instead of hanging.
constexpr qint64 kStallLimitMs = 5000;
}  // namespace

QAudioFormat audioFormat(int samplesPerSec, int channels, int bitsPerSample) {
    QAudioFormat f;
    f.setSampleRate(samplesPerSec);
    f.setChannelCount(channels);
    f.setSampleFormat(bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return f;
}

PullDevice::PullDevice(PcmProducer producer, int blockAlign, QObject* parent)
    : QIODevice(parent), m_producer(std::move(producer)), m_blockAlign(blockAlign > 0 ? blockAlign : 1) {}

qint64 PullDevice::bytesAvailable() const {
    return (m_exhausted ? 0 : kOpenEndedAvailable) + QIODevice::bytesAvailable();
}

qint64 PullDevice::readData(char* data, qint64 maxSize) {
    if (m_exhausted) return 0;
    const qint64 want = maxSize / m_blockAlign * m_blockAlign;
    if (want <= 0) return 0;
    const qint64 got = m_producer(data, want);
    if (got <= 0) {
        m_exhausted = true;
        return 0;
    }
    m_pulled += got;
    return got;
}

PcmOutput::PcmOutput(const QAudioFormat& format, PcmProducer producer, QObject* parent)
    : QObject(parent), m_format(format), m_producer(std::move(producer)) {
    m_clock.setInterval(kClockIntervalMs);
    connect(&m_clock, &QTimer::timeout, this, &PcmOutput::tick);
}

PcmOutput::~PcmOutput() {
    stop();
}

int PcmOutput::start() {
    // The sound server's sink says it supports any rate, then divides by periods of no whole sample at a
    // few tens of hertz: the floor is checked here whatever the caller did.
    if (!samplerates::reachesFloor(m_format.sampleRate())) return WaveOutputsUnsuitable;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(m_format)) return WaveOutputsUnsuitable;
    // Neither object is a child of this one: each is released through the event loop (see release()).
    m_device = new PullDevice(m_producer, m_format.bytesPerFrame(), nullptr);
    if (!m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        delete m_device;
        m_device = nullptr;
        return Hardware;
    }
    m_sink = new QAudioSink(device, m_format, nullptr);
    m_sink->start(m_device);
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        stop();
        return WaveOutputsUnsuitable;
    }
    m_running = true;
    m_sinceProgress.start();
    m_sinceTaken.start();
    m_sinceSounding.invalidate();
    m_clock.start();
    emit m_device->readyRead();
    return NoError;
}

void PcmOutput::pause() {
    if (!m_running || m_paused) return;
    m_heard = heardBytes();
    m_paused = true;
    m_sink->suspend();
    m_clock.stop();
}

void PcmOutput::resume() {
    if (!m_running || !m_paused) return;
    m_paused = false;
    m_sinceProgress.start();
    m_sinceTaken.start();
    m_sinceSounding.invalidate();
    m_sink->resume();
    m_clock.start();
}

void PcmOutput::stop() {
    if (m_running && !m_paused) m_heard = heardBytes();
    m_clock.stop();
    m_running = false;
    QAudioSink* sink = std::exchange(m_sink, nullptr);
    PullDevice* device = std::exchange(m_device, nullptr);
    if (sink) sink->stop();
    if (device) {
        device->close();
        // The producer may capture the caller, which can go away before the sink is destroyed.
        device->detach();
    }
    release(sink, device);
}

void PcmOutput::release(QAudioSink* sink, QIODevice* device) {
    // Qt 6.4's sound-server sink and source run a nested event loop in their destructors, so deleting one
    // in the middle of a command would run timers and notifications in the middle of that command. They
    // are deleted from the event loop instead, the device after the sink that reads it.
    if (sink && device) device->setParent(sink);
    if (sink) {
        sink->deleteLater();
    } else if (device) {
        device->deleteLater();
    }
}

qint64 PcmOutput::heardBytes() const {
    if (!m_sink || !m_device || !m_running || m_paused) return m_heard;
    // What the server has taken from the stream: pulled less what waits in the stream's buffer. It moves
    // only as the server's requests for more arrive, and those can stand still for a tenth of a second.
    const qint64 pulled = m_device->pulled();
    const qint64 buffered = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    const qint64 taken = std::max<qint64>(0, pulled - buffered);
    if (taken != m_taken) {
        m_taken = taken;
        m_sinceTaken.start();
    }
    // Nothing taken, nothing heard: a sink that stood idle plays out the silence it had prepared first.
    if (taken == 0) return m_heard;
    // Nor can more have been heard than the time since the server first took some: its own clock counts a
    // first buffer as played the moment it takes it, before the sink has played any of it.
    if (!m_sinceSounding.isValid()) {
        m_sinceSounding.start();
        m_soundingFrom = m_heard;
    }
    const qint64 ceiling = m_soundingFrom + m_format.bytesForDuration(m_sinceSounding.nsecsElapsed() / 1000);
    // The server's own clock of the stream runs on between requests, but at the start of a stream it
    // counts the first buffer as played before the sink takes any of it, and while a sink settles it can
    // stand a tenth of a second behind and then jump. It is believed as far as the count, run on by the
    // time since it last moved, allows.
    const qint64 stale = std::min<qint64>(m_sinceTaken.elapsed(), kStaleCountLimitMs);
    const qint64 clock = m_format.bytesForDuration(m_sink->processedUSecs());
    const qint64 lowest =
        std::max<qint64>(0, taken - m_format.bytesForDuration(kDeviceLatencyAllowanceMs * 1000));
    const qint64 highest =
        std::min(pulled, taken + m_format.bytesForDuration((stale + kRequestLagAllowanceMs) * 1000));
    return std::max(m_heard, std::min(ceiling, std::clamp(clock, lowest, std::max(lowest, highest))));
}

qint64 PcmOutput::playedBytes() const {
    return heardBytes();
}

void PcmOutput::tick() {
    if (!m_running || m_paused) return;
    const qint64 heard = heardBytes();
    if (heard != m_heard) m_sinceProgress.start();
    m_heard = heard;
    if (!m_device) return;
    const bool drained = m_heard + m_format.bytesForDuration(kDoneMarginMs * 1000) >= m_device->pulled();
    if ((m_device->exhausted() && drained) || m_sinceProgress.elapsed() > kStallLimitMs) {
        stop();
        emit finished();
    } else if (m_sink && m_sink->state() == QAudio::IdleState && !m_device->exhausted()) {
        // A sink that ran dry while the producer still has sound must be woken again.
        emit m_device->readyRead();
    }
}

namespace {
// A gap in what the server hands over mid-take that is filled with silence; shorter ones are the normal
// unevenness of its deliveries.
constexpr qint64 kCaptureGapMs = 250;
// How long a stop waits for the sound of the time before it: a stream that has been delivering hands over
// its last fragment within tens of milliseconds; one that has delivered nothing yet waits for the server's
// first delivery, which an idle sink's monitor makes up to its two-second latency late.
constexpr qint64 kStopWaitMs = 500;
constexpr qint64 kFirstDeliveryWaitMs = 2500;
constexpr unsigned long kStopPollMs = 2;

QByteArray silence(const QAudioFormat& format, qint64 bytes) {
    return QByteArray(bytes, format.sampleFormat() == QAudioFormat::UInt8 ? char(0x80) : char(0));
}
}  // namespace

PcmInput::PcmInput(const QAudioFormat& format, QObject* parent) : QObject(parent), m_format(format) {}

PcmInput::~PcmInput() {
    abandon();
}

int PcmInput::start() {
    if (!samplerates::reachesFloor(m_format.sampleRate()))
        return WaveInputsUnsuitable;  // see PcmOutput::start()
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull() || !device.isFormatSupported(m_format)) return WaveInputsUnsuitable;
    // The take's time runs from the command on: connecting the stream is part of it.
    m_running.start();
    m_source = new QAudioSource(device, m_format, nullptr);
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        m_source->stop();
        std::exchange(m_source, nullptr)->deleteLater();
        m_io = nullptr;
        return WaveInputsUnsuitable;
    }
    connect(m_io, &QIODevice::readyRead, this, &PcmInput::drain);
    return NoError;
}

void PcmInput::pause() {
    if (!m_source || m_paused) return;
    m_earlierNs += m_running.nsecsElapsed();
    m_paused = true;
    m_source->suspend();
}

void PcmInput::resume() {
    if (!m_source || !m_paused) return;
    m_paused = false;
    m_heard = false;
    m_running.start();
    m_source->resume();
}

qint64 PcmInput::elapsedBytes() const {
    const qint64 ns = m_earlierNs + (m_paused ? 0 : m_running.nsecsElapsed());
    const qint64 align = std::max(1, m_format.bytesPerFrame());
    return m_format.bytesForDuration(ns / 1000) / align * align;
}

void PcmInput::stop() {
    if (!m_source) return;
    m_stopDue = elapsedBytes();
    // The server still holds the sound of the last moments (a fragment, or everything when it has not
    // delivered yet): read until the take reaches the stop.
    const QDeadlineTimer deadline(m_heard || m_paused ? kStopWaitMs : kFirstDeliveryWaitMs);
    drain();
    while (m_io && m_delivered < m_stopDue && !deadline.hasExpired()) {
        QThread::msleep(kStopPollMs);
        drain();
    }
    // Delivering can reach a receiver that stops this input; what it did not stop is filled up to the stop.
    if (m_io && m_delivered < m_stopDue) {
        const QByteArray rest = silence(m_format, m_stopDue - m_delivered);
        m_delivered = m_stopDue;
        emit captured(rest);
    }
    release();
}

void PcmInput::abandon() {
    release();
}

void PcmInput::release() {
    QAudioSource* source = std::exchange(m_source, nullptr);
    m_io = nullptr;
    if (!source) return;
    source->stop();
    source->deleteLater();  // see PcmOutput::release()
}

void PcmInput::drain() {
    if (!m_io) return;
    m_partial += m_io->readAll();
    const int align = m_format.bytesPerFrame() > 0 ? m_format.bytesPerFrame() : 1;
    qsizetype whole = m_partial.size() / align * align;
    if (whole == 0) return;
    QByteArray chunk = m_partial.left(whole);
    m_partial.remove(0, whole);
    // What arrives now ends about now: the time before it that nothing came for is silence. At the first
    // delivery that is the server's late start, later only a real gap. (Sound that arrives while a stop
    // waits may be from after the stop: the cut below drops it.)
    const qint64 missing = elapsedBytes() - m_delivered - chunk.size();
    if (missing > 0 && (!m_heard || missing > m_format.bytesForDuration(kCaptureGapMs * 1000)))
        chunk.prepend(silence(m_format, missing / align * align));
    m_heard = true;
    // Sound from after the stop is not part of the take.
    if (m_stopDue >= 0) chunk.truncate(std::max<qint64>(0, m_stopDue - m_delivered));
    if (chunk.isEmpty()) return;
    m_delivered += chunk.size();
    emit captured(chunk);
}

}  // namespace mci
