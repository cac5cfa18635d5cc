// The coded-picture splitter of MPEG video streams: any bytes, fed in uneven pieces, come out as pictures
// that hold every byte up to the last picture once, in order, and group into stretches.
#include <cstring>
#include <vector>

#include "common/ckmpegvideo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    convkit::PictureSplitter splitter;
    std::vector<convkit::CodedPicturePtr> pictures;
    // Piece sizes from the input's own bytes, so that every cut through a start code gets tried.
    for (size_t at = 0, k = 0; at < size; ++k) {
        const size_t piece = std::min<size_t>(size - at, 1 + data[k % size] % 61);
        splitter.feed(data + at, piece, pictures);
        at += piece;
    }
    splitter.finish(pictures);
    size_t offset = 0;
    convkit::StretchBuilder builder(4, size_t(1) << 20);
    convkit::Stretch done;
    long long next = 0;
    auto check = [&](const convkit::Stretch& s) {
        if (s.first != next) __builtin_trap();  // stretches number their pictures without a gap
        next += static_cast<long long>(s.pictures.size());
    };
    for (const auto& p : pictures) {
        if (p->bytes.empty() || offset + p->bytes.size() > size ||
            std::memcmp(data + offset, p->bytes.data(), p->bytes.size()) != 0)
            __builtin_trap();
        offset += p->bytes.size();
        if (builder.add(p, splitter.sequenceHeader(), done)) check(done);
    }
    if (builder.finish(splitter.sequenceHeader(), done)) check(done);
    if (next != static_cast<long long>(pictures.size())) __builtin_trap();
    return 0;
}
