// The container side of the FFmpeg plumbing (ckav.h): files opened, read and written through libavformat.
// Kept apart so that a tool that only encodes or decodes raw streams does not load libavformat and the
// many libraries it brings at every start.
#include "ckav.h"
#include "ckstage.h"

namespace convkit {

void FormatOutputCloser::operator()(AVFormatContext* p) const {
    if (!p) return;
    if (p->flags & AVFMT_FLAG_CUSTOM_IO) {
        if (p->pb) av_freep(&p->pb->buffer);
        avio_context_free(&p->pb);
    } else if (!(p->oformat->flags & AVFMT_NOFILE)) {
        avio_closep(&p->pb);
    }
    avformat_free_context(p);
}

namespace {

// What may be read to find a file's streams. The libraries stop at their probe size only once packets come
// out; a parser that never finds a frame (gigabytes of zeros named .mp2) would read the whole file.
constexpr int64_t kMaxProbeBytes = int64_t(16) << 20;

// The search for streams, bounded by what it reads. Not by the place it reads at: to measure a program
// stream's length the libraries also read its last stretch, gigabytes in.
struct StreamSearch {
    const AVIOContext* pb;
    int64_t readBefore;
};

int searchedTooFar(void* opaque) {
    const auto* search = static_cast<const StreamSearch*>(opaque);
    return search->pb->bytes_read - search->readBefore > kMaxProbeBytes;
}

}  // namespace

InputPtr openInput(const Diag& diag, const std::string& path) {
    // Opened once, judged on the descriptor, which the libraries then read: a FIFO or a device put in the
    // file's place never reaches them.
    filesafe::InputFile file;
    std::string why;
    switch (file.open(path, &why)) {
        case filesafe::ReadError::None:
            break;
        case filesafe::ReadError::Missing:
        case filesafe::ReadError::NotRegular:
            diag.fail(path, "no such file");
            return nullptr;
        default:
            diag.fail(path, "cannot open: " + why);
            return nullptr;
    }
    if (file.size() == 0) {
        diag.fail(path, "the file is empty");
        return nullptr;
    }
    AVFormatContext* raw = avformat_alloc_context();
    int ret = raw ? avptr::readThroughDescriptor(raw, file.release()) : AVERROR(ENOMEM);
    if (ret < 0) {
        avformat_free_context(raw);
        diag.av(path, ret);
        return nullptr;
    }
    AVIOContext* pb = raw->pb;
    ret = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (ret < 0) {
        avptr::FormatInputCloser::closeDescriptorSource(pb);
        diag.av(path, ret, "cannot open");
        return nullptr;
    }
    InputPtr in(raw);
    StreamSearch search{in->pb, in->pb->bytes_read};
    in->interrupt_callback = AVIOInterruptCB{&searchedTooFar, &search};
    ret = avformat_find_stream_info(in.get(), nullptr);
    in->interrupt_callback = AVIOInterruptCB{nullptr, nullptr};
    if (ret == AVERROR_EXIT) {
        diag.fail(path, "no media found in its first " + std::to_string(kMaxProbeBytes >> 20) + " MB");
        return nullptr;
    }
    if (ret < 0) {
        diag.av(path, ret, "cannot read stream information");
        return nullptr;
    }
    if (in->nb_streams == 0) {
        diag.fail(path, "no media streams");
        return nullptr;
    }
    return in;
}

OutputPtr openOutput(const Diag& diag, const std::string& path, const char* muxer) {
    AVFormatContext* raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, nullptr, muxer, path.c_str());
    if (ret < 0 || !raw) {
        diag.av(path, ret < 0 ? ret : AVERROR(ENOMEM), "cannot create output");
        return nullptr;
    }
    return OutputPtr(raw);
}

namespace {

int writeToStage(void* opaque, uint8_t* data, int size) {
    return static_cast<StagedFile*>(opaque)->write(data, static_cast<size_t>(size)) ? size : AVERROR(EIO);
}

}  // namespace

bool writeHeader(const Diag& diag, AVFormatContext* out, StagedFile& file) {
    if (!(out->oformat->flags & AVFMT_NOFILE)) {
        constexpr int kBufferBytes = 1 << 16;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferBytes));
        if (buffer)
            out->pb = avio_alloc_context(buffer, kBufferBytes, 1, &file, nullptr, &writeToStage, nullptr);
        if (!out->pb) {
            av_free(buffer);
            return diag.av(file.target(), AVERROR(ENOMEM)), false;
        }
        out->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    const int ret = avformat_write_header(out, nullptr);
    if (!file.ok()) return diag.fail(file.target(), file.error());
    if (ret < 0) return diag.av(file.target(), ret, "cannot write header"), false;
    return true;
}

bool writeTrailer(const Diag& diag, AVFormatContext* out, StagedFile& file) {
    const int ret = av_write_trailer(out);
    if (out->pb) avio_flush(out->pb);
    if (!file.ok()) return diag.fail(file.target(), file.error());
    if (ret < 0) return diag.av(file.target(), ret, "cannot finish"), false;
    if (out->pb && out->pb->error < 0) return diag.av(file.target(), out->pb->error, "write error"), false;
    return true;
}

bool decodeStream(const Diag& diag, const std::string& file, AVFormatContext* in, int streamIndex,
                  StreamDecoder& decoder, const FrameSink& sink) {
    PacketPtr pkt = makePacket();
    if (!pkt) return diag.av(file, AVERROR(ENOMEM)), false;
    for (;;) {
        int ret = av_read_frame(in, pkt.get());
        if (ret == AVERROR_EOF) break;
        if (ret < 0) {
            // A read error mid-file ends the input; what was decoded so far is kept.
            diag.av(file, ret, "read error, stopping here");
            decoder.noteDamage();
            break;
        }
        const bool ok = pkt->stream_index != streamIndex || decoder.decode(pkt.get(), sink);
        av_packet_unref(pkt.get());
        if (!ok) return false;
    }
    if (!decoder.decode(nullptr, sink)) return false;
    if (!decoder.producedFrames())
        return diag.fail(file, "nothing could be decoded (damaged or truncated file)");
    return true;
}

int findStream(const Diag& diag, const std::string& file, AVFormatContext* in, AVMediaType type) {
    int idx = av_find_best_stream(in, type, -1, -1, nullptr, 0);
    if (idx < 0) diag.fail(file, type == AVMEDIA_TYPE_VIDEO ? "no video stream" : "no audio stream");
    return idx;
}

}  // namespace convkit
