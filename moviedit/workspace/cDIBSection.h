// A 24-bit device-independent bitmap in memory: blue-green-red pixels, rows bottom-up and padded to
// 4 bytes, filled from the canvas image and handed to the JPEG writer as it is.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>

class cDIBSection {
public:
    // The bitmap information header of the current bitmap (height positive: rows stored bottom-up).
    struct BitmapInfoHeader {
        uint32_t size = 40;
        int32_t width = 0;
        int32_t height = 0;
        uint16_t planes = 1;
        uint16_t bitCount = 24;
        uint32_t compression = 0;
        uint32_t sizeImage = 0;
    };

    int BytesPerScanLine() const;
    int Width() const { return m_header.width; }
    int Height() const { return m_header.height; }
    // Copies a width x height rectangle of the source at (x, y) to the bitmap's top-left corner; a
    // negative size means the bitmap's own.
    void LoadPictureBlt(const QImage& source, int x = 0, int y = 0, int width = -1, int height = -1);
    // The first byte of the pixel data, or nullptr while the bitmap is empty.
    const uchar* DIBSectionBitsPtr() const;
    void ClearUp();
    // A bitmap of the picture's size holding a copy of it; left empty when it cannot be made.
    void CreateFromPicture(const QImage& picture);
    // False (and the object empty) when the bitmap cannot be made.
    bool Create(int width, int height);

    const BitmapInfoHeader& header() const { return m_header; }

private:
    BitmapInfoHeader m_header;
    QByteArray m_bits;
};
