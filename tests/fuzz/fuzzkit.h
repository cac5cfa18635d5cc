// Helpers of the fuzz targets: the parsers that take a path get the input as a file of their own.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzkit {

// A private folder made once per process, for the files the inputs are written to.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/orvane-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        return std::string(made ? made : base);
    }();
    return dir;
}

// Writes the input to scratchDir()/name and returns the path; the file is replaced by the next input.
inline std::string writeInput(const char* name, const uint8_t* data, size_t size) {
    const std::string path = scratchDir() + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace fuzzkit
