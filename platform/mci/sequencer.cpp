// MIDI playback through FluidSynth. The file player runs on the synthesizer's sample clock, so the song
// advances exactly as fast as the sink pulls rendered sound and pausing the sink pauses the song.
#include "platform/mci/sequencer.h"

#include <fluidsynth.h>

#include <array>

#include "platform/fileio.h"
#include "platform/mci/mcierror.h"
#include "platform/mci/pcmio.h"

namespace mci {

namespace {
// The synthesizer renders at this rate and the sink is opened at the same rate, so a frame count
// divided by it gives seconds.
constexpr int kRate = 44100;
// A song of this size already lasts hours (the largest files people share are a few megabytes); the whole
// file is held in memory while it plays.
constexpr qint64 kMaxMidiFileBytes = 32 << 20;
constexpr int kChannels = 2;
// Stereo signed 16-bit samples: 2 channels × 2 bytes = 4 bytes per frame. Rendering and positions
// count in these blocks.
constexpr int kBlockAlign = kChannels * 2;
// After the song ends, this much more sound is rendered so that released notes can die away: 44100
// × 400 / 1000 = 17640 frames.
constexpr int kTailMs = 400;
}  // namespace

// Holds the three FluidSynth objects. The destructor frees the player first, then the synth, then
// the settings, the reverse of the order in which each was made from the one before.
struct FluidState {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;

