// Edit > Undo and Redo over the canvas: the full ring, giving up redo states, and canvas sizes restored.
#include <gtest/gtest.h>

#include <QAction>

#include "platform/picturebox.h"
#include "platform/twips.h"
#include "window_fixture.h"

namespace {

// A stroke that leaves a mark of its own: pixel (k, 0) turns black and the ring gets a push.
void stroke(frmPaint& w, int k) {
    Surface& s = w.ui().picPaint->surface();
    s.setForeColor(Qt::black);
    s.setDrawWidth(1);
    s.line(k, 0, k + 1, 0);
    w.SetImageBuffer();
}

// How many marks the canvas shows, counting from the left.
int marks(frmPaint& w) {
    const QImage& img = w.ui().picPaint->surface().image();
    int n = 0;
    while (n < img.width() && img.pixelColor(n, 0) == QColor(Qt::black)) ++n;
    return n;
}

}  // namespace

// Ten pushes can all be undone; the eleventh overwrites the reset picture and still ten steps remain.
TEST(UndoMenu, FullRing) {
    WindowFixture f;
    frmPaint& w = f.open();
    for (int k = 0; k < 10; ++k) stroke(w, k);
    for (int k = 9; k >= 0; --k) {
        ASSERT_TRUE(w.ui().mnuEditUndo->isEnabled());
        w.ui().mnuEditUndo->trigger();
        EXPECT_EQ(marks(w), k);
        EXPECT_TRUE(w.ui().mnuEditRedo->isEnabled());
    }
    EXPECT_FALSE(w.ui().mnuEditUndo->isEnabled());
    for (int k = 1; k <= 10; ++k) w.ui().mnuEditRedo->trigger();
    EXPECT_EQ(marks(w), 10);
    EXPECT_FALSE(w.ui().mnuEditRedo->isEnabled());

    stroke(w, 10);
    EXPECT_EQ(w.paint().undoRing().oldest(), 1);
    int steps = 0;
    while (w.ui().mnuEditUndo->isEnabled()) {
        w.ui().mnuEditUndo->trigger();
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(marks(w), 1);           // the reset picture (no marks) is gone
    EXPECT_TRUE(w.frames().dirty());  // undo never clears the dirty flag
}

TEST(UndoMenu, PushAfterUndoGivesUpTheRedoStates) {
    WindowFixture f;
    frmPaint& w = f.open();
    for (int k = 0; k < 3; ++k) stroke(w, k);
    w.ui().mnuEditUndo->trigger();
    w.ui().mnuEditUndo->trigger();
    EXPECT_EQ(marks(w), 1);
    stroke(w, 5);
    EXPECT_FALSE(w.ui().mnuEditRedo->isEnabled());
    w.ui().mnuEditRedo->trigger();
    EXPECT_EQ(marks(w), 1);
    w.ui().mnuEditUndo->trigger();
    EXPECT_EQ(marks(w), 1);
    EXPECT_EQ(w.ui().picPaint->surface().image().pixelColor(5, 0), QColor(Qt::white));
}

// A frame of another size loaded after a snapshot: undo brings the canvas back to the recorded size.
TEST(UndoMenu, RestoresTheCanvasSize) {
    WindowFixture f;
    ASSERT_TRUE(f.writeFrames(1, QSize(720, 576)));
    frmPaint& w = f.open();
    stroke(w, 0);  // at the start-up size, 5000 x 4000 twips
    // A picture of another size on the same canvas (loading a frame would start a new history).
    const QImage frame(f.workFile("f0.bmp"));
    ASSERT_FALSE(frame.isNull());
    w.ui().picPaint->resize(frame.size() +
                            QSize(w.ui().picPaint->frameWidth() * 2, w.ui().picPaint->frameWidth() * 2));
    w.ui().picPaint->surface().setPicture(frame);
    w.SetImageBuffer();
    EXPECT_EQ(w.canvasSizeTwips(), QSize(10800, 8640));
    w.ui().mnuEditUndo->trigger();
    EXPECT_EQ(w.canvasSizeTwips(), QSize(twips(toPixels(5000)), twips(toPixels(4000))));
    EXPECT_EQ(w.ui().picPaint->surface().size(), QSize(toPixels(5000), toPixels(4000)));
    EXPECT_EQ(marks(w), 1);
    w.ui().mnuEditRedo->trigger();
    EXPECT_EQ(w.ui().picPaint->surface().size(), QSize(720, 576));
    EXPECT_EQ(w.ui().picPaint->surface().image().pixelColor(700, 500), WindowFixture::frameColour(0));
}
