// Surface figures, XOR reversibility, BMP files and the PictureBox's input reports.
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <functional>
#include <memory>

#include "platform/picturebox.h"
#include "platform/twips.h"
#include "testenv.h"

namespace {

// A background where every pixel differs from its neighbours, so a wrong restore cannot hide.
void fillNoise(Surface& s) {
    // The channels vary with x, y and their product, so neighbouring pixels differ. setPicture
    // then makes the surface show this noise.
    QImage noise(s.size(), QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    s.setPicture(noise);
}

// A pixel counts as drawn when it differs from the back colour, so this check only means something
// on a surface still on its plain background.
bool isSet(const Surface& s, int x, int y) {
    return s.image().pixel(x, y) != s.backColor().rgb();
}

// A named drawing step. The XOR test applies it twice, so it must touch the same pixels with the
// same colour both times.
struct Figure {
    const char* name;
    std::function<void(Surface&)> draw;
};

// Degenerate shapes sit beside plain ones: a zero-size box, a circle with aspect 0, a two-point
// polygon, and a line chain that ends where it starts.
std::vector<Figure> figures() {
    return {
        {"line", [](Surface& s) { s.line(3, 4, 50, 31); }},
        {"chain",
         [](Surface& s) {
             s.moveTo(5, 5);
             s.lineTo(40, 5);
             s.lineTo(40, 30);
             s.lineTo(5, 5);
         }},
        {"box", [](Surface& s) { s.box(45, 35, 6, 8); }},
        {"flat box", [](Surface& s) { s.box(6, 20, 50, 20); }},
        {"dot box", [](Surface& s) { s.box(9, 9, 9, 9); }},
        {"circle wide", [](Surface& s) { s.circle(30, 20, 18, 0.5); }},
        {"circle tall", [](Surface& s) { s.circle(30, 20, 15, 2.0); }},
        {"circle flat", [](Surface& s) { s.circle(30, 20, 15, 0.0); }},
        {"polygon",
         [](Surface& s) {
             s.drawPolygon(QPolygonF({{4, 4}, {55, 10}, {30, 38}, {10, 30}}));
         }},
        {"polygon two points",
         [](Surface& s) {
             // Wrapping the points in a QList selects the point-list constructor.
             s.drawPolygon(QPolygonF(QList<QPointF>{{4, 4}, {55, 30}}));  // not the rectangle of two corners
         }},
        {"rounded rect", [](Surface& s) { s.drawRoundedRect(5, 6, 52, 37, 10, 10); }},
    };
}

}  // namespace

// Each figure is drawn over noise in XOR mode for widths 1, 2 and 5 and all five styles. The first
// draw must change the image, and the second must give back the starting image bit for bit.
TEST(Surface, EveryFigureDrawnTwiceInXorRestoresEveryPixel) {
    const DrawStyle styles[] = {DrawStyle::Solid, DrawStyle::Dash, DrawStyle::Dot, DrawStyle::DashDot,
                                DrawStyle::DashDotDot};
    for (const Figure& figure : figures()) {
        for (int width : {1, 2, 5}) {
            for (DrawStyle style : styles) {
                SCOPED_TRACE(testing::Message()
                             << figure.name << " width " << width << " style " << int(style));
                Surface s(QSize(61, 43));
                fillNoise(s);
                s.setDrawMode(DrawMode::Xor);
                // Every channel of this colour is non-zero, so the XOR changes all three channels
                // of each pixel it touches.
                s.setForeColor(QColor(0x5a, 0xc3, 0x3c));
                s.setDrawWidth(width);
                s.setDrawStyle(style);
                const QImage before = s.image();
                figure.draw(s);
                EXPECT_NE(s.image(), before) << "the figure drew nothing";
                figure.draw(s);
                EXPECT_EQ(s.image(), before);
            }
        }
    }
}

// Thin lines set their start pixel and leave their end pixel unset, in every direction, and the
// current position ends at the end point. For example, "right" from x=2 to x=12 on row 5 sets x=2
// but not x=12.
TEST(Surface, ThinLineLeavesItsEndPixelUnset) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{"right", 2, 5, 12, 5},  {"left", 12, 5, 2, 5},      {"down", 4, 1, 4, 11},
                          {"up", 4, 11, 4, 1},     {"diagonal", 1, 1, 10, 10}, {"steep", 3, 2, 6, 12},
                          {"one step", 7, 7, 8, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(QSize(16, 16));
        s.line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(isSet(s, c.x1, c.y1));
        EXPECT_FALSE(isSet(s, c.x2, c.y2));
        EXPECT_EQ(s.currentX(), c.x2);
        EXPECT_EQ(s.currentY(), c.y2);
    }
    // A start equal to the end leaves the image identical to a fresh surface of the same size.
    Surface s(QSize(8, 8));
    s.line(3, 3, 3, 3);
    EXPECT_EQ(s.image(), Surface(QSize(8, 8)).image()) << "a zero-length line draws nothing";
}

