// mpvencode: encodes the resized frames framescale prepared into an MPEG-1 video elementary stream at the
// size, picture rate and constant bit rate its parameter file gives:
//   mpvencode <W.txt> <output.m1v>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/ckav.h"
#include "common/ckfiles.h"
#include "common/cklimits.h"

using namespace convkit;

namespace {

struct Options {
    std::string params;
    std::string output;
};

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int run(const Diag& diag, const Options& opt) {
    KeyValues kv;
    std::string err;
    if (!readKeyValues(opt.params, kv, err)) return diag.fail(opt.params, err), 1;
    // Every number is checked in 64 bits before it is narrowed or multiplied.
    const long long width = numberOr(kv, "width", 0), height = numberOr(kv, "height", 0);
    const long long rateNum = numberOr(kv, "rate_num", 0), rateDen = numberOr(kv, "rate_den", 0);
    const long long kbps = numberOr(kv, "video_kbps", 0);
    const long long frames = numberOr(kv, "frames", 0);
    const std::string input = kv.count("input") ? folderOf(opt.params) + kv["input"] : std::string();
    if (width < 1 || height < 1 || rateNum <= 0 || rateDen <= 0 || kbps <= 0 || frames <= 0 || input.empty())
        return diag.fail(opt.params, "incomplete encoder parameters"), 1;
    if (!pictureSizeOk(width, height))
        return diag.fail(opt.params, "picture size " + std::to_string(width) + "x" + std::to_string(height) +
                                         " is out of range"),
               1;
    if (!pictureRateOk(rateNum, rateDen))
        return diag.fail(opt.params, pictureRateProblem(rateNum, rateDen)), 1;
    if (kbps > 1000000) return diag.fail(opt.params, "video bit rate is out of range"), 1;
    VideoEncoderSettings s;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    s.frameRate = AVRational{static_cast<int>(rateNum), static_cast<int>(rateDen)};
    s.bitRate = kbps * 1000;

    const size_t frameSize = yuv420FrameSize(s.width, s.height);
    size_t total = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(input.c_str(), "rb"), &std::fclose);
    struct stat st {};
    if (!in || fstat(fileno(in.get()), &st) != 0) return diag.fail(input, "cannot open"), 1;
    if (!checkedMul(frameSize, static_cast<size_t>(frames), total) ||
        static_cast<size_t>(st.st_size) != total)
        return diag.fail(input, "does not hold the frames the parameter file announces"), 1;

    FramePool pool;
    if (!pool.init(s.width, s.height, AV_PIX_FMT_YUV420P, 1) || pool.frameBytes() != frameSize)
        return diag.av(input, AVERROR(ENOMEM)), 1;
    long long position = 0;  // index of the frame the file position stands at
    const bool ok = encodeMpeg1File(diag, opt.output, s, frames, [&](long long index) -> FramePtr {
        if (index != position &&
            fseeko(in.get(), static_cast<off_t>(index) * static_cast<off_t>(frameSize), SEEK_SET) != 0) {
            diag.fail(input, "cannot read");
            return nullptr;
        }
        // Read straight into the picture the encoder gets: the file holds the planes as the pool lays them.
        FramePtr f = pool.get();
        if (!f) {
            diag.av(input, AVERROR(ENOMEM));
            return nullptr;
        }
        if (std::fread(FramePool::bytes(f.get()), 1, frameSize, in.get()) != frameSize) {
            diag.fail(input, "cannot read");
            return nullptr;
        }
        position = index + 1;
        return f;
    });
    if (!ok) return 1;
    std::printf("mpvencode: %s: %lld frames %dx%d at %lld kbit/s\n", opt.output.c_str(), frames, s.width,
                s.height, s.bitRate / 1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    const Diag diag("mpvencode");
    if (argc != 3) return diag.fail("usage", "mpvencode <parameter file> <output.m1v>"), 2;
    return diag.guard([&] { return run(diag, Options{argv[1], argv[2]}); });
}
