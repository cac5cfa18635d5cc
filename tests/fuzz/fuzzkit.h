// Helpers of the fuzz targets: the parsers that take a path get the input as a file of their own.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

namespace fuzzkit {

constexpr char kScratchPrefix[] = "orvane-fuzz-";

// A folder younger than this is left alone even when nobody holds it: its run may be about to lock it.
constexpr time_t kLeftoverAge = 60;

// The scratch folders live in memory, so they must not outlast their run: each is removed when its run
// ends, and one whose run was killed is removed by a later run. A run holds a lock on its folder for as
// long as it lives; the kernel drops it however the run ends, so a folder nobody holds is a leftover.
inline void removeLeftovers(const std::string& base) {
    const time_t now = time(nullptr);
    DIR* dir = opendir(base.c_str());
    if (!dir) return;
    while (const dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, kScratchPrefix, sizeof kScratchPrefix - 1) != 0) continue;
        const std::string path = base + "/" + e->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
            st.st_mtime > now - kLeftoverAge)
            continue;
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);  // removed while locked: a run that makes it waits
        }
        close(fd);
    }
    closedir(dir);
}

// The folder of this run, locked for as long as the process lives.
struct Scratch {
    std::string path;
    int lock = -1;
};

inline Scratch makeScratch(const std::string& base) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string pattern = base + "/" + kScratchPrefix + "XXXXXX";
        if (!mkdtemp(pattern.data())) return {};
        const int fd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;  // taken for a leftover by another run between the two calls
        struct stat held {
        }, named{};
        // Locked, and still the folder of that name: another run that took it for a leftover is done.
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && stat(pattern.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return {pattern, fd};
        close(fd);
    }
    return {};
}

// A private folder made once per process, for the files the inputs are written to; removed at exit.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        removeLeftovers(base);
        static Scratch scratch = makeScratch(base);
        if (scratch.path.empty()) return base;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch.path, ec);
        });
        return scratch.path;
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
