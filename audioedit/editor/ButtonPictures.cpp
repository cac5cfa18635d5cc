// Button pictures: simple transport symbols on a rounded plate; the rollover plate is lighter with a glow.
#include "audioedit/editor/ButtonPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace soundloft {

namespace {

// Every picture is drawn on a 32 by 32 grid, and the coordinates in drawSymbol are pixels of that
// grid.
constexpr int kSize = 32;

// Fills a triangle in the w by h box at (x, y), with its tip at mid-height of the right edge when
// right is set, else of the left edge. For example, Play's box (9, 6, 16, 20) gives corners (9,6),
// (25,16) and (9,26).
void triangle(QPainter& p, qreal x, qreal y, qreal w, qreal h, bool right) {
    QPolygonF t;
    if (right) {
        t << QPointF(x, y) << QPointF(x + w, y + h / 2) << QPointF(x, y + h);
    } else {
        t << QPointF(x + w, y) << QPointF(x, y + h / 2) << QPointF(x + w, y + h);
    }
    p.drawPolygon(t);
}

// A seven-point arrow, tip first, then the barbs and the shaft, spanning x 6 to 26 and y 5 to 27.
// The down arrow is the up arrow mirrored about y = 16: 5 becomes 27, 17 becomes 15 and 27 becomes
// 5.
void verticalArrow(QPainter& p, bool up) {
    QPolygonF a;
    if (up) {
        a << QPointF(16, 5) << QPointF(26, 17) << QPointF(20, 17) << QPointF(20, 27) << QPointF(12, 27)
          << QPointF(12, 17) << QPointF(6, 17);
    } else {
        a << QPointF(16, 27) << QPointF(26, 15) << QPointF(20, 15) << QPointF(20, 5) << QPointF(12, 5)
          << QPointF(12, 15) << QPointF(6, 15);
    }
    p.drawPolygon(a);
}

// Strokes an X over the s by s square at (x, y), 4 pixels wide with round ends. The colour comes
// from the brush, because drawPicture leaves the pen at NoPen. save and restore bring that empty
// pen back afterwards.
void cross(QPainter& p, qreal x, qreal y, qreal s) {
    p.save();
    p.setPen(QPen(p.brush().color(), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x, y), QPointF(x + s, y + s));
    p.drawLine(QPointF(x + s, y), QPointF(x, y + s));
    p.restore();
}

// Draws bold text centred on the plate in the brush colour. Labels longer than two characters,
// such as "MP3", get 10-pixel type; shorter ones get 12.
void label(QPainter& p, const QString& text) {
    QFont f("Sans");
    f.setPixelSize(text.size() > 2 ? 10 : 12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(p.brush().color());
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, text);
}

// Draws one role's symbol with the painter's current brush. Shapes fill without an outline because
// no pen is set. Back and Step are each two 12-pixel triangles side by side, pointing left or
// right.
void drawSymbol(QPainter& p, Picture picture) {
    switch (picture) {
        case Picture::Back:
            triangle(p, 4, 8, 12, 16, false);
            triangle(p, 16, 8, 12, 16, false);
            break;
        case Picture::Play:
            triangle(p, 9, 6, 16, 20, true);
            break;
        case Picture::Stop:
            p.drawRect(QRectF(8, 8, 16, 16));
            break;
        case Picture::Pause:
            p.drawRect(QRectF(8, 7, 6, 18));
            p.drawRect(QRectF(18, 7, 6, 18));
            break;
        case Picture::Step:
            triangle(p, 4, 8, 12, 16, true);
            triangle(p, 16, 8, 12, 16, true);
            break;
        case Picture::Up:
            verticalArrow(p, true);
            break;
        case Picture::Down:
            verticalArrow(p, false);
            break;
        case Picture::DeleteItem:
            cross(p, 10, 10, 12);
            break;
        case Picture::DeleteAll:
            cross(p, 5, 10, 10);
            cross(p, 17, 10, 10);
            break;
        case Picture::End:
            // A filled disc with a white 3-pixel bar from near its top to just past its centre.
            // The pen change is undone so later drawing keeps NoPen.
            p.drawEllipse(QRectF(7, 7, 18, 18));
            p.save();
            p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(16, 9), QPointF(16, 17));
            p.restore();
            break;
        case Picture::MarkIn:
            p.drawRect(QRectF(8, 6, 3, 20));
            triangle(p, 13, 10, 11, 12, true);
            break;
        case Picture::MarkOut:
            p.drawRect(QRectF(21, 6, 3, 20));
            triangle(p, 8, 10, 11, 12, false);
            break;
        case Picture::Mp3:
            label(p, "MP3");
            break;
        case Picture::Wav:
            label(p, "WAV");
            break;
        // The braces give this case its own scope. The symbol is one horizontal bar crossed by two
        // upright bars.
        case Picture::Set: {
            p.drawRect(QRectF(6, 14, 20, 4));
            p.drawRect(QRectF(10, 8, 3, 16));
            p.drawRect(QRectF(19, 8, 3, 16));
            break;
        }
    }
}

