// Decoding an MPEG-1/2 video stream in stretches on several decoders at once.
#include "ckmpegdecode.h"

#include <algorithm>
#include <atomic>

#include "ckfiles.h"

namespace convkit {

namespace {

// A stretch holds at least this many pictures: each costs its decoder the reference pictures of the one
// before, so short ones waste work, and long ones leave workers idle on a short movie.
constexpr size_t kStretchPictures = 32;
// Past this, a stream without intra pictures (or start codes) would hold memory growing with its length.
constexpr size_t kMaxStretchBytes = size_t(64) << 20;

// Restores the library's log level: a first attempt stays quiet, the decode that follows it reports.
class QuietLog {
public:
    QuietLog() : m_level(av_log_get_level()) { av_log_set_level(AV_LOG_QUIET); }
    ~QuietLog() { av_log_set_level(m_level); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    const int m_level;
};

}  // namespace

StretchDecoder::StretchDecoder(int workers) : m_workers(workers) {}

bool StretchDecoder::suits(const AVStream* stream, int workers) {
    const AVCodecID id = stream->codecpar->codec_id;
    return (id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO) && workers >= 2;
}

bool StretchDecoder::openWorkers(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return false;
    m_decoders.resize(static_cast<size_t>(m_workers));
    for (Worker& w : m_decoders) {
        w.ctx.reset(avcodec_alloc_context3(codec));
        w.frame = makeFrame();
        w.packet = makePacket();
        if (!w.ctx || !w.frame || !w.packet) return false;
        if (avcodec_parameters_to_context(w.ctx.get(), stream->codecpar) < 0) return false;
        w.ctx->pkt_timebase = stream->time_base;
        w.ctx->thread_count = 1;  // the workers are the threads
        if (avcodec_open2(w.ctx.get(), codec, nullptr) < 0) return false;
    }
    return true;
}

StretchDecoder::StretchResult StretchDecoder::decodeStretch(Worker& w, int worker, const Stretch& s,
                                                            const IndexedFrameSink& sink) {
    AVCodecContext* ctx = w.ctx.get();
    const long long skip = static_cast<long long>(s.warmup.size());
    const long long expected = static_cast<long long>(s.pictures.size());
    long long out = 0, highest = -1;
    bool damaged = false, sinkFailed = false;
    auto receive = [&] {
        for (;;) {
            const int ret = avcodec_receive_frame(ctx, w.frame.get());
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
            if (ret < 0) return !(damaged = true);
            if (w.frame->decode_error_flags || (w.frame->flags & AV_FRAME_FLAG_CORRUPT)) damaged = true;
            const long long k = out++ - skip;
            if (k >= expected) damaged = true;
            if (k >= 0 && !damaged) {
                highest = s.first + k;
                sinkFailed = !sink(worker, w.frame.get(), highest);
            }
            av_frame_unref(w.frame.get());
            if (damaged || sinkFailed) return false;
        }
    };
    auto send = [&](const CodedPicturePtr& picture) {
        // Not reference-counted: the decoder takes its own padded copy.
        w.packet->data = const_cast<uint8_t*>(picture->bytes.data());
        w.packet->size = static_cast<int>(picture->bytes.size());
        const int ret = avcodec_send_packet(ctx, w.packet.get());
        w.packet->data = nullptr;
        w.packet->size = 0;
        return ret >= 0 ? receive() : !(damaged = true);
    };
    bool going = true;
    for (const auto& picture : s.warmup) going = going && send(picture);
    for (const auto& picture : s.pictures) going = going && send(picture);
    if (going && avcodec_send_packet(ctx, nullptr) >= 0) receive();
    avcodec_flush_buffers(ctx);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_highest = std::max(m_highest, highest);
        if (ctx->framerate.num > 0 && ctx->framerate.den > 0) m_frameRate = ctx->framerate;
    }
    if (sinkFailed) return StretchResult::SinkFailed;
    return damaged || out != skip + expected ? StretchResult::Mismatch : StretchResult::Ok;
}

StretchDecoder::Outcome StretchDecoder::run(AVFormatContext* in, int streamIndex,
                                            const IndexedFrameSink& sink) {
    const AVStream* stream = in->streams[streamIndex];
    if (!suits(stream, m_workers)) return Outcome::Unsplittable;
    const QuietLog quiet;
    if (!openWorkers(stream)) return Outcome::Unsplittable;

    std::atomic<bool> sinkFailed{false};
    WorkQueue queue(m_workers, static_cast<size_t>(m_workers));
    auto submit = [&](Stretch& done) {
        m_frames += static_cast<long long>(done.pictures.size());
        auto stretch = std::make_shared<const Stretch>(std::move(done));
        return queue.submit([this, stretch, &sink, &sinkFailed](int worker) {
            const StretchResult r =
                decodeStretch(m_decoders[static_cast<size_t>(worker)], worker, *stretch, sink);
            if (r == StretchResult::SinkFailed) sinkFailed = true;
            return r == StretchResult::Ok;  // anything else stops the reader
        });
    };

    PictureSplitter splitter;
    StretchBuilder builder(kStretchPictures, kMaxStretchBytes);
    std::vector<CodedPicturePtr> pictures;
    Stretch done;
    auto take = [&] {
        bool ok = true;
        for (const auto& picture : pictures)
            if (ok && builder.add(picture, splitter.sequenceHeader(), done)) ok = submit(done);
        pictures.clear();
        return ok && splitter.splittable() && !builder.overgrown() &&
               splitter.pendingBytes() <= kMaxStretchBytes;
    };
    PacketPtr pkt = makePacket();
    bool whole = pkt != nullptr;
    while (whole) {
        const int ret = av_read_frame(in, pkt.get());
        if (ret == AVERROR_EOF) break;
        // A read error is left to the decode from the start, which reports it and keeps what came before.
        if (ret < 0) whole = false;
        if (whole && pkt->stream_index == streamIndex && pkt->size > 0)
            splitter.feed(pkt->data, static_cast<size_t>(pkt->size), pictures);
        av_packet_unref(pkt.get());
        whole = whole && take();
    }
    if (whole) {
        splitter.finish(pictures);
        whole = take() && (!builder.finish(splitter.sequenceHeader(), done) || submit(done));
    }
    const bool decoded = queue.finish();
    if (sinkFailed) return Outcome::Failed;
    return whole && decoded && splitter.splittable() && m_frames > 0 ? Outcome::Done : Outcome::Unsplittable;
}

}  // namespace convkit
