// mp2decode: decodes the audio of a file (an MPEG audio stream or any movie with sound) into temp.dec:
//   mp2decode -A <audio> <output>
// The output is a WAV file of 16-bit samples at the source's rate, mono or stereo (more channels are mixed
// down), which mp2encode reads back.
#include <cstdio>
#include <memory>
#include <string>

#include "common/ckav.h"
#include "common/ckfiles.h"
#include "common/ckstage.h"
#include "platform/wav/wavlayout.h"

using namespace convkit;

namespace {

struct Options {
    std::string input;
    std::string output;
};

// Writes the WAV file into a staged file; its header is completed once the length is known.
class WavWriter {
public:
    bool open(const std::string& path, int rate, int channels) {
        m_rate = rate;
        m_channels = channels;
        return m_file.open(path) && writeHeader(false);
    }
    bool write(const uint8_t* data, size_t bytes) {
        // RIFF sizes are 32-bit; a longer recording cannot be described.
        if (m_bytes + bytes > 0xFFFFFFFFull - (wav::kLayoutSize - 8))
            return m_file.fail("too long for a WAV file");
        m_bytes += bytes;
        return m_file.write(data, bytes);
    }
    bool commit() { return writeHeader(true) && m_file.commit(); }
    const std::string& error() const { return m_file.error(); }
    unsigned long long bytes() const { return m_bytes; }

private:
    bool writeHeader(bool final) {
        const auto h = wav::pcmHeaderLayout(m_channels, m_rate, 16, static_cast<uint32_t>(m_bytes));
        return final ? m_file.writeAt(h.data(), h.size(), 0) : m_file.write(h.data(), h.size());
    }
    StagedFile m_file;
    int m_rate = 0;
    int m_channels = 0;
    unsigned long long m_bytes = 0;
};

int run(const Diag& diag, const Options& opt) {
    InputPtr in = openInput(diag, opt.input);
    if (!in) return 1;
    const int index = findStream(diag, opt.input, in.get(), AVMEDIA_TYPE_AUDIO);
    if (index < 0) return 1;
    StreamDecoder decoder;
    if (!decoder.open(diag, opt.input, in->streams[index])) return 1;
    const AVCodecContext* dec = decoder.context();
    if (!audioFormatOk(diag, opt.input, dec)) return 1;

    const int channels = dec->ch_layout.nb_channels >= 2 ? 2 : 1;
    AVChannelLayout outLayout{}, inLayout{};
    av_channel_layout_default(&outLayout, channels);
    if (!defaultLayoutFor(dec->ch_layout, inLayout)) return diag.av(opt.input, AVERROR(ENOMEM)), 1;
    SwrContext* raw = nullptr;
    int ret = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, dec->sample_rate, &inLayout,
                                  dec->sample_fmt, dec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    SwrPtr swr(raw);
    if (ret >= 0) ret = swr_init(swr.get());
    if (ret < 0) return diag.av(opt.input, ret, "resampler"), 1;

    WavWriter wav;
    if (!wav.open(opt.output, dec->sample_rate, channels)) return diag.fail(opt.output, wav.error()), 1;
    FramePtr out = makeFrame();
    if (!out) return diag.av(opt.input, AVERROR(ENOMEM)), 1;
    // The file's rate and layout are those the stream starts with: a damaged stream can give a frame of
    // another (the decoder then reports that one's), which is damage, converted to the file's.
    const int rate = dec->sample_rate;
    const int inChannels = dec->ch_layout.nb_channels;
    auto convert = [&](AVFrame* frame) {
        if (frame && !normalizeLayout(diag, opt.input, frame)) return false;
        if (frame && (frame->sample_rate != rate || frame->ch_layout.nb_channels != inChannels))
            decoder.noteDamage();
        av_frame_unref(out.get());
        out->format = AV_SAMPLE_FMT_S16;
        out->sample_rate = rate;
        int r = av_channel_layout_copy(&out->ch_layout, &outLayout);
        if (r >= 0) r = convertSamples(swr.get(), out.get(), frame);
        if (r < 0) return diag.av(opt.input, r, "converting samples"), false;
        const size_t bytes = static_cast<size_t>(out->nb_samples) * channels * 2;
        return bytes == 0 || wav.write(out->data[0], bytes) || diag.fail(opt.output, wav.error());
    };
    const bool ok = decodeStream(diag, opt.input, in.get(), index, decoder, convert) && convert(nullptr);
    if (!ok || !wav.commit()) return ok && diag.fail(opt.output, wav.error()), 1;
    std::printf("mp2decode: %s: %llu samples at %d Hz, %d channel(s)\n", opt.input.c_str(),
                wav.bytes() / (2ull * channels), rate, channels);
    return reportDamage(diag, opt.input, decoder) ? 0 : 1;
}

bool parseArgs(const Diag& diag, int argc, char** argv, Options& opt) {
    CommandLine cl;
    std::string unknown;
    // -A: decode all of the stream, the only mode there is.
    if (!splitCommandLine(argc, argv, {"-A"}, {}, cl, unknown)) return diag.fail(unknown, "unknown option");
    if (cl.arguments.size() != 2) return diag.fail("usage", "mp2decode -A <audio> <output>");
    opt.input = cl.arguments[0];
    opt.output = cl.arguments[1];
    return outputIsNotInput("mp2decode", opt.output, {opt.input});
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    av_log_set_level(AV_LOG_ERROR);
    avptr::limitMediaAllocations();
    const Diag diag("mp2decode");
    Options opt;
    if (!parseArgs(diag, argc, argv, opt)) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
