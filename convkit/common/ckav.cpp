// FFmpeg plumbing shared by the conversion tools.
#include "ckav.h"

#include <cmath>

#include "ckfiles.h"
#include "cklimits.h"
#include "ckstage.h"
#include "shared/outputlimits.h"

namespace convkit {

// Puts the FFmpeg error text after `what` and a colon (for example "decoding: " then the text), or
// uses the text alone when `what` is empty. It returns `err` unchanged, so callers can report and
// return false or null in one comma expression.
int Diag::av(const std::string& file, int err, const std::string& what) const {
    fail(file, what.empty() ? avErrorText(err) : what + ": " + avErrorText(err));
    return err;
}

// Returns null when allocation fails, and every caller in this file checks for that before using
// the frame or packet.
FramePtr makeFrame() {
    return FramePtr(av_frame_alloc());
}
PacketPtr makePacket() {
    return PacketPtr(av_packet_alloc());
}

// Stores the report target and file name that decode() later uses for its messages, so open must
// succeed before decode is called. Each failure is reported before false is returned.
bool StreamDecoder::open(const Diag& diag, const std::string& file, const AVStream* stream) {
    m_diag = &diag;
    m_file = file;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return diag.fail(file, std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id));
    m_ctx.reset(avcodec_alloc_context3(codec));
    m_frame = makeFrame();
    // A failure of either allocation is reported as out of memory.
    if (!m_ctx || !m_frame) return diag.av(file, AVERROR(ENOMEM)), false;
    int ret = avcodec_parameters_to_context(m_ctx.get(), stream->codecpar);
    if (ret < 0) return diag.av(file, ret, "decoder parameters"), false;
    // Tells the decoder the time base of the packet timestamps it will be given.
    m_ctx->pkt_timebase = stream->time_base;
    m_ctx->thread_count = 0;  // one per core
    // Allows both frame and slice threading; the library uses whichever the codec supports.
    m_ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    ret = avcodec_open2(m_ctx.get(), codec, nullptr);
    if (ret < 0) return diag.av(file, ret, "cannot open decoder"), false;
    return true;
}

// Sends one packet, then drains every frame it yields. A packet the decoder refuses as invalid
// data is only counted as damage, and true is returned so the caller keeps reading the stream.
bool StreamDecoder::decode(const AVPacket* pkt, const FrameSink& sink) {
    int ret = avcodec_send_packet(m_ctx.get(), pkt);
    if (ret == AVERROR_INVALIDDATA) {
        ++m_damage;
        return true;
    }
    // AVERROR_EOF is tolerated: the decoder gives it when a null packet is sent after it has
    // already been flushed.
    if (ret < 0 && ret != AVERROR_EOF) return m_diag->av(m_file, ret, "decoding"), false;
    for (;;) {
        ret = avcodec_receive_frame(m_ctx.get(), m_frame.get());
        // EAGAIN means the decoder needs another packet; EOF means a flush has drained it. Both
        // end this call successfully.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret == AVERROR_INVALIDDATA) {
            ++m_damage;
            continue;
        }
        if (ret < 0) return m_diag->av(m_file, ret, "decoding"), false;
        ++m_frames;
        // A frame that decoded with errors or is marked corrupt is still passed on, but it is
        // counted as damage.
        if (m_frame->decode_error_flags || (m_frame->flags & AV_FRAME_FLAG_CORRUPT)) ++m_damage;
        const bool ok = sink(m_frame.get());
        // The frame is reused for the next receive, so a sink that keeps the picture must take its
        // own reference before returning.
        av_frame_unref(m_frame.get());
        // The sink has already reported its own failure, so this returns without a further
        // message.
        if (!ok) return false;
    }
}

bool reportDamage(const Diag& diag, const std::string& file, const StreamDecoder& decoder) {
    // With three damaged pieces the message reads "damaged or cut off: 3 piece(s) could not be
    // decoded cleanly; kept what could", and diag.fail's result is returned.
    if (decoder.damage() == 0) return true;
    return diag.fail(file, "damaged or cut off: " + std::to_string(decoder.damage()) +
                               " piece(s) could not be decoded cleanly; kept what could");
}

