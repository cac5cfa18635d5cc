// FFmpeg plumbing shared by the conversion tools: owning pointers, error reports, decoding and encoding
// helpers.
#pragma once

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "ckdiag.h"
#include "shared/avptr.h"

namespace convkit {

using avptr::avErrorText;

struct FormatOutputCloser {
    void operator()(AVFormatContext* p) const;  // closes the file too
};

using avptr::CodecPtr;
using avptr::FifoPtr;
using avptr::FramePtr;
using avptr::InputPtr;
using avptr::PacketPtr;
using avptr::SwrPtr;
using avptr::SwsPtr;
using OutputPtr = std::unique_ptr<AVFormatContext, FormatOutputCloser>;

FramePtr makeFrame();
PacketPtr makePacket();

// Opens a media file and reads its stream information. An empty or unrecognised file is refused.
InputPtr openInput(const Diag& diag, const std::string& path);

class StagedFile;

// Creates an output container of the given muxer; writeHeader then writes it into a staged file (its
// target names the file in messages), writeTrailer finishes it, and the caller commits the file.
OutputPtr openOutput(const Diag& diag, const std::string& path, const char* muxer);
bool writeHeader(const Diag& diag, AVFormatContext* out, StagedFile& file);
bool writeTrailer(const Diag& diag, AVFormatContext* out, StagedFile& file);

// One decoder fed with the packets of one stream. Frames come out through the callback in display order;
// the callback returns false to stop (its own error was already reported).
using FrameSink = std::function<bool(AVFrame*)>;

class StreamDecoder {
public:
    bool open(const Diag& diag, const std::string& file, const AVStream* stream);
    // A null packet flushes the decoder.
    bool decode(const AVPacket* pkt, const FrameSink& sink);
    AVCodecContext* context() const { return m_ctx.get(); }
    // True when at least one frame came out.
    bool producedFrames() const { return m_frames > 0; }
    // Packets the decoder refused and frames it had to patch up: a damaged or cut stream.
    long long damage() const { return m_damage; }
    void noteDamage() { ++m_damage; }

private:
    const Diag* m_diag = nullptr;
    std::string m_file;
    CodecPtr m_ctx;
    FramePtr m_frame;
    long long m_frames = 0;
    long long m_damage = 0;
};

// Reads every packet of the file and hands the packets of the given stream to the decoder, then flushes it.
// Damaged stretches are skipped as a player would and counted in the decoder's damage().
bool decodeStream(const Diag& diag, const std::string& file, AVFormatContext* in, int streamIndex,
                  StreamDecoder& decoder, const FrameSink& sink);

// Reports damage the decoder met; true when there was none. Tools keep what they could decode (a cut
// movie still gives its pictures up to the cut) and exit non-zero.
bool reportDamage(const Diag& diag, const std::string& file, const StreamDecoder& decoder);

// Picks the best stream of a type; reports when there is none.
int findStream(const Diag& diag, const std::string& file, AVFormatContext* in, AVMediaType type);

// Sends one frame (or null to flush) and hands every finished packet to the sink.
using PacketSink = std::function<bool(AVPacket*)>;
bool encodeFrame(const Diag& diag, const std::string& file, AVCodecContext* enc, const AVFrame* frame,
                 const PacketSink& sink);

// Settings of our MPEG-1 video encoder. bitRate > 0 means constant bit rate; otherwise fixed quantiser
// qscale.
struct VideoEncoderSettings {
    int width = 0;
    int height = 0;
    AVRational frameRate{25, 1};
    long long bitRate = 0;
    int qscale = 3;
    int gopSize = 12;
    int bFrames = 2;
};

// The distance between intra pictures: the settings' own, longer at a low bit rate.
int mpeg1GopSize(const VideoEncoderSettings& s);

// `threads` 0: one per core; the encoder cuts its pictures into as many slices.
CodecPtr openMpeg1Encoder(const Diag& diag, const std::string& file, const VideoEncoderSettings& s,
                          int threads = 0);

// The MPEG-1 frame rate nearest to a rate (MPEG-1 knows only eight). Output frames are then mapped to
// input frames by time, so that a movie keeps its length.
AVRational nearestMpeg1Rate(AVRational rate);

// Number of output frames at rate `out` for `inFrames` frames at rate `in`, and the input frame shown as
// output frame n.
long long conformedFrameCount(long long inFrames, AVRational in, AVRational out);
long long conformedSourceFrame(long long n, AVRational in, AVRational out);

// An MPEG-1 Layer II encoder that takes decoded audio of any layout and rate, resamples it to a rate and
// channel count Layer II supports and emits packets through the sink.
class Mp2Encoder {
public:
    bool open(const Diag& diag, const std::string& file, const AVCodecContext* source, long long bitRate);
    bool push(AVFrame* frame, const PacketSink& sink);  // null frame: drain and flush
    AVCodecContext* context() const { return m_enc.get(); }

private:
    bool encodeFromFifo(bool flush, const PacketSink& sink);
    const Diag* m_diag = nullptr;
    std::string m_file;
    CodecPtr m_enc;
    SwrPtr m_swr;
    FifoPtr m_fifo;
    FramePtr m_frame;
    long long m_nextPts = 0;
};

// A frame's channel layout with a known order: files that only give a channel count get the usual layout
// for it, so that the resampler sees the same layout in every frame.
bool normalizeLayout(const Diag& diag, const std::string& file, AVFrame* frame);
bool defaultLayoutFor(const AVChannelLayout& in, AVChannelLayout& out);

// swr_convert_frame, for the frames of a stream that can change on the way: a damaged stream's frame can
// come out in another layout, sample format or rate than those before it (a scratched header read as a
// frame's), which the converter then takes up instead of failing the whole stream.
int convertSamples(SwrContext* swr, AVFrame* out, const AVFrame* in);

// Why a sound of this rate and channel count cannot be used (unknown, or outside the limits of cklimits.h);
// empty when it can.
std::string soundFormatProblem(int sampleRate, int channels);
// A decoded sound's rate and channel count are known and within the limits; reported when not.
bool audioFormatOk(const Diag& diag, const std::string& file, const AVCodecContext* dec);

// Bit rates Layer II allows, nearest to the requested one (kbit/s).
int nearestMp2BitRate(int kbps);

}  // namespace convkit

