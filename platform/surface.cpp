// Surface figures drawn aliased with QPainter; XOR through the source-xor-destination raster operation.
#include "platform/surface.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <algorithm>

#include "platform/fileio.h"

namespace {

// The largest picture file read: Qt decodes no image of more than 256 MB, and an uncompressed file of
// such an image is that large plus its headers.
constexpr qint64 kMaxPictureFileBytes = (256 + 1) * qint64(1024 * 1024);

// Thin dashed pens use the classic cosmetic pen patterns (in pixels).
QVector<qreal> dashPattern(DrawStyle style) {
    // Lengths alternate dash and gap, starting with a dash; Solid gives an empty pattern, which
    // callers take as no pattern.
    switch (style) {
        case DrawStyle::Dash:
            return {18, 6};
        case DrawStyle::Dot:
            return {3, 3};
        case DrawStyle::DashDot:
            return {9, 6, 3, 6};
        case DrawStyle::DashDotDot:
            return {9, 3, 3, 3, 3, 3};
        case DrawStyle::Solid:
            break;
    }
    return {};
}

// CRLF and LF both end a line, and a trailing newline adds an empty last line, so "a\n" counts as
// two lines.
QStringList textLines(const QString& text) {
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return unified.split(QLatin1Char('\n'));
}

// A picture with transparency shows the back colour through it, as on screen.
QImage flattened(const QImage& picture, QColor backColor) {
    // Opaque pictures are only converted, while transparent ones are painted over a fill of the
    // back colour.
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(backColor);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

template <typename T>
void appendLe(QByteArray& out, T value) {
    // Byte order is little-endian whatever the host uses.
    T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

}  // namespace

// Rows are packed as 24-bit blue-green-red, each row padded to the stride with zero bytes.
QByteArray dibBits24(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int stride = dibStride24(rgb.width());
    QByteArray bits(stride * rgb.height(), '\0');
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // Rows are stored bottom-up: in an image 3 rows high, row 0 lands in the last slot.
        char* dst = bits.data() + (rgb.height() - 1 - y) * stride;
        for (int x = 0; x < rgb.width(); ++x) {
            *dst++ = char(qBlue(src[x]));
            *dst++ = char(qGreen(src[x]));
            *dst++ = char(qRed(src[x]));
        }
    }
    return bits;
}

Surface::Surface(QSize size, QColor backColor) : m_backColor(backColor) {
    resize(size);
}

QFontMetricsF Surface::metrics() const {
    return m_image.isNull() ? QFontMetricsF(m_font) : QFontMetricsF(m_font, &m_image);
}

// Negative sizes clamp to zero and an unchanged size does nothing. The old drawing is kept at the
// top-left over the back colour and picture, so growing adds margins and shrinking crops the right
// and bottom.
void Surface::resize(QSize size) {
    size = size.expandedTo(QSize(0, 0));
    if (size == m_image.size()) return;
    QImage grown(size, QImage::Format_RGB32);
    // A zero width or height gives a null image, and later drawing calls then return early.
    if (!grown.isNull()) {
        grown.fill(m_backColor);
        QPainter painter(&grown);
        painter.drawImage(0, 0, m_picture);
        painter.drawImage(0, 0, m_image);
    }
    m_image = grown;
    changed(m_image.rect());
}

// Replaces all drawing with the back colour and the new picture; a null picture just clears the
// surface.
void Surface::setPicture(const QImage& picture) {
    m_picture = picture.isNull() ? QImage() : flattened(picture, m_backColor);
    redrawPicture();
}

bool Surface::loadPicture(const QString& path) {
    // Read as a regular file of a size a picture can have, so that a FIFO or a device in its place is
    // refused at once instead of holding the window.
    QByteArray bytes;
    // On failure the current picture stays as it was.
    if (fileio::readRegular(path, kMaxPictureFileBytes, &bytes) != fileio::ReadError::None) return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A buffer has no file name suffix, so the format is taken from the bytes.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull()) return false;
    setPicture(picture);
    return true;
}

// Writes the 14-byte file header and the 40-byte info header, then the bottom-up pixels, so the
// file size is 54 plus the pixel bytes.
bool Surface::saveBmp(const QString& path) const {
    if (m_image.isNull()) return false;
    const QByteArray bits = dibBits24(m_image);
    constexpr quint32 HeaderSize = 14 + 40;
    constexpr qint32 PixelsPerMeter = 3780;  // 96 dots per inch
    QByteArray file;
    file.reserve(HeaderSize + bits.size());
    file.append("BM", 2);
    appendLe<quint32>(file, HeaderSize + bits.size());
    appendLe<quint32>(file, 0);
    appendLe<quint32>(file, HeaderSize);
    appendLe<quint32>(file, 40);
    appendLe<qint32>(file, m_image.width());
    appendLe<qint32>(file, m_image.height());  // positive: rows stored bottom-up
    // One plane at 24 bits per pixel.
    appendLe<quint16>(file, 1);
    appendLe<quint16>(file, 24);
    appendLe<quint32>(file, 0);  // uncompressed
    appendLe<quint32>(file, bits.size());
    appendLe<qint32>(file, PixelsPerMeter);
    appendLe<qint32>(file, PixelsPerMeter);
    // Zero colours used and zero important colours, so there is no palette.
    appendLe<quint32>(file, 0);
    appendLe<quint32>(file, 0);
    file.append(bits);

    // Staged and counted: a file cut short by a full disk never replaces the picture that was there.
    QString why;
    if (fileio::writeWhole(path, file, &why)) return true;
    qWarning("%s", qUtf8Printable(why));
    return false;
}