bool encodeFrame(const Diag& diag, const std::string& file, AVCodecContext* enc, const AVFrame* frame,
                 const PacketSink& sink) {
    // A null frame starts the encoder's flush. One packet is then reused for every receive and
    // unreferenced after each sink call.
    int ret = avcodec_send_frame(enc, frame);
    if (ret < 0) return diag.av(file, ret, "encoding"), false;
    PacketPtr pkt = makePacket();
    if (!pkt) return diag.av(file, AVERROR(ENOMEM)), false;
    for (;;) {
        ret = avcodec_receive_packet(enc, pkt.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) return diag.av(file, ret, "encoding"), false;
        const bool ok = sink(pkt.get());
        av_packet_unref(pkt.get());
        if (!ok) return false;
    }
}

// At a low rate an intra picture every ten seconds: each one costs many times a predicted picture.
constexpr double kLowRateGopSeconds = 10;

// The interval is lengthened only under constant bit rate at a rate outputlimits counts as low. At
// 25 pictures per second with gopSize 12, the result is max(12, 250) = 250. In fixed-quantiser
// mode gopSize is kept as it is.
int mpeg1GopSize(const VideoEncoderSettings& s) {
    if (s.bitRate > 0 && outputlimits::isLowVideoRate(s.bitRate, s.width, s.height, av_q2d(s.frameRate)))
        return std::max(s.gopSize, static_cast<int>(av_q2d(s.frameRate) * kLowRateGopSeconds));
    return s.gopSize;
}

// Returns an opened encoder, or null after the failure was reported. A thread count of 0 or less
// becomes workerCount().
CodecPtr openMpeg1Encoder(const Diag& diag, const std::string& file, const VideoEncoderSettings& s,
                          int threads) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return diag.fail(file, "no MPEG-1 video encoder"), nullptr;
    // MPEG-1 sequence headers store the picture size in 12-bit fields, so 4095 is the largest
    // width or height they can carry.
    if (s.width < 1 || s.height < 1 || s.width > 4095 || s.height > 4095)
        return diag.fail(file, "MPEG-1 pictures must be 1 to 4095 pixels wide and high"), nullptr;
    CodecPtr enc(avcodec_alloc_context3(codec));
    if (!enc) return diag.av(file, AVERROR(ENOMEM)), nullptr;
    enc->width = s.width;
    enc->height = s.height;
    // 4:2:0 planar is the only chroma format MPEG-1 has.
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->framerate = s.frameRate;
    // With a time base of one over the frame rate, a pts counts pictures. This matches
    // encodeInOne, which sets pts to the output picture number.
    enc->time_base = av_inv_q(s.frameRate);
    enc->sample_aspect_ratio = AVRational{1, 1};
    enc->gop_size = mpeg1GopSize(s);
    enc->max_b_frames = s.bFrames;
    enc->thread_count = threads > 0 ? threads : workerCount();
    // Only slice threading is used, so pictures go through the encoder in order and each picture
    // is split across the threads.
    enc->thread_type = FF_THREAD_SLICE;
    if (s.bitRate > 0) {
        // Constant bit rate: the encoder pads with stuffing when a picture needs fewer bits, so the
        // stream reaches the chosen rate even for quiet pictures. The buffer holds about a second: a
        // larger one lets a low rate drift far above the request before the control sees it.
        enc->bit_rate = s.bitRate;
        enc->rc_min_rate = s.bitRate;
        enc->rc_max_rate = s.bitRate;
        const long long maxVbv = 1023LL * 16384;  // the largest buffer an MPEG-1 header can announce
        // The buffer size in bits is the bit rate, clamped between 32768 and 1023 * 16384 =
        // 16760832. For example, 1150000 b/s gives 1150000, 20000 b/s gives 32768, and 20000000
        // b/s gives 16760832.
        enc->rc_buffer_size = static_cast<int>(std::min(maxVbv, std::max<long long>(s.bitRate, 2 * 16384)));
        enc->rc_initial_buffer_occupancy = enc->rc_buffer_size * 3 / 4;
        // Capped so the conversion to int cannot overflow at very high requested rates.
        enc->bit_rate_tolerance = static_cast<int>(std::min<long long>(s.bitRate, INT32_MAX));
        enc->qmin = 1;
    } else {
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        // The quantiser is given in lambda units, so qscale 3 becomes 3 * FF_QP2LAMBDA.
        enc->global_quality = FF_QP2LAMBDA * s.qscale;
    }
    int ret = avcodec_open2(enc.get(), codec, nullptr);
    if (ret < 0) return diag.av(file, ret, "cannot open MPEG-1 encoder"), nullptr;
    return enc;
}

