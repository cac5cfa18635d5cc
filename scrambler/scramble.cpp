// vexel's run: copy the input through ScrambleByte into a staging file beside "temp" (the file layer's),
// put it in place of "temp" only once it is completely written, and delete the input after that, so no
// failure loses the only copy of the data: neither the input nor an earlier "temp" (which may be the
// scrambled copy of a deleted input).
#include "scrambler/scramble.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "filesafe/filesafe.h"

namespace vexel {
namespace {

const char* const kUsageLine = "need to input source.mpg~~";
constexpr size_t kChunkSize = 64 * 1024;  // the output is the same as byte-at-a-time, only faster

// Opens the input for reading when it is a regular file (a link to one counts, as it reads like one), and
// only then: a device, a FIFO or a socket is never read, and so never deleted afterwards. The kind is judged
// on the open descriptor (opened without blocking, so a FIFO never waits for a writer), so the path cannot
// be swapped between the check and the reading.
bool openInput(const std::string& path, filesafe::InputFile* in) {
    return in->open(path) == filesafe::ReadError::None;
}

// What the input's path names when it is about to be deleted.
enum class InputNow { TheFileRead, Gone, AnotherFile };

// The path is deleted, not the file read: a file moved onto the name while the copy was made would be lost
// in its place. So the name is looked at again right before the deletion.
InputNow inputNow(const std::string& path, const filesafe::FileId& read) {
    const std::optional<filesafe::FileId> now = filesafe::idOf(path);
    if (!now) return InputNow::Gone;
    return *now == read ? InputNow::TheFileRead : InputNow::AnotherFile;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Whether "temp" could be written, asked without touching it. A read-only "temp" counts as not creatable,
// as it would when it was written in place.
bool tempCreatable(const std::string& inputPath, const std::string& tempPath) {
    // Replacing the input itself would lose it when the input is deleted at the end.
    if (filesafe::sameFile(inputPath, tempPath) || isFolder(tempPath)) return false;
    if (exists(tempPath) && access(tempPath.c_str(), W_OK) != 0) return false;
    return access(folderOf(tempPath).c_str(), W_OK) == 0;
}

// Scrambles input into temp; false after the first failed read or write, with the message printed.
bool copyScrambled(const filesafe::InputFile& input, const std::string& inputPath, filesafe::StagedFile& temp,
                   const std::string& tempPath, std::ostream& out) {
    std::vector<unsigned char> buffer(kChunkSize);
    for (;;) {
        const ssize_t n = filesafe::sys::calls().read(input.fd(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out << "Couldn't read " << inputPath << '\n';
            return false;
        }
        if (n == 0) return true;
        for (ssize_t i = 0; i < n; ++i) buffer[i] = ScrambleByte(buffer[i]);
        if (!temp.write(buffer.data(), static_cast<size_t>(n))) {
            out << "Couldn't write " << tempPath << '\n';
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

    // The input is opened before anything is created, so a wrong argument leaves every file as it was.
    filesafe::InputFile input;
    const bool inputOk = openInput(inputPath, &input);
    if (!inputOk) out << "Couldn't open " << inputPath << '\n';
    bool tempOk = tempCreatable(inputPath, files.tempPath);
    // "temp" may be the only copy of what an earlier run deleted: it is the user's, and synced before it
    // takes the name.
    filesafe::StagedFile staging(filesafe::Sync::UserFile);
    if (inputOk && tempOk) tempOk = staging.open(files.tempPath);
    if (!tempOk) out << "Couldn't create " << files.tempPath << '\n';
    if (!inputOk || !tempOk) return kOpenFailed;

    if (!copyScrambled(input, inputPath, staging, files.tempPath, out)) return kCopyFailed;
    const filesafe::FileId inputId = input.id();
    input.close();  // only read from: nothing of it can be lost on close
    if (!staging.commit()) {
        out << "Couldn't write " << files.tempPath << '\n';
        return kCopyFailed;
    }

    switch (inputNow(inputPath, inputId)) {
        case InputNow::TheFileRead:
            break;
        case InputNow::Gone:
            return kDeleteFailed;  // nothing left to delete; "temp" holds the copy
        case InputNow::AnotherFile:
            out << "Kept " << inputPath << ": another file took its name while it was scrambled\n";
            return kDeleteFailed;
    }
    const bool removed = files.removeFile ? files.removeFile(inputPath) : std::remove(inputPath.c_str()) == 0;
    return removed ? kDone : kDeleteFailed;
}

}  // namespace vexel
