// Replays fuzz inputs without libFuzzer: every file named on the command line, or found in a folder named
// there, goes through the target once. make test runs it over each target's corpus, which keeps every input
// that ever made a target fail.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr rlim_t kDataLimit = rlim_t(512) << 20;

void collect(const std::string& path, std::vector<std::string>& files) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        files.push_back(path);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir))
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) collect(path + "/" + n, files);
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        out.insert(out.end(), chunk, chunk + got);
    std::fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
#if !defined(ORVANE_SANITIZE)
    // An input that makes a parser allocate far beyond what it holds fails here, as it fails a fuzzing
    // run; sanitizer builds keep their own account and reserve more address space than this.
    const rlimit limit{kDataLimit, kDataLimit};
    setrlimit(RLIMIT_DATA, &limit);
#endif
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) collect(argv[i], files);
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    std::vector<uint8_t> data;
    for (const std::string& f : files) {
        if (!readFile(f, data)) {
            std::fprintf(stderr, "replay: %s: cannot read\n", f.c_str());
            return 1;
        }
        std::fprintf(stderr, "replay: %s\n", f.c_str());
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::printf("replay: %zu inputs\n", files.size());
    return 0;
}
