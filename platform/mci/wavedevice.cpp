// Wave-audio elements of the command layer.
#include "platform/mci/wavedevice.h"

#include <cstring>

#include "platform/mci/mcierror.h"
#include "platform/mci/pcmio.h"

namespace mci {

WaveDevice::WaveDevice(QObject* parent) : Device(parent) {}

WaveDevice::~WaveDevice() {
    // A closed element keeps nothing, so its capture is not waited for.
    if (m_input) m_input->abandon();
    // Stops any play and clears the pause flag and the record limit.
    halt();
}

int WaveDevice::openFile(const QString& path) {
    WaveFormat format;
    QByteArray data;
    m_fileFailure.clear();
    // The file is loaded into locals first, so a failed load leaves the previous format, sound and
    // name unchanged.
    if (const int e = loadWaveFile(path, &format, &data, &m_fileFailure)) return e;
    m_format = format;
    m_data = data;
    m_fileName = path;
    m_position = 0;
    return NoError;
}

PcmLayout WaveDevice::layout() const {
    // Every conversion between the time format and bytes uses these three numbers.
    return PcmLayout{m_format.bytesPerSec(), m_format.blockAlign(), m_format.samplesPerSec};
}

Mode WaveDevice::mode() const {
    if (m_output) return m_output->isPaused() ? Mode::Paused : Mode::Playing;
    // PcmInput is not asked whether it is paused; m_paused follows pause and resume instead.
    if (m_input) return m_paused ? Mode::Paused : Mode::Recording;
    return Mode::Stopped;
}

qint64 WaveDevice::positionBytes() const {
    if (m_output) {
        const qint64 align = m_format.blockAlign();
        // Played bytes are rounded down to whole blocks and added to the play's start. With 4-byte
        // blocks, a start of 1000 and 4099 bytes played: 4099 becomes 4096, giving 5096, capped at
        // m_playEnd.
        const qint64 played = m_output->playedBytes() / align * align;
        return std::min(m_position + played, m_playEnd);
    }
    return m_position;
}

qint64 WaveDevice::checkedBytes(int64_t value) const {
    // The element's own length in the time format counts as its end, so "to <length>" reaches the last
    // byte even where milliseconds round down.
    if (value == fromBytes(m_data.size(), m_timeFormat, layout())) return m_data.size();
    // Values beyond the data give -1, which callers turn into OutOfRange.
    const qint64 bytes = toBytes(value, m_timeFormat, layout());
    return bytes <= m_data.size() ? bytes : -1;
}

void WaveDevice::halt() {
    if (m_output) {
        m_position = positionBytes();
        m_output->stop();
        m_output.reset();
    }
    if (m_input) {
        m_input->stop();  // delivers the rest through onCaptured
        m_input.reset();
    }
    m_paused = false;
    // -1 means no record limit.
    m_recordEnd = -1;
}

int WaveDevice::play(std::optional<int64_t> from, std::optional<int64_t> to) {
    const qint64 start = from ? checkedBytes(*from) : positionBytes();
    const qint64 end = to ? checkedBytes(*to) : m_data.size();
    if (start < 0 || end < 0 || start > end) return OutOfRange;
    // Halt runs only after the range checks, so a refused play leaves whatever was running
    // untouched.
    halt();
    m_position = start;
    m_playEnd = end;
    // The cursor belongs to the producer and is separate from m_position. m_position stays at the
    // play's start so that positionBytes can add the played count to it.
    auto cursor = std::make_shared<qint64>(start);
    auto output = std::make_unique<PcmOutput>(
        audioFormat(m_format.samplesPerSec, m_format.channels, m_format.bitsPerSample),
        [this, cursor](char* out, qint64 max) {
            // Copies from m_data up to m_playEnd and returns 0 once there, which ends the sound.
            // Cut and record call halt before changing m_data, so the data does not shift under a
            // running play.
            const qint64 n = std::min(max, m_playEnd - *cursor);
            if (n <= 0) return qint64(0);
            std::memcpy(out, m_data.constData() + *cursor, size_t(n));
            *cursor += n;
            return n;
        },
        nullptr);
    connect(output.get(), &PcmOutput::finished, this, &WaveDevice::onPlayFinished);
    m_output = std::move(output);
    if (const int e = m_output->start()) {
        m_output.reset();
        return e;
    }
    return NoError;
}

void WaveDevice::onPlayFinished() {
    m_position = m_playEnd;
    // The output is in the middle of its own signal; let it go once control is back in the event loop.
    PcmOutput* done = m_output.release();
    if (done) done->deleteLater();
    emit ended();
}

int WaveDevice::record(std::optional<int64_t> from, std::optional<int64_t> to) {
    const qint64 start = from ? checkedBytes(*from) : positionBytes();
    if (start < 0) return OutOfRange;
    // An end of -1 means no limit: the recording runs until it is stopped.
    qint64 end = -1;
    if (to) {
        // Unlike start, the end may lie past the current data, because captured sound is inserted
        // and lengthens it.
        end = toBytes(*to, m_timeFormat, layout());
        if (end < start) return OutOfRange;
    }
    halt();
    m_position = start;
    auto input = std::make_unique<PcmInput>(
        audioFormat(m_format.samplesPerSec, m_format.channels, m_format.bitsPerSample), nullptr);
    connect(input.get(), &PcmInput::captured, this, &WaveDevice::onCaptured);
    if (const int e = input->start()) return e;
    m_input = std::move(input);
    // The limit is set after halt and after the input has started, because halt resets it to -1.
    m_recordEnd = end;
    return NoError;
}

void WaveDevice::onCaptured(const QByteArray& pcm) {
    QByteArray chunk = pcm;
    // Captured sound is inserted at the position, not written over, so recording in the middle
    // pushes what follows later. With a limit of 1000, a position of 900 and a 400-byte chunk,
    // only 100 bytes are inserted.
    if (m_recordEnd >= 0) chunk.truncate(std::max<qint64>(0, m_recordEnd - m_position));
    m_data.insert(m_position, chunk);
    m_position += chunk.size();
    if (m_recordEnd >= 0 && m_position >= m_recordEnd && m_input) {
        // Everything asked for is here: nothing more is taken.
        PcmInput* done = m_input.release();
        // The limit is reached inside the input's own captured signal, so the input is abandoned,
        // released and deleted later.
        done->abandon();
        done->deleteLater();
        m_recordEnd = -1;
        emit ended();
    }
}

int WaveDevice::stop() {
    halt();
    return NoError;
}

int WaveDevice::pause() {
    // Play and record never run at once, because each calls halt first, so only one of these
    // branches can apply.
    if (m_output) {
        m_output->pause();
    } else if (m_input) {
        m_input->pause();
        m_paused = true;
    }
    return NoError;
}

int WaveDevice::resume() {
    if (m_output) {
        m_output->resume();
    } else if (m_input) {
        m_input->resume();
        m_paused = false;
    }
    return NoError;
}

int WaveDevice::seek(SeekTarget target, int64_t position) {
    qint64 bytes = 0;
    if (target == SeekTarget::End) bytes = m_data.size();
    if (target == SeekTarget::Position) {
        bytes = checkedBytes(position);
        if (bytes < 0) return OutOfRange;
    }
    halt();
    m_position = bytes;
    return NoError;
}

int WaveDevice::set(const Command& cmd) {
    // Only format tag 1 is accepted, which status reports as pcm.
    if (cmd.formatTag && *cmd.formatTag != 1) return BadConstant;
    // Changes go to a copy and are checked together, so a refused set changes nothing. Alignment
    // and bytes per second cannot be set, only confirmed: 2 channels of 16 bits need alignment 4,
    // and at 44100 samples per second, 176400 bytes per second.
    WaveFormat f = m_format;
    if (cmd.channels) f.channels = int(*cmd.channels);
    if (cmd.bitsPerSample) f.bitsPerSample = int(*cmd.bitsPerSample);
    if (cmd.samplesPerSec) f.samplesPerSec = int(*cmd.samplesPerSec);
    if (!f.isPlayable()) return OutOfRange;
    if (cmd.alignment && *cmd.alignment != f.blockAlign()) return OutOfRange;
    if (cmd.bytesPerSec && *cmd.bytesPerSec != f.bytesPerSec()) return OutOfRange;
    // A set that leaves the format as it was is accepted even while sound is held or playing.
    if (f != m_format) {
        // Changing the format under recorded sound would reinterpret it; refuse rather than garble it.
        if (!m_data.isEmpty() || m_input || m_output) return WaveSetInputInUse;
        m_format = f;
    }
    // The time format only changes how values convert to and from bytes, so it is taken at any
    // time.
    if (cmd.timeFormat) m_timeFormat = *cmd.timeFormat;
    return NoError;
}

int WaveDevice::status(const QString& item, QString* reply) const {
    const PcmLayout l = layout();
    if (item == "mode") {
        *reply = modeName(mode());
    } else if (item == "length") {
        *reply = QString::number(fromBytes(m_data.size(), m_timeFormat, l));
    } else if (item == "position") {
        *reply = QString::number(fromBytes(positionBytes(), m_timeFormat, l));
    } else if (item == "channels") {
        *reply = QString::number(m_format.channels);
    } else if (item == "bitspersample") {
        *reply = QString::number(m_format.bitsPerSample);
    } else if (item == "samplespersec") {
        *reply = QString::number(m_format.samplesPerSec);
    } else if (item == "bytespersec") {
        *reply = QString::number(m_format.bytesPerSec());
    } else if (item == "alignment") {
        *reply = QString::number(m_format.blockAlign());
    } else if (item == "time format") {
        *reply = timeFormatName(m_timeFormat);
    } else if (item == "ready") {
        *reply = QStringLiteral("true");
    } else if (item == "format tag") {
        *reply = QStringLiteral("pcm");
    } else {
        return UnrecognizedKeyword;
    }
    return NoError;
}

int WaveDevice::cut(std::optional<int64_t> from, std::optional<int64_t> to) {
    // Same range rules as play. Afterwards the position is where the removed stretch began;
    // cutting from 1000 to 3000 bytes removes 2000 bytes.
    const qint64 start = from ? checkedBytes(*from) : positionBytes();
    const qint64 end = to ? checkedBytes(*to) : m_data.size();
    if (start < 0 || end < 0 || start > end) return OutOfRange;
    halt();
    m_data.remove(start, end - start);
    m_position = start;
    return NoError;
}

int WaveDevice::save(const QString& path) {
    // An empty path saves to the file last opened; with neither, FilenameRequired is returned.
    const QString target = path.isEmpty() ? m_fileName : path;
    if (target.isEmpty()) return FilenameRequired;
    m_fileFailure.clear();
    return saveWaveFile(target, m_format, m_data, &m_fileFailure);
}

}  // namespace mci