// Drawing goes back to the picture and the current point returns to the origin.
void Surface::cls() {
    redrawPicture();
    m_currentX = 0;
    m_currentY = 0;
}

void Surface::redrawPicture() {
    if (m_image.isNull()) return;
    m_image.fill(m_backColor);
    QPainter painter(&m_image);
    painter.drawImage(0, 0, m_picture);
    painter.end();
    changed(m_image.rect());
}

// Every painter path starts here. A false result on a null image makes callers skip both drawing
// and the change report.
bool Surface::beginPainting(QPainter& painter) {
    if (m_image.isNull() || !painter.begin(&m_image)) return false;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen());
    painter.setBrush(Qt::NoBrush);
    if (m_drawMode == DrawMode::Xor) painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    return true;
}

QPen Surface::pen() const {
    QPen pen(m_foreColor, m_drawWidth);
    if (m_drawWidth == 1) {
        // A flat cap leaves a thin line's end pixel unset. Styles apply to thin pens only; a wide pen
        // is always solid with round ends, so freehand strokes made of short lines stay closed.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        const QVector<qreal> pattern = dashPattern(m_drawStyle);
        if (!pattern.isEmpty()) pen.setDashPattern(pattern);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

void Surface::changed(const QRectF& area) {
    if (!m_onChange.handler) return;
    // Growing the area by pen width plus one covers line ends and rounding. Example: a width-3
    // line from (10,10) to (20,10) is reported from (6,6), 18 wide and 8 high, clipped to the
    // image.
    const int pad = m_drawWidth + 1;
    const QRect rect = area.toAlignedRect().adjusted(-pad, -pad, pad, pad).intersected(m_image.rect());
    if (!rect.isEmpty()) m_onChange.handler(rect);
}

void Surface::moveTo(qreal x, qreal y) {
    m_currentX = x;
    m_currentY = y;
}

// The current point moves even when nothing can be drawn. Pens wider than one pixel use the
// painter, and width 1 goes to plotThinLine.
void Surface::lineTo(qreal x, qreal y) {
    const QPointF from(m_currentX, m_currentY);
    const QPointF to(x, y);
    moveTo(x, y);
    if (m_image.isNull()) return;
    if (m_drawWidth > 1) {
        QPainter painter;
        if (!beginPainting(painter)) return;
        painter.drawLine(from, to);
        painter.end();
    } else {
        plotThinLine(from.toPoint(), to.toPoint());
    }
    changed(QRectF(from, to).normalized());
}

// Thin lines are plotted here rather than by the painter, whose thin lines drop the pixel at the larger
// coordinate whatever the direction; a line-to must always leave out its end point and keep its start.
void Surface::plotThinLine(QPoint from, QPoint to) {
    // The pattern position counts steps along this line, so dashes start afresh with each line
    // drawn.
    const QVector<qreal> pattern = dashPattern(m_drawStyle);
    int period = 0;
    for (qreal length : pattern) period += int(length);
    // Example for DashDot (period 24): step 12 leaves offset 3 after the 9-long dash, which falls
    // in the gap at index 1, so it is not drawn.
    auto inDash = [&](int step) {
        if (period == 0) return true;
        int offset = step % period;
        for (int i = 0; i < pattern.size(); ++i) {
            if (offset < pattern[i]) return i % 2 == 0;
            offset -= int(pattern[i]);
        }
        return true;
    };
    const QRgb color = m_foreColor.rgb();
    auto plot = [&](int x, int y) {
        if (!m_image.rect().contains(x, y)) return;
        auto* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        // XOR flips only the colour bits and leaves the top byte as it is.
        row[x] = m_drawMode == DrawMode::Xor ? row[x] ^ (color & 0x00ffffff) : color;
    };
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    // Bresenham's error term for both axes at once; dy is negative, so the start is dx + dy.
    int error = dx + dy;
    int x = from.x();
    int y = from.y();
    // The loop stops on reaching the end point before plotting it, so a zero-length line plots
    // nothing.
    for (int step = 0; x != to.x() || y != to.y(); ++step) {
        if (inDash(step)) plot(x, y);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void Surface::line(qreal x1, qreal y1, qreal x2, qreal y2) {
    moveTo(x1, y1);
    lineTo(x2, y2);
}

void Surface::box(qreal x1, qreal y1, qreal x2, qreal y2) {
    const QRectF rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    // The second corner becomes the current point even when nothing is drawn.
    moveTo(x2, y2);
    QPainter painter;
    if (!beginPainting(painter)) return;
    // A box of zero size is one point; a flat one is a square-capped line, so both end pixels are
    // set.
    if (rect.width() == 0 && rect.height() == 0) {
        painter.drawPoint(rect.topLeft());
    } else if (rect.width() == 0 || rect.height() == 0) {
        // A flat rectangle is one line through both corners.
        QPen pen = painter.pen();
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(rect.topLeft(), rect.bottomRight());
    } else {
        painter.drawRect(rect);
    }
    painter.end();
    changed(rect);
}

void Surface::circle(qreal cx, qreal cy, qreal radius, qreal aspect) {
    moveTo(cx, cy);
    radius = std::abs(radius);
    aspect = std::abs(aspect);
    // Aspect below 1 flattens the ellipse and above 1 narrows it. Example: radius 10 with aspect 2
    // gives rx 5 and ry 10, while aspect 0.5 gives rx 10 and ry 5.
    const qreal rx = aspect < 1 ? radius : radius / aspect;
    const qreal ry = aspect < 1 ? radius * aspect : radius;
    const QRectF rect(cx - rx, cy - ry, 2 * rx, 2 * ry);
    QPainter painter;
    if (!beginPainting(painter)) return;
    painter.drawEllipse(rect);
    painter.end();
    changed(rect);
}

void Surface::drawPolygon(const QPolygonF& points) {
    // An empty polygon draws nothing and leaves the current point unchanged.
    if (points.isEmpty()) return;
    QPainter painter;
    if (!beginPainting(painter)) return;
    painter.drawPolygon(points);
    painter.end();
    changed(points.boundingRect());
}

void Surface::drawRoundedRect(qreal x1, qreal y1, qreal x2, qreal y2, qreal ellipseWidth,
                              qreal ellipseHeight) {
    const QRectF corners = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    if (corners.width() < 1 || corners.height() < 1) return;  // an empty box has no outline
    // Pulling in the right and bottom edges by one keeps the outline on the last pixels inside the
    // box; the ellipse sizes are halved into radii.
    const QRectF outline = corners.adjusted(0, 0, -1, -1);
    QPainter painter;
    if (!beginPainting(painter)) return;
    painter.drawRoundedRect(outline, std::abs(ellipseWidth) / 2, std::abs(ellipseHeight) / 2,
                            Qt::AbsoluteSize);
    painter.end();
    changed(corners);
}

void Surface::drawFocusRect(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive, and only dots where x + y is even are inverted.
    if (m_image.isNull() || right <= left || bottom <= top) return;
    // Every pixel of the outline is visited once, so a second call inverts exactly the same dots back.
    auto invert = [this](int x, int y) {
        if ((x + y) % 2 != 0 || !m_image.rect().contains(x, y)) return;
        auto* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        row[x] ^= 0x00ffffff;
    };
    for (int x = left; x < right; ++x) {
        invert(x, top);
        // Skipped for a box one pixel high, whose single row would otherwise be inverted twice and
        // cancel.
        if (bottom - 1 > top) invert(x, bottom - 1);
    }
    for (int y = top + 1; y < bottom - 1; ++y) {
        invert(left, y);
        if (right - 1 > left) invert(right - 1, y);
    }
    changed(QRectF(left, top, right - left, bottom - top));
}

void Surface::print(const QString& text, PrintEnd end) {
    const QStringList lines = textLines(text);
    const QFontMetricsF metrics = this->metrics();
    const qreal x = m_currentX;
    const qreal y = m_currentY;
    QPainter painter;
    if (beginPainting(painter)) {
        // Text is always drawn over what is there, even in XOR mode; each line's baseline sits one
        // ascent below its top.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setFont(m_font);
        painter.setPen(m_foreColor);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(x, y + i * metrics.height() + metrics.ascent()), lines[i]);
        painter.end();
        changed(QRectF(x, y, textWidth(text), textHeight(text)));
    }
    // Example: "ab\ncd" printed at (10, 0) without a new line ends at x = width of "cd" and y =
    // one line height. The current point moves even when painting failed.
    if (end == PrintEnd::NewLine) {
        m_currentX = 0;
        m_currentY = y + lines.size() * metrics.height();
    } else {
        m_currentX = (lines.size() == 1 ? x : 0) + metrics.horizontalAdvance(lines.last());
        m_currentY = y + (lines.size() - 1) * metrics.height();
    }
}

qreal Surface::textWidth(const QString& text) const {
    const QFontMetricsF metrics = this->metrics();
    qreal widest = 0;
    for (const QString& line : textLines(text)) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

qreal Surface::textHeight(const QString& text) const {
    return textLines(text).size() * metrics().height();
}

// Pictures are smoothly scaled into target and drawn over what is there whatever the draw mode;
// the current point does not move.
void Surface::paintPicture(const QImage& picture, const QRectF& target) {
    if (picture.isNull()) return;
    QPainter painter;
    if (!beginPainting(painter)) return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.end();
    changed(target.normalized());
}
