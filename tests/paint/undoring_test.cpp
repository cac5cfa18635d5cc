// Undo ring: index rules over full and wrapped rings, redo discard, size tags and restores.
#include "moviedit/paint/UndoRing.h"

#include <gtest/gtest.h>

namespace {

// A one-pixel picture that carries its state number, so a restore can be told apart.
QImage state(int n) {
    // The state number goes into the red channel, so it must lie between 0 and 255.
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(qRgb(n, 0, 0));
    return image;
}

int stateOf(const UndoRing::Snapshot* snapshot) {
    // A null snapshot reads as -1, which no state carries, so a refused undo or redo fails any
    // state comparison.
    return snapshot ? qRed(snapshot->image.pixel(0, 0)) : -1;
}

const QSize Canvas(5000, 4000);

}  // namespace

// The tag is width times 100000 plus height, written in decimal: 450 by 975 gives 45000975, and a
// zero width leaves just the height. sizeFromTag must invert each case.
TEST(UndoRing, SizeTagKeepsTheHeightInItsLastFiveDigits) {
    struct Case {
        QSize size;
        const char* tag;
    };
    const Case cases[] = {{{5000, 4000}, "500004000"},
                          {{450, 975}, "45000975"},
                          {{1, 0}, "100000"},
                          {{0, 975}, "975"},
                          {{0, 0}, "0"},
                          {{99999, 99999}, "9999999999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(UndoRing::sizeTag(c.size), QString(c.tag));
        EXPECT_EQ(UndoRing::sizeFromTag(c.tag), c.size);
    }
}

// After reset, slot 0 holds the picture, and with nothing before or after it both directions
// return null.
TEST(UndoRing, StartsWithOneSnapshotAndNothingToUndoOrRedo) {
    UndoRing ring;
    ring.reset(state(0), Canvas);
    EXPECT_FALSE(ring.canUndo());
    EXPECT_FALSE(ring.canRedo());
    EXPECT_EQ(ring.undo(), nullptr);
    EXPECT_EQ(ring.redo(), nullptr);
    EXPECT_EQ(ring.current(), 0);
    EXPECT_EQ(ring.slotsInUse(), 1);
}

TEST(UndoRing, TenPushesUndoBackToTheResetPicture) {
    UndoRing ring;
    ring.reset(state(0), Canvas);
    for (int n = 1; n <= 10; ++n) {
        ring.push(state(n), Canvas);
        EXPECT_TRUE(ring.canUndo());
        EXPECT_FALSE(ring.canRedo());
    }
    // Ten pushes on top of the reset picture fill eleven slots.
    EXPECT_EQ(ring.slotsInUse(), 11);
    for (int n = 9; n >= 0; --n) {
        EXPECT_EQ(stateOf(ring.undo()), n);
        EXPECT_TRUE(ring.canRedo()) << "every Undo enables Redo";
    }
    EXPECT_FALSE(ring.canUndo());
    EXPECT_EQ(ring.undo(), nullptr);
    EXPECT_EQ(ring.current(), 0) << "a refused Undo moves nothing";
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(stateOf(ring.redo()), n);
        EXPECT_TRUE(ring.canUndo()) << "every Redo enables Undo";
    }
    EXPECT_FALSE(ring.canRedo());
}

// With eleven slots, the eleventh push reuses slot 0, which makes slot 1 the oldest and slot 0 the
// newest.
TEST(UndoRing, FullRingOverwritesTheOldestAndStillUndoesTen) {
    UndoRing ring;
    ring.reset(state(0), Canvas);
    for (int n = 1; n <= 11; ++n) ring.push(state(n), Canvas);
    EXPECT_EQ(ring.current(), 0) << "the eleventh push wraps onto slot 0";
    EXPECT_EQ(ring.oldest(), 1);
    EXPECT_EQ(ring.newest(), 0);
    EXPECT_EQ(ring.slotsInUse(), 11);
    for (int n = 10; n >= 1; --n) EXPECT_EQ(stateOf(ring.undo()), n);
    EXPECT_FALSE(ring.canUndo()) << "the reset picture was overwritten";

    // Keep pushing well past a second wrap; the window of ten undo steps moves along.
    for (int n = 12; n <= 30; ++n) ring.push(state(n), Canvas);
    // Pushing from state 1 drops the redo states, and the nineteen new pushes wrap again. From 30,
    // ten undos reach 20 and no further.
    for (int n = 29; n >= 20; --n) EXPECT_EQ(stateOf(ring.undo()), n);
    EXPECT_FALSE(ring.canUndo());
    for (int n = 21; n <= 30; ++n) EXPECT_EQ(stateOf(ring.redo()), n);
    EXPECT_FALSE(ring.canRedo());
}

// After undoing from 3 to 1, pushing 7 discards 2 and 3, which leaves the history 0, 1, 7.
TEST(UndoRing, PushAfterUndoGivesUpTheUndoneStates) {
    UndoRing ring;
    ring.reset(state(0), Canvas);
    for (int n = 1; n <= 3; ++n) ring.push(state(n), Canvas);
    ring.undo();
    ring.undo();
    ring.push(state(7), Canvas);
    EXPECT_FALSE(ring.canRedo());
    EXPECT_EQ(ring.redo(), nullptr);
    EXPECT_EQ(stateOf(ring.undo()), 1);
    EXPECT_EQ(stateOf(ring.undo()), 0);
    EXPECT_FALSE(ring.canUndo());
    EXPECT_EQ(stateOf(ring.redo()), 1);
    EXPECT_EQ(stateOf(ring.redo()), 7);
    EXPECT_FALSE(ring.canRedo());
}

// Each snapshot carries the size it was pushed with, so undo and redo bring back that size as
// well.
TEST(UndoRing, RestoreBringsBackTheSnapshotSize) {
    UndoRing ring;
    ring.reset(state(0), QSize(5000, 4000));
    ring.push(state(1), QSize(450, 975));
    const UndoRing::Snapshot* restored = ring.undo();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->size(), QSize(5000, 4000));
    EXPECT_EQ(ring.redo()->size(), QSize(450, 975));
}

// A reset after the ring has wrapped, even with an undone state, leaves one slot in use, with the
// new picture and size in slot 0.
TEST(UndoRing, ResetReleasesEverySlotButTheFirst) {
    UndoRing ring;
    ring.reset(state(0), Canvas);
    for (int n = 1; n <= 14; ++n) ring.push(state(n), Canvas);
    ring.undo();
    ring.reset(state(40), QSize(300, 200));
    EXPECT_EQ(ring.slotsInUse(), 1);
    EXPECT_EQ(ring.current(), 0);
    EXPECT_EQ(ring.newest(), 0);
    EXPECT_EQ(ring.oldest(), 0);
    EXPECT_FALSE(ring.canUndo());
    EXPECT_FALSE(ring.canRedo());
    EXPECT_EQ(stateOf(&ring.slot(0)), 40);
    EXPECT_EQ(ring.slot(0).size(), QSize(300, 200));
}

// The ring's snapshot keeps state 5 even though the caller's image is drawn on afterwards.
TEST(UndoRing, SnapshotIsNotChangedByLaterDrawingOnTheCanvas) {
    UndoRing ring;
    QImage canvas = state(5);
    ring.reset(canvas, Canvas);
    canvas.setPixel(0, 0, qRgb(9, 9, 9));
    EXPECT_EQ(stateOf(&ring.slot(0)), 5);
}
