// The 24-bit layout comes from dibBits24 and dibStride24 of the drawing surface, its one definition.
#include "moviedit/workspace/cDIBSection.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/surface.h"

int cDIBSection::BytesPerScanLine() const {
    return dibStride24(m_header.width);
}

bool cDIBSection::Create(int width, int height) {
    ClearUp();
    if (width <= 0 || height <= 0) return false;
    const qint64 bytes = qint64(dibStride24(width)) * height;
    if (bytes > std::numeric_limits<int>::max()) return false;
    try {
        m_bits = QByteArray(int(bytes), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_header.width = width;
    m_header.height = height;
    m_header.sizeImage = uint32_t(bytes);
    return true;
}

void cDIBSection::ClearUp() {
    m_bits.clear();
    m_header = BitmapInfoHeader();
}

const uchar* cDIBSection::DIBSectionBitsPtr() const {
    return m_bits.isEmpty() ? nullptr : reinterpret_cast<const uchar*>(m_bits.constData());
}

void cDIBSection::LoadPictureBlt(const QImage& source, int x, int y, int width, int height) {
    if (m_bits.isEmpty()) return;
    if (width < 0) width = Width();
    if (height < 0) height = Height();
    width = std::min(width, Width());
    height = std::min(height, Height());
    if (width <= 0 || height <= 0) return;
    // Parts of the rectangle outside the source come out black, as a copy from beyond a picture does.
    const QByteArray rows = dibBits24(source.copy(x, y, width, height));
    const int sourceStride = dibStride24(width);
    const int stride = BytesPerScanLine();
    for (int row = 0; row < height; ++row) {
        // Bottom-up on both sides: picture row r is stored height-1-r from the start.
        const char* from = rows.constData() + (height - 1 - row) * sourceStride;
        char* to = m_bits.data() + (Height() - 1 - row) * stride;
        std::memcpy(to, from, size_t(width) * 3);
    }
}

void cDIBSection::CreateFromPicture(const QImage& picture) {
    if (!Create(picture.width(), picture.height())) return;
    LoadPictureBlt(picture);
}
