// vexel's run: copy the input through ScrambleByte into "temp", and delete the input only once "temp" is
// completely written and closed, so a failure never loses the only copy of the data.
#include "scrambler/scramble.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace vexel {
namespace {

const char* const kUsageLine = "need to input source.mpg~~";
constexpr size_t kChunkSize = 64 * 1024;  // the output is the same as byte-at-a-time, only faster

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }  // error paths only; see closeWritten
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// False when either is missing.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// Closes a written file and tells whether every byte reached it: buffered data can still fail on flush,
// and a full disk can still show on sync.
bool closeWritten(FilePtr file) {
    std::FILE* f = file.release();
    bool ok = std::fflush(f) == 0;
    if (ok && fsync(fileno(f)) != 0 && errno != EINVAL) ok = false;  // EINVAL: a file that cannot be synced
    return std::fclose(f) == 0 && ok;
}

// Scrambles input into temp; false after the first failed read or write, with the message printed.
bool copyScrambled(std::FILE* input, const std::string& inputPath, std::FILE* temp,
                   const std::string& tempPath, std::ostream& out) {
    std::vector<unsigned char> buffer(kChunkSize);
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), input);
        for (size_t i = 0; i < n; ++i) buffer[i] = ScrambleByte(buffer[i]);
        if (n > 0 && std::fwrite(buffer.data(), 1, n, temp) != n) {
            out << "Couldn't write " << tempPath << '\n';
            return false;
        }
        if (n < buffer.size()) {
            if (!std::ferror(input)) return true;
            out << "Couldn't read " << inputPath << '\n';
            return false;
        }
    }
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, const Files& files) {
    if (args.size() != 1) {
        out << kUsageLine << '\n';
        return kUsage;
    }
    const std::string& inputPath = args[0];

    FilePtr input(isFolder(inputPath) ? nullptr : std::fopen(inputPath.c_str(), "rb"));
    if (!input) out << "Couldn't open " << inputPath << '\n';
    // Creating "temp" over the input itself would empty the input before it is read.
    FilePtr temp(sameFile(inputPath, files.tempPath) ? nullptr : std::fopen(files.tempPath.c_str(), "wb"));
    if (!temp) out << "Couldn't create " << files.tempPath << '\n';
    if (!input || !temp) return kOpenFailed;

    if (!copyScrambled(input.get(), inputPath, temp.get(), files.tempPath, out)) return kCopyFailed;
    input.reset();  // only read from: nothing of it can be lost on close
    if (!closeWritten(std::move(temp))) {
        out << "Couldn't write " << files.tempPath << '\n';
        return kCopyFailed;
    }

    const bool removed = files.removeFile ? files.removeFile(inputPath) : std::remove(inputPath.c_str()) == 0;
    return removed ? kDone : kDeleteFailed;
}

}  // namespace vexel