namespace convkit {

struct BufferPoolFree {
    void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
};

// Pictures of one size and format whose memory comes back to the pool when the last reference to it goes.
// The encoders hold pictures for reordering and the loaders run ahead, so a fresh buffer a picture would
// be mapped and faulted in again and again. All planes lie in one buffer, rows `align` bytes apart at
// most (align 1: packed, as our raw frame files).
class FramePool {
public:
    bool init(int width, int height, AVPixelFormat format, int align);
    // A frame with the pool's size and format; its pixels are whatever the buffer held. Null on failure.
    FramePtr get();
    // The one buffer behind a frame from get(): planes one after the other.
    static uint8_t* bytes(const AVFrame* frame) { return frame->buf[0]->data; }
    size_t frameBytes() const { return m_bytes; }
    // Converts (and resizes) a picture into a frame of the pool through a scaler the caller keeps (one per
    // thread); null after a reported failure.
    FramePtr scaled(const Diag& diag, const std::string& name, SwsPtr& sws, const uint8_t* const src[4],
                    const int srcStride[4], int srcWidth, int srcHeight, AVPixelFormat srcFormat);

private:
    std::unique_ptr<AVBufferPool, BufferPoolFree> m_pool;
    int m_width = 0;
    int m_height = 0;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    int m_align = 1;
    size_t m_bytes = 0;
};

}  // namespace convkit

namespace convkit {

// Loads pictures ahead of an encoder: a batch at a time on worker threads, the next batch in the background
// while the encoder works through the current one, so that reading and converting pictures overlaps the
// encoding and memory stays at two batches whatever the movie's length. `load(index, worker)` runs on
// several workers at once; whatever state it keeps, it keeps per worker (0 .. workers-1).
class PicturePrefetcher {
public:
    using Load = std::function<FramePtr(long long index, int worker)>;
    PicturePrefetcher(const Diag& diag, const std::string& file, long long count, int workers, Load load);
    ~PicturePrefetcher();
    PicturePrefetcher(const PicturePrefetcher&) = delete;
    PicturePrefetcher& operator=(const PicturePrefetcher&) = delete;
    // A new reference to picture `index`, asked for in non-decreasing order; null when loading it failed
    // (load reported why) or memory ran out (reported against `file`).
    FramePtr get(long long index);

private:
    struct Batch {
        bool ok = false;
        std::map<long long, FramePtr> frames;
    };
    Batch loadBatch(long long first);
    void waitNext();

    const Diag& m_diag;
    const std::string m_file;
    const long long m_count;
    const int m_workers;
    const Load m_load;
    std::map<long long, FramePtr> m_ready;
    std::future<Batch> m_next;
    long long m_nextFirst = -1;
};

// Encodes numbered pictures into an MPEG-1 video elementary stream file. `s.frameRate` is the pictures'
// rate; a rate MPEG-1 cannot carry is replaced by the nearest one it can, repeating or skipping pictures
// so that the movie keeps its length. `load(index, worker)` is asked for pictures on up to `workers`
// threads at once, each with its own worker number. One encoder takes the whole movie, its pictures cut into
// slices encoded on the workers.
bool encodeMpeg1File(const Diag& diag, const std::string& path, VideoEncoderSettings s, long long pictures,
                     int workers, const PicturePrefetcher::Load& load);

}  // namespace convkit
