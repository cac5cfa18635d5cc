// mpvencode: encodes frames into an MPEG-1 video elementary stream at the size, picture rate and constant bit
// rate its parameter file gives:
//   mpvencode <W.txt> <output.m1v>
// The parameter file names the frames either as the planar frame files mpvdecode left ("planes", with their
// size), which are resized on worker threads ahead of the encoder, or as one file of frames already at the
// output size, one after the other ("input").
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/ckav.h"
#include "common/ckfiles.h"
#include "common/cklimits.h"
#include "common/ckstage.h"
#include "shared/outputlimits.h"

using namespace convkit;

namespace {

struct Options {
    std::string params;
    std::string output;
};

// Keeps the trailing slash so a name can be appended directly, e.g. "jobs/W.txt" gives "jobs/" and
// "W.txt" gives "".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool encodeFrameFile(const Diag& diag, const std::string& input, const VideoEncoderSettings& s,
                     long long frames, const std::string& output);
bool encodePlanes(const Diag& diag, const std::string& params, KeyValues& kv, const VideoEncoderSettings& s,
                  long long frames, const std::string& output);

// Reads and checks the parameter file, then encodes either one file of packed frames ("input") or
// numbered plane files ("planes"); when both keys are present, planes wins.
int run(const Diag& diag, const Options& opt) {
    KeyValues kv;
    std::string err;
    if (!readKeyValues(opt.params, kv, err)) return diag.fail(opt.params, err), 1;
    // Every number is checked in 64 bits before it is narrowed or multiplied.
    long long width = 0, height = 0, rateNum = 0, rateDen = 0, kbps = 0, frames = 0;
    // Each key must be present and within its range; the first one that fails gives the error
    // reported.
    if (!numberIn(kv, "width", 1, kMaxImageSide, width, err) ||
        !numberIn(kv, "height", 1, kMaxImageSide, height, err) ||
        !numberIn(kv, "rate_num", 1, kMaxRateTerm, rateNum, err) ||
        !numberIn(kv, "rate_den", 1, kMaxRateTerm, rateDen, err) ||
        !numberIn(kv, "video_kbps", outputlimits::kMinVideoKbps, outputlimits::kMaxVideoKbps, kbps, err) ||
        !numberIn(kv, "frames", 1, kMaxNumber, frames, err))
        return diag.fail(opt.params, err), 1;
    // The input file is taken relative to the parameter file's folder; planes is kept as written
    // and joined to that folder later, in encodePlanes and the check below.
    const std::string input = kv.count("input") ? folderOf(opt.params) + kv["input"] : std::string();
    const std::string planes = kv.count("planes") ? kv["planes"] : std::string();
    if (input.empty() && planes.empty()) return diag.fail(opt.params, "incomplete encoder parameters"), 1;
    if (!pictureSizeOk(width, height))
        return diag.fail(opt.params, "picture size " + std::to_string(width) + "x" + std::to_string(height) +
                                         " is out of range"),
               1;
    if (!pictureRateOk(rateNum, rateDen))
        return diag.fail(opt.params, pictureRateProblem(rateNum, rateDen)), 1;
    // The input is empty in planes mode; the output must be neither the parameter file nor the
    // frame file.
    if (!outputIsNotInput("mpvencode", opt.output, {opt.params, input})) return 1;
    // Refuses an output whose name would match one of the plane files the pattern names, since
    // encoding would overwrite a frame still to be read.
    if (!planes.empty() && isFrameName(folderOf(opt.params) + planes, {".Y", ".U", ".V"}, opt.output))
        return diag.fail(opt.output, "is also an input (a frame of " + planes + "), not replaced"), 1;
    VideoEncoderSettings s;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    s.frameRate = AVRational{static_cast<int>(rateNum), static_cast<int>(rateDen)};
    // Safe in 64 bits since kbps was bounded by the video limit above.
    s.bitRate = kbps * 1000;
    const bool ok = planes.empty() ? encodeFrameFile(diag, input, s, frames, opt.output)
                                   : encodePlanes(diag, opt.params, kv, s, frames, opt.output);
    if (!ok) return 1;
    std::printf("mpvencode: %s: %lld frames %dx%d at %lld kbit/s\n", opt.output.c_str(), frames, s.width,
                s.height, s.bitRate / 1000);
    return 0;
}

// The file must hold exactly frames whole pictures at the output size: with 352x288 4:2:0 frames
// of 152064 bytes and frames=10, its size must be 1520640 bytes, no more and no less; checkedMul
// refuses a product that overflows size_t.
bool encodeFrameFile(const Diag& diag, const std::string& input, const VideoEncoderSettings& s,
                     long long frames, const std::string& output) {
    const size_t frameSize = yuv420FrameSize(s.width, s.height);
    size_t total = 0;
    std::string err;
    const FileDescriptor in(openRegular(input, err));
    struct stat st {};
    if (in.fd < 0) return diag.fail(input, err);
    if (fstat(in.fd, &st) != 0) return diag.fail(input, "cannot open");
    if (!checkedMul(frameSize, static_cast<size_t>(frames), total) ||
        static_cast<size_t>(st.st_size) != total)
        return diag.fail(input, "does not hold the frames the parameter file announces");

    // The pool's frame size must equal the packed frame size, so a pooled frame's bytes line up
    // with one frame in the file and can be read into directly.
    FramePool pool;
    if (!pool.init(s.width, s.height, AV_PIX_FMT_YUV420P, 1) || pool.frameBytes() != frameSize)
        return diag.av(input, AVERROR(ENOMEM)), false;
    const int fd = in.fd;
    // The callback gets a frame index and a worker number; pread reads at an explicit offset
    // without moving a shared file position, so reads of different frames need no ordering among
    // themselves.
    return encodeMpeg1File(diag, output, s, frames, workerCount(), [&](long long index, int) -> FramePtr {
        // Read straight into the picture the encoder gets: the file holds the planes as the pool lays them.
        FramePtr f = pool.get();
        if (!f) {
            diag.av(input, AVERROR(ENOMEM));
            return nullptr;
        }
        // The index is widened to off_t before multiplying, so large offsets do not overflow int
        // arithmetic.
        const off_t at = static_cast<off_t>(index) * static_cast<off_t>(frameSize);
        // A short read, such as a file truncated after the size check, counts as a failure.
        if (pread(fd, FramePool::bytes(f.get()), frameSize, at) != static_cast<ssize_t>(frameSize)) {
            diag.fail(input, "cannot read");
            return nullptr;
        }
        return f;
    });
}

