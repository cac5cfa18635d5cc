// Coded pictures and stretches of an MPEG-1/2 video elementary stream.
#include "ckmpegvideo.h"

#include <algorithm>

namespace convkit {

namespace {

constexpr uint8_t kPictureCode = 0x00;
constexpr uint8_t kLastSliceCode = 0xaf;
constexpr uint8_t kSequenceHeaderCode = 0xb3;
constexpr uint8_t kExtensionCode = 0xb5;
constexpr uint8_t kGroupCode = 0xb8;

// Extensions that change how later pictures decode beyond their references, or need a second layer.
bool statefulExtension(int id) {
    return id == 3 /* quant matrices */ || id == 5 /* sequence scalable */ ||
           id == 9 /* spatial scalable */ || id == 10 /* temporal scalable */;
}
constexpr int kPictureCodingExtension = 8;
constexpr int kFramePicture = 3;

// Offset of the next start code prefix 00 00 01 at or after `from` whose code byte lies before `end`; `end`
// when there is none. Skips ahead by three bytes where no prefix can end.
size_t nextStartCode(const uint8_t* b, size_t from, size_t end) {
    size_t i = from;
    while (i + 3 < end) {
        if (b[i + 2] > 1) {
            i += 3;
        } else if (b[i + 1] != 0) {
            i += 2;
        } else if (b[i] != 0 || b[i + 2] != 1) {
            ++i;
        } else {
            return i;
        }
    }
    return end;
}

bool startsUnit(uint8_t code) {
    return code == kSequenceHeaderCode || code == kGroupCode || code == kPictureCode;
}

}  // namespace

void PictureSplitter::feed(const uint8_t* data, size_t size, std::vector<CodedPicturePtr>& out) {
    m_pending.insert(m_pending.end(), data, data + size);
    const uint8_t* b = m_pending.data();
    const size_t end = m_pending.size();
    size_t i = std::max(m_scanned, m_begin);
    for (;;) {
        const size_t at = nextStartCode(b, i, end);
        if (at == end) break;
        const uint8_t code = b[at + 3];
        if (startsUnit(code) && m_pictureSeen) {
            cutAt(at, out);
            m_pictureSeen = false;
        }
        if (code == kPictureCode) m_pictureSeen = true;
        i = at + 4;
    }
    // A prefix may straddle the end: the last three bytes are looked at again with the next bytes.
    m_scanned = end >= 3 ? std::max(i, end - 3) : 0;
    if (m_begin > 0 && m_begin >= m_pending.size() / 2) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<ptrdiff_t>(m_begin));
        m_scanned -= std::min(m_scanned, m_begin);
        m_begin = 0;
    }
}

void PictureSplitter::finish(std::vector<CodedPicturePtr>& out) {
    // Headers after the last picture decode to nothing.
    if (m_pictureSeen) cutAt(m_pending.size(), out);
    m_pending.clear();
    m_begin = m_scanned = 0;
    m_pictureSeen = false;
}

void PictureSplitter::cutAt(size_t end, std::vector<CodedPicturePtr>& out) {
    auto picture = std::make_shared<CodedPicture>();
    picture->bytes.assign(m_pending.begin() + static_cast<ptrdiff_t>(m_begin),
                          m_pending.begin() + static_cast<ptrdiff_t>(end));
    m_begin = end;
    inspect(*picture);
    out.push_back(std::move(picture));
}

// Reads the headers before the first slice: picture type and structure, and whether anything makes the
// stream unsplittable.
void PictureSplitter::inspect(CodedPicture& picture) {
    const uint8_t* b = picture.bytes.data();
    const size_t end = picture.bytes.size();
    size_t sequenceStart = end;
    bool first = true, afterPicture = false;
    for (size_t at = nextStartCode(b, 0, end); at < end; at = nextStartCode(b, at + 4, end)) {
        const uint8_t code = b[at + 3];
        if (sequenceStart < end && (code == kGroupCode || code == kPictureCode)) {
            const std::vector<uint8_t> header(b + sequenceStart, b + at);
            if (m_sequenceHeader.empty())
                m_sequenceHeader = header;
            else if (header != m_sequenceHeader)
                m_splittable = false;
            sequenceStart = end;
        }
        if (code == kSequenceHeaderCode) {
            sequenceStart = at;
            if (first) picture.startsWithSequenceHeader = true;
        } else if (code == kPictureCode) {
            if (at + 5 >= end) break;
            const int type = (b[at + 5] >> 3) & 7;
            if (type >= CodedPicture::Intra && type <= CodedPicture::Bidirectional)
                picture.type = static_cast<CodedPicture::Type>(type);
            afterPicture = true;
        } else if (code == kExtensionCode) {
            if (at + 4 >= end) break;
            const int id = b[at + 4] >> 4;
            if (statefulExtension(id)) m_splittable = false;
            if (afterPicture && id == kPictureCodingExtension &&
                (at + 6 >= end || (b[at + 6] & 3) != kFramePicture))
                m_splittable = false;
        } else if (code >= 0x01 && code <= kLastSliceCode) {
            break;
        }
        first = false;
    }
    if (picture.type == CodedPicture::Unknown) m_splittable = false;
}

void StretchBuilder::start(const std::vector<uint8_t>& sequenceHeader) {
    Stretch next;
    next.first = m_next;
    next.warmup = std::move(m_references);
    if (!next.warmup.empty() && !next.warmup.front()->startsWithSequenceHeader) {
        auto withHeader = std::make_shared<CodedPicture>(*next.warmup.front());
        withHeader->bytes.insert(withHeader->bytes.begin(), sequenceHeader.begin(), sequenceHeader.end());
        withHeader->startsWithSequenceHeader = true;
        next.warmup.front() = std::move(withHeader);
    }
    m_current = std::move(next);
    m_references.clear();
    m_bytes = 0;
    m_hasIntra = false;
}

bool StretchBuilder::add(const CodedPicturePtr& picture, const std::vector<uint8_t>& sequenceHeader,
                         Stretch& done) {
    bool completed = false;
    if (picture->type == CodedPicture::Intra && m_hasIntra && m_current.pictures.size() >= m_minPictures) {
        done = std::move(m_current);
        m_next = done.first + static_cast<long long>(done.pictures.size());
        start(sequenceHeader);
        completed = true;
    }
    if (picture->type == CodedPicture::Intra) {
        m_hasIntra = true;
        m_references.clear();  // what follows refers back to this picture at most
    }
    if (m_hasIntra && picture->type != CodedPicture::Bidirectional) m_references.push_back(picture);
    m_current.pictures.push_back(picture);
    m_bytes += picture->bytes.size();
    if (m_bytes > m_maxBytes) m_overgrown = true;
    return completed;
}

bool StretchBuilder::finish(const std::vector<uint8_t>& sequenceHeader, Stretch& done) {
    if (m_current.pictures.empty()) return false;
    done = std::move(m_current);
    m_next = done.first + static_cast<long long>(done.pictures.size());
    start(sequenceHeader);
    return true;
}

}  // namespace convkit