AVRational nearestMpeg1Rate(AVRational rate) {
    static const AVRational rates[] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                       {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
    // A zero or negative numerator or denominator falls back to 25 pictures per second.
    if (rate.num <= 0 || rate.den <= 0) return AVRational{25, 1};
    const double want = av_q2d(rate);
    AVRational best = rates[0];
    for (const AVRational& r : rates)
        if (std::fabs(av_q2d(r) - want) < std::fabs(av_q2d(best) - want)) best = r;
    return best;
}

// Rounds to the nearest whole frame, with halves going away from zero. For example, 250 frames at
// 15 per second become 250 * 24 / 15 = 400 frames at 24 per second.
long long conformedFrameCount(long long inFrames, AVRational in, AVRational out) {
    // inFrames / in = duration; duration * out frames.
    return av_rescale_rnd(inFrames, static_cast<int64_t>(out.num) * in.den,
                          static_cast<int64_t>(out.den) * in.num, AV_ROUND_NEAR_INF);
}

// Computes floor(n * in / out), so each output picture shows the input picture already on screen
// at that time. With 15 in and 24 out, n = 3 gives 1 and n = 399 gives 249.
long long conformedSourceFrame(long long n, AVRational in, AVRational out) {
    return av_rescale_rnd(n, static_cast<int64_t>(in.num) * out.den, static_cast<int64_t>(in.den) * out.num,
                          AV_ROUND_DOWN);
}

// The channel count is checked first, then whether a rate is known, then its range. An empty
// result means the sound can be used.
std::string soundFormatProblem(int sampleRate, int channels) {
    if (channels <= 0) return "the sound has no channels";
    if (sampleRate <= 0) return "the sound has no sample rate";
    if (!sampleRateOk(sampleRate))
        return "sample rate " + std::to_string(sampleRate) + " Hz is out of range (" +
               std::to_string(samplerates::kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz)";
    return {};
}

bool audioFormatOk(const Diag& diag, const std::string& file, const AVCodecContext* dec) {
    const std::string problem = soundFormatProblem(dec->sample_rate, dec->ch_layout.nb_channels);
    // An empty problem string short-circuits; otherwise the result of reporting the problem is
    // returned.
    return problem.empty() || diag.fail(file, problem);
}

int nearestMp2BitRate(int kbps) {
    static const int rates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    int best = rates[0];
    for (int r : rates)
        if (std::abs(r - kbps) < std::abs(best - kbps)) best = r;
    return best;
}

bool Mp2Encoder::open(const Diag& diag, const std::string& file, const AVCodecContext* source,
                      long long bitRate) {
    m_diag = &diag;
    m_file = file;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return diag.fail(file, "no Layer II encoder");
    m_enc.reset(avcodec_alloc_context3(codec));
    m_frame = makeFrame();
    if (!m_enc || !m_frame) return diag.av(file, AVERROR(ENOMEM)), false;
    // A system stream carries the MPEG-1 rates only; anything else is resampled to the nearest of them.
    int rate = 48000;
    // A tie keeps the rate chosen earlier. For example, a 22050 Hz source goes to 32000, and a
    // 96000 Hz source stays at 48000.
    for (int r : {44100, 32000})
        if (std::abs(r - source->sample_rate) < std::abs(rate - source->sample_rate)) rate = r;
    // Any source with more than two channels is downmixed to stereo by the resampler; mono stays
    // mono.
    const int channels = source->ch_layout.nb_channels >= 2 ? 2 : 1;
    m_enc->sample_fmt = AV_SAMPLE_FMT_S16;
    m_enc->sample_rate = rate;
    av_channel_layout_default(&m_enc->ch_layout, channels);
    m_enc->bit_rate = bitRate;
    // A time base of one over the sample rate makes m_nextPts count samples.
    m_enc->time_base = AVRational{1, rate};
    int ret = avcodec_open2(m_enc.get(), codec, nullptr);
    if (ret < 0) return diag.av(file, ret, "cannot open Layer II encoder"), false;

    AVChannelLayout inLayout{};
    if (!defaultLayoutFor(source->ch_layout, inLayout)) return diag.av(file, AVERROR(ENOMEM)), false;
    SwrContext* swr = nullptr;
    ret = swr_alloc_set_opts2(&swr, &m_enc->ch_layout, m_enc->sample_fmt, rate, &inLayout, source->sample_fmt,
                              source->sample_rate, 0, nullptr);
    // The temporary layout is released before ret is checked, so it is freed on both the success
    // and the failure path.
    av_channel_layout_uninit(&inLayout);
    // Ownership is taken before ret is checked, so a context left half-made by a failure is still
    // freed.
    m_swr.reset(swr);
    if (ret < 0) return diag.av(file, ret, "resampler"), false;
    ret = swr_init(m_swr.get());
    if (ret < 0) return diag.av(file, ret, "resampler"), false;
    // The starting capacity is four encoder frames; av_audio_fifo_write grows the FIFO when more
    // is written.
    m_fifo.reset(av_audio_fifo_alloc(m_enc->sample_fmt, channels, m_enc->frame_size * 4));
    if (!m_fifo) return diag.av(file, AVERROR(ENOMEM)), false;
    return true;
}

bool defaultLayoutFor(const AVChannelLayout& in, AVChannelLayout& out) {
    // A layout with a known order is copied as it is; the copy can fail when allocating for a
    // custom layout. The caller owns `out` and must uninit it.
    if (in.order != AV_CHANNEL_ORDER_UNSPEC) return av_channel_layout_copy(&out, &in) >= 0;
    av_channel_layout_default(&out, in.nb_channels);
    return true;
}

bool normalizeLayout(const Diag& diag, const std::string& file, AVFrame* frame) {
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) return true;
    AVChannelLayout known{};
    if (!defaultLayoutFor(frame->ch_layout, known)) return diag.av(file, AVERROR(ENOMEM)), false;
    // The old layout is released before the known one is moved in by struct assignment, so the
    // frame ends up owning the only copy.
    av_channel_layout_uninit(&frame->ch_layout);
    frame->ch_layout = known;
    return true;
}

