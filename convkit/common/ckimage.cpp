// 24-bit TGA and BMP reading and writing.
#include "ckimage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ckfiles.h"
#include "ckstage.h"

namespace convkit {
namespace {

unsigned le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
// The top byte is widened to uint32_t before the shift, so a value of 0x80 or more is not shifted
// into the sign bit of an int.
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(uint8_t* p, unsigned v) {
    p[0] = v & 0xff;
    p[1] = (v >> 8) & 0xff;
}
// Writes the low half first, keeping the little-endian order both headers use.
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xffff);
    put16(p + 2, v >> 16);
}

bool sizeOk(long w, long h) {
    return pictureSizeOk(w, h);
}

}  // namespace

// Fills m_file, which is reused from call to call, and caps it at kMaxPictureFileBytes. Returns an
// empty string, or readWholeFile's reason.
std::string PictureReader::load(const std::string& path) {
    std::string err;
    return readWholeFile(path, kMaxPictureFileBytes, m_file, err) ? std::string() : err;
}

std::string PictureReader::load(filesafe::InputFile& file) {
    std::string err;
    return readOpenedFile(file, kMaxPictureFileBytes, m_file, err) ? std::string() : err;
}

std::string PictureReader::readTga(filesafe::InputFile& file, Image& img) {
    const std::string err = load(file);
    return err.empty() ? parseTga(img) : err;
}

std::string PictureReader::readBmp(filesafe::InputFile& file, Image& img) {
    const std::string err = load(file);
    return err.empty() ? parseBmp(img) : err;
}

// Only BMP has a signature, the two bytes 'BM'. Any other start is handed to the TGA parser, which
// does its own checks.
std::string PictureReader::readImage(const std::string& path, Image& img) {
    if (std::string err = load(path); !err.empty()) return err;
    return m_file.size() >= 2 && m_file[0] == 'B' && m_file[1] == 'M' ? parseBmp(img) : parseTga(img);
}

std::string PictureReader::readTga(const std::string& path, Image& img) {
    const std::string err = load(path);
    return err.empty() ? parseTga(img) : err;
}

std::string PictureReader::readBmp(const std::string& path, Image& img) {
    const std::string err = load(path);
    return err.empty() ? parseBmp(img) : err;
}

// The 18-byte header holds the id length at 0, colour-map type at 1, picture type at 2, width at
// 12, height at 14, bits per pixel at 16 and descriptor at 17. Type 2 is raw and type 10 is
// run-length. Of each pixel only the first three bytes are kept, so the fourth byte of 32-bit
// pixels is dropped.
std::string PictureReader::parseTga(Image& img) const {
    const std::vector<uint8_t>& d = m_file;
    if (d.size() < 18) return d.empty() ? "the file is empty" : "not a TGA picture (too short)";
    const unsigned idLen = d[0], mapType = d[1], type = d[2];
    const int w = static_cast<int>(le16(&d[12])), h = static_cast<int>(le16(&d[14]));
    const unsigned bpp = d[16], desc = d[17];
    if (mapType != 0 || (type != 2 && type != 10)) return "not a true-colour TGA picture";
    if (bpp != 24 && bpp != 32) return "only 24- and 32-bit TGA pictures are supported";
    if (!sizeOk(w, h)) return "bad picture size";
    // In the descriptor, bit 0x10 means right-to-left and bit 0x20 means top-down.
    if (desc & 0x10) return "right-to-left TGA pictures are not supported";
    const size_t px = bpp / 8;
    size_t pos = 18 + idLen;
    const size_t count = static_cast<size_t>(w) * h;
    // The declared picture must fit in the bytes there are before anything is allocated for it: a
    // run-length packet covers at most 128 pixels with at least 1 + px bytes.
    const size_t least = type == 2 ? count * px : (count + 127) / 128 * (1 + px);
    // For example, a 100x100 24-bit run-length picture needs at least 79 packets of 4 bytes, which
    // is 316 bytes, while a raw one needs 30000. Testing d.size() < pos first keeps the
    // subtraction from wrapping.
    if (d.size() < pos || d.size() - pos < least) return "truncated TGA picture";
    // A later error returns with img already resized and partly written.
    img.resize(w, h);
    uint8_t* dst = img.bgr.data();
    if (type == 2) {
        const uint8_t* src = &d[pos];
        if (px == 3)
            std::memcpy(dst, src, count * 3);
        else
            for (size_t i = 0; i < count; ++i) std::memcpy(dst + i * 3, src + i * 4, 3);
    } else {
        size_t i = 0;
        // A packet byte's high bit marks a repeated pixel and its low 7 bits hold the count minus
        // one. Header 0x83 gives 4 copies of the next pixel, and 0x03 gives 4 raw pixels that
        // follow.
        while (i < count) {
            if (pos >= d.size()) return "truncated TGA picture";
            const unsigned hdr = d[pos++];
            const size_t run = (hdr & 0x7f) + 1;
            // A packet running past the last pixel is refused rather than clipped.
            if (i + run > count) return "damaged TGA picture";
            if (hdr & 0x80) {
                if (pos + px > d.size()) return "truncated TGA picture";
                for (size_t k = 0; k < run; ++k) std::memcpy(dst + (i + k) * 3, &d[pos], 3);
                pos += px;
            } else {
                if (pos + run * px > d.size()) return "truncated TGA picture";
                for (size_t k = 0; k < run; ++k) std::memcpy(dst + (i + k) * 3, &d[pos + k * px], 3);
                pos += run * px;
            }
            i += run;
        }
    }
    // Rows are swapped in pairs from the outside in. The middle row of an odd height stays where
    // it is.
    if (desc & 0x20) {  // top-down: turn into our bottom-up order
        std::vector<uint8_t> tmp(static_cast<size_t>(w) * 3);
        for (int y = 0; y < h / 2; ++y) {
            std::memcpy(tmp.data(), img.row(y), tmp.size());
            std::memcpy(img.row(y), img.row(h - 1 - y), tmp.size());
            std::memcpy(img.row(h - 1 - y), tmp.data(), tmp.size());
        }
    }
    return {};
}

