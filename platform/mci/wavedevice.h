// A wave-audio element: PCM held in memory, opened from a WAVE file or new and empty, played to the default
// output, recorded from the default input (inserted at the position), cut and saved.
#pragma once

#include <QByteArray>
#include <memory>

#include "platform/mci/device.h"
#include "platform/mci/wavefile.h"

namespace mci {

class PcmOutput;
class PcmInput;

class WaveDevice : public Device {
    Q_OBJECT
public:
    explicit WaveDevice(QObject* parent = nullptr);
    ~WaveDevice() override;

    // Loads a file (path already mapped); returns an mci::Error code.
    int openFile(const QString& path);

    Mode mode() const override;
    int play(std::optional<int64_t> from, std::optional<int64_t> to) override;
    int record(std::optional<int64_t> from, std::optional<int64_t> to) override;
    int stop() override;
    int pause() override;
    int resume() override;
    int seek(SeekTarget target, int64_t position) override;
    int set(const Command& cmd) override;
    int status(const QString& item, QString* reply) const override;
    int cut(std::optional<int64_t> from, std::optional<int64_t> to) override;
    int save(const QString& path) override;

    const WaveFormat& format() const { return m_format; }
    const QByteArray& samples() const { return m_data; }

private:
    PcmLayout layout() const;
    qint64 positionBytes() const;
    // A position in the time format as a byte offset inside the element, or -1 when outside.
    qint64 checkedBytes(int64_t value) const;
    void halt();
    void onPlayFinished();
    void onCaptured(const QByteArray& pcm);

    WaveFormat m_format;  // new elements start as 11025 Hz, 8-bit mono
    QByteArray m_data;
    QString m_fileName;
    TimeFormat m_timeFormat = TimeFormat::Milliseconds;
    qint64 m_position = 0;  // bytes; while playing, where the play started
    qint64 m_playEnd = 0;
    qint64 m_recordEnd = -1;  // bytes after which recording stops; -1 for none
    std::unique_ptr<PcmOutput> m_output;
    std::unique_ptr<PcmInput> m_input;
    bool m_paused = false;
};

}  // namespace mci