int convertSamples(SwrContext* swr, AVFrame* out, const AVFrame* in) {
    const int ret = swr_convert_frame(swr, out, in);
    // A null input flushes the converter and is never retried. A frame is retried once; a second
    // failure is returned as it is.
    if (ret != AVERROR_INPUT_CHANGED || !in) return ret;
    // A converter that is not set up is set up from the frames it is given.
    swr_close(swr);
    return swr_convert_frame(swr, out, in);
}

// Each call builds a fresh output frame in the encoder's format, rate and layout, and the
// converter allocates its samples. Those samples go into the FIFO, and only complete encoder
// frames are taken out. With a null frame, the converter's buffered samples are pushed first, then
// the FIFO's remainder is encoded, then the encoder is flushed.
bool Mp2Encoder::push(AVFrame* frame, const PacketSink& sink) {
    FramePtr out = makeFrame();
    if (!out) return m_diag->av(m_file, AVERROR(ENOMEM)), false;
    // The layout is fixed before conversion so that an unspecified layout does not count as an
    // input change.
    if (frame && !normalizeLayout(*m_diag, m_file, frame)) return false;
    out->format = m_enc->sample_fmt;
    out->sample_rate = m_enc->sample_rate;
    int ret = av_channel_layout_copy(&out->ch_layout, &m_enc->ch_layout);
    if (ret < 0) return m_diag->av(m_file, ret), false;
    ret = convertSamples(m_swr.get(), out.get(), frame);
    if (ret < 0) return m_diag->av(m_file, ret, "resampling"), false;
    // A short write means the FIFO could not grow, so it is reported as out of memory.
    if (out->nb_samples > 0 && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(out->data),
                                                   out->nb_samples) < out->nb_samples)
        return m_diag->av(m_file, AVERROR(ENOMEM)), false;
    if (!encodeFromFifo(frame == nullptr, sink)) return false;
    // Only on a flush is the encoder itself sent a null frame; otherwise true is returned here.
    return frame != nullptr || encodeFrame(*m_diag, m_file, m_enc.get(), nullptr, sink);
}