// Paints one picture: a transparent pixmap, an antialiased plate with 6-pixel round corners, then
// the symbol in ink. The normal picture has light ink on a dark blue plate; the rollover picture
// has red ink on a pale yellow plate.
QPixmap drawPicture(Picture picture, bool rollover) {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor plate = rollover ? QColor(255, 236, 160) : QColor(70, 80, 120);
    const QColor ink = rollover ? QColor(200, 40, 20) : QColor(240, 240, 255);
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    // The half-pixel inset and the size of 31 keep the antialiased edge of the plate inside the
    // 32-pixel pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 6, 6);
    p.setBrush(ink);
    drawSymbol(p, picture);
    // Painting has to end before the pixmap is returned.
    p.end();
    return pm;
}

// The disabled look: the normal picture in grey, washed towards a light grey so that its contrast drops
// to about a third and a disabled button never looks like one that can be pressed.
QPixmap greyed(const QPixmap& normal) {
    // Converting to ARGB32 makes every scan line an array of QRgb words that can be rewritten in
    // place.
    QImage img = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Maps grey 0..255 onto 150..235, a span of 85, so black becomes 150 and white becomes
            // 235. Alpha is kept, so the rounded corners stay transparent.
            const int grey = 150 + qGray(line[x]) / 3;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(img);
}

}  // namespace

// The icon holds the requested picture for the Normal mode and a greyed picture for the Disabled
// mode.
QIcon buttonPicture(Picture picture, bool rollover) {
    QIcon icon;
    icon.addPixmap(drawPicture(picture, rollover), QIcon::Normal);
    // The rollover list greys to the normal picture: a disabled button does not light up under the mouse.
    icon.addPixmap(greyed(drawPicture(picture, false)), QIcon::Disabled);
    return icon;
}

// Draws on the 32-pixel grid scaled to size, so at size 16 every coordinate is halved.
QPixmap speakerPicture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 60));
    QPolygonF body;
    body << QPointF(4, 12) << QPointF(10, 12) << QPointF(18, 5) << QPointF(18, 27) << QPointF(10, 20)
         << QPointF(4, 20);
    p.drawPolygon(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 40, 60), 2));
    // Qt arc angles are in sixteenths of a degree, counted counter-clockwise from three o'clock.
    // Start −60 with span 120 draws the right-hand arc from 60° below to 60° above the horizontal.
    // The smaller and the larger arc form the two waves.
    p.drawArc(QRectF(14, 10, 8, 12), -60 * 16, 120 * 16);
    p.drawArc(QRectF(14, 6, 14, 20), -60 * 16, 120 * 16);
    return pm;
}

// A light blue disc with a yellow sine wave across it.
QIcon programIcon() {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 255));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setPen(QPen(QColor(255, 255, 128), 2.5));
    QPainterPath wave;
    wave.moveTo(5, 16);
    // x runs from 5 to 27, and the phase grows by 0.57 per pixel, so 22 steps cover about 12.5
    // radians, roughly two periods. y = 16 − 8·sin keeps the wave between 8 and 24, and the minus
    // sign makes the first hump rise on screen.
    for (int x = 5; x <= 27; ++x) wave.lineTo(x, 16 - 8 * std::sin((x - 5) * 0.57));
    p.drawPath(wave);
    p.end();
    return QIcon(pm);
}

// The background matches the wait window's rgb(128, 128, 255). The term n/count moves every bar
// through one full cycle over count frames, so frame count would equal frame 0. The term i/bars
// spreads the twelve bars over one cycle.
QImage loadingFrame(int n, int count, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(128, 128, 255));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int bars = 12;
    const qreal w = size.width() / static_cast<qreal>(bars);
    for (int i = 0; i < bars; ++i) {
        const qreal phase = 2 * M_PI * (static_cast<qreal>(n) / count + static_cast<qreal>(i) / bars);
        // Bar heights range from 0.25 to 0.85 of the image height, centred vertically. For a
        // 120-pixel-wide image each bar slot is 10 wide: 6 pixels of bar with a 2-pixel gap on
        // each side.
        const qreal h = size.height() * (0.25 + 0.6 * std::fabs(std::sin(phase)));
        p.fillRect(QRectF(i * w + 2, (size.height() - h) / 2, w - 4, h), QColor(255, 255, 128));
    }
    return img;
}

}  // namespace soundloft
