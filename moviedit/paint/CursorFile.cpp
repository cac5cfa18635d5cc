// The image comes from Qt's ico reader; the hot spot is read from the cursor directory entry, which the
// reader does not report.
#include "moviedit/paint/CursorFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

#include "platform/fileio.h"

namespace paint {

namespace {
constexpr int kDirectorySize = 6;
constexpr int kEntrySize = 16;
constexpr quint16 kCursorType = 2;
// A cursor of 256 x 256 pixels in 32 bits with its mask is a quarter of this.
constexpr qint64 kMaxCursorFileBytes = 1024 * 1024;
}  // namespace

std::optional<QCursor> loadCursorFile(const QString& path) {
    QByteArray bytes;
    if (fileio::readRegular(path, kMaxCursorFileBytes, &bytes) != fileio::ReadError::None)
        return std::nullopt;
    if (bytes.size() < kDirectorySize + kEntrySize) return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (qFromLittleEndian<quint16>(data) != 0 || qFromLittleEndian<quint16>(data + 2) != kCursorType ||
        qFromLittleEndian<quint16>(data + 4) < 1)
        return std::nullopt;
    const int hotX = qFromLittleEndian<quint16>(data + kDirectorySize + 4);
    const int hotY = qFromLittleEndian<quint16>(data + kDirectorySize + 6);

    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer, "cur");
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

}  // namespace paint