// Each line leaves its end pixel unset. So the corner (12,2) is drawn only once, by the second
// line, and turns black instead of cancelling back to white. The chain's final end (12,12) stays
// white.
TEST(Surface, ChainedXorLinesMeetWithoutCancellingTheCorner) {
    Surface s(QSize(20, 20));
    s.setDrawMode(DrawMode::Xor);
    s.setForeColor(Qt::white);  // white XOR white background gives black
    s.moveTo(2, 2);
    s.lineTo(12, 2);
    s.lineTo(12, 12);
    EXPECT_EQ(s.image().pixel(12, 2), qRgb(0, 0, 0));
    EXPECT_EQ(s.image().pixel(12, 12), qRgb(255, 255, 255));
}

// Width-1 dashed styles repeat fixed pixel patterns counted from the start point at x=79. For Dot
// at x=76, index (79-76)%6 = 3 falls on a gap. Width 3 draws solid whatever the style.
TEST(Surface, ThinDashStylesFollowTheClassicPatternsAndWidePensStaySolid) {
    struct Case {
        const char* name;
        DrawStyle style;
        int width;
        const char* pattern;  // one period, '#' drawn
    };
    const Case cases[] = {
        {"solid", DrawStyle::Solid, 1, "#"},
        {"dash", DrawStyle::Dash, 1, "##################......"},
        {"dot", DrawStyle::Dot, 1, "###..."},
        {"dash-dot", DrawStyle::DashDot, 1, "#########......###......"},
        {"dash-dot-dot", DrawStyle::DashDotDot, 1, "#########...###...###..."},
        {"wide dot", DrawStyle::Dot, 3, "#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(QSize(80, 9));
        s.setDrawStyle(c.style);
        s.setDrawWidth(c.width);
        s.line(79, 4, 0, 4);  // drawn leftwards: the pattern starts at the start point
        const QByteArray period(c.pattern);
        // x runs from 1 to 78, which leaves out the start pixel at 79 and the unset end pixel at
        // 0.
        for (int x = 1; x < 79; ++x) EXPECT_EQ(isSet(s, x, 4), period[(79 - x) % period.size()] == '#') << x;
    }
}

TEST(Surface, CircleAspectDecidesWhichSemiAxisIsTheRadius) {
    struct Case {
        double aspect;
        int halfWidth, halfHeight;
    };
    const Case cases[] = {{0.5, 20, 10}, {1.0, 20, 20}, {2.0, 10, 20}, {4.0, 5, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        Surface s(QSize(60, 60));
        s.circle(30, 30, 20, c.aspect);
        QRect drawn;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (isSet(s, x, y)) drawn |= QRect(x, y, 1, 1);
        // QRect built from two points includes both, so a half-width of 20 spans 41 pixels.
        EXPECT_EQ(drawn, QRect(QPoint(30 - c.halfWidth, 30 - c.halfHeight),
                               QPoint(30 + c.halfWidth, 30 + c.halfHeight)));
        EXPECT_EQ(s.currentX(), 30);
    }
}

// The corners may be given in either order: (20,15) to (4,3) sets both corner pixels, while the
// inside stays empty.
TEST(Surface, BoxAndRoundedRectCoverTheirCorners) {
    Surface s(QSize(30, 30));
    s.box(20, 15, 4, 3);
    EXPECT_TRUE(isSet(s, 4, 3));
    EXPECT_TRUE(isSet(s, 20, 15));
    EXPECT_FALSE(isSet(s, 10, 10));

    Surface dot(QSize(10, 10));
    dot.box(5, 5, 5, 5);
    EXPECT_TRUE(isSet(dot, 5, 5)) << "a zero-size box leaves a dot";

    Surface round(QSize(30, 30));
    // With bounds (2,2) to (22,12), row 11 is the bottom edge and row 12 lies outside. With radius
    // 10 the corner pixel (2,2) is not drawn.
    round.drawRoundedRect(2, 2, 22, 12, 10, 10);
    EXPECT_TRUE(isSet(round, 12, 2));
    EXPECT_TRUE(isSet(round, 12, 11));
    EXPECT_FALSE(isSet(round, 12, 12)) << "the bottom edge of the bounds is outside";
    EXPECT_FALSE(isSet(round, 2, 2)) << "the corner is rounded off";

    // Equal corners give an empty rounded rectangle, which draws nothing, unlike the zero-size
    // box.
    Surface empty(QSize(10, 10));
    empty.drawRoundedRect(4, 4, 4, 4, 10, 10);
    EXPECT_EQ(empty.image(), Surface(QSize(10, 10)).image());
}

// The focus rect inverts only pixels with even x+y, and only on its edges. For the call
// (4,3,15,19) the edges are x=4, x=14, y=3 and y=18, so the far bounds are exclusive. Inverting
// flips all RGB bits, so a second call restores the noise exactly.
TEST(Surface, FocusRectInvertsAlternatePixelsAndTwiceRemovesIt) {
    Surface s(QSize(24, 24));
    fillNoise(s);
    const QImage before = s.image();
    s.drawFocusRect(4, 3, 15, 19);
    int inverted = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            if (s.image().pixel(x, y) == before.pixel(x, y)) continue;
            ++inverted;
            EXPECT_EQ(s.image().pixel(x, y), before.pixel(x, y) ^ 0x00ffffffu);
            EXPECT_EQ((x + y) % 2, 0);
            EXPECT_TRUE(x == 4 || x == 14 || y == 3 || y == 18) << x << "," << y;
        }
    }
    // More than 20 changed pixels rules out a focus rect that draws nothing.
    EXPECT_GT(inverted, 20);
    s.drawFocusRect(4, 3, 15, 19);
    EXPECT_EQ(s.image(), before);
}

