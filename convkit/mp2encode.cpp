// mp2encode: encodes decoded audio (temp.dec from mp2decode, or any audio file) as MPEG-1 Layer II:
//   mp2encode -l 2 -b <kbit/s> <input> <output.mp2>
// Rates a system stream cannot carry are resampled to the nearest of 32, 44.1 and 48 kHz.
#include <cstdio>
#include <string>

#include "common/ckav.h"
#include "common/ckfiles.h"
#include "common/ckstage.h"
#include "shared/outputlimits.h"

using namespace convkit;
using namespace outputlimits;

namespace {

struct Options {
    std::string input;
    std::string output;
    // The default when no -b is given; parseArgs still passes it through nearestMp2BitRate like
    // any given rate.
    int kbps = 224;
};

// Decodes the first audio stream findStream picks and feeds each decoded frame to the Layer II
// encoder, whose packets the mux callback writes into a staged file that only becomes the output
// on commit.
int run(const Diag& diag, const Options& opt) {
    InputPtr in = openInput(diag, opt.input);
    if (!in) return 1;
    const int index = findStream(diag, opt.input, in.get(), AVMEDIA_TYPE_AUDIO);
    if (index < 0) return 1;
    StreamDecoder decoder;
    if (!decoder.open(diag, opt.input, in->streams[index])) return 1;
    if (!audioFormatOk(diag, opt.input, decoder.context())) return 1;

    // The encoder is opened from the decoder's context before any output exists, so a stream it
    // refuses leaves no file behind.
    Mp2Encoder encoder;
    if (!encoder.open(diag, opt.output, decoder.context(), opt.kbps * 1000LL)) return 1;
    StagedFile file;
    if (!file.open(opt.output)) return diag.fail(opt.output, file.error()), 1;
    OutputPtr out = openOutput(diag, opt.output, "mp2");
    if (!out) return 1;
    AVStream* st = avformat_new_stream(out.get(), nullptr);
    if (!st) return diag.av(opt.output, AVERROR(ENOMEM)), 1;
    int ret = avcodec_parameters_from_context(st->codecpar, encoder.context());
    if (ret < 0) return diag.av(opt.output, ret), 1;
    // The stream starts with the encoder's time base, but the muxer may change it in writeHeader,
    // which is why each packet is rescaled in mux.
    st->time_base = encoder.context()->time_base;
    if (!writeHeader(diag, out.get(), file)) return 1;

    const PacketSink mux = [&](AVPacket* pkt) {
        av_packet_rescale_ts(pkt, encoder.context()->time_base, st->time_base);
        pkt->stream_index = st->index;
        const int r = av_interleaved_write_frame(out.get(), pkt);
        // The staged file's own failure is checked first, so a failed disk write is reported by
        // its own error rather than by the muxer's return code.
        if (!file.ok()) return diag.fail(opt.output, file.error());
        return r >= 0 || (diag.av(opt.output, r, "write error"), false);
    };
    // A null frame flushes the encoder's buffered samples; the trailer is written only after that
    // flush succeeds.
    bool ok = decodeStream(diag, opt.input, in.get(), index, decoder,
                           [&](AVFrame* frame) { return encoder.push(frame, mux); }) &&
              encoder.push(nullptr, mux) && writeTrailer(diag, out.get(), file);
    // The output context is released before the staged file is committed.
    out.reset();
    // If ok is false the failure was already reported; otherwise the commit failed and is reported
    // here; both paths return 1.
    if (!ok || !file.commit()) return ok && diag.fail(opt.output, file.error()), 1;
    std::printf("mp2encode: %s: Layer II at %d kbit/s, %d Hz\n", opt.output.c_str(), opt.kbps,
                encoder.context()->sample_rate);
    return reportDamage(diag, opt.input, decoder) ? 0 : 1;
}

bool parseArgs(const Diag& diag, int argc, char** argv, Options& opt) {
    CommandLine cl;
    std::string unknown;
    if (!splitCommandLine(argc, argv, {}, {"-l", "-b"}, cl, unknown))
        return diag.fail(unknown, "unknown option");
    if (cl.arguments.size() != 2)
        return diag.fail("usage", "mp2encode -l 2 -b <kbit/s> <input> <output.mp2>");
    // A value of -l other than "2" is refused; leaving -l out is allowed.
    if (cl.has("-l") && cl.options["-l"] != "2")
        return diag.fail(cl.options["-l"], "only Layer II is written");
    long long kbps = opt.kbps;
    if (cl.has("-b") && !parseNumber(cl.options["-b"], kMinAudioKbps, kMaxAudioKbps, kbps))
        return diag.fail(cl.options["-b"], audioKbpsRangeText());
    // The parsed rate, checked against the audio limits, is moved to a rate Layer II has, and a
    // note names the replacement only when the two differ.
    opt.kbps = nearestMp2BitRate(static_cast<int>(kbps));
    if (opt.kbps != kbps)
        diag.note(cl.options["-b"],
                  "Layer II has no such bit rate; using " + std::to_string(opt.kbps) + " kbit/s");
    opt.input = cl.arguments[0];
    opt.output = cl.arguments[1];
    return outputIsNotInput("mp2encode", opt.output, {opt.input});
}

}  // namespace

// Exits 2 on a bad command line, otherwise with run's result under diag.guard.
int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    av_log_set_level(AV_LOG_ERROR);
    avptr::limitMediaAllocations();
    const Diag diag("mp2encode");
    Options opt;
    if (!parseArgs(diag, argc, argv, opt)) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
