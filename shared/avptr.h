// Owning pointers for FFmpeg's objects, each freed by its own av_*_free call, and the text of an FFmpeg
// error code. Header-only and free of Qt, so that the conversion tools and the decoding library share it
// without linking anything of ours.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <string>

namespace avptr {

// The largest single allocation the media libraries may make in our programs: a header field of a small
// crafted file (a WAV tag chunk claiming 2 GB) must not take the machine's memory, while a 16384 x 16384
// picture in 4:2:0 still fits.
inline constexpr size_t kMaxMediaAllocation = size_t(512) << 20;
inline void limitMediaAllocations() {
    av_max_alloc(kMaxMediaAllocation);
}

// An input read through an open descriptor (a regular file the file layer opened and judged) instead of a
// name the libraries would open again: the descriptor and the I/O context go with the input.
struct DescriptorSource {
    int fd = -1;
    // The input's interrupt callback, asked before every read as the libraries ask it for files they open.
    const AVIOInterruptCB* interrupt = nullptr;
};

struct FormatInputCloser {
    void operator()(AVFormatContext* p) const {
        if (!p) return;
        AVIOContext* pb = (p->flags & AVFMT_FLAG_CUSTOM_IO) ? p->pb : nullptr;
        avformat_close_input(&p);
        closeDescriptorSource(pb);
    }
    static void closeDescriptorSource(AVIOContext* pb) {
        if (!pb) return;
        auto* source = static_cast<DescriptorSource*>(pb->opaque);
        av_freep(&pb->buffer);
        avio_context_free(&pb);
        if (source && source->fd >= 0) ::close(source->fd);
        delete source;
    }
};
struct CodecContextFree {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFree {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct SwrFree {
    void operator()(SwrContext* p) const { swr_free(&p); }
};
struct FifoFree {
    void operator()(AVAudioFifo* p) const { av_audio_fifo_free(p); }
};
struct DictionaryFree {
    void operator()(AVDictionary* p) const { av_dict_free(&p); }
};

using InputPtr = std::unique_ptr<AVFormatContext, FormatInputCloser>;

// Makes `ctx` (from avformat_alloc_context) read from fd, which it then owns: avformat_open_input on it
// reads the descriptor, and `url`, given there as well, serves only to guess the format by. The context's
// interrupt callback is asked before each read. On failure
// (out of memory) fd is closed and a negative error returned; ctx is the caller's either way.
inline int readThroughDescriptor(AVFormatContext* ctx, int fd) {
    constexpr int kBuffer = 1 << 16;
    auto* source = new (std::nothrow) DescriptorSource{fd, &ctx->interrupt_callback};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    const auto readPacket = [](void* opaque, uint8_t* into, int size) -> int {
        const auto* source = static_cast<DescriptorSource*>(opaque);
        for (;;) {
            if (source->interrupt->callback && source->interrupt->callback(source->interrupt->opaque))
                return AVERROR_EXIT;
            const ssize_t n = ::read(source->fd, into, size_t(size));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return AVERROR(errno);
            return n == 0 ? AVERROR_EOF : int(n);
        }
    };
    const auto seek = [](void* opaque, int64_t offset, int whence) -> int64_t {
        const int fd = static_cast<DescriptorSource*>(opaque)->fd;
        if (whence & AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
        }
        const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : int64_t(at);
    };
    AVIOContext* pb = source && buffer
                          ? avio_alloc_context(buffer, kBuffer, 0, source, readPacket, nullptr, seek)
                          : nullptr;
    if (!pb) {
        av_free(buffer);
        delete source;
        ::close(fd);
        return AVERROR(ENOMEM);
    }
    ctx->pb = pb;
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    return 0;
}
using CodecPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;

inline std::string avErrorText(int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(text, sizeof text, err);
    return text;
}

}  // namespace avptr
