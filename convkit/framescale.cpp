// framescale: prepares the encoder run that resizes the planar 4:2:0 frames <name0>.Y/.U/.V, <name1>... that
// mpvdecode left:
//   framescale <name%d> <W> <width> <height> <video kbit/s> <audio kbit/s>
// The source size and picture rate come from frames.inf (written by mpvdecode beside the frames). It checks
// that every frame is there at that size and writes the encoder's parameter file <W>.txt, which carries the
// frames' name and size, the output size, picture rate, frame count and bit rates on to mpvencode.
// mpvencode resizes each frame as it reads it, on worker threads ahead of the encoder: resized frames
// written out in between would cost a pass over the disk and a file as large as the movie's pictures.
#include <sys/stat.h>

#include <cstdio>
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

// True when the file holds exactly `expected` bytes.
bool hasSize(const std::string& path, size_t expected) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<unsigned long long>(st.st_size) == expected;
}

int run(const Diag& diag, const Options& opt) {
    FrameInfo info;
    std::string err;
    if (!readFrameInfo(kFrameInfoFile, info, err)) return diag.fail(kFrameInfoFile, err), 1;
    const FolderIndex folder(".");
    auto plane = [&](long long i, const char* ext) {
        return folder.resolve(frameName(opt.pattern, i) + ext);
    };
    long long count = 0;
    while (!plane(count, ".Y").empty() && !plane(count, ".U").empty() && !plane(count, ".V").empty()) ++count;
    if (count == 0) return diag.fail(frameName(opt.pattern, 0) + ".Y", "no frames"), 1;

    const int sw = info.width, sh = info.height;
    const size_t ySize = static_cast<size_t>(sw) * sh, cSize = (yuv420FrameSize(sw, sh) - ySize) / 2;
    for (long long i = 0; i < count; ++i)
        for (auto [ext, size] : {std::pair{".Y", ySize}, std::pair{".U", cSize}, std::pair{".V", cSize}})
            if (!hasSize(plane(i, ext), size))
                return diag.fail(frameName(opt.pattern, i) + ext,
                                 "missing, or not a frame of the size in frames.inf"),
                       1;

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
