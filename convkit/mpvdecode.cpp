// mpvdecode: decodes the video of an MPEG movie (system or program stream, or an elementary video stream)
// into numbered pictures, one per frame in display order, at the picture's own size:
//   mpvdecode -b <movie> -f -o2 <name%d>   24-bit TGA pictures <name0>.tga, <name1>.tga, ...
//   mpvdecode -b <movie> -f -o0 <name%d>   planar 4:2:0 frames <name0>.Y, <name0>.U, <name0>.V, ...
// Beside the pictures it writes frames.inf (picture rate, size and count). The encoders read the picture
// rate from it, so that a rebuilt movie keeps the rate and length of the one the pictures came from.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/ckav.h"
#include "common/ckfiles.h"
#include "common/ckimage.h"
#include "common/cklimits.h"

using namespace convkit;

namespace {

enum class OutputKind { Yuv = 0, Tga = 2 };

struct Options {
    std::string input;
    std::string pattern;
    OutputKind kind = OutputKind::Tga;
};

struct Job {
    FramePtr frame;
    long long index;
};

// One per worker: scalers are not shareable between threads.
struct WorkerState {
    SwsPtr sws;
    FramePtr yuv;
    std::vector<uint8_t> rgb;
};

class FrameWriter {
public:
    FrameWriter(const Diag& diag, const Options& opt, int width, int height, int workers)
        : m_diag(diag), m_opt(opt), m_width(width), m_height(height), m_state(workers) {}

    bool write(int worker, const AVFrame* frame, long long index) {
        const std::string base = frameName(m_opt.pattern, index);
        return m_opt.kind == OutputKind::Tga ? writeTgaFrame(m_state[worker], frame, base + ".tga")
                                             : writeYuvFrame(m_state[worker], frame, base);
    }

private:
    SwsContext* scaler(WorkerState& st, const AVFrame* f, AVPixelFormat to) {
        st.sws.reset(sws_getCachedContext(st.sws.release(), f->width, f->height,
                                          static_cast<AVPixelFormat>(f->format), m_width, m_height, to,
                                          SWS_BICUBIC, nullptr, nullptr, nullptr));
        return st.sws.get();
    }

    bool writeTgaFrame(WorkerState& st, const AVFrame* f, const std::string& name) {
        SwsContext* sws = scaler(st, f, AV_PIX_FMT_BGR24);
        if (!sws) return m_diag.fail(name, "cannot convert the picture");
        // Converted top-down into aligned rows (swscale's fast paths need them to finish odd widths) that
        // the worker keeps, then written bottom-up straight from there.
        int stride[4] = {FFALIGN(m_width * 3, 64), 0, 0, 0};
        st.rgb.resize(static_cast<size_t>(stride[0]) * m_height + 64);
        uint8_t* dst[4] = {st.rgb.data(), nullptr, nullptr, nullptr};
        const int ret = sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
        if (ret < 0) return m_diag.av(name, ret, "cannot convert the picture"), false;
        const std::string err = writeTga(name, m_width, m_height, st.rgb.data(), stride[0]);
        return err.empty() || m_diag.fail(name, err);
    }

    bool writeYuvFrame(WorkerState& st, const AVFrame* f, const std::string& base) {
        const AVFrame* src = f;
        if (f->format != AV_PIX_FMT_YUV420P || f->width != m_width || f->height != m_height) {
            if (!st.yuv) {
                st.yuv = makeFrame();
                if (!st.yuv) return m_diag.av(base, AVERROR(ENOMEM)), false;
                st.yuv->format = AV_PIX_FMT_YUV420P;
                st.yuv->width = m_width;
                st.yuv->height = m_height;
                const int ret = av_frame_get_buffer(st.yuv.get(), 0);
                if (ret < 0) return m_diag.av(base, ret), false;
            }
            SwsContext* sws = scaler(st, f, AV_PIX_FMT_YUV420P);
            if (!sws) return m_diag.fail(base, "cannot convert the picture");
            const int ret =
                sws_scale(sws, f->data, f->linesize, 0, f->height, st.yuv->data, st.yuv->linesize);
            if (ret < 0) return m_diag.av(base, ret, "cannot convert the picture"), false;
            src = st.yuv.get();
        }
        const int cw = (m_width + 1) / 2, ch = (m_height + 1) / 2;
        return writePlane(base + ".Y", src->data[0], src->linesize[0], m_width, m_height) &&
               writePlane(base + ".U", src->data[1], src->linesize[1], cw, ch) &&
               writePlane(base + ".V", src->data[2], src->linesize[2], cw, ch);
    }

    bool writePlane(const std::string& name, const uint8_t* data, int linesize, int w, int h) {
        const std::string err = writeRows(name, nullptr, 0, data, linesize, static_cast<size_t>(w), h);
        return err.empty() || m_diag.fail(name, err);
    }

