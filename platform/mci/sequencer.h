// A MIDI sequencer device: a standard MIDI file rendered by FluidSynth with the General MIDI sound font and
// played to the default output. Positions and lengths are in milliseconds, the only time format it takes.
#pragma once

#include <QByteArray>
#include <memory>

#include "platform/mci/device.h"
#include "platform/mci/midifile.h"

namespace mci {

class PcmOutput;
struct FluidState;

class SequencerDevice : public Device {
    Q_OBJECT
public:
    explicit SequencerDevice(QObject* parent = nullptr);
    ~SequencerDevice() override;

    // Reads the file and sets up the synthesizer; returns an mci::Error code.
    int openFile(const QString& path, const QString& soundFont);

    Mode mode() const override;
    int play(std::optional<int64_t> from, std::optional<int64_t> to) override;
    int stop() override;
    int pause() override;
    int resume() override;
    int seek(SeekTarget target, int64_t position) override;
    int set(const Command& cmd) override;
    int status(const QString& item, QString* reply) const override;

private:
    int64_t positionMs() const;
    void halt();
    qint64 render(char* out, qint64 max);
    void onPlayFinished();

    QByteArray m_song;
    MidiTiming m_timing;
    std::unique_ptr<FluidState> m_fluid;
    std::unique_ptr<PcmOutput> m_output;
    int64_t m_positionMs = 0;  // while playing, where the play started
    int64_t m_playEndMs = 0;
    qint64 m_tailFrames = 0;  // frames still rendered after the song so that notes can fade
};

}  // namespace mci
