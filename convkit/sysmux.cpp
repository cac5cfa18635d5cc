// sysmux: multiplexes an MPEG-1 video elementary stream, with or without a Layer II audio stream, into an
// MPEG-1 system stream:
//   sysmux <audio.mp2> <video.m1v> <output.mpg>
//   sysmux <video.m1v> <output.mpg>
// Elementary streams carry no time stamps. The video's come from the picture rate and each picture's
// temporal reference (its place within its group of pictures); the audio's from its sample count. Both
// start together. The picture shown last always carries its own time stamp, so that players read the
// movie's whole length.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ckav.h"
#include "common/ckstage.h"

using namespace convkit;

namespace {

struct Options {
    std::string audio;  // empty: no audio
    std::string video;
    std::string output;
};

// Display index of the picture in a packet of an MPEG video elementary stream, from the group-of-pictures
// start and the picture's temporal reference.
class PictureOrder {
public:
    long long displayIndex(const AVPacket* pkt) {
        long long display = m_decoded;
        const uint8_t* d = pkt->data;
        for (int i = 0; i + 5 < pkt->size; ++i) {
            if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1) continue;
            if (d[i + 3] == 0xb8) {
                m_gopBase = m_decoded;
            } else if (d[i + 3] == 0x00) {
                display = m_gopBase + ((d[i + 4] << 2) | (d[i + 5] >> 6));
                break;
            }
        }
        ++m_decoded;
        return display;
    }

private:
    long long m_decoded = 0;
    long long m_gopBase = 0;
};

// The system stream's pack size: the muxer's own, set here because the padding below depends on it.
constexpr int kPackBytes = 2048;

// Decode position of the picture shown last. The muxer stamps a packet with the time of the first picture
// that starts in it, so a picture that starts in the same packet as the one before it goes unstamped; when
// that is the last one shown, players take the movie's end from an earlier picture.
bool findLastShown(const Diag& diag, const std::string& path, long long& position) {
    InputPtr in = openInput(diag, path);
    if (!in) return false;
    const int index = findStream(diag, path, in.get(), AVMEDIA_TYPE_VIDEO);
    PacketPtr pkt = makePacket();
    if (index < 0) return false;
    if (!pkt) return diag.av(path, AVERROR(ENOMEM)), false;
    PictureOrder order;
    long long decoded = 0, latest = -1;
    position = 0;
    for (;;) {
        const int ret = av_read_frame(in.get(), pkt.get());
        if (ret == AVERROR_EOF) return true;
        if (ret < 0) return diag.av(path, ret, "read error"), false;
        if (pkt->stream_index == index && pkt->size > 0) {
            const long long shown = order.displayIndex(pkt.get());
            if (shown >= latest) {
                latest = shown;
                position = decoded;
            }
            ++decoded;
        }
        av_packet_unref(pkt.get());
    }
}

// Zero bytes may stand before any start code of a video stream. Filling the picture decoded just before the
// last one shown to a whole pack keeps the two from starting in one packet, so the last one gets its own
// stamp; it costs at most one pack per movie.
bool padToPack(const Diag& diag, const std::string& path, AVPacket* pkt) {
    if (pkt->size >= kPackBytes) return true;
    const int old = pkt->size;
    const int ret = av_grow_packet(pkt, kPackBytes - old);
    if (ret < 0) return diag.av(path, ret), false;
    std::memset(pkt->data + old, 0, static_cast<size_t>(kPackBytes - old));
    return true;
}

struct Input {
    std::string path;
    InputPtr fmt;
    AVStream* in = nullptr;
    AVStream* out = nullptr;
    PacketPtr pending;
    bool done = false;
    long long count = 0;  // packets read
};

bool openStream(const Diag& diag, Input& input, AVMediaType type, AVFormatContext* out) {
    input.fmt = openInput(diag, input.path);
    if (!input.fmt) return false;
    const int index = findStream(diag, input.path, input.fmt.get(), type);
    if (index < 0) return false;
    input.in = input.fmt->streams[index];
    const AVCodecID want = type == AVMEDIA_TYPE_VIDEO ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MP2;
    if (input.in->codecpar->codec_id != want &&
        !(type == AVMEDIA_TYPE_AUDIO && input.in->codecpar->codec_id == AV_CODEC_ID_MP1))
        return diag.fail(input.path, std::string("expected ") + avcodec_get_name(want) + ", found " +
                                         avcodec_get_name(input.in->codecpar->codec_id));
    input.out = avformat_new_stream(out, nullptr);
    input.pending = makePacket();
    if (!input.out || !input.pending) return diag.av(input.path, AVERROR(ENOMEM)), false;
    const int ret = avcodec_parameters_copy(input.out->codecpar, input.in->codecpar);
    if (ret < 0) return diag.av(input.path, ret), false;
    input.out->codecpar->codec_tag = 0;
    return true;
}