    const Diag& m_diag;
    const Options& m_opt;
    const int m_width;
    const int m_height;
    std::vector<WorkerState> m_state;
};

// The picture rate of the decoded stream: an MPEG video sequence header's rate first, as containers may
// guess; for other codecs the container's rate first, as their decoders may give their time base (such as
// 30000/1 for an MPEG-4 stream) where a picture rate would be. A rate outside the allowed range is passed
// over.
AVRational pictureRate(const AVCodecContext* dec, const AVStream* st) {
    const bool mpegVideo = dec->codec_id == AV_CODEC_ID_MPEG1VIDEO || dec->codec_id == AV_CODEC_ID_MPEG2VIDEO;
    const AVRational none{0, 1};
    for (AVRational r :
         {mpegVideo ? dec->framerate : none, st->avg_frame_rate, st->r_frame_rate, dec->framerate})
        if (pictureRateOk(r.num, r.den)) return r;
    return AVRational{25, 1};
}

// A movie whose container gives only absurd rates is refused before any picture is written.
bool containerRateOk(const Diag& diag, const std::string& file, const AVStream* st) {
    const AVRational rates[] = {st->avg_frame_rate, st->r_frame_rate};
    const AVRational* absurd = nullptr;
    for (const AVRational& r : rates) {
        if (r.num <= 0 || r.den <= 0) continue;
        if (pictureRateOk(r.num, r.den)) return true;
        if (!absurd) absurd = &r;
    }
    return !absurd || diag.fail(file, pictureRateProblem(absurd->num, absurd->den));
}

int run(const Diag& diag, const Options& opt) {
    InputPtr in = openInput(diag, opt.input);
    if (!in) return 1;
    const int videoIndex = findStream(diag, opt.input, in.get(), AVMEDIA_TYPE_VIDEO);
    if (videoIndex < 0) return 1;
    AVStream* stream = in->streams[videoIndex];
    if (!containerRateOk(diag, opt.input, stream)) return 1;
    StreamDecoder decoder;
    if (!decoder.open(diag, opt.input, stream)) return 1;

    const int workers = workerCount();
    std::unique_ptr<FrameWriter> writer;
    std::unique_ptr<WorkQueue> queue;
    FrameInfo info;
    long long count = 0;
    const bool decoded = decodeStream(diag, opt.input, in.get(), videoIndex, decoder, [&](AVFrame* frame) {
        if (!writer) {
            if (!pictureSizeOk(frame->width, frame->height))
                return diag.fail(opt.input, "picture size " + std::to_string(frame->width) + "x" +
                                                std::to_string(frame->height) + " is out of range");
            info.width = frame->width;
            info.height = frame->height;
            writer = std::make_unique<FrameWriter>(diag, opt, frame->width, frame->height, workers);
            queue = std::make_unique<WorkQueue>(workers, static_cast<size_t>(workers) * 2);
        }
        std::shared_ptr<AVFrame> ref(av_frame_clone(frame), [](AVFrame* f) { av_frame_free(&f); });
        if (!ref) return diag.av(opt.input, AVERROR(ENOMEM)), false;
        const long long index = count++;
        return queue->submit(
            [&writer, ref, index](int worker) { return writer->write(worker, ref.get(), index); });
    });
    const bool written = !queue || queue->finish();
    if (!decoded || !written) return 1;

    const AVRational rate = pictureRate(decoder.context(), stream);
    info.rateNum = rate.num;
    info.rateDen = rate.den;
    info.frames = count;
    std::string err;
    if (!writeFrameInfo(kFrameInfoFile, info, err)) return diag.fail(kFrameInfoFile, err), 1;
    std::printf("mpvdecode: %s: %lld frames of %dx%d at %d/%d frames per second\n", opt.input.c_str(), count,
                info.width, info.height, rate.num, rate.den);
    return reportDamage(diag, opt.input, decoder) ? 0 : 1;
}

bool parseArgs(const Diag& diag, int argc, char** argv, Options& opt) {
    CommandLine cl;
    std::string unknown;
    // -f (frame-by-frame output) is the only mode there is.
    if (!splitCommandLine(argc, argv, {"-f", "-o0", "-o2"}, {"-b"}, cl, unknown))
        return diag.fail(unknown, "unknown option");
    if (cl.has("-b")) cl.arguments.insert(cl.arguments.begin(), cl.options["-b"]);
    if (cl.arguments.size() != 2) return diag.fail("usage", "mpvdecode -b <movie> -f -o0|-o2 <name%d>");
    opt.input = cl.arguments[0];
    opt.pattern = cl.arguments[1];
    opt.kind = cl.has("-o0") ? OutputKind::Yuv : OutputKind::Tga;
    if (!validFramePattern(opt.pattern)) return diag.fail(opt.pattern, "the output name needs one %d");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    avptr::limitMediaAllocations();
    const Diag diag("mpvdecode");
    Options opt;
    if (!parseArgs(diag, argc, argv, opt)) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
