// Splitting an MPEG-1/2 video elementary stream into coded pictures and into stretches that start at an
// intra picture, so that the stretches can be decoded on separate workers. Free of FFmpeg: it only reads
// start codes and a few header bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace convkit {

// One coded picture with the headers that precede it (sequence header, group of pictures, user data).
struct CodedPicture {
    enum Type { Unknown = 0, Intra = 1, Predicted = 2, Bidirectional = 3 };
    std::vector<uint8_t> bytes;
    Type type = Unknown;
    bool startsWithSequenceHeader = false;
};
using CodedPicturePtr = std::shared_ptr<const CodedPicture>;

// Cuts a byte stream into coded pictures as it arrives. It also tells whether the stream can be decoded
// in independent stretches with the same result as one decoder from the start: only frame pictures of types
// I, P and B, and every sequence header (with its extensions) alike, so that nothing a decoder carries from
// picture to picture lies outside the reference pictures. Anything else makes the stream unsplittable.
class PictureSplitter {
public:
    // Appends the pictures completed by these bytes to `out`.
    void feed(const uint8_t* data, size_t size, std::vector<CodedPicturePtr>& out);
    // The last picture, at the end of the stream.
    void finish(std::vector<CodedPicturePtr>& out);
    bool splittable() const { return m_splittable; }
    // Bytes held for the picture being gathered: grows without end in a stream without start codes.
    size_t pendingBytes() const { return m_pending.size() - m_begin; }
    // The first sequence header with its extensions, to put before a stretch that starts without one.
    const std::vector<uint8_t>& sequenceHeader() const { return m_sequenceHeader; }

private:
    void cutAt(size_t end, std::vector<CodedPicturePtr>& out);
    void inspect(CodedPicture& picture);

    std::vector<uint8_t> m_pending;  // bytes of the picture being gathered, from m_begin on
    size_t m_begin = 0;
    size_t m_scanned = 0;  // start codes before this offset are known
    bool m_pictureSeen = false;
    bool m_splittable = true;
    std::vector<uint8_t> m_sequenceHeader;
};

// Groups coded pictures into stretches that each start at an intra picture and hold at least a given number
// of pictures (the last may hold fewer). A stretch carries what a fresh decoder must see first to decode it
// as a decoder running from the start of the stream would: the reference pictures of the stretch before
// from its last intra picture on, after a sequence header. The decoder's first `warmup.size()` pictures out
// are then those references, and the next `pictures.size()` are this stretch's, in display order.
struct Stretch {
    long long first = 0;  // display index of its first picture
    std::vector<CodedPicturePtr> warmup;
    std::vector<CodedPicturePtr> pictures;
};

class StretchBuilder {
public:
    StretchBuilder(size_t minPictures, size_t maxBytes) : m_minPictures(minPictures), m_maxBytes(maxBytes) {}
    // Adds a picture; a stretch completed by it is moved to `done` and true returned.
    bool add(const CodedPicturePtr& picture, const std::vector<uint8_t>& sequenceHeader, Stretch& done);
    // The stretch being gathered, at the end of the stream; false when it is empty.
    bool finish(const std::vector<uint8_t>& sequenceHeader, Stretch& done);
    // True once a stretch grew past maxBytes without an intra picture to end it: memory would grow with
    // the length of the movie.
    bool overgrown() const { return m_overgrown; }

private:
    void start(const std::vector<uint8_t>& sequenceHeader);

    const size_t m_minPictures;
    const size_t m_maxBytes;
    Stretch m_current;
    size_t m_bytes = 0;
    bool m_hasIntra = false;
    std::vector<CodedPicturePtr> m_references;  // of the current stretch, from its last intra picture
    long long m_next = 0;
    bool m_overgrown = false;
};

}  // namespace convkit
