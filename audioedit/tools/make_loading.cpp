// Writes the wait window's animation, loading.gif: the frames of loadingFrame() as a looping GIF.
// The LZW stream sends literal codes only (with a clear code before the table would grow), which every
// GIF reader decodes; the file stays small because the frames are small.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audioedit/editor/ButtonPictures.h"

namespace {

// The animation has 16 frames; at kDelayCs of 8 hundredths of a second each, one loop of the GIF
// lasts 1.28 s.
constexpr int kFrames = 16;
constexpr int kWidth = 297;  // the animation control's 4455 x 1575 twips
constexpr int kHeight = 105;
constexpr int kPaletteBits = 4;
constexpr int kColours = 1 << kPaletteBits;
constexpr int kDelayCs = 8;
const QColor kFrom(128, 128, 255);
const QColor kTo(255, 255, 128);

class BitWriter {
public:
    // Codes are packed least significant bit first, as GIF requires; after each call fewer than 8
    // bits stay in m_acc, so any width up to 24 fits in the 32-bit accumulator.
    void put(uint32_t code, int width) {
        m_acc |= code << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.push_back(static_cast<uint8_t>(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    std::vector<uint8_t> finish() {
        // The last partial byte goes out with its unused high bits zero.
        if (m_bits > 0) m_bytes.push_back(static_cast<uint8_t>(m_acc & 0xFF));
        return m_bytes;
    }

private:
    uint32_t m_acc = 0;
    int m_bits = 0;
    std::vector<uint8_t> m_bytes;
};

void le16(std::string* out, int v) {
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>((v >> 8) & 0xFF));
}

QColor paletteColour(int i) {
    // Linear blend from kFrom at index 0 to kTo at index 15; for example i = 5 gives t = 1/3 and
    // red 128 + 127/3 ≈ 170.
    const double t = static_cast<double>(i) / (kColours - 1);
    return QColor(static_cast<int>(std::lround(kFrom.red() + t * (kTo.red() - kFrom.red()))),
                  static_cast<int>(std::lround(kFrom.green() + t * (kTo.green() - kFrom.green()))),
                  static_cast<int>(std::lround(kFrom.blue() + t * (kTo.blue() - kFrom.blue()))));
}

// The frames blend between two colours only, so the red channel alone picks the palette entry.
int paletteIndex(QRgb pixel) {
    const double t = (qRed(pixel) - kFrom.red()) / static_cast<double>(kTo.red() - kFrom.red());
    // This inverts paletteColour: red 170 gives t = 42/127 ≈ 0.331, times 15 ≈ 4.96, rounded to
    // entry 5; the clamp keeps reds outside 128..255 on the first or last entry.
    const long i = std::lround(t * (kColours - 1));
    return static_cast<int>(std::clamp<long>(i, 0, kColours - 1));
}

std::vector<uint8_t> literalLzw(const QImage& frame) {
    // With a minimum code size of 4, code 16 clears the table and 17 ends the data, and codes
    // start 5 bits wide.
    const uint32_t clear = kColours;
    const uint32_t end = kColours + 1;
    const int width = kPaletteBits + 1;
    // Literals that fit after a clear code before the decoder's table reaches the next code width.
    const int perClear = (1 << width) - kColours - 2 - 1;
    BitWriter w;
    // Starting at the limit makes the very first pixel emit a clear code first.
    int sinceClear = perClear;
    for (int y = 0; y < frame.height(); ++y) {
        // Each row is read as 32-bit QRgb values, so the frame has to be in a 32-bit format.
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            if (sinceClear == perClear) {
                w.put(clear, width);
                sinceClear = 0;
            }
            w.put(static_cast<uint32_t>(paletteIndex(row[x])), width);
            ++sinceClear;
        }
    }
    w.put(end, width);
    return w.finish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "make_loading: usage: make_loading <out.gif>\n");
        return 1;
    }
    std::string gif = "GIF89a";
    le16(&gif, kWidth);
    le16(&gif, kHeight);
    // Global colour table flag, then colour resolution and table size; with 4 bits this is 0xB3, a
    // table of 2^(3+1) = 16 entries, matching kColours.
    gif.push_back(static_cast<char>(0x80 | ((kPaletteBits - 1) << 4) | (kPaletteBits - 1)));
    gif.push_back(0);
    gif.push_back(0);
    for (int i = 0; i < kColours; ++i) {
        const QColor c = paletteColour(i);
        gif.push_back(static_cast<char>(c.red()));
        gif.push_back(static_cast<char>(c.green()));
        gif.push_back(static_cast<char>(c.blue()));
    }
    // The length is given explicitly because the block holds zero bytes, where a C string would
    // end.
    gif += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int n = 0; n < kFrames; ++n) {
        const QImage frame = soundloft::loadingFrame(n, kFrames, QSize(kWidth, kHeight));
        // The explicit length of 4 keeps the trailing zero byte; the two bytes after it give the
        // frame delay in hundredths of a second.
        gif += std::string("\x21\xF9\x04\x00", 4);
        le16(&gif, kDelayCs);
        gif.push_back(0);
        gif.push_back(0);
        gif.push_back(0x2C);
        le16(&gif, 0);
        le16(&gif, 0);
        le16(&gif, kWidth);
        le16(&gif, kHeight);
        // No local colour table and no interlace, so every frame uses the global palette.
        gif.push_back(0);
        gif.push_back(static_cast<char>(kPaletteBits));
        const std::vector<uint8_t> data = literalLzw(frame);
        // The LZW data goes out in sub-blocks of at most 255 bytes, each preceded by its length.
        for (size_t i = 0; i < data.size(); i += 255) {
            const size_t n = std::min<size_t>(255, data.size() - i);
            gif.push_back(static_cast<char>(n));
            gif.append(reinterpret_cast<const char*>(data.data() + i), n);
        }
        // A zero-length sub-block ends the frame's image data.
        gif.push_back(0);
    }
    gif.push_back(0x3B);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "make_loading: %s: cannot create\n", argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(gif.data(), 1, gif.size(), f) == gif.size();
    // fclose is checked too, because buffered bytes may fail to reach the file only when it is
    // closed.
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "make_loading: %s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
