// Decoding an MPEG-1/2 video stream on several decoders at once, one stretch of pictures each (see
// ckmpegvideo.h), for the same pictures a single decoder gives in a fraction of the time.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ckav.h"
#include "ckmpegvideo.h"

namespace convkit {

// Takes a picture with its display index; called from several worker threads at once, each with its
// worker number (0 .. workers-1). Returns false after reporting a failure of its own.
using IndexedFrameSink = std::function<bool(int worker, const AVFrame* frame, long long index)>;

class StretchDecoder {
public:
    enum class Outcome {
        Done,          // every picture went to the sink
        Unsplittable,  // not a stream this can decode alike, or damaged: decode it from the start instead
        Failed,        // the sink failed (and reported why)
    };

    explicit StretchDecoder(int workers);
    // True for MPEG-1/2 video with workers to share it; run() may then have read the input, so a decode
    // after anything but Done opens it again.
    static bool suits(const AVStream* stream, int workers);
    Outcome run(AVFormatContext* in, int streamIndex, const IndexedFrameSink& sink);

    long long frames() const { return m_frames; }
    // The highest display index handed to the sink, -1 when none: what a fresh decode must clear after it.
    long long highestIndex() const { return m_highest; }
    // The picture rate from the stream's sequence header; valid after Done.
    AVRational frameRate() const { return m_frameRate; }

private:
    struct Worker {
        CodecPtr ctx;
        FramePtr frame;
        PacketPtr packet;
    };
    enum class StretchResult { Ok, Mismatch, SinkFailed };
    bool openWorkers(const AVStream* stream);
    StretchResult decodeStretch(Worker& w, int worker, const Stretch& s, const IndexedFrameSink& sink);

    const int m_workers;
    std::vector<Worker> m_decoders;
    std::mutex m_mutex;
    long long m_frames = 0;
    long long m_highest = -1;
    AVRational m_frameRate{0, 1};
};

}  // namespace convkit
