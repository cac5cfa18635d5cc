// 24-bit TGA and BMP pictures: the frame formats the tools exchange with the editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cklimits.h"
#include "filesafe/filesafe.h"

namespace convkit {

// Blue-green-red pixels, rows stored bottom-up (the order both formats use natively), no row padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;

    uint8_t* row(int fromBottom) { return bgr.data() + static_cast<size_t>(fromBottom) * width * 3; }
    const uint8_t* row(int fromBottom) const {
        return bgr.data() + static_cast<size_t>(fromBottom) * width * 3;
    }
    // Keeps the memory of an earlier picture, so that one Image reused for many pictures allocates once;
    // the pixels are left as they were, for the caller to overwrite.
    void resize(int w, int h) {
        width = w;
        height = h;
        bgr.resize(static_cast<size_t>(w) * h * 3);
    }
};

// The largest picture file read: a 32-bit TGA of the largest picture allowed, with room for its extras.
constexpr size_t kMaxPictureFileBytes = static_cast<size_t>(kMaxImagePixels) * 4 + (size_t(1) << 20);

// Reads pictures through a file buffer it keeps: a worker converting many pictures keeps one, so that
// it allocates (and the kernel maps) its memory once rather than a megabyte a picture.
// Each call returns an empty string on success, else the reason.
class PictureReader {
public:
    std::string readTga(const std::string& path, Image& img);
    std::string readBmp(const std::string& path, Image& img);
    // The same from a file already open, read from its start.
    std::string readTga(filesafe::InputFile& file, Image& img);
    std::string readBmp(filesafe::InputFile& file, Image& img);
    // Either format, told by its header.
    std::string readImage(const std::string& path, Image& img);

private:
    std::string load(const std::string& path);
    std::string load(filesafe::InputFile& file);
    std::string parseTga(Image& img) const;
    std::string parseBmp(Image& img) const;
    std::vector<uint8_t> m_file;
};

// One-off reads; each returns an empty string on success, else the reason.
std::string readTga(const std::string& path, Image& img);
std::string readBmp(const std::string& path, Image& img);
std::string readImage(const std::string& path, Image& img);

std::string writeTga(const std::string& path, const Image& img);  // uncompressed 24-bit, bottom-up
std::string writeBmp(const std::string& path, const Image& img);  // 24-bit, bottom-up, rows padded to 4 bytes
// An uncompressed 24-bit bottom-up TGA from blue-green-red rows held top-down, `stride` bytes apart.
std::string writeTga(const std::string& path, int width, int height, const uint8_t* top, ptrdiff_t stride);

// Turns a TGA picture into a BMP picture (toBmp) or back without handling its pixels, where both formats
// lay them out alike: 24 bits, bottom-up, rows a multiple of 4 bytes long. The new header is written and
// the kernel copies the pixels from file to file. Returns false, having written nothing, when the picture
// is of another kind or the kernel cannot copy between the two files: the caller then reads and writes it.
// Returns true when it handled the picture, with `err` empty on success, else the reason.
// `from` is the picture, open.
bool convertPlainPicture(const filesafe::InputFile& from, const std::string& to, bool toBmp,
                         std::string& err);

}  // namespace convkit
