// framescale: prepares the encoder run that resizes the planar 4:2:0 frames <name0>.Y/.U/.V, <name1>... that
// mpvdecode left:
//   framescale <name%d> <W> <width> <height> <video kbit/s> <audio kbit/s>
// The source size, picture rate and frame count come from frames.inf (written by mpvdecode beside the
// frames). It checks that every frame it counts is there, readable and of that size, and writes the encoder's
// parameter file <W>.txt, which carries the frames' name and size, the output size, picture rate, frame count
// and bit rates on to mpvencode. mpvencode resizes each frame as it reads it, on worker threads ahead of the
// encoder: resized frames written out in between would cost a pass over the disk and a file as large as the
// movie's pictures.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/ckdiag.h"
#include "common/ckfiles.h"
#include "common/ckstage.h"
#include "shared/outputlimits.h"

using namespace convkit;
using namespace outputlimits;

namespace {

struct Options {
    std::string pattern;
    std::string base;
    int width = 0;
    int height = 0;
    long long videoKbps = 0;
    long long audioKbps = 0;
};

// Why a plane of a frame cannot be read as one of `expected` bytes; empty when it can.
std::string planeProblem(const std::string& path, size_t expected) {
    if (path.empty()) return "missing";
    // Judged on the file opened, as the encoder will open it: kind and size together.
    filesafe::InputFile in;
    std::string why;
    switch (in.open(path, &why)) {
        case filesafe::ReadError::None:
            break;
        case filesafe::ReadError::Missing:
            return "missing: " + why;
        case filesafe::ReadError::NotRegular:
            return why;
        default:
            return "cannot be read: " + why;
    }
    if (static_cast<unsigned long long>(in.size()) != expected)
        return "holds " + std::to_string(in.size()) + " bytes: not a frame of the size in frames.inf (" +
               std::to_string(expected) + " bytes)";
    return {};
}

int run(const Diag& diag, const Options& opt) {
    FrameInfo info;
    std::string err;
    if (!readFrameInfo(kFrameInfoFile, info, err)) return diag.fail(kFrameInfoFile, err), 1;
    // The decoder's count is the count: a frame missing inside it is a gap, never the movie's end.
    if (!info.describes(kPlaneFrames, opt.pattern))
        return diag.fail(kFrameInfoFile, "holds the count of the " + info.kind + " frames " + info.pattern +
                                             ", not of the planes " + opt.pattern),
               1;
    const long long count = info.frames;
    if (count == 0) return diag.fail(frameName(opt.pattern, 0) + ".Y", "no frames"), 1;

    const FolderIndex folder(".");
    const int sw = info.width, sh = info.height;
    const size_t ySize = static_cast<size_t>(sw) * sh, cSize = (yuv420FrameSize(sw, sh) - ySize) / 2;
    for (long long i = 0; i < count; ++i)
        for (auto [ext, size] : {std::pair{".Y", ySize}, std::pair{".U", cSize}, std::pair{".V", cSize}}) {
            const std::string name = frameName(opt.pattern, i) + ext;
            const std::string problem = planeProblem(folder.resolve(name), size);
            if (!problem.empty())
                return diag.fail(name, problem + " (frame " + std::to_string(i) + " of the " +
                                           std::to_string(count) + " in frames.inf)"),
                       1;
        }

    const std::string txt = opt.base + ".txt";
    if (!outputIsNotInput("framescale", txt, {kFrameInfoFile})) return 1;
    if (isFrameName(opt.pattern, {".Y", ".U", ".V"}, txt))
        return diag.fail(txt, "is also an input (a frame of " + opt.pattern + "), not replaced"), 1;
    if (!writeKeyValues(txt, "mpvencode parameters, written by framescale",
                        {{"planes", opt.pattern},
                         {"source_width", std::to_string(sw)},
                         {"source_height", std::to_string(sh)},
                         {"width", std::to_string(opt.width)},
                         {"height", std::to_string(opt.height)},
                         {"rate_num", std::to_string(info.rateNum)},
                         {"rate_den", std::to_string(info.rateDen)},
                         {"frames", std::to_string(count)},
                         {"video_kbps", std::to_string(opt.videoKbps)},
                         {"audio_kbps", std::to_string(opt.audioKbps)}},
                        err))
        return diag.fail(txt, err), 1;
    std::printf("framescale: %lld frames %dx%d -> %dx%d\n", count, sw, sh, opt.width, opt.height);
    return 0;
}

bool parseArgs(const Diag& diag, int argc, char** argv, Options& opt) {
    if (argc != 7)
        return diag.fail("usage", "framescale <name%d> <W> <width> <height> <video kbit/s> <audio kbit/s>");
    opt.pattern = argv[1];
    opt.base = argv[2];
    if (!validFramePattern(opt.pattern)) return diag.fail(opt.pattern, "the frame name needs one %d");
    long long w = 0, h = 0;
    const std::string side = std::to_string(kMinOutputSide) + " to " + std::to_string(kMaxOutputSide);
    if (!parseNumber(argv[3], kMinOutputSide, kMaxOutputSide, w) ||
        !parseNumber(argv[4], kMinOutputSide, kMaxOutputSide, h))
        return diag.fail(std::string(argv[3]) + "x" + argv[4], "width and height must be " + side);
    if (!parseNumber(argv[5], kMinVideoKbps, kMaxVideoKbps, opt.videoKbps))
        return diag.fail(argv[5], "video bit rate must be " + std::to_string(kMinVideoKbps) + " to " +
                                      std::to_string(kMaxVideoKbps) + " kbit/s");
    if (!parseNumber(argv[6], kMinAudioKbps, kMaxAudioKbps, opt.audioKbps))
        return diag.fail(argv[6], audioKbpsRangeText());
    opt.width = static_cast<int>(w);
    opt.height = static_cast<int>(h);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    const Diag diag("framescale");
    Options opt;
    if (!parseArgs(diag, argc, argv, opt)) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