    // Stops and frees the player, then silences every channel and resets the synth so that no held
    // note or controller carries into the next play. Does nothing when there is no player.
    void dropPlayer() {
        if (!player) return;
        fluid_player_stop(player);
        delete_fluid_player(player);
        player = nullptr;
        fluid_synth_all_sounds_off(synth, -1);
        fluid_synth_system_reset(synth);
    }
    ~FluidState() {
        dropPlayer();
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

SequencerDevice::SequencerDevice(QObject* parent) : Device(parent) {}

SequencerDevice::~SequencerDevice() {
    halt();
}

int SequencerDevice::openFile(const QString& path, const QString& soundFont) {
    m_fileFailure.clear();
    // The file is read whole, up to kMaxMidiFileBytes; the reason for a failed read is kept in
    // m_fileFailure.
    if (const int e = readResult(fileio::readRegular(path, kMaxMidiFileBytes, &m_song, &m_fileFailure)))
        return e;
    if (!parseMidiTiming(m_song, &m_timing)) return InvalidFile;
    m_song = withDefaultForZeroTempo(m_song, m_timing);

    // The synthesizer is built in a local object and moved into m_fluid only once the font has
    // loaded. A failure at any step frees what was made so far and leaves the earlier m_fluid in
    // place.
    auto fluid = std::make_unique<FluidState>();
    fluid->settings = new_fluid_settings();
    if (!fluid->settings) return OutOfMemory;
    fluid_settings_setnum(fluid->settings, "synth.sample-rate", kRate);
    fluid_settings_setstr(fluid->settings, "player.timing-source", "sample");
    fluid_settings_setint(fluid->settings, "synth.lock-memory", 0);
    // Samples of the large General MIDI font load as the song first needs them.
    fluid_settings_setint(fluid->settings, "synth.dynamic-sample-loading", 1);
    fluid->synth = new_fluid_synth(fluid->settings);
    if (!fluid->synth) return SequencerNoMidiPresent;
    if (fluid_synth_sfload(fluid->synth, soundFont.toLocal8Bit().constData(), 1) == FLUID_FAILED) {
        return SequencerNoMidiPresent;
    }
    m_fluid = std::move(fluid);
    m_positionMs = 0;
    return NoError;
}

Mode SequencerDevice::mode() const {
    // An output exists only while a play is under way; whether it is paused comes from the output
    // itself.
    if (m_output) return m_output->isPaused() ? Mode::Paused : Mode::Playing;
    return Mode::Stopped;
}

int64_t SequencerDevice::positionMs() const {
    if (!m_output) return m_positionMs;
    // Played bytes become frames, then milliseconds: 88200 bytes / 4 = 22050 frames, and 22050 ×
    // 1000 / 44100 = 500 ms. The sum is capped at the play's end because the tail rendered past
    // the end also counts as played.
    const int64_t played = m_output->playedBytes() / kBlockAlign * 1000 / kRate;
    return std::min(m_positionMs + played, m_playEndMs);
}

void SequencerDevice::halt() {
    if (m_output) {
        // The position is read before the output stops, so a later play with no from continues
        // where the sound stopped.
        m_positionMs = positionMs();
        m_output->stop();
        m_output.reset();
    }
    if (m_fluid) m_fluid->dropPlayer();
}

// The producer handed to PcmOutput. Once the player has stopped, or has reached the tick of the
// play's end, it stops the player and keeps rendering only until m_tailFrames is used up, then
// returns 0 to end the sound.
qint64 SequencerDevice::render(char* out, qint64 max) {
    FluidState& f = *m_fluid;
    const int frames = int(max / kBlockAlign);
    const bool songOver = !f.player || fluid_player_get_status(f.player) != FLUID_PLAYER_PLAYING ||
                          fluid_player_get_current_tick(f.player) >= m_timing.msToTicks(double(m_playEndMs));
    if (songOver) {
        if (f.player) fluid_player_stop(f.player);
        // The tail count is checked before rendering, so the last buffer can run up to one buffer
        // past the tail.
        if (m_tailFrames <= 0) return 0;
        m_tailFrames -= frames;
    }
    // Interleaved stereo: left samples start at offset 0 and right samples at offset 1, each
    // stepping two samples through the same buffer. A failed render returns 0, which ends the
    // sound.
    if (fluid_synth_write_s16(f.synth, frames, out, 0, kChannels, out, 1, kChannels) != FLUID_OK) return 0;
    return qint64(frames) * kBlockAlign;
}

int SequencerDevice::play(std::optional<int64_t> from, std::optional<int64_t> to) {
    const int64_t length = m_timing.lengthMs();
    // With no from, the play continues from the current position; with no to, it runs to the
    // song's end. On a 60000 ms song, from 70000 is refused with OutOfRange before anything stops.
    const int64_t start = from ? *from : positionMs();
    const int64_t end = to ? *to : length;
    if (start > length || end > length || start > end) return OutOfRange;
    // The running play is stopped only after the range has passed its checks. Each play gets a new
    // player, because halt has freed the previous one.
    halt();
    FluidState& f = *m_fluid;
    f.player = new_fluid_player(f.synth);
    if (!f.player) return OutOfMemory;
    if (fluid_player_add_mem(f.player, m_song.constData(), size_t(m_song.size())) != FLUID_OK ||
        fluid_player_play(f.player) != FLUID_OK) {
        f.dropPlayer();
        return InvalidFile;
    }
    if (start > 0) {
        // The player reads its song on its first clock tick and refuses to seek before; a few silent-sized
        // frames rendered and then muted give it that tick.
        std::array<int16_t, 64 * kChannels> scratch{};
        fluid_synth_write_s16(f.synth, 64, scratch.data(), 0, kChannels, scratch.data(), 1, kChannels);
        fluid_synth_all_sounds_off(f.synth, -1);
        if (fluid_player_seek(f.player, int(m_timing.msToTicks(double(start)))) != FLUID_OK) {
            f.dropPlayer();
            return OutOfRange;
        }
    }
    m_positionMs = start;
    m_playEndMs = end;
    // The tail is refilled for every play, since render used up the previous play's tail.
    m_tailFrames = qint64(kRate) * kTailMs / 1000;
    auto output = std::make_unique<PcmOutput>(
        audioFormat(kRate, kChannels, 16), [this](char* out, qint64 max) { return render(out, max); },
        nullptr);
    connect(output.get(), &PcmOutput::finished, this, &SequencerDevice::onPlayFinished);
    m_output = std::move(output);
    // On failure the output and the player are both dropped, so mode reads Stopped.
    if (const int e = m_output->start()) {
        m_output.reset();
        f.dropPlayer();
        return e;
    }
    return NoError;
}

void SequencerDevice::onPlayFinished() {
    // The position is left at the play's end, so a later play with no from starts there.
    m_positionMs = m_playEndMs;
    // The output is inside its own finished signal, so it is released from m_output and deleted
    // once control returns to the event loop.
    PcmOutput* done = m_output.release();
    if (done) done->deleteLater();
    m_fluid->dropPlayer();
    emit ended();
}

int SequencerDevice::stop() {
    halt();
    return NoError;
}

int SequencerDevice::pause() {
    if (m_output) m_output->pause();
    return NoError;
}

int SequencerDevice::resume() {
    if (m_output) m_output->resume();
    return NoError;
}

int SequencerDevice::seek(SeekTarget target, int64_t position) {
    int64_t ms = 0;
    if (target == SeekTarget::End) ms = m_timing.lengthMs();
    if (target == SeekTarget::Position) {
        if (position > m_timing.lengthMs()) return OutOfRange;
        ms = position;
    }
    halt();
    m_positionMs = ms;
    return NoError;
}

int SequencerDevice::set(const Command& cmd) {
    // Wave format fields do not apply to a sequencer and are refused; milliseconds is the only
    // time format accepted.
    if (cmd.alignment || cmd.bitsPerSample || cmd.samplesPerSec || cmd.channels || cmd.bytesPerSec ||
        cmd.formatTag) {
        return UnsupportedFunction;
    }
    if (cmd.timeFormat && *cmd.timeFormat != TimeFormat::Milliseconds) return BadTimeFormat;
    return NoError;
}

int SequencerDevice::status(const QString& item, QString* reply) const {
    if (item == "mode") {
        *reply = modeName(mode());
    } else if (item == "length") {
        *reply = QString::number(m_timing.lengthMs());
    } else if (item == "position") {
        *reply = QString::number(positionMs());
    } else if (item == "time format") {
        *reply = timeFormatName(TimeFormat::Milliseconds);
    } else if (item == "ready") {
        *reply = QStringLiteral("true");
    } else {
        return UnsupportedFunction;
    }
    return NoError;
}

}  // namespace mci
