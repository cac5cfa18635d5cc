// 24-bit TGA and BMP pictures: the frame formats the tools exchange with the editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cklimits.h"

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
    void resize(int w, int h) {
        width = w;
        height = h;
        bgr.assign(static_cast<size_t>(w) * h * 3, 0);
    }
};

// Each returns an empty string on success, else the reason.
std::string readTga(const std::string& path, Image& img);
std::string writeTga(const std::string& path, const Image& img);  // uncompressed 24-bit, bottom-up
std::string readBmp(const std::string& path, Image& img);
std::string writeBmp(const std::string& path, const Image& img);  // 24-bit, bottom-up, rows padded to 4 bytes

// Reads either format by its header.
std::string readImage(const std::string& path, Image& img);

}  // namespace convkit
