// framescale: resizes the planar 4:2:0 frames <name0>.Y/.U/.V, <name1>... that mpvdecode left, and prepares
// the encoder run:
//   framescale <name%d> <W> <width> <height> <video kbit/s> <audio kbit/s>
// The source size and picture rate come from frames.inf (written by mpvdecode beside the frames). It writes
// the resized frames one after the other into <W>.out and the encoder's parameter file <W>.txt, which
// carries the size, picture rate, frame count and bit rates on to mpvencode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/ckav.h"
#include "common/ckfiles.h"

using namespace convkit;

namespace {

struct Options {
    std::string pattern;
    std::string base;
    int width = 0;
    int height = 0;
    long long videoKbps = 0;
    long long audioKbps = 0;
};

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// True when the file holds exactly `expected` bytes; checked before any buffer is sized from frames.inf.
bool hasSize(const std::string& path, size_t expected) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<unsigned long long>(st.st_size) == expected;
}

bool readWhole(const std::string& path, size_t expected, uint8_t* into) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return false;
    if (std::fread(into, 1, expected, f.get()) != expected) return false;
    return std::fgetc(f.get()) == EOF;  // a longer file is not a frame of this size either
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
    const size_t inSize = yuv420FrameSize(sw, sh), outSize = yuv420FrameSize(opt.width, opt.height);
    const std::string outName = opt.base + ".out";
    Fd out;
    out.fd = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out.fd < 0) return diag.fail(outName, std::string("cannot create: ") + std::strerror(errno)), 1;

    struct Worker {
        SwsPtr sws;
        std::vector<uint8_t> in, out;
    };
    std::vector<Worker> workers(workerCount());
    const bool ok = runParallel(count, static_cast<int>(workers.size()), [&](long long i, int w) {
        Worker& st = workers[w];
        const size_t ySize = static_cast<size_t>(sw) * sh, cSize = (inSize - ySize) / 2;
        for (auto [ext, size] : {std::pair{".Y", ySize}, std::pair{".U", cSize}, std::pair{".V", cSize}})
            if (!hasSize(plane(i, ext), size))
                return diag.fail(frameName(opt.pattern, i) + ext,
                                 "missing, or not a frame of the size in frames.inf");
        st.in.resize(inSize);
        st.out.resize(outSize);
        uint8_t* dst = st.in.data();
        for (auto [ext, size, offset] : {std::tuple{".Y", ySize, size_t{0}}, std::tuple{".U", cSize, ySize},
                                         std::tuple{".V", cSize, ySize + cSize}}) {
            if (!readWhole(plane(i, ext), size, dst + offset))
                return diag.fail(frameName(opt.pattern, i) + ext,
                                 "missing, or not a frame of the size in frames.inf");
        }
        st.sws.reset(sws_getCachedContext(st.sws.release(), sw, sh, AV_PIX_FMT_YUV420P, opt.width, opt.height,
                                          AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!st.sws) return diag.fail(outName, "cannot resize");
        uint8_t *src[4], *dstp[4];
        int srcLines[4], dstLines[4];
        if (av_image_fill_arrays(src, srcLines, st.in.data(), AV_PIX_FMT_YUV420P, sw, sh, 1) < 0 ||
            av_image_fill_arrays(dstp, dstLines, st.out.data(), AV_PIX_FMT_YUV420P, opt.width, opt.height,
                                 1) < 0)
            return diag.fail(outName, "bad picture size");
        const int ret = sws_scale(st.sws.get(), src, srcLines, 0, sh, dstp, dstLines);
        if (ret < 0) return diag.av(outName, ret, "cannot resize"), false;
        const off_t at = static_cast<off_t>(i) * static_cast<off_t>(outSize);
        if (::pwrite(out.fd, st.out.data(), outSize, at) != static_cast<ssize_t>(outSize))
            return diag.fail(outName, std::string("write error: ") + std::strerror(errno));
        return true;
    });
    const bool closed = ::close(out.fd) == 0;
    out.fd = -1;
    if (ok && !closed) diag.fail(outName, std::string("write error: ") + std::strerror(errno));
    if (!ok || !closed) {
        // Half-written frames are of no use to the encoder.
        std::remove(outName.c_str());
        return 1;
    }

    const std::string txt = opt.base + ".txt";
    if (!writeKeyValues(txt, "mpvencode parameters, written by framescale",
                        {{"input", outName},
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
    // MPEG-1 headers hold 12-bit sizes and the bit rate in units of 400 bit/s in 18 bits.
    if (!parseNumber(argv[3], 2, 4095, w) || !parseNumber(argv[4], 2, 4095, h))
        return diag.fail(std::string(argv[3]) + "x" + argv[4], "width and height must be 2 to 4095");
    if (!parseNumber(argv[5], 16, 104000, opt.videoKbps))
        return diag.fail(argv[5], "video bit rate must be 16 to 104000 kbit/s");
    if (!parseNumber(argv[6], 8, 448, opt.audioKbps))
        return diag.fail(argv[6], "audio bit rate must be 8 to 448 kbit/s");
    opt.width = static_cast<int>(w);
    opt.height = static_cast<int>(h);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Diag diag("framescale");
    Options opt;
    if (!parseArgs(diag, argc, argv, opt)) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
