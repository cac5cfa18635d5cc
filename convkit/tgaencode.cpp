// tgaencode: encodes numbered TGA pictures into an MPEG-1 video elementary stream:
//   tgaencode [-v<level>] [-t0] <control file> <name%d.tga> <output.m1v>
// The control file (ipb.ctl) holds the group-of-pictures layout and the quality. The picture count and rate
// are those mpvdecode recorded in frames.inf when it wrote the pictures; when that file records other frames
// or is not there, the pictures numbered up to the highest one there are taken at the rate of the movie
// copy vfsrc.mpg in the current folder, and 25 pictures per second failing both.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/ckav.h"
#include "common/ckfiles.h"
#include "common/ckimage.h"
#include "common/ckstage.h"
#include "shared/outputlimits.h"

using namespace convkit;

namespace {

constexpr const char* kMovieCopy = "vfsrc.mpg";

struct Options {
    std::string control;
    std::string pattern;
    std::string output;
    int verbosity = 0;
};

bool readControl(const Diag& diag, const std::string& path, VideoEncoderSettings& s) {
    KeyValues kv;
    std::string err;
    if (!readKeyValues(path, kv, err)) return diag.fail(path, err);
    long long gop = s.gopSize, bFrames = s.bFrames, qscale = s.qscale, kbps = 0;
    if (!numberIn(kv, "gop_size", 1, 300, gop, err) || !numberIn(kv, "b_frames", 0, 4, bFrames, err) ||
        !numberIn(kv, "qscale", 1, 31, qscale, err) ||
        !numberIn(kv, "bit_rate", 0, outputlimits::kMaxVideoKbps, kbps, err))
        return diag.fail(path, err);
    if (bFrames >= gop)
        return diag.fail(
            path, "b_frames=" + std::to_string(bFrames) + " must be below gop_size=" + std::to_string(gop));
    s.gopSize = static_cast<int>(gop);
    s.bFrames = static_cast<int>(bFrames);
    s.qscale = static_cast<int>(qscale);
    s.bitRate = kbps * 1000;
    return true;
}

// The picture rate when frames.inf does not record these pictures: the movie copy's, else 25.
AVRational movieCopyRate(const Diag& diag, const FolderIndex& folder) {
    if (const std::string copy = folder.resolve(kMovieCopy); !copy.empty()) {
        InputPtr in = openInput(diag, copy);
        const int v = in ? av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
        if (v >= 0)
            for (AVRational r : {in->streams[v]->r_frame_rate, in->streams[v]->avg_frame_rate})
                if (r.num > 0 && r.den > 0) return r;
    }
    diag.note(kFrameInfoFile, "no picture rate recorded; using 25 pictures per second");
    return AVRational{25, 1};
}

// The pictures to encode and their rate. When frames.inf records these pictures, its count and rate are
// theirs; otherwise (it records the planes of a later decode, or is not there) the pictures are those
// numbered from 0 to the highest there, at the movie copy's rate. Either way a picture missing inside the
// count is a gap, refused with its name, never the movie's end. A damaged record is not replaced by a
// guess: the movie would change its length. False after the reason was reported.
bool findPictures(const Diag& diag, const Options& opt, const FolderIndex& folder,
                  std::vector<std::string>& names, AVRational& rate) {
    FrameInfo info;
    std::string err;
    const std::string infoFile = folder.resolve(kFrameInfoFile);
    if (!infoFile.empty() && !readFrameInfo(infoFile, info, err)) return diag.fail(infoFile, err);
    const bool recorded = !infoFile.empty() && info.describes(kPictureFrames, opt.pattern);
    const long long count = recorded ? info.frames : folder.highestFrame(opt.pattern, "") + 1;
    if (count <= 0) return diag.fail(frameName(opt.pattern, 0), "no pictures");
    for (long long i = 0; i < count; ++i) {
        const std::string name = folder.resolve(frameName(opt.pattern, i));
        if (name.empty())
            return diag.fail(frameName(opt.pattern, i),
                             "missing: picture " + std::to_string(i) + " of the " + std::to_string(count) +
                                 (recorded ? " in frames.inf" : " numbered from 0"));
        names.push_back(name);
    }
    rate = recorded ? AVRational{info.rateNum, info.rateDen} : movieCopyRate(diag, folder);
    return true;
}

// Reads the numbered pictures and converts them to the encoder's format, one worker state per thread.
class PictureLoader {
public:
    PictureLoader(const Diag& diag, const std::vector<std::string>& names, int width, int height, int workers)
        : m_diag(diag),
          m_names(names),
          m_width(width),
          m_height(height),
          m_state(static_cast<size_t>(workers)) {}