namespace {

// Always writes an uncompressed type-2, 24-bit header with a clear descriptor. put16 keeps only
// the low 16 bits of each side.
void tgaHeader(uint8_t (&head)[18], int width, int height) {
    std::memset(head, 0, sizeof head);
    head[2] = 2;
    put16(&head[12], static_cast<unsigned>(width));
    put16(&head[14], static_cast<unsigned>(height));
    head[16] = 24;
    head[17] = 0;  // bottom-left origin, no alpha
}

}  // namespace

std::string writeTga(const std::string& path, const Image& img) {
    uint8_t head[18];
    tgaHeader(head, img.width, img.height);
    const size_t rowBytes = static_cast<size_t>(img.width) * 3;
    return writeRows(path, head, sizeof head, img.bgr.data(), static_cast<ptrdiff_t>(rowBytes), rowBytes,
                     img.height);
}

// Starts at the last row of the top-down buffer and walks back by stride. With height 3 and stride
// 12 the rows are read from top+24, top+12 and top, so the file gets them bottom-up.
std::string writeTga(const std::string& path, int width, int height, const uint8_t* top, ptrdiff_t stride) {
    uint8_t head[18];
    tgaHeader(head, width, height);
    return writeRows(path, head, sizeof head, top + (height - 1) * stride, -stride,
                     static_cast<size_t>(width) * 3, height);
}

