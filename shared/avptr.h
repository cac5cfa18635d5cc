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

#include <memory>
#include <string>

namespace avptr {

// The largest single allocation the media libraries may make in our programs: a header field of a small
// crafted file (a WAV tag chunk claiming 2 GB) must not take the machine's memory, while a 16384 x 16384
// picture in 4:2:0 still fits.
inline constexpr size_t kMaxMediaAllocation = size_t(512) << 20;
inline void limitMediaAllocations() {
    av_max_alloc(kMaxMediaAllocation);
}

struct FormatInputCloser {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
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