// Takes whole encoder frames while enough samples are queued, plus a final short frame when
// flushing. With a frame size of 1152 and 3000 queued samples, two frames go out and 696 samples
// remain; a flush then sends a third frame ending in 456 silent samples.
bool Mp2Encoder::encodeFromFifo(bool flush, const PacketSink& sink) {
    const int frameSize = m_enc->frame_size;
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize || (flush && av_audio_fifo_size(m_fifo.get()) > 0)) {
        // av_frame_get_buffer needs a frame without data, so each round starts from an
        // unreferenced frame with a new buffer.
        av_frame_unref(m_frame.get());
        m_frame->nb_samples = frameSize;  // the last frame is padded with silence
        m_frame->format = m_enc->sample_fmt;
        m_frame->sample_rate = m_enc->sample_rate;
        int ret = av_channel_layout_copy(&m_frame->ch_layout, &m_enc->ch_layout);
        if (ret >= 0) ret = av_frame_get_buffer(m_frame.get(), 0);
        if (ret < 0) return m_diag->av(m_file, ret), false;
        // The whole buffer is silenced before reading, so a short read leaves silence after the
        // last real sample.
        av_samples_set_silence(m_frame->data, 0, frameSize, m_enc->ch_layout.nb_channels, m_enc->sample_fmt);
        const int got = av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_frame->data), frameSize);
        if (got < 0) return m_diag->av(m_file, got), false;
        // Timestamps run on without a gap from sample 0, whatever the input frames' timestamps
        // were.
        m_frame->pts = m_nextPts;
        m_nextPts += frameSize;
        if (!encodeFrame(*m_diag, m_file, m_enc.get(), m_frame.get(), sink)) return false;
    }
    return true;
}

}  // namespace convkit

namespace convkit {

bool FramePool::init(int width, int height, AVPixelFormat format, int align) {
    // Every buffer in the pool gets this size. Dimensions the format cannot hold give a size of
    // zero or less and fail before any pool is made.
    const int size = av_image_get_buffer_size(format, width, height, align);
    if (size <= 0) return false;
    m_pool.reset(av_buffer_pool_init(static_cast<size_t>(size), nullptr));
    m_width = width;
    m_height = height;
    m_format = format;
    m_align = align;
    m_bytes = static_cast<size_t>(size);
    return m_pool != nullptr;
}

// The frame's buf[0] holds the pool reference, so freeing the frame's last reference returns the
// buffer to the pool. Any failure returns null, and the owning pointer frees the half-made frame.
FramePtr FramePool::get() {
    FramePtr f = makeFrame();
    if (!f || !m_pool) return nullptr;
    f->buf[0] = av_buffer_pool_get(m_pool.get());
    if (!f->buf[0]) return nullptr;
    f->format = m_format;
    f->width = m_width;
    f->height = m_height;
    if (av_image_fill_arrays(f->data, f->linesize, f->buf[0]->data, m_format, m_width, m_height, m_align) < 0)
        return nullptr;
    return f;
}

}  // namespace convkit