// The fields read are the pixel offset at 10, info size at 14, width at 18, signed height at 22,
// bits per pixel at 28 and compression at 30. A negative height marks top-down rows.
std::string PictureReader::parseBmp(Image& img) const {
    const std::vector<uint8_t>& d = m_file;
    if (d.empty()) return "the file is empty";
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return "not a BMP picture";
    const uint32_t offset = le32(&d[10]), infoSize = le32(&d[14]);
    if (infoSize < 40) return "unsupported BMP header";
    const int32_t w = static_cast<int32_t>(le32(&d[18])), hRaw = static_cast<int32_t>(le32(&d[22]));
    const unsigned bpp = le16(&d[28]);
    const uint32_t compression = le32(&d[30]);
    const bool topDown = hRaw < 0;
    // Negating in long keeps INT32_MIN from overflowing. The result, 2147483648, then fails
    // sizeOk.
    const long h = topDown ? -static_cast<long>(hRaw) : hRaw;
    if (compression != 0 || (bpp != 24 && bpp != 32))
        return "only uncompressed 24- and 32-bit BMP pictures are supported";
    if (!sizeOk(w, h)) return "bad picture size";
    const size_t px = bpp / 8;
    // Rows are padded to 4 bytes: width 5 at 24 bits gives 15 bytes, stored in 16.
    const size_t stride = (static_cast<size_t>(w) * px + 3) & ~static_cast<size_t>(3);
    // The last row needs no padding. With width 5 and height 2 this asks for 16 + 15 = 31 bytes.
    // Checking offset > d.size() first keeps the subtraction from wrapping.
    if (offset < 54 || offset > d.size() ||
        d.size() - offset < stride * (h - 1) + static_cast<size_t>(w) * px)
        return "truncated BMP picture";
    img.resize(w, static_cast<int>(h));
    for (long y = 0; y < h; ++y) {
        const uint8_t* src = &d[offset + stride * static_cast<size_t>(y)];
        // File row y goes to image row h-1-y when the file is top-down.
        uint8_t* dst = img.row(static_cast<int>(topDown ? h - 1 - y : y));
        if (px == 3)
            std::memcpy(dst, src, static_cast<size_t>(w) * 3);
        else
            for (long x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
    }
    return {};
}

namespace {

// The header of a 24-bit bottom-up BMP picture whose rows are padded to 4 bytes.
void bmpHeader(uint8_t (&head)[54], int width, int height) {
    // The image size and file size fields include the padding, for example 16 bytes a row at width
    // 5.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    const size_t imageSize = stride * height;
    std::memset(head, 0, sizeof head);
    head[0] = 'B';
    head[1] = 'M';
    put32(&head[2], static_cast<uint32_t>(54 + imageSize));
    put32(&head[10], 54);
    put32(&head[14], 40);
    put32(&head[18], static_cast<uint32_t>(width));
    put32(&head[22], static_cast<uint32_t>(height));
    put16(&head[26], 1);
    put16(&head[28], 24);
    put32(&head[34], static_cast<uint32_t>(imageSize));
    put32(&head[38], 2835);  // 72 dpi
    put32(&head[42], 2835);
}

}  // namespace

// Passes stride - rowBytes as the padding each row takes in the file, for example 1 byte at width
// 5.
std::string writeBmp(const std::string& path, const Image& img) {
    const size_t rowBytes = static_cast<size_t>(img.width) * 3;
    const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
    uint8_t head[54];
    bmpHeader(head, img.width, img.height);
    return writeRows(path, head, sizeof head, img.bgr.data(), static_cast<ptrdiff_t>(rowBytes), rowBytes,
                     img.height, stride - rowBytes);
}

// Each one-off call builds a new reader, so its buffer lasts only for that call.
std::string readTga(const std::string& path, Image& img) {
    return PictureReader().readTga(path, img);
}

std::string readBmp(const std::string& path, Image& img) {
    return PictureReader().readBmp(path, img);
}

std::string readImage(const std::string& path, Image& img) {
    return PictureReader().readImage(path, img);
}

namespace {

// Where a picture's pixels lie when they need no conversion to go into the other format.
struct PlainPixels {
    int width = 0;
    int height = 0;
    size_t offset = 0;
};

// The same acceptance rules as the readers, for the one layout both formats share.
bool plainTga(const uint8_t* d, size_t fileSize, PlainPixels& p) {
    // Reads only the 18-byte header. It accepts raw 24-bit pictures with both direction bits
    // clear, and only widths whose 24-bit rows need no padding in a BMP: width 4 (12 bytes)
    // passes, width 5 (15 bytes) does not.
    const unsigned idLen = d[0], mapType = d[1], type = d[2], bpp = d[16], desc = d[17];
    p.width = static_cast<int>(le16(&d[12]));
    p.height = static_cast<int>(le16(&d[14]));
    p.offset = 18 + idLen;
    const size_t bytes = static_cast<size_t>(p.width) * p.height * 3;
    return mapType == 0 && type == 2 && bpp == 24 && (desc & 0x30) == 0 && sizeOk(p.width, p.height) &&
           p.width * 3 % 4 == 0 && fileSize >= p.offset && fileSize - p.offset >= bytes;
}

// Only bottom-up pictures (h > 0) pass, and the byte count treats any other height as 0, so a
// negative h never enters the multiplication.
bool plainBmp(const uint8_t* d, size_t fileSize, PlainPixels& p) {
    if (d[0] != 'B' || d[1] != 'M') return false;
    const int32_t w = static_cast<int32_t>(le32(&d[18])), h = static_cast<int32_t>(le32(&d[22]));
    p.width = w;
    p.height = h;
    p.offset = le32(&d[10]);
    const size_t bytes = static_cast<size_t>(w) * 3 * static_cast<size_t>(h > 0 ? h : 0);
    return le32(&d[14]) >= 40 && le16(&d[28]) == 24 && le32(&d[30]) == 0 && h > 0 && sizeOk(w, h) &&
           w * 3 % 4 == 0 && p.offset >= 54 && fileSize >= p.offset && fileSize - p.offset >= bytes;
}

}  // namespace

bool convertPlainPicture(const filesafe::InputFile& from, const std::string& to, bool toBmp,
                         std::string& err) {
    err.clear();
    struct stat st {};
    uint8_t head[54];
    if (!from.isOpen() || ::fstat(from.fd(), &st) != 0) return false;
    const size_t fileSize = static_cast<size_t>(st.st_size);
    // The source header is read: 18 bytes for a TGA going to BMP, else 54.
    const size_t headSize = toBmp ? 18 : 54;
    if (fileSize < headSize || ::pread(from.fd(), head, headSize, 0) != static_cast<ssize_t>(headSize))
        return false;
    PlainPixels p;
    if (!(toBmp ? plainTga(head, fileSize, p) : plainBmp(head, fileSize, p))) return false;
    uint8_t bmp[54], tga[18];
    bmpHeader(bmp, p.width, p.height);
    tgaHeader(tga, p.width, p.height);
    const uint8_t* newHead = toBmp ? bmp : tga;
    const size_t newHeadSize = toBmp ? sizeof bmp : sizeof tga;
    const size_t bytes = static_cast<size_t>(p.width) * p.height * 3;

    // If the target cannot be opened, the picture still counts as handled, with err as
    // openWritable left it.
    FileDescriptor out(filesafe::openWritable(to, 0, &err));
    if (out.fd < 0) return true;
    // From here on a picture not written whole is removed.
    auto failed = [&](const std::string& why) {
        err = why;
        ::unlink(to.c_str());
        return true;
    };
    // The pixels go after room kept for the new header. The header itself is written last, at
    // offset 0.
    loff_t inAt = static_cast<loff_t>(p.offset), outAt = static_cast<loff_t>(newHeadSize);
    size_t left = bytes;
    // copy_file_range moves inAt and outAt itself and may copy less than asked, hence the loop.
    while (left > 0) {
        const ssize_t n = ::copy_file_range(from.fd(), &inAt, out.fd, &outAt, left, 0);
        if (n < 0 && errno == EINTR) continue;
        // Only before the first byte is copied may an unsupported copy send the caller back to its
        // own path. After that, any error is a failure.
        if (n < 0 && left == bytes &&
            (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
            return false;  // this kernel or file system copies no pixels for us; nothing of the file counts
        // A return of 0 means the source ended early and is reported as EIO.
        if (n <= 0) return failed(std::string("write error: ") + std::strerror(n < 0 ? errno : EIO));
        left -= static_cast<size_t>(n);
    }
    // As writeRows: a replaced file is cut to the new length rather than emptied first.
    const off_t length = static_cast<off_t>(newHeadSize + bytes);
    // ftruncate cuts a longer file that is being replaced down to header plus pixels.
    if (!filesafe::writeAllAt(out.fd, newHead, newHeadSize, 0) || ::ftruncate(out.fd, length) != 0)
        return failed(std::string("write error: ") + std::strerror(errno));
    // The length is read back through fstat to confirm the whole picture landed.
    if (::fstat(out.fd, &st) != 0 || st.st_size != length) return failed("write error: the file is short");
    // A failed close also counts as a write error and removes the file.
    if (!out.close()) return failed(std::string("write error: ") + std::strerror(errno));
    return true;
}

}  // namespace convkit