// Printing with SameLine moves X by the text width and keeps Y. A plain print returns X to 0 and
// moves Y down by the text height, and text with a newline is two lines tall. cls resets the
// position and clears the drawing.
TEST(Surface, PrintMovesTheTextPositionLikeALineOfOutput) {
    Surface s(QSize(200, 80));
    s.setCurrentX(10);
    s.setCurrentY(5);
    s.print("Ab", PrintEnd::SameLine);
    EXPECT_DOUBLE_EQ(s.currentX(), 10 + s.textWidth("Ab"));
    EXPECT_DOUBLE_EQ(s.currentY(), 5);
    s.print("cd");
    EXPECT_EQ(s.currentX(), 0);
    EXPECT_DOUBLE_EQ(s.currentY(), 5 + s.textHeight("cd"));
    EXPECT_DOUBLE_EQ(s.textHeight("a\nb"), 2 * s.textHeight("a"));
    // Some pixel inside the first text's area must be set, which shows that print draws at the
    // current position rather than only moving it.
    bool drew = false;
    for (int x = 10; x < 40 && !drew; ++x)
        for (int y = 5; y < 5 + int(s.textHeight("A")); ++y) drew = drew || isSet(s, x, y);
    EXPECT_TRUE(drew);

    s.cls();
    EXPECT_EQ(s.currentX(), 0);
    EXPECT_EQ(s.currentY(), 0);
    EXPECT_EQ(s.image(), Surface(QSize(200, 80)).image());
}

// Growing keeps the existing pixels at the top left and fills the new area with the back colour.
// Shrinking discards pixels for good: after cutting to 5 wide and growing back, x=4 of the line
// remains but x=7 is back colour.
TEST(Surface, ResizeKeepsTheDrawingTopLeftAndFillsWithBackColor) {
    Surface s(QSize(10, 10), QColor(10, 20, 30));
    s.line(0, 0, 10, 0);
    s.resize(QSize(20, 15));
    EXPECT_EQ(s.image().pixel(9, 0), qRgb(0, 0, 0));
    EXPECT_EQ(s.image().pixel(15, 12), qRgb(10, 20, 30));
    s.resize(QSize(5, 5));
    s.resize(QSize(10, 10));
    EXPECT_EQ(s.image().pixel(4, 0), qRgb(0, 0, 0));
    EXPECT_EQ(s.image().pixel(7, 0), qRgb(10, 20, 30)) << "what was cut off is gone";
}

