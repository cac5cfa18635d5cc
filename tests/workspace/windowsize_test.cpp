// The main window at its design size and beyond: six whole thumbnails for any frame shape, a canvas area
// that grows with the window, and a strip that survives the window shrinking and growing again.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

#include "moviedit/workspace/FormSurface.h"
#include "platform/picturebox.h"
#include "window_fixture.h"

namespace {

// The box of the window-surface pixels painted in a frame's own colour.
QRect paintedBox(frmPaint& w, int frame) {
    const QImage& img = w.ui().surface->surface().image();
    const QRgb colour = WindowFixture::frameColour(frame).rgb();
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) box |= QRect(x, y, 1, 1);
    return box;
}

// Every one of the six cells shows its whole frame at the frame's shape, inside the strip's width.
void expectSixWholeThumbnails(frmPaint& w, QSize frame) {
    const double shape = double(frame.width()) / frame.height();
    int previousRight = -1;
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        const QRect box = paintedBox(w, n);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_GT(box.left(), previousRight);
        EXPECT_LT(box.right(), w.ui().fraToolbox->x());
        EXPECT_LT(box.right(), w.ui().surface->width());
        EXPECT_NEAR(double(box.width()) / box.height(), shape, shape * 0.06 + 0.03);
        EXPECT_GE(box.height(), 30);
        previousRight = box.right();
    }
}

struct DesignWindow {
    WindowFixture f;
    frmPaint* w = nullptr;
    explicit DesignWindow(QSize frame, int frames = 8) {
        EXPECT_TRUE(f.writeFrames(frames, frame));
        w = &f.openWithFrames(frames);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    // Resizes the window and waits until its client area has followed.
    void resizeTo(QSize size) {
        const QSize client = w->ui().surface->size() + (size - w->size());
        w->resize(size);
        QTRY_COMPARE(w->ui().surface->size(), client);
    }
};

}  // namespace

TEST(DesignSize, SixWholeThumbnailsForAnyFrameShape) {
    const struct {
        const char* name;
        QSize frame;
    } shapes[] = {
        {"16:9 PAL wide", {720, 405}}, {"16:9 HD", {1280, 720}}, {"4:3", {640, 480}},
        {"PAL 5:4", {720, 576}},       {"odd size", {853, 479}}, {"cinema 2.39:1", {956, 400}},
        {"portrait", {300, 500}},      {"tiny", {17, 11}},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        DesignWindow d(s.frame);
        expectSixWholeThumbnails(*d.w, s.frame);
        // A click in the middle of a thumbnail picks the frame shown there.
        const QRect fifth = paintedBox(*d.w, 5);
        QTest::mouseClick(d.w->ui().surface, Qt::LeftButton, Qt::NoModifier, fifth.center());
        EXPECT_EQ(d.w->frames().current(), 5);
        EXPECT_EQ(d.w->ui().picPaint->surface().size(), s.frame);
    }
}

TEST(DesignSize, CanvasAreaGrowsWithTheWindowAndTheDesignStaysTheSmallestLayout) {
    DesignWindow d(QSize(720, 576));
    frmPaint& w = *d.w;
    const QSize design = w.size();
    const QRect editor = w.ui().fraFrameEdittor->geometry();
    const QRect toolbox = w.ui().fraToolbox->geometry();
    const QRect palette = w.ui().fraPalette->geometry();
    QTest::mouseClick(w.ui().surface, Qt::LeftButton, Qt::NoModifier, paintedBox(w, 2).center());
    ASSERT_EQ(w.ui().picPaint->surface().size(), QSize(720, 576));
    EXPECT_GT(w.ui().canvasScroll->verticalScrollBar()->maximum(), 0);  // the design canvas area is smaller

    const QSize sizes[] = {{1400, 1000}, {1000, 1000}, {1400, 700}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        d.resizeTo(size);
        const QSize extra = size - design;
        EXPECT_EQ(w.ui().fraFrameEdittor->geometry(), editor.adjusted(0, 0, extra.width(), extra.height()));
        EXPECT_EQ(w.ui().fraToolbox->geometry(), toolbox.translated(extra.width(), 0));
        EXPECT_EQ(w.ui().fraPalette->geometry(), palette.translated(0, extra.height()));
        EXPECT_LE(w.ui().fraToolbox->geometry().right(), w.ui().surface->width());
        EXPECT_LE(w.ui().fraPalette->geometry().bottom(), w.ui().surface->height());
        expectSixWholeThumbnails(w, QSize(720, 576));
    }
    // Room enough for the whole frame: nothing to scroll.
    d.resizeTo({1400, 1000});
    EXPECT_EQ(w.ui().canvasScroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(w.ui().canvasScroll->verticalScrollBar()->maximum(), 0);

    // Smaller than the design: the layout stays as designed and is clipped.
    d.resizeTo({600, 400});
    EXPECT_EQ(w.ui().fraFrameEdittor->geometry(), editor);
    EXPECT_EQ(w.ui().fraToolbox->geometry(), toolbox);
    d.resizeTo(design);
    EXPECT_EQ(w.ui().fraFrameEdittor->geometry(), editor);
    EXPECT_EQ(w.ui().fraPalette->geometry(), palette);
}

// A smaller window cuts the strip's drawing off; the strip is drawn again after the resize, and only the
// strip: the canvas keeps its edits.
TEST(DesignSize, StripSurvivesShrinkingAndGrowingTheWindow) {
    const QSize frames[] = {{720, 405}, {640, 480}};
    for (const QSize& frame : frames) {
        SCOPED_TRACE(frame.width());
        DesignWindow d(frame);
        frmPaint& w = *d.w;
        const QSize design = w.size();
        Surface& canvas = w.ui().picPaint->surface();
        canvas.setForeColor(Qt::red);
        canvas.line(0, 3, 12, 3);
        w.SetImageBuffer();
        ASSERT_TRUE(w.frames().dirty());
        const QRect first = paintedBox(w, 0);

        d.resizeTo({600, 400});
        EXPECT_EQ(paintedBox(w, 0), first);
        d.resizeTo(design);
        expectSixWholeThumbnails(w, frame);
        d.resizeTo({1200, 900});
        expectSixWholeThumbnails(w, frame);
        EXPECT_TRUE(w.frames().dirty());
        EXPECT_EQ(canvas.image().pixelColor(6, 3), QColor(Qt::red));
        EXPECT_TRUE(d.f.dialogs.calls.empty());
    }
}
