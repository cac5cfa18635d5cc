// The sound server side of the command layer: PCM pulled into a QAudioSink with a clock that keeps the
// playback position, and PCM pushed out of a QAudioSource. Both report on the thread that owns them.
#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <QTimer>
#include <functional>

class QAudioSink;
class QAudioSource;

namespace mci {

// Fills up to max bytes (whole blocks) and returns how many it wrote; 0 means the sound has ended.
using PcmProducer = std::function<qint64(char* data, qint64 max)>;

// The pull device a sink reads from. It reports data as available until its producer runs dry, because a
// pull-mode sink stays silent for a device that reports nothing available.
class PullDevice : public QIODevice {
    Q_OBJECT
public:
    PullDevice(PcmProducer producer, int blockAlign, QObject* parent);
    bool isSequential() const override { return true; }
    // Never at end, not even once the producer has run dry or the device is closed. Qt 6.4's sound-server
    // sink answers an underflow on a device at its end by draining the stream with a completion callback
    // that points at the sink; stopping or deleting the sink does not cancel that drain, so the callback
    // can land on the sound server's thread after the sink is gone and emit a signal from freed memory.
    // PcmOutput tells the end of a sound by its own clock instead.
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override;
    qint64 pulled() const { return m_pulled; }
    bool exhausted() const { return m_exhausted; }
    // Drops the producer; the device then reads as ended.
    void detach() {
        m_producer = nullptr;
        m_exhausted = true;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PcmProducer m_producer;
    int m_blockAlign;
    qint64 m_pulled = 0;
    bool m_exhausted = false;
};

// One playback: sink plus its pull device. The position is the server's clock of the stream, held to what
// the count of bytes the server took from it allows: that clock runs ahead at the start of a stream on an
// idle sink, which can hold the first buffer for a second or more before it plays it, and the count moves
// only in steps.
class PcmOutput : public QObject {
    Q_OBJECT
public:
    PcmOutput(const QAudioFormat& format, PcmProducer producer, QObject* parent);
    ~PcmOutput() override;

    // Starts on the default output; returns an mci::Error code.
    int start();
    void pause();
    void resume();
    // Stops at once; finished() is not emitted.
    void stop();
    qint64 playedBytes() const;
    bool isPaused() const { return m_paused; }

signals:
    // Everything produced has had time to be heard.
    void finished();

private:
    void tick();
    qint64 heardBytes() const;
    static void release(QAudioSink* sink, QIODevice* device);

    QAudioFormat m_format;
    PcmProducer m_producer;
    PullDevice* m_device = nullptr;  // owned by this object while playing
    QAudioSink* m_sink = nullptr;    // owned by this object while playing
    QTimer m_clock;
    QElapsedTimer m_sinceProgress;       // how long the position has not moved while playing
    qint64 m_heard = 0;                  // never goes back, whatever the buffer reports
    mutable qint64 m_taken = 0;          // the server's count of what it took, when last read
    mutable QElapsedTimer m_sinceTaken;  // since that count last moved
    // Since the server first took sound after the start or the last resume, and what had been heard then.
    mutable QElapsedTimer m_sinceSounding;
    mutable qint64 m_soundingFrom = 0;
    bool m_paused = false;
    bool m_running = false;
};

// One capture from the default input, delivering whole blocks as they arrive. A capture is a stretch of
// time: it holds as much sound as time went by between start() and stop() (pauses left out). The sound
// server may hand a new stream nothing for a while (the monitor of an idle sink renders up to seconds ahead
// and gives a stream that joins later only what it renders after); what it never hands over is silence in
// the take, in its place in time, so that a take is never shorter than the time it was recorded.
class PcmInput : public QObject {
    Q_OBJECT
public:
    PcmInput(const QAudioFormat& format, QObject* parent);
    ~PcmInput() override;

    // Returns an mci::Error code.
    int start();
    void pause();
    void resume();
    // Delivers everything up to this moment, waiting briefly for what the server still holds, then stops.
    void stop();
    // Stops at once; nothing more is delivered.
    void abandon();

signals:
    void captured(const QByteArray& pcm);

private:
    void drain();
    // Whole blocks of the time since the start, less the pauses.
    qint64 elapsedBytes() const;
    void release();

    QAudioFormat m_format;
    QAudioSource* m_source = nullptr;  // owned by this object while capturing
    QIODevice* m_io = nullptr;         // owned by the source
    QByteArray m_partial;              // a block split between two reads
    QElapsedTimer m_running;           // since the start or the last resume
    qint64 m_earlierNs = 0;            // time captured before the last pause
    bool m_paused = false;
    qint64 m_delivered = 0;  // bytes emitted, silence included
    qint64 m_stopDue = -1;   // while stopping: the bytes the take ends at
    bool m_heard = false;    // the server has handed over sound since the start or the last resume
};

// The Qt format of a PCM layout: unsigned 8-bit or signed 16-bit samples.
QAudioFormat audioFormat(int samplesPerSec, int channels, int bitsPerSample);

}  // namespace mci