    bool init() { return m_pool.init(m_width, m_height, AV_PIX_FMT_YUV420P, 32); }

    FramePtr load(long long index, int worker) {
        WorkerState& st = m_state[static_cast<size_t>(worker)];
        const std::string& name = m_names[static_cast<size_t>(index)];
        Image& img = st.img;
        const std::string err = st.reader.readImage(name, img);
        if (!err.empty()) return m_diag.fail(name, err), nullptr;
        // An edited picture of another size is fitted to the first one's.
        const uint8_t* src[4] = {img.row(img.height - 1), nullptr, nullptr, nullptr};  // top row first
        const int srcStride[4] = {-img.width * 3, 0, 0, 0};
        return m_pool.scaled(m_diag, name, st.sws, src, srcStride, img.width, img.height, AV_PIX_FMT_BGR24);
    }

private:
    // What a worker keeps from one picture to the next.
    struct WorkerState {
        PictureReader reader;
        Image img;
        SwsPtr sws;
    };

    const Diag& m_diag;
    const std::vector<std::string>& m_names;
    const int m_width;
    const int m_height;
    std::vector<WorkerState> m_state;
    FramePool m_pool;
};

int run(const Diag& diag, const Options& opt) {
    const FolderIndex folder(".");
    const std::string control = folder.resolve(opt.control);
    VideoEncoderSettings s;
    if (!readControl(diag, control.empty() ? opt.control : control, s)) return 1;
    std::vector<std::string> names;
    AVRational rate{0, 1};
    if (!findPictures(diag, opt, folder, names, rate)) return 1;
    std::vector<std::string> inputs = names;
    for (const char* side : {opt.control.c_str(), control.c_str(), kFrameInfoFile, kMovieCopy})
        inputs.push_back(side);
    if (!outputIsNotInput("tgaencode", opt.output, inputs)) return 1;
    if (isFrameName(opt.pattern, {""}, opt.output))
        return diag.fail(opt.output, "is also an input (a picture of " + opt.pattern + "), not replaced"), 1;
    Image first;
    if (const std::string err = readImage(names[0], first); !err.empty()) return diag.fail(names[0], err), 1;
    s.width = first.width;
    s.height = first.height;
    s.frameRate = rate;
    const int workers = workerCount();
    PictureLoader loader(diag, names, s.width, s.height, workers);
    if (!loader.init()) return diag.av(opt.output, AVERROR(ENOMEM)), 1;
    const long long count = static_cast<long long>(names.size());
    if (!encodeMpeg1File(diag, opt.output, s, count, workers,
                         [&](long long i, int w) { return loader.load(i, w); }))
        return 1;
    if (opt.verbosity > 0)
        std::printf("tgaencode: %s: %zu pictures %dx%d at %d/%d per second\n", opt.output.c_str(),
                    names.size(), s.width, s.height, s.frameRate.num, s.frameRate.den);
    return 0;
}

bool parseArgs(const Diag& diag, int argc, char** argv, Options& opt) {
    CommandLine cl;
    std::string unknown;
    // -t0: MPEG-1 is the only stream type written; -v<n>: verbosity.
    std::vector<std::string> flags{"-t0"};
    for (char level = '0'; level <= '9'; ++level) flags.push_back(std::string("-v") + level);
    if (!splitCommandLine(argc, argv, flags, {}, cl, unknown)) return diag.fail(unknown, "unknown option");
    if (cl.arguments.size() != 3)
        return diag.fail("usage", "tgaencode [-v<n>] [-t0] <control file> <name%d.tga> <output.m1v>");
    for (const auto& [option, value] : cl.options)
        if (option[1] == 'v') opt.verbosity = option[2] - '0';
    opt.control = cl.arguments[0];
    opt.pattern = cl.arguments[1];
    opt.output = cl.arguments[2];
    if (!validFramePattern(opt.pattern)) return diag.fail(opt.pattern, "the picture name needs one %d");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    av_log_set_level(AV_LOG_ERROR);
    avptr::limitMediaAllocations();
    const Diag diag("tgaencode");
    Options opt;
    if (!parseArgs(diag, argc, argv, opt)) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