// Reads the next packet of the input's stream into `pending`; sets done at the end.
bool readNext(const Diag& diag, Input& input) {
    for (;;) {
        av_packet_unref(input.pending.get());
        const int ret = av_read_frame(input.fmt.get(), input.pending.get());
        if (ret == AVERROR_EOF) {
            input.done = true;
            return true;
        }
        if (ret < 0) return diag.av(input.path, ret, "read error"), false;
        if (input.pending->stream_index == input.in->index && input.pending->size > 0) {
            ++input.count;
            return true;
        }
    }
}

int run(const Diag& diag, const Options& opt) {
    long long lastShown = 0;
    if (!findLastShown(diag, opt.video, lastShown)) return 1;
    StagedFile file;
    if (!file.open(opt.output)) return diag.fail(opt.output, file.error()), 1;
    OutputPtr out = openOutput(diag, opt.output, "mpeg");
    if (!out) return 1;
    out->packet_size = kPackBytes;
    Input video, audio;
    video.path = opt.video;
    audio.path = opt.audio;
    if (!openStream(diag, video, AVMEDIA_TYPE_VIDEO, out.get())) return 1;
    if (!opt.audio.empty() && !openStream(diag, audio, AVMEDIA_TYPE_AUDIO, out.get())) return 1;

    AVRational rate = video.in->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = video.in->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return diag.fail(opt.video, "no picture rate"), 1;
    const AVRational frameTb = av_inv_q(rate);
    if (!writeHeader(diag, out.get(), file)) return 1;

    // Pictures are stamped one picture later than their display index so that decode stamps stay below them;
    // the audio is delayed by the same picture to start with the first one shown.
    PictureOrder order;
    long long samples = 0;
    const int sampleRate = audio.in ? audio.in->codecpar->sample_rate : 0;
    const int frameSamples =
        audio.in && audio.in->codecpar->frame_size > 0 ? audio.in->codecpar->frame_size : 1152;
    if (audio.in && sampleRate <= 0) return diag.fail(opt.audio, "no sample rate"), 1;
    const AVRational audioTb{1, sampleRate > 0 ? sampleRate : 1};
    const long long audioLead = audio.in ? av_rescale_q(1, frameTb, audioTb) : 0;

    bool ok = readNext(diag, video) && (!audio.in || readNext(diag, audio));
    if (ok && video.done) ok = diag.fail(opt.video, "no pictures");
    while (ok && !(video.done && (!audio.in || audio.done))) {
        // The input whose next packet is due first goes next.
        const bool takeVideo =
            !audio.in || audio.done ||
            (!video.done && av_compare_ts(video.count - 1, frameTb, samples + audioLead, audioTb) <= 0);
        Input& src = takeVideo ? video : audio;
        AVPacket* pkt = src.pending.get();
        AVRational tb = frameTb;
        if (takeVideo) {
            if (video.count == lastShown && !padToPack(diag, opt.video, pkt)) {
                ok = false;
                break;
            }
            pkt->pts = order.displayIndex(pkt) + 1;
            pkt->dts = video.count - 1;
            pkt->duration = 1;
        } else {
            tb = audioTb;
            pkt->pts = pkt->dts = samples + audioLead;
            pkt->duration = frameSamples;
            samples += frameSamples;
        }
        av_packet_rescale_ts(pkt, tb, src.out->time_base);
        pkt->stream_index = src.out->index;
        pkt->pos = -1;
        const int ret = av_interleaved_write_frame(out.get(), pkt);
        if (ret < 0)
            ok = file.ok() ? diag.av(opt.output, ret, "write error") >= 0
                           : diag.fail(opt.output, file.error());
        ok = ok && readNext(diag, src);
    }
    ok = ok && writeTrailer(diag, out.get(), file);
    out.reset();
    if (!ok || !file.commit()) return ok && diag.fail(opt.output, file.error()), 1;
    std::printf("sysmux: %s: %lld pictures%s\n", opt.output.c_str(), video.count,
                audio.in ? (", " + std::to_string(audio.count) + " audio frames").c_str() : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    av_log_set_level(AV_LOG_ERROR);
    avptr::limitMediaAllocations();
    const Diag diag("sysmux");
    if (argc != 3 && argc != 4) return diag.fail("usage", "sysmux [<audio.mp2>] <video.m1v> <output.mpg>"), 2;
    const Options opt =
        argc == 4 ? Options{argv[1], argv[2], argv[3]} : Options{std::string(), argv[1], argv[2]};
    if (!outputIsNotInput("sysmux", opt.output, {opt.audio, opt.video})) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
