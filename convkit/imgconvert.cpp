// imgconvert: converts the pictures a wildcard pattern names (matched case-insensitively in the current
// folder) between 24-bit TGA and 24-bit BMP, keeping each name and changing only the extension.
//   imgconvert [-Q] -w <pattern> [-o]    TGA to BMP
//   imgconvert [-Q] -a <pattern> [-o]    BMP to TGA
// -o replaces existing outputs; without it an existing output is kept. -Q prints nothing but errors.
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "common/ckdiag.h"
#include "common/ckfiles.h"
#include "common/ckimage.h"
#include "common/ckstage.h"

using namespace convkit;

namespace {

enum class Direction { None, TgaToBmp, BmpToTga };

struct Options {
    Direction direction = Direction::None;
    bool overwrite = false;
    bool quiet = false;
    std::string pattern;
};

bool isRegular(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string outputName(const std::string& input, Direction dir) {
    const size_t dot = input.rfind('.');
    const size_t slash = input.rfind('/');
    const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                 ? input
                                 : input.substr(0, dot);
    return stem + (dir == Direction::TgaToBmp ? ".bmp" : ".tga");
}

int run(const Diag& diag, const Options& opt) {
    const size_t slash = opt.pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : opt.pattern.substr(0, slash);
    const std::string prefix = slash == std::string::npos ? std::string() : folder + "/";
    // Every match is converted or refused by name: a match skipped in silence would be a gap in the
    // numbered pictures that nobody is told of.
    const std::vector<std::string> inputs =
        matchEntries(folder, slash == std::string::npos ? opt.pattern : opt.pattern.substr(slash + 1));
    if (inputs.empty()) return diag.fail(opt.pattern, "no file matches"), 1;

    // Names are compared as the window program compares them: "F0.BMP" is the output "f0.bmp".
    const FolderIndex existing(folder);
    std::atomic<long long> converted{0}, kept{0};
    // Each worker keeps its file buffer and picture from one file to the next.
    struct Worker {
        PictureReader reader;
        Image img;
    };
    std::vector<Worker> workers(static_cast<size_t>(workerCount()));
    const bool ok = runParallel(
        static_cast<long long>(inputs.size()), static_cast<int>(workers.size()), [&](long long i, int w) {
            const std::string& name = inputs[static_cast<size_t>(i)];
            // Opened once and judged on the descriptor; both ways of converting read that file.
            filesafe::InputFile in;
            std::string err;
            switch (openRegular(prefix + name, in, err)) {
                case filesafe::ReadError::None:
                    break;
                case filesafe::ReadError::NotRegular:
                    return diag.fail(prefix + name, "not a regular file, not converted");
                default:
                    return diag.fail(prefix + name, err);
            }
            std::string outName = outputName(name, opt.direction);
            const std::string present = existing.resolve(outName);
            if (!present.empty()) {
                // Only a picture is kept as converted already: anything else of its name stands in its place.
                if (!isRegular(prefix + present))
                    return diag.fail(prefix + present, "not a regular file, not replaced");
                if (!opt.overwrite) {
                    ++kept;
                    return true;
                }
                outName = present;
            }
            if (toLower(outName) == toLower(name) || sameFile(prefix + outName, prefix + name))
                return diag.fail(prefix + name, "input and output are the same file, not replaced");
            // Most pictures need only a new header: their pixels are copied file to file.
            if (convertPlainPicture(in, prefix + outName, opt.direction == Direction::TgaToBmp, err)) {
                if (!err.empty()) return diag.fail(prefix + outName, err);
                ++converted;
                return true;
            }
            PictureReader& reader = workers[static_cast<size_t>(w)].reader;
            Image& img = workers[static_cast<size_t>(w)].img;
            err = opt.direction == Direction::TgaToBmp ? reader.readTga(in, img) : reader.readBmp(in, img);
            if (!err.empty()) return diag.fail(prefix + name, err);
            err = opt.direction == Direction::TgaToBmp ? writeBmp(prefix + outName, img)
                                                       : writeTga(prefix + outName, img);
            if (!err.empty()) return diag.fail(prefix + outName, err);
            ++converted;
            return true;
        });
    if (!opt.quiet)
        std::printf("imgconvert: %lld converted, %lld existing kept\n", converted.load(), kept.load());
    return ok ? 0 : 1;
}

bool parseArgs(const Diag& diag, int argc, char** argv, Options& opt) {
    CommandLine cl;
    std::string unknown;
    if (!splitCommandLine(argc, argv, {"-w", "-a", "-o", "-Q"}, {}, cl, unknown))
        return diag.fail(unknown, "unknown option");
    if (cl.arguments.size() != 1 || cl.has("-w") == cl.has("-a"))
        return diag.fail("usage", "imgconvert [-Q] -w|-a <pattern> [-o]");
    opt.direction = cl.has("-w") ? Direction::TgaToBmp : Direction::BmpToTga;
    opt.overwrite = cl.has("-o");
    opt.quiet = cl.has("-Q");
    opt.pattern = cl.arguments[0];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    const Diag diag("imgconvert");
    Options opt;
    if (!parseArgs(diag, argc, argv, opt)) return 2;
    return diag.guard([&] { return run(diag, opt); });
}
