// The conversion tools' side files: frames.inf, the encoder parameter file and the control file, all
// "key=value" text, read with every limit on sizes and rates they carry.
#include "common/ckfiles.h"
#include "fuzzkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzkit::writeInput("frames.inf", data, size);
    convkit::FrameInfo info;
    std::string err;
    if (convkit::readFrameInfo(path, info, err) && (info.width <= 0 || info.height <= 0 || info.rateNum <= 0))
        __builtin_trap();  // a record that passed must be usable
    convkit::KeyValues kv;
    if (convkit::readKeyValues(path, kv, err)) {
        for (const char* key : {"width", "height", "frames", "rate_num", "gop_size", "video_kbps"}) {
            long long value = 0;
            if (convkit::numberIn(kv, key, 1, 4095, value, err) && (value < 1 || value > 4095))
                __builtin_trap();  // a number that passed must lie in its range
        }
    }
    return 0;
}
