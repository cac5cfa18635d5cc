// The file layer's reads in the tools' words.
#include "ckstage.h"

#include <unistd.h>

#include <cstdio>

namespace convkit {

namespace {

// Missing and Unreadable both read "cannot open: <why>", TooLarge puts the reason in parentheses,
// and any other kind, such as NotRegular, passes the layer's reason through unchanged.
std::string readReason(filesafe::ReadError error, const std::string& why) {
    switch (error) {
        case filesafe::ReadError::Missing:
        case filesafe::ReadError::Unreadable:
            return "cannot open: " + why;
        case filesafe::ReadError::TooLarge:
            return "too large (" + why + ")";
        default:
            return why;
    }
}

}  // namespace

int openRegular(const std::string& path, std::string& err) {
    filesafe::InputFile in;
    // On success the descriptor is released from the local InputFile, so the caller owns and
    // closes it; any failure gives -1.
    return openRegular(path, in, err) == filesafe::ReadError::None ? in.release() : -1;
}

filesafe::ReadError openRegular(const std::string& path, filesafe::InputFile& in, std::string& err) {
    std::string why;
    const filesafe::ReadError error = in.open(path, &why);
    if (error != filesafe::ReadError::None) err = readReason(error, why);
    return error;
}

bool readOpenedFile(filesafe::InputFile& in, size_t maxBytes, std::vector<uint8_t>& data, std::string& err) {
    // Rewinds to offset 0 first, so a file already read, or read from, is read whole again; a
    // failed seek is reported as Unreadable with errno's reason.
    if (in.isOpen() && ::lseek(in.fd(), 0, SEEK_SET) != 0)
        return err = readReason(filesafe::ReadError::Unreadable, filesafe::systemReason(errno)), false;
    std::string why;
    const filesafe::ReadError error = in.readAll(maxBytes, &data, &why);
    if (error != filesafe::ReadError::None) return err = readReason(error, why), false;
    return true;
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& err) {
    std::string why;
    const filesafe::ReadError error = filesafe::readRegular(path, maxBytes, &data, &why);
    if (error != filesafe::ReadError::None) return err = readReason(error, why), false;
    return true;
}

bool outputIsNotInput(const char* tool, const std::string& output, const std::vector<std::string>& inputs) {
    // Empty input names are skipped; the first input that is the same file as the output ends the
    // loop after one line on stderr.
    for (const std::string& input : inputs) {
        if (input.empty() || !sameFile(output, input)) continue;
        std::fprintf(stderr, "%s: %s: is also an input (%s), not replaced\n", tool, output.c_str(),
                     input.c_str());
        return false;
    }
    return true;
}

}  // namespace convkit