// A picture larger than the surface is kept whole, so growing the surface reveals more of it. cls
// brings the picture back in place of the drawing.
TEST(Surface, PictureLargerThanTheSurfaceShowsMoreWhenItGrows) {
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(qRgb(200, 0, 0));
    Surface s(QSize(10, 10));
    s.setPicture(picture);
    s.resize(QSize(25, 25));
    EXPECT_EQ(s.image().pixel(20, 20), qRgb(200, 0, 0));
    s.line(0, 5, 10, 5);
    s.cls();
    EXPECT_EQ(s.image().pixel(3, 5), qRgb(200, 0, 0)) << "Cls shows the picture again";
}

// The 2x2 picture is scaled into the 6x4 target. Its pixels are written as plain blue even in XOR
// mode, and everything outside the target stays white.
TEST(Surface, PaintPictureScalesIntoTheTarget) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    Surface s(QSize(12, 12));
    s.setDrawMode(DrawMode::Xor);
    s.paintPicture(picture, QRectF(2, 3, 6, 4));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(s.image().pixel(x, y),
                      QRect(2, 3, 6, 4).contains(x, y) ? qRgb(0, 0, 255) : qRgb(255, 255, 255))
                << x << "," << y;
}

// Each size needs different row padding: 3-byte pixels in widths 1, 2, 3, 5 and 8 leave 1, 2, 3, 1
// and 0 padding bytes per row.
TEST(Surface, BmpRoundTripIsBottomUpWithPaddedRows) {
    QTemporaryDir dir;
    for (QSize size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(5, 4), QSize(8, 1)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        Surface s(size);
        fillNoise(s);
        const QString path = dir.filePath(QString("f%1x%2.bmp").arg(size.width()).arg(size.height()));
        ASSERT_TRUE(s.saveBmp(path));

        const QByteArray file = testenv::readFile(path);
        const int stride = dibStride24(size.width());
        EXPECT_EQ(stride % 4, 0);
        EXPECT_GE(stride, size.width() * 3);
        // The file is a 54-byte header (a 14-byte file header plus a 40-byte info header) followed
        // by stride times height bytes of pixels.
        ASSERT_EQ(file.size(), 54 + stride * size.height());
        // Header fields are little-endian: file size at offset 2, pixel data offset at 10, width
        // at 18, height at 22, bits per pixel at 28.
        auto u16 = [&](int at) { return qFromLittleEndian<quint16>(file.constData() + at); };
        auto i32 = [&](int at) { return qFromLittleEndian<qint32>(file.constData() + at); };
        EXPECT_EQ(file.left(2), "BM");
        EXPECT_EQ(i32(2), file.size());
        EXPECT_EQ(i32(10), 54);
        EXPECT_EQ(i32(18), size.width());
        EXPECT_EQ(i32(22), size.height()) << "positive height: bottom-up";
        EXPECT_EQ(u16(28), 24);
        // The first stored row is the bottom one, blue first.
        const QRgb bottomLeft = s.image().pixel(0, size.height() - 1);
        EXPECT_EQ(quint8(file[54]), qBlue(bottomLeft));
        EXPECT_EQ(quint8(file[55]), qGreen(bottomLeft));
        EXPECT_EQ(quint8(file[56]), qRed(bottomLeft));

        // Loading the file back gives the same image, and the picture keeps the saved size.
        Surface loaded(size);
        ASSERT_TRUE(loaded.loadPicture(path));
        EXPECT_EQ(loaded.image(), s.image());
        EXPECT_EQ(loaded.picture().size(), size);
    }
}