namespace convkit {

FramePtr FramePool::scaled(const Diag& diag, const std::string& name, SwsPtr& sws,
                           const uint8_t* const src[4], const int srcStride[4], int srcWidth, int srcHeight,
                           AVPixelFormat srcFormat) {
    // sws_getCachedContext reuses the caller's scaler when the parameters match and otherwise
    // frees it and makes another. That is why it is released in and reset with the result, which
    // is null when no scaler could be made.
    sws.reset(sws_getCachedContext(sws.release(), srcWidth, srcHeight, srcFormat, m_width, m_height, m_format,
                                   SWS_BICUBIC, nullptr, nullptr, nullptr));
    FramePtr f = get();
    if (!sws || !f) return diag.fail(name, "cannot convert the picture"), nullptr;
    // The whole source height is converted in a single call.
    const int ret = sws_scale(sws.get(), src, srcStride, 0, srcHeight, f->data, f->linesize);
    if (ret < 0) return diag.av(name, ret, "cannot convert the picture"), nullptr;
    return f;
}

PicturePrefetcher::PicturePrefetcher(const Diag& diag, const std::string& file, long long count, int workers,
                                     Load load)
    : m_diag(diag), m_file(file), m_count(count), m_workers(std::max(workers, 1)), m_load(std::move(load)) {}

PicturePrefetcher::~PicturePrefetcher() {
    // The background batch runs code that captures this, so it must finish before the members go
    // away.
    waitNext();
}

void PicturePrefetcher::waitNext() {
    // A future can be read only once; reading it also waits for the batch to finish.
    if (m_next.valid()) m_next.get();
}

// Repeated indices are served from m_ready without loading again. On a miss, the pending batch is
// used if it starts at `index`; otherwise it is waited out and discarded, and a batch is loaded
// here starting at `index`. With 4 workers, get(0) loads 0..7 and queues 8..15 in the background,
// and get(8) takes that batch and queues 16..23.
FramePtr PicturePrefetcher::get(long long index) {
    auto it = m_ready.find(index);
    if (it == m_ready.end()) {
        Batch batch = m_next.valid() && m_nextFirst == index ? m_next.get() : (waitNext(), loadBatch(index));
        if (!batch.ok) return nullptr;
        m_ready = std::move(batch.frames);
        it = m_ready.find(index);
        if (it == m_ready.end()) return nullptr;
        const long long next = index + static_cast<long long>(m_ready.size());
        if (next < m_count) {
            m_nextFirst = next;
            m_next = std::async(std::launch::async, [this, next] { return loadBatch(next); });
        }
    }
    // The clone shares the pixel buffer, so the encoder can hold the picture while m_ready keeps
    // its own reference.
    FramePtr f(av_frame_clone(it->second.get()));
    if (!f) m_diag.av(m_file, AVERROR(ENOMEM));
    return f;
}

PicturePrefetcher::Batch PicturePrefetcher::loadBatch(long long first) {
    // A batch holds twice as many pictures as there are workers, cut short at the end of the
    // movie. A start at or past the end gives a failed, empty batch.
    const long long count = std::min<long long>(m_workers * 2LL, m_count - first);
    Batch batch;
    if (count <= 0) return batch;
    std::vector<FramePtr> frames(static_cast<size_t>(count));
    batch.ok = runParallel(count, m_workers, [&](long long k, int w) {
        frames[static_cast<size_t>(k)] = m_load(first + k, w);
        return frames[static_cast<size_t>(k)] != nullptr;
    });
    // Frames are handed over only if every load succeeded; after any failure the batch stays empty
    // and not ok.
    for (long long k = 0; k < count && batch.ok; ++k)
        batch.frames[first + k] = std::move(frames[static_cast<size_t>(k)]);
    return batch;
}

namespace {

// The pictures to encode: output picture n shows input picture source(n) (see nearestMpeg1Rate).
struct PictureMap {
    long long pictures;
    AVRational inRate;
    AVRational outRate;
    long long outFrames;
    long long source(long long n) const {
        // Equal rates map each picture to itself. Otherwise the conformed index is clamped to the
        // last picture, because rounding the count to nearest can ask one past the end.
        return av_cmp_q(inRate, outRate) == 0
                   ? n
                   : std::min(pictures - 1, conformedSourceFrame(n, inRate, outRate));
    }
};

// One encoder for the whole movie, so that its rate control plans across every picture and its groups run
// unbroken; its pictures are cut into slices encoded on the workers, and loaded ahead on them. (Cutting the
// movie into parts, an encoder each, would cost up to 2 dB: every part would start its rate control afresh
// and starve its intra pictures.)
bool encodeInOne(const Diag& diag, const std::string& path, const VideoEncoderSettings& s,
                 const PictureMap& map, int workers, const PicturePrefetcher::Load& load, StagedFile& file) {
    // The encoder gets `workers` threads, which means as many slices per picture.
    CodecPtr enc = openMpeg1Encoder(diag, path, s, workers);
    if (!enc) return false;
    PicturePrefetcher ahead(diag, path, map.pictures, workers, load);
    auto writePacket = [&](AVPacket* pkt) {
        // A failed write is reported with the staged file's error, and that report's result is
        // what the encoder sees from the sink.
        return file.write(pkt->data, static_cast<size_t>(pkt->size)) || diag.fail(path, file.error());
    };
    for (long long n = 0; n < map.outFrames; ++n) {
        FramePtr frame = ahead.get(map.source(n));
        if (!frame) return false;
        // The pts is the output picture number, in the time base of one over the rate.
        frame->pts = n;
        // The last pictures are never bidirectional: the picture shown last is then also the last one in
        // the stream, so that a player reading the movie's end finds its time there (large pictures coded
        // after it would hide it).
        frame->pict_type =
            n + s.bFrames + 1 >= map.outFrames && n > 0 ? AV_PICTURE_TYPE_P : AV_PICTURE_TYPE_NONE;
        // In fixed-quantiser mode the encoder takes each picture's quantiser from the frame's
        // quality.
        if (s.bitRate <= 0) frame->quality = enc->global_quality;
        if (!encodeFrame(diag, path, enc.get(), frame.get(), writePacket)) return false;
    }
    // The flush sends out pictures still held for reordering.
    return encodeFrame(diag, path, enc.get(), nullptr, writePacket);
}

}  // namespace

// The settings are taken by value because their frame rate is replaced with an MPEG-1 one.
bool encodeMpeg1File(const Diag& diag, const std::string& path, VideoEncoderSettings s, long long pictures,
                     int workers, const PicturePrefetcher::Load& load) {
    if (pictures <= 0) return diag.fail(path, "no pictures to encode");
    const AVRational inRate = s.frameRate;
    // The rate decides how many pictures come out: an absurd one would write without end.
    if (!pictureRateOk(inRate.num, inRate.den))
        return diag.fail(path, pictureRateProblem(inRate.num, inRate.den));
    s.frameRate = nearestMpeg1Rate(inRate);
    const bool conform = av_cmp_q(inRate, s.frameRate) != 0;
    const PictureMap map{
        pictures, inRate, s.frameRate,
        conform ? std::max(1LL, conformedFrameCount(pictures, inRate, s.frameRate)) : pictures};
    if (conform)
        diag.note(path, "MPEG-1 cannot carry " + std::to_string(av_q2d(inRate)) +
                            " pictures per second; using " + std::to_string(av_q2d(s.frameRate)));
    // The encoder is opened once before anything is written, so that bad settings leave no file.
    if (!openMpeg1Encoder(diag, path, s, 1)) return false;
    StagedFile out;
    if (!out.open(path)) return diag.fail(path, out.error());
    // The staged file is committed only when every picture and the flush were written.
    return encodeInOne(diag, path, s, map, workers, load, out) &&
           (out.commit() || diag.fail(path, out.error()));
}

}  // namespace convkit
