// The TGA and BMP readers the tools share: whatever the header claims, no read past the data and no
// allocation beyond what the file can fill.
#include "common/ckimage.h"
#include "fuzzkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzkit::writeInput("picture", data, size);
    convkit::Image img;
    for (auto read : {&convkit::readImage, &convkit::readTga, &convkit::readBmp}) {
        img = convkit::Image();
        if (read(path, img).empty() && (img.bgr.size() != static_cast<size_t>(img.width) * img.height * 3 ||
                                        static_cast<size_t>(img.width) * img.height > 128 * size))
            __builtin_trap();  // a picture larger than its file can describe
    }
    return 0;
}