// A file that starts with BM but holds garbage, and a missing file, both fail to load; the image
// stays as drawn and the picture stays null. Saving fails into a missing folder and from a surface
// with no size.
TEST(Surface, FailedLoadOrSaveReportsAndKeepsThePicture) {
    QTemporaryDir dir;
    Surface s(QSize(6, 6));
    s.line(0, 0, 6, 6);
    const QImage before = s.image();
    ASSERT_TRUE(testenv::writeFile(dir.filePath("broken.bmp"), QByteArray("BM\x10\0\0\0garbage", 13)));
    EXPECT_FALSE(s.loadPicture(dir.filePath("broken.bmp")));
    EXPECT_FALSE(s.loadPicture(dir.filePath("missing.bmp")));
    EXPECT_EQ(s.image(), before);
    EXPECT_TRUE(s.picture().isNull());
    EXPECT_FALSE(s.saveBmp(dir.filePath("no/such/folder/x.bmp")));
    EXPECT_FALSE(Surface().saveBmp(dir.filePath("empty.bmp")));
}

// A default-constructed Surface has a null image. Every operation must return quietly and leave it
// null.
TEST(Surface, EmptySurfaceTakesEveryOperationQuietly) {
    Surface s;
    s.line(0, 0, 5, 5);
    s.box(0, 0, 5, 5);
    s.circle(2, 2, 3);
    s.drawPolygon(QPolygonF({{0, 0}, {3, 3}, {0, 3}}));
    s.drawRoundedRect(0, 0, 5, 5, 2, 2);
    s.drawFocusRect(0, 0, 5, 5);
    s.print("x");
    s.cls();
    EXPECT_TRUE(s.image().isNull());
}

TEST(Twips, FifteenTwipsPerPixelRoundedToTheNearestPixel) {
    static_assert(twips(313) == 4695);
    static_assert(toPixels(4695) == 313 && toPixels(7575) == 505);
    static_assert(toPixels(5000) == 333 && toPixels(5003) == 334);
    static_assert(toPixels(7) == 0 && toPixels(8) == 1 && toPixels(-8) == -1);
    SUCCEED();
}

// The copy taken from the box outlives the box, and drawing on it afterwards still changes the
// copy's own image.
TEST(PictureBox, CopiedSurfaceDoesNotRepaintTheBox) {
    auto box = std::make_unique<PictureBox>();
    box->resize(10, 10);
    Surface copy = box->surface();
    box.reset();
    copy.line(0, 0, 5, 5);  // must not reach the deleted box
    EXPECT_TRUE(copy.image().pixel(1, 1) != qRgb(255, 255, 255));
}

// With a border, a 50x40 box gets a 46x36 surface, so the border takes 2 pixels on each side.
TEST(PictureBox, ReportsInputInSurfacePixelsWithButtonAndShiftMasks) {
    PictureBox box;
    box.setBorder(true);
    box.resize(50, 40);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.surface().size(), QSize(46, 36));

    QSignalSpy down(&box, &PictureBox::mouseDown);
    QSignalSpy up(&box, &PictureBox::mouseUp);
    QSignalSpy dbl(&box, &PictureBox::doubleClicked);
    QSignalSpy keyUp(&box, &PictureBox::keyUp);
    QTest::mousePress(&box, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(12, 7));
    ASSERT_EQ(down.count(), 1);
    // Button 2 stands for the right button and shift mask 3 for Shift plus Control. The position
    // (10,5) is the widget point (12,7) less the 2-pixel border.
    EXPECT_EQ(down[0][0].toInt(), 2);
    EXPECT_EQ(down[0][1].toInt(), 3);
    EXPECT_EQ(down[0][2].toDouble(), 10);
    EXPECT_EQ(down[0][3].toDouble(), 5);
    QTest::mouseRelease(&box, Qt::RightButton, Qt::NoModifier, QPoint(12, 7));
    EXPECT_EQ(up.count(), 1);

    QTest::mouseDClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(down.count(), 1) << "the double-click's press is not a second mouse-down";

    // Focus is set first so that the key events reach the box; Return is reported in keyUp as code
    // 13.
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_EQ(keyUp.count(), 1);
    EXPECT_EQ(keyUp[0][0].toInt(), 13);
}

// Drawing on the box's surface shows up in a grab of the widget. The red box's left edge at x=2 is
// red, and its inside at (6,6) stays white.
TEST(PictureBox, ShowsTheSurface) {
    PictureBox box;
    box.resize(20, 20);
    box.surface().setForeColor(Qt::red);
    box.surface().box(2, 2, 10, 10);
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(shot.pixel(2, 6), QColor(Qt::red).rgb());
    EXPECT_EQ(shot.pixel(6, 6), qRgb(255, 255, 255));
}
