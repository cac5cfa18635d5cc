// Tool box pictures.
#include "moviedit/workspace/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

// Each icon is a kSize x kSize pixmap, but the shapes below use fixed pixel coordinates inside
// 0..20, so a different kSize would crop or shrink the drawings rather than scale them.
constexpr int kSize = 20;

// The pixmap starts fully transparent so only the strokes and fills show. Every icon shares the
// antialiased black 1.6-pixel pen, and each callback sets its own brush before drawing.
QIcon drawn(const std::function<void(QPainter&)>& draw) {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.6));
    draw(p);
    return QIcon(pm);
}

}  // namespace

// Any number without a case, such as 0, 1, 3, 10, 13 or a negative one, falls to default and gets
// a null icon.
QIcon toolIcon(int index) {
    switch (index) {
        case 2:  // eraser
            return drawn([](QPainter& p) {
                p.setBrush(QColor(240, 170, 180));
                // The pink brush fills the tilted four-corner body, and the line at y = 18 is
                // drawn under it.
                p.drawPolygon(QPolygonF({{4, 13}, {11, 5}, {17, 10}, {10, 17}}));
                p.drawLine(QPointF(3, 18), QPointF(17, 18));
            });
        case 4:  // pencil
            return drawn([](QPainter& p) {
                p.setBrush(QColor(250, 200, 60));
                p.drawPolygon(QPolygonF({{4, 16}, {5, 12}, {14, 3}, {17, 6}, {8, 15}}));
            });
        case 5:
            return drawn([](QPainter& p) { p.drawLine(QPointF(3, 17), QPointF(17, 3)); });
        case 6:
            return drawn([](QPainter& p) { p.drawRect(QRectF(3, 5, 14, 10)); });
        case 7:
            return drawn([](QPainter& p) { p.drawEllipse(QRectF(2.5, 5, 15, 10)); });
        case 8:
            return drawn([](QPainter& p) {
                QFont f("Serif");
                f.setPixelSize(16);
                f.setBold(true);
                p.setFont(f);
                // The letter is centred in the whole 20 x 20 rectangle rather than placed at a
                // baseline, so it stays in the middle whatever the font's metrics.
                p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, "A");
            });
        case 9:
            return drawn([](QPainter& p) {
                // The shaft runs from bottom-left to the tip at (16, 4), and both head strokes
                // start at that same tip.
                p.drawLine(QPointF(3, 17), QPointF(16, 4));
                p.drawLine(QPointF(16, 4), QPointF(9, 5));
                p.drawLine(QPointF(16, 4), QPointF(15, 11));
            });
        case 11:
            return drawn([](QPainter& p) { p.drawRoundedRect(QRectF(3, 5, 14, 10), 4, 4); });
        case 12:
            return drawn([](QPainter& p) { p.drawPolygon(QPolygonF({{3, 15}, {7, 4}, {17, 8}, {13, 17}})); });
        default:
            return QIcon();
    }
}

// A blue 14-pixel square with two white rectangles, one against its top edge and one against its
// bottom edge.
QIcon saveFrameIcon() {
    return drawn([](QPainter& p) {
        p.setBrush(QColor(70, 110, 190));
        p.drawRect(QRectF(3, 3, 14, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 3, 8, 5));
        p.drawRect(QRectF(5, 11, 10, 6));
    });
}
