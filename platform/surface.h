// A persistent drawing surface with the pen state and figures of a classic picture box: what is drawn
// stays in an RGB32 image, so the picture survives repaints and can be saved, snapshotted and restored.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

enum class DrawMode { Copy, Xor };

// The numbering is the one the line-style menu uses.
enum class DrawStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };

// Where the text position goes after printing: to the start of the next line (the usual case), or
// just behind the printed text, so that the next print continues on the same line.
enum class PrintEnd { NewLine, SameLine };

// Bytes per row of a 24-bit device-independent bitmap: three bytes per pixel, padded to 4 bytes.
constexpr int dibStride24(int width) {
    return (width * 3 + 3) & ~3;
}

// The pixels of an image as a 24-bit blue-green-red, bottom-up bitmap with padded rows.
QByteArray dibBits24(const QImage& image);

class Surface {
public:
    // Told the rectangle (surface pixels) that an operation changed, so a view repaints only that.
    using ChangeHandler = std::function<void(const QRect&)>;

    explicit Surface(QSize size = QSize(), QColor backColor = Qt::white);

    // A copy of a surface starts without a handler: the handler belongs to the view of the original.
    void setChangeHandler(ChangeHandler handler) { m_onChange.handler = std::move(handler); }

    // The persistent image: the picture with everything drawn on it since.
    const QImage& image() const { return m_image; }
    QSize size() const { return m_image.size(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // Keeps the drawing anchored top-left; new area shows the picture where it reaches, else the back colour.
    void resize(QSize size);

    // The background picture: set or loaded, it replaces the drawing; Cls shows it again.
    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    // Any format the image readers know, decided by content. On failure the surface is unchanged.
    bool loadPicture(const QString& path);
    // Writes the image as a 24-bit bottom-up BMP file; false when the file cannot be written.
    bool saveBmp(const QString& path) const;

    QColor backColor() const { return m_backColor; }
    // Takes effect at the next Cls or resize.
    void setBackColor(QColor color) { m_backColor = color; }
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(QColor color) { m_foreColor = color; }
    DrawMode drawMode() const { return m_drawMode; }
    void setDrawMode(DrawMode mode) { m_drawMode = mode; }
    int drawWidth() const { return m_drawWidth; }
    void setDrawWidth(int width) { m_drawWidth = width < 1 ? 1 : width; }
    DrawStyle drawStyle() const { return m_drawStyle; }
    // Like the classic pens, only a one-pixel pen is dashed; wider pens draw solid with round ends.
    void setDrawStyle(DrawStyle style) { m_drawStyle = style; }
    const QFont& font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }

    qreal currentX() const { return m_currentX; }
    qreal currentY() const { return m_currentY; }
    void setCurrentX(qreal x) { m_currentX = x; }
    void setCurrentY(qreal y) { m_currentY = y; }

    // Clears to the back colour (showing the picture, if any) and puts the text position at 0, 0.
    void cls();

    // Lines leave their end pixel unset, so chained line-to calls meet without overlap.
    void moveTo(qreal x, qreal y);
    void lineTo(qreal x, qreal y);
    void line(qreal x1, qreal y1, qreal x2, qreal y2);
    // Rectangle outline through both corners; a zero-size box leaves a dot.
    void box(qreal x1, qreal y1, qreal x2, qreal y2);
    // Aspect is height over width: below 1 the radius is the horizontal semi-axis, else the vertical one.
    void circle(qreal cx, qreal cy, qreal radius, qreal aspect = 1.0);
    // Closed outline through all points, the last joined back to the first.
    void drawPolygon(const QPolygonF& points);
    // Outline inside the bounding corners, right and bottom edges excluded; corners are ellipse quarters.
    void drawRoundedRect(qreal x1, qreal y1, qreal x2, qreal y2, qreal ellipseWidth, qreal ellipseHeight);
    // Dotted outline of left..right-1, top..bottom-1 inverting every other pixel; drawing it twice removes
    // it.
    void drawFocusRect(int left, int top, int right, int bottom);

    // Prints at the text position, top-left anchored, in the fore colour; text ignores the draw mode.
    void print(const QString& text, PrintEnd end = PrintEnd::NewLine);
    qreal textWidth(const QString& text) const;
    qreal textHeight(const QString& text) const;

    // Draws a picture scaled into the target rectangle (copy, whatever the draw mode).
    void paintPicture(const QImage& picture, const QRectF& target);

private:
    bool beginPainting(QPainter& painter);
    void plotThinLine(QPoint from, QPoint to);
    QFontMetricsF metrics() const;
    QPen pen() const;
    void changed(const QRectF& area);
    void redrawPicture();

    QImage m_image;
    QImage m_picture;
    QColor m_backColor;
    QColor m_foreColor = Qt::black;
    DrawMode m_drawMode = DrawMode::Copy;
    int m_drawWidth = 1;
    DrawStyle m_drawStyle = DrawStyle::Solid;
    QFont m_font;
    qreal m_currentX = 0;
    qreal m_currentY = 0;
    struct ChangeHook {
        ChangeHook() = default;
        ChangeHook(const ChangeHook&) {}
        ChangeHook& operator=(const ChangeHook&) { return *this; }
        ChangeHandler handler;
    };
    ChangeHook m_onChange;
};
