// mpvdecode: decodes the video of an MPEG movie (system or program stream, or an elementary video stream)
// into numbered pictures, one per frame in display order, at the picture's own size:
//   mpvdecode -b <movie> -f -o2 <name%d>   24-bit TGA pictures <name0>.tga, <name1>.tga, ...
//   mpvdecode -b <movie> -f -o0 <name%d>   planar 4:2:0 frames <name0>.Y, <name0>.U, <name0>.V, ...
// Beside the pictures it writes frames.inf (picture rate, size and count). The encoders read the picture
// rate from it, so that a rebuilt movie keeps the rate and length of the one the pictures came from.
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/ckav.h"
#include "common/ckfiles.h"
#include "common/ckimage.h"
#include "common/cklimits.h"
#include "common/ckmpegdecode.h"
#include "common/ckstage.h"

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

    // Removes picture `index`, if it was written.
    void remove(long long index) const {
        const std::string base = frameName(m_opt.pattern, index);
        if (m_opt.kind == OutputKind::Tga) {
            std::remove((base + ".tga").c_str());
        } else {
            for (const char* ext : {".Y", ".U", ".V"}) std::remove((base + ext).c_str());
        }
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
AVRational pictureRate(AVCodecID codec, AVRational decoderRate, const AVStream* st) {
    const bool mpegVideo = codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO;
    const AVRational none{0, 1};
    for (AVRational r : {mpegVideo ? decoderRate : none, st->avg_frame_rate, st->r_frame_rate, decoderRate})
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

// The movie, its video stream found and its rates checked; null after a reported failure.
InputPtr openVideo(const Diag& diag, const std::string& file, int& videoIndex) {
    InputPtr in = openInput(diag, file);
    if (!in) return nullptr;
    videoIndex = findStream(diag, file, in.get(), AVMEDIA_TYPE_VIDEO);
    if (videoIndex < 0 || !containerRateOk(diag, file, in->streams[videoIndex])) return nullptr;
    return in;
}

// The writer, made for the size of the first picture decoded, whichever thread decoded it.
class WriterForFirstPicture {
public:
    WriterForFirstPicture(const Diag& diag, const Options& opt, int workers)
        : m_diag(diag), m_opt(opt), m_workers(workers) {}

    FrameWriter* get(const AVFrame* frame) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_writer) {
            if (!pictureSizeOk(frame->width, frame->height))
                return m_diag.fail(m_opt.input, "picture size " + std::to_string(frame->width) + "x" +
                                                    std::to_string(frame->height) + " is out of range"),
                       nullptr;
            m_width = frame->width;
            m_height = frame->height;
            m_writer = std::make_unique<FrameWriter>(m_diag, m_opt, m_width, m_height, m_workers);
        }
        return m_writer.get();
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void remove(long long index) {
        if (m_writer) m_writer->remove(index);
    }

private:
    const Diag& m_diag;
    const Options& m_opt;
    const int m_workers;
    std::mutex m_mutex;
    std::unique_ptr<FrameWriter> m_writer;
    int m_width = 0;
    int m_height = 0;
};

struct Decoded {
    long long frames = 0;
    AVRational rate{25, 1};
    bool clean = true;  // no damage met
};

// One decoder from the start of the stream, the pictures written on workers behind it.
bool decodeFromStart(const Diag& diag, const Options& opt, AVFormatContext* in, int videoIndex,
                     WriterForFirstPicture& writers, int workers, Decoded& out) {
    AVStream* stream = in->streams[videoIndex];
    StreamDecoder decoder;
    if (!decoder.open(diag, opt.input, stream)) return false;
    WorkQueue queue(workers, static_cast<size_t>(workers) * 2);
    long long count = 0;
    const bool decoded = decodeStream(diag, opt.input, in, videoIndex, decoder, [&](AVFrame* frame) {
        FrameWriter* writer = writers.get(frame);
        if (!writer) return false;
        std::shared_ptr<AVFrame> ref(av_frame_clone(frame), [](AVFrame* f) { av_frame_free(&f); });
        if (!ref) return diag.av(opt.input, AVERROR(ENOMEM)), false;
        const long long index = count++;
        return queue.submit(
            [writer, ref, index](int worker) { return writer->write(worker, ref.get(), index); });
    });
    const bool written = queue.finish();
    if (!decoded || !written) return false;
    out.frames = count;
    out.rate = pictureRate(decoder.context()->codec_id, decoder.context()->framerate, stream);
    out.clean = reportDamage(diag, opt.input, decoder);
    return true;
}

// MPEG video is first decoded in stretches on all workers; a stream that cannot be (or turns out damaged)
// is decoded again from the start, and pictures the first attempt numbered beyond its end are removed.
bool decodeVideo(const Diag& diag, const Options& opt, WriterForFirstPicture& writers, Decoded& out) {
    int videoIndex = -1;
    InputPtr in = openVideo(diag, opt.input, videoIndex);
    if (!in) return false;
    const int workers = workerCount();
    if (!StretchDecoder::suits(in->streams[videoIndex], workers))
        return decodeFromStart(diag, opt, in.get(), videoIndex, writers, workers, out);

    StretchDecoder stretches(workers);
    const StretchDecoder::Outcome outcome =
        stretches.run(in.get(), videoIndex, [&](int worker, const AVFrame* frame, long long index) {
            FrameWriter* writer = writers.get(frame);
            return writer && writer->write(worker, frame, index);
        });
    if (outcome == StretchDecoder::Outcome::Failed) return false;
    if (outcome == StretchDecoder::Outcome::Done) {
        out.frames = stretches.frames();
        out.rate = pictureRate(in->streams[videoIndex]->codecpar->codec_id, stretches.frameRate(),
                               in->streams[videoIndex]);
        return true;
    }
    in = openVideo(diag, opt.input, videoIndex);
    if (!in || !decodeFromStart(diag, opt, in.get(), videoIndex, writers, workers, out)) return false;
    for (long long i = out.frames; i <= stretches.highestIndex(); ++i) writers.remove(i);
    return true;
}

int run(const Diag& diag, const Options& opt) {
    Decoded decoded;
    WriterForFirstPicture writers(diag, opt, workerCount());
    if (!decodeVideo(diag, opt, writers, decoded)) return 1;
    FrameInfo info;
    info.width = writers.width();
    info.height = writers.height();
    info.rateNum = decoded.rate.num;
    info.rateDen = decoded.rate.den;
    info.frames = decoded.frames;
    info.kind = opt.kind == OutputKind::Tga ? kPictureFrames : kPlaneFrames;
    info.pattern = opt.pattern;
    std::string err;
    if (!writeFrameInfo(kFrameInfoFile, info, err)) return diag.fail(kFrameInfoFile, err), 1;
    std::printf("mpvdecode: %s: %lld frames of %dx%d at %d/%d frames per second\n", opt.input.c_str(),
                info.frames, info.width, info.height, info.rateNum, info.rateDen);
    return decoded.clean ? 0 : 1;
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
    // The name goes into frames.inf, a line of its own.
    if (opt.pattern.find_first_of("\r\n") != std::string::npos)
        return diag.fail(opt.pattern, "the output name cannot hold a line break");
    const std::vector<std::string> extensions = opt.kind == OutputKind::Tga
                                                    ? std::vector<std::string>{".tga"}
                                                    : std::vector<std::string>{".Y", ".U", ".V"};
    if (isFrameName(opt.pattern, extensions, opt.input))
        return diag.fail(opt.input, "is also an output (a frame of " + opt.pattern + "), not replaced");
    return outputIsNotInput("mpvdecode", kFrameInfoFile, {opt.input});
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    av_log_set_level(AV_LOG_ERROR);
    avptr::limitMediaAllocations();
    const Diag diag("mpvdecode");
    Options opt;
    if (!parseArgs(diag, argc, argv, opt)) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
