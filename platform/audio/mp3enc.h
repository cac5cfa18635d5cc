// The MP3 encoder the editor and the recorder place on their windows: encodes a PCM WAV file into an MP3
// file with LAME on a worker thread, so that the window stays usable, and reports the end on the window's
// thread.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <thread>

class Mp3Enc : public QObject {
    Q_OBJECT
public:
    enum class Status { Ok, InputMissing, BadInput, OutputFailed, EncoderFailed };
    Q_ENUM(Status)

    static constexpr int kDefaultBitrate = 128;
    static constexpr int kDefaultSampleRate = 44100;

    explicit Mp3Enc(QObject* parent = nullptr);
    // Stops a running encode and waits for it; no finish is reported then.
    ~Mp3Enc() override;

    // kbit/s of the constant-rate stream; LAME takes the nearest rate MP3 allows at the sample rate.
    int Bitrate() const { return m_bitrate; }
    void setBitrate(int kbps) { m_bitrate = kbps; }
    // Hz of the MP3 stream; an input at another rate is resampled.
    int SampleRate() const { return m_sampleRate; }
    void setSampleRate(int hz) { m_sampleRate = hz; }

    // Starts encoding and returns at once. The input (8- or 16-bit PCM WAV, mono or stereo) is only read;
    // the output is created or replaced when the encode succeeds and left untouched otherwise. False, with
    // no finish to come, while another encode of this instance runs.
    bool Encode(const QString& wavPath, const QString& mp3Path);
    bool isEncoding() const { return m_busy; }

signals:
    // Once per started encode, on this object's thread, after Encode has returned.
    void EncodeFinished(Mp3Enc::Status status, const QString& message);

private:
    void finish(Mp3Enc::Status status, const QString& message);

    int m_bitrate = kDefaultBitrate;
    int m_sampleRate = kDefaultSampleRate;
    bool m_busy = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};
