// streamsplit: copies one stream of an MPEG system or program stream, named by its stream id
// (0xe0.. video, 0xc0.. audio), into an elementary stream file:
//   streamsplit <movie> <id> <output>
// For other containers the id's kind and position (0xe1: the second video stream) choose the stream.
// A movie without that stream gets no output file and a message.
#include <cstdio>
#include <string>

#include "common/ckav.h"
#include "common/ckfiles.h"
#include "common/ckstage.h"

using namespace convkit;

namespace {

struct Options {
    std::string input;
    int streamId = 0;
    std::string output;
};

int findById(AVFormatContext* in, int id) {
    const bool programStream = std::string(in->iformat->name) == "mpeg";
    const AVMediaType type = id >= 0xe0 ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    const int position = id & (type == AVMEDIA_TYPE_VIDEO ? 0x0f : 0x1f);
    int seen = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        if (programStream) {
            if ((st->id & 0xff) == id && (st->id & ~0xff) == 0x100) return static_cast<int>(i);
        } else if (st->codecpar->codec_type == type && seen++ == position) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int run(const Diag& diag, const Options& opt) {
    InputPtr in = openInput(diag, opt.input);
    if (!in) return 1;
    const int index = findById(in.get(), opt.streamId);
    if (index < 0) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%02x", opt.streamId);
        std::remove(opt.output.c_str());  // a stale file from an earlier movie must not pass for this one's
        return diag.fail(opt.input, std::string("no stream ") + id), 1;
    }
    StagedFile out;
    if (!out.open(opt.output)) return diag.fail(opt.output, out.error()), 1;
    PacketPtr pkt = makePacket();
    if (!pkt) return diag.av(opt.input, AVERROR(ENOMEM)), 1;
    long long bytes = 0, packets = 0;
    bool ok = true;
    for (;;) {
        const int ret = av_read_frame(in.get(), pkt.get());
        if (ret == AVERROR_EOF) break;
        if (ret < 0) {
            // A stream cut short must not pass for the whole one: nothing is left, not even a stale file.
            out.discard();
            std::remove(opt.output.c_str());
            return diag.av(opt.input, ret, "read error"), 1;
        }
        if (pkt->stream_index == index && pkt->size > 0) {
            ok = out.write(pkt->data, static_cast<size_t>(pkt->size));
            bytes += pkt->size;
            ++packets;
        }
        av_packet_unref(pkt.get());
        if (!ok) break;
    }
    if (!ok) return diag.fail(opt.output, out.error()), 1;
    if (bytes == 0) {
        out.discard();
        std::remove(opt.output.c_str());
        return diag.fail(opt.input, "the stream holds no data"), 1;
    }
    if (!out.commit()) return diag.fail(opt.output, out.error()), 1;
    std::printf("streamsplit: %s: stream 0x%02x, %lld packets, %lld bytes\n", opt.input.c_str(), opt.streamId,
                packets, bytes);
    return 0;
}

bool parseArgs(const Diag& diag, int argc, char** argv, Options& opt) {
    if (argc != 4) return diag.fail("usage", "streamsplit <movie> <stream id> <output>");
    opt.input = argv[1];
    opt.output = argv[3];
    const std::string id = argv[2];
    char* end = nullptr;
    const long v = std::strtol(id.c_str(), &end, 0);
    if (id.empty() || *end != '\0' || v < 0xc0 || v > 0xef)
        return diag.fail(id, "stream id must be 0xc0 to 0xdf (audio) or 0xe0 to 0xef (video)");
    opt.streamId = static_cast<int>(v);
    return outputIsNotInput("streamsplit", opt.output, {opt.input});
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    av_log_set_level(AV_LOG_ERROR);
    avptr::limitMediaAllocations();
    const Diag diag("streamsplit");
    Options opt;
    if (!parseArgs(diag, argc, argv, opt)) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