// Reads frame n's three plane files and resizes the picture into a pooled frame, one state per worker.
class PlaneLoader {
public:
    // An empty folder means the current directory, so the folder index is built on ".", while
    // names are still prefixed with the empty folder.
    PlaneLoader(const Diag& diag, const std::string& folder, const std::string& pattern, int sourceWidth,
                int sourceHeight, int width, int height, int workers)
        : m_diag(diag),
          m_folder(folder),
          m_index(folder.empty() ? "." : folder),
          m_pattern(pattern),
          m_sw(sourceWidth),
          m_sh(sourceHeight),
          m_width(width),
          m_height(height),
          m_state(static_cast<size_t>(workers)) {}

    bool init() { return m_pool.init(m_width, m_height, AV_PIX_FMT_YUV420P, 32); }

    // Each worker uses its own buffer and scaler, so different workers can load different frames
    // at once.
    FramePtr load(long long index, int worker) {
        WorkerState& st = m_state[static_cast<size_t>(worker)];
        st.planes.resize(yuv420FrameSize(m_sw, m_sh));
        uint8_t* src[4] = {nullptr};
        int lines[4] = {0};
        const std::string base = frameName(m_pattern, index);
        // With alignment 1 the three plane pointers sit packed one after another in the buffer,
        // the same layout as the plane files.
        if (av_image_fill_arrays(src, lines, st.planes.data(), AV_PIX_FMT_YUV420P, m_sw, m_sh, 1) < 0)
            return m_diag.fail(base, "bad picture size"), nullptr;
        const size_t ySize = static_cast<size_t>(m_sw) * m_sh;
        // The chroma size is what remains after luma, split in two: 352x288 gives 101376 luma
        // bytes and 25344 per chroma plane.
        const size_t cSize = (st.planes.size() - ySize) / 2;
        const struct {
            const char* ext;
            uint8_t* into;
            size_t size;
        } parts[] = {{".Y", src[0], ySize}, {".U", src[1], cSize}, {".V", src[2], cSize}};
        for (const auto& part : parts) {
            // Names go through the folder index; an empty result means no such plane file,
            // reported as missing.
            const std::string name = m_index.resolve(base + part.ext);
            std::string err;
            if (name.empty() || !readExactly(m_folder + name, part.into, part.size, err))
                return m_diag.fail(base + part.ext, name.empty() ? "missing" : err), nullptr;
        }
        // Resizes from the source size to the output size into a frame taken from the pool.
        return m_pool.scaled(m_diag, base, st.sws, src, lines, m_sw, m_sh, AV_PIX_FMT_YUV420P);
    }

private:
    struct WorkerState {
        std::vector<uint8_t> planes;
        SwsPtr sws;
    };

    const Diag& m_diag;
    const std::string m_folder;
    const FolderIndex m_index;
    const std::string m_pattern;
    const int m_sw;
    const int m_sh;
    const int m_width;
    const int m_height;
    std::vector<WorkerState> m_state;
    FramePool m_pool;
};

// The source size is read only in planes mode, checked like the output size, and the pattern must
// contain one %d for frameName to number files.
bool encodePlanes(const Diag& diag, const std::string& params, KeyValues& kv, const VideoEncoderSettings& s,
                  long long frames, const std::string& output) {
    long long sw = 0, sh = 0;
    std::string err;
    if (!numberIn(kv, "source_width", 1, kMaxImageSide, sw, err) ||
        !numberIn(kv, "source_height", 1, kMaxImageSide, sh, err))
        return diag.fail(params, err);
    if (!pictureSizeOk(sw, sh))
        return diag.fail(params,
                         "frame size " + std::to_string(sw) + "x" + std::to_string(sh) + " is out of range");
    if (!validFramePattern(kv["planes"])) return diag.fail(params, "the frame name needs one %d");
    const int workers = workerCount();
    PlaneLoader loader(diag, folderOf(params), kv["planes"], static_cast<int>(sw), static_cast<int>(sh),
                       s.width, s.height, workers);
    if (!loader.init()) return diag.av(params, AVERROR(ENOMEM)), false;
    return encodeMpeg1File(diag, output, s, frames, workers,
                           [&](long long i, int w) { return loader.load(i, w); });
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    av_log_set_level(AV_LOG_ERROR);
    avptr::limitMediaAllocations();
    const Diag diag("mpvencode");
    if (argc != 3) return diag.fail("usage", "mpvencode <parameter file> <output.m1v>"), 2;
    return diag.guard([&] { return run(diag, Options{argv[1], argv[2]}); });
}
