// LAME behind Mp3Enc: the input WAV file's layout, and the encode loop run on the worker thread.
#include "platform/audio/mp3enc.h"

#include <lame/lame.h>

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/fileio.h"
#include "platform/wav/wavheader.h"

namespace {

constexpr int kFramesPerBlock = 8192;

struct Result {
    Mp3Enc::Status status = Mp3Enc::Status::Ok;
    QString message;
};

Result failure(Mp3Enc::Status status, const QString& file, const QString& reason) {
    return Result{status, file + ": " + reason};
}

// Where the samples of a PCM WAV file are and how they are laid out.
struct WavLayout {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    qint64 dataOffset = 0;
    qint64 dataBytes = 0;
};

// Finds the format and the samples. A data size of 0 (a header whose writer never finished) counts as "up
// to the end of the file", so nothing recorded is lost; one beyond the end is cut by the reader.
Result readWavLayout(QFile& file, WavLayout& layout) {
    wav::Header header;
    wav::Samples samples;
    const wav::ReadError error = wav::readHeader(file, &header, &samples);
    if (error != wav::ReadError::None)
        return failure(Mp3Enc::Status::BadInput, file.fileName(), wav::errorText(error, header));
    layout.rate = header.sampleRate;
    layout.channels = header.channels;
    layout.bits = header.bitsPerSample;
    layout.dataOffset = samples.offset;
    layout.dataBytes = header.dataSize == 0 ? file.size() - samples.offset : samples.bytes;
    return {};
}

struct LameClose {
    void operator()(lame_global_flags* p) const { lame_close(p); }
};
using LamePtr = std::unique_ptr<lame_global_flags, LameClose>;

Result openEncoder(const QString& output, const WavLayout& wav, int bitrate, int sampleRate, LamePtr& lame) {
    lame.reset(lame_init());
    if (!lame) return failure(Mp3Enc::Status::EncoderFailed, output, "encoder could not start");
    lame_global_flags* gf = lame.get();
    const bool ok =
        lame_set_num_channels(gf, wav.channels) == 0 && lame_set_in_samplerate(gf, wav.rate) == 0 &&
        lame_set_out_samplerate(gf, sampleRate) == 0 && lame_set_VBR(gf, vbr_off) == 0 &&
        lame_set_brate(gf, bitrate) == 0 && lame_set_mode(gf, wav.channels == 1 ? MONO : JOINT_STEREO) == 0 &&
        lame_set_bWriteVbrTag(gf, 1) == 0;
    if (!ok || lame_init_params(gf) < 0)
        return failure(Mp3Enc::Status::EncoderFailed, output,
                       QStringLiteral("cannot encode at %1 kbit/s and %2 Hz").arg(bitrate).arg(sampleRate));
    return {};
}

// Samples of one block as 16-bit values, whatever the file holds.
void toSamples(const QByteArray& raw, int bits, std::vector<short>& out) {
    if (bits == 8) {
        out.resize(raw.size());
        for (int i = 0; i < raw.size(); ++i)
            out[i] = static_cast<short>((static_cast<uchar>(raw[i]) - 128) *
                                        256);  // a negative shift is undefined
    } else {
        out.resize(raw.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = qFromLittleEndian<qint16>(raw.constData() + 2 * i);
    }
}

Result encodeFile(const QString& input, const QString& output, int bitrate, int sampleRate,
                  const std::atomic<bool>& cancel) {
    // A FIFO or a device would hold the encode (and whoever waits for it) for ever: only a regular file is
    // read, judged on the descriptor read from.
    QFile in;
    QString why;
    switch (fileio::openRegular(in, input, &why)) {
        case fileio::ReadError::None:
            break;
        case fileio::ReadError::Missing:
            return failure(Mp3Enc::Status::InputMissing, input, "no such file");
        case fileio::ReadError::NotRegular:
            return failure(Mp3Enc::Status::BadInput, input, "not a regular file");
        default:
            return Result{Mp3Enc::Status::InputMissing, why};
    }
    WavLayout wav;
    if (Result r = readWavLayout(in, wav); r.status != Mp3Enc::Status::Ok) return r;
    if (!in.seek(wav.dataOffset)) return failure(Mp3Enc::Status::BadInput, input, in.errorString());
    LamePtr lame;
    if (Result r = openEncoder(output, wav, bitrate, sampleRate, lame); r.status != Mp3Enc::Status::Ok)
        return r;

    // The MP3 takes the output's place only once every byte of it is on disk; until then it lies in a
    // staging file of its own, which is all a failure or a stop removes.
    fileio::StagedFile out;
    if (!out.open(output, &why)) return Result{Mp3Enc::Status::OutputFailed, why};
    const int blockAlign = wav.channels * wav.bits / 8;
    std::vector<short> samples;
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * kFramesPerBlock) + 7200);
    // A write the disk refused is told by the commit, which then keeps the file that was there.
    auto put = [&](int bytes) {
        return bytes >= 0 && out.write(reinterpret_cast<const char*>(mp3.data()), bytes);
    };
    qint64 left = wav.dataBytes - wav.dataBytes % blockAlign;
    while (left > 0) {
        if (cancel) return failure(Mp3Enc::Status::EncoderFailed, output, "stopped");
        const QByteArray raw = in.read(std::min<qint64>(left, qint64{kFramesPerBlock} * blockAlign));
        if (raw.isEmpty()) break;  // the file is shorter than its header said
        left -= raw.size();
        toSamples(raw.left(raw.size() - raw.size() % blockAlign), wav.bits, samples);
        const int frames = static_cast<int>(samples.size()) / wav.channels;
        const int bytes = wav.channels == 2
                              ? lame_encode_buffer_interleaved(lame.get(), samples.data(), frames, mp3.data(),
                                                               int(mp3.size()))
                              : lame_encode_buffer(lame.get(), samples.data(), samples.data(), frames,
                                                   mp3.data(), int(mp3.size()));
        if (bytes < 0) return failure(Mp3Enc::Status::EncoderFailed, output, "encoder error");
        if (!put(bytes)) break;  // the commit says why
    }
    if (!put(lame_encode_flush(lame.get(), mp3.data(), int(mp3.size()))) && out.ok())
        return failure(Mp3Enc::Status::EncoderFailed, output, "encoder error");
    // The first frame was left blank for the stream's length information, which is known only now.
    const size_t tagBytes = lame_get_lametag_frame(lame.get(), mp3.data(), mp3.size());
    if (tagBytes > 0 && tagBytes <= mp3.size() && qint64(tagBytes) <= out.size())
        out.writeAt(reinterpret_cast<const char*>(mp3.data()), qint64(tagBytes), 0);
    if (!out.commit(-1, &why)) return Result{Mp3Enc::Status::OutputFailed, why};
    return {};
}

}  // namespace

Mp3Enc::Mp3Enc(QObject* parent) : QObject(parent) {}

Mp3Enc::~Mp3Enc() {
    m_cancel = true;
    if (m_worker.joinable()) m_worker.join();
}

bool Mp3Enc::Encode(const QString& wavPath, const QString& mp3Path) {
    if (m_busy) return false;
    if (m_worker.joinable()) m_worker.join();  // the previous encode has already reported its end
    m_cancel = false;
    const int bitrate = m_bitrate;
    const int sampleRate = m_sampleRate;
    try {
        m_worker = std::thread([this, wavPath, mp3Path, bitrate, sampleRate] {
            const Result r = encodeFile(wavPath, mp3Path, bitrate, sampleRate, m_cancel);
            // Queued, so the finish always arrives after Encode returned, on this object's thread; dropped
            // with the object if it is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, r] { finish(r.status, r.message); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_busy = true;
    return true;
}

void Mp3Enc::finish(Mp3Enc::Status status, const QString& message) {
    // The worker's last step was posting this call, so the join returns at once.
    if (m_worker.joinable()) m_worker.join();
    m_busy = false;
    emit EncodeFinished(status, message);
}
