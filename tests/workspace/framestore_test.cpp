// The frame store's state without a window: strip scrolling against a redraw under way, which frame a
// cell shows, the canvas and sequence flags through saves and resets, and the preview's run and shape.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "moviedit/workspace/FrameStrip.h"

using strip::Button;

namespace {

// A store of `frames` frames whose strip was scrolled to start at `first`, its redraw finished.
FrameStrip stripAt(int frames, int first) {
    FrameStrip s;
    s.newSequence(frames);
    while (s.firstThumb() < first && s.scroll(Button::Forward)) s.stripDrawn();
    return s;
}

}  // namespace

TEST(FrameStoreScroll, ARedrawUnderWayBlocksThePressesAndAStillStripNeverLocks) {
    const struct {
        const char* name;
        int frames;
        int first;
        bool drawing;  // a redraw is under way when the button is pressed
        Button button;
        bool moves;
        int expectedFirst;
    } cases[] = {
        {"forward", 20, 0, false, Button::Forward, true, 1},
        {"forward while drawing", 20, 0, true, Button::Forward, false, 0},
        {"last while drawing", 20, 3, true, Button::Last, false, 3},
        {"back at the start", 20, 0, false, Button::Back, false, 0},
        {"forward at the last page", 20, 14, false, Button::Forward, false, 14},
        {"jump past the end stops at the last page", 20, 12, false, Button::JumpForward, true, 14},
        {"fewer frames than cells", 4, 0, false, Button::Last, false, 0},
        {"no frames", 0, 0, false, Button::JumpForward, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameStrip s = stripAt(c.frames, c.first);
        ASSERT_EQ(s.firstThumb(), c.first);
        if (c.drawing) s.stripDrawing();
        EXPECT_EQ(s.scroll(c.button), c.moves);
        EXPECT_EQ(s.firstThumb(), c.expectedFirst);
        // A move waits for its redraw; a press that moved nothing leaves the buttons free, since no
        // redraw follows to free them.
        EXPECT_EQ(s.busy(), c.moves || c.drawing);
        s.stripDrawn();
        EXPECT_FALSE(s.busy());
    }
}

TEST(FrameStoreSelection, ACellShowsAFrameOnlyWithinTheSequence) {
    const int none = -1;
    const struct {
        const char* name;
        int frames;
        int first;
        int cell;
        int frame;
    } cases[] = {
        {"first cell", 20, 0, 0, 0},
        {"last cell of a scrolled strip", 20, 14, 5, 19},
        {"no cell", 20, 0, -1, none},
        {"beyond the six cells", 20, 0, 6, none},
        {"empty cell after the last frame", 4, 0, 4, none},
        {"last frame of a short store", 4, 0, 3, 3},
        {"no frames", 0, 0, 0, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<int> frame = stripAt(c.frames, c.first).frameInCell(c.cell);
        EXPECT_EQ(frame.value_or(none), c.frame);
    }
}

// Each row runs its steps on a store of 10 frames with frame 4 on the canvas, saved once as
// "/out/a.jpg", then checks the flags and what the save routine would write.
TEST(FrameStoreFlags, SavesSelectionsAndResets) {
    using Step = std::function<void(FrameStrip&)>;
    const Step edit = [](FrameStrip& s) { s.markDirty(); };
    const Step saveIntoStore = [](FrameStrip& s) { s.savedIntoStore(); };
    const Step saveElsewhere = [](FrameStrip& s) { s.markClean(); };
    const Step editSequence = [](FrameStrip& s) { s.setEdited(true); };
    const Step select7 = [](FrameStrip& s) { s.select(7); };
    const Step clearCanvas = [](FrameStrip& s) { s.canvasCleared(); };
    const Step extract12 = [](FrameStrip& s) { s.newSequence(12); };
    const Step reset = [](FrameStrip& s) { s.reset(); };
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool dirty;
        bool edited;
        QString fileName;
        int current;
        int count;
    } cases[] = {
        {"painting", {edit}, true, false, "/out/a.jpg", 4, 10},
        {"saved into the store", {edit, saveIntoStore}, false, true, "/out/a.jpg", 4, 10},
        {"saved to a file", {edit, saveElsewhere}, false, false, "/out/a.jpg", 4, 10},
        {"another frame chosen", {edit, select7}, true, false, "", 7, 10},
        {"canvas emptied", {edit, editSequence, clearCanvas}, false, true, "", 4, 10},
        {"a new extraction keeps the edited sequence", {editSequence, extract12}, false, true, "", 0, 12},
        {"a new extraction keeps an unsaved canvas", {edit, extract12}, true, false, "", 0, 12},
        {"reset forgets the sequence", {edit, editSequence, reset}, true, false, "/out/a.jpg", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameStrip s = stripAt(10, 4);
        s.select(4);
        s.setFrameFileName("/out/a.jpg");
        for (const Step& step : c.steps) step(s);
        EXPECT_EQ(s.dirty(), c.dirty);
        EXPECT_EQ(s.edited(), c.edited);
        EXPECT_EQ(s.frameFileName(), c.fileName);
        EXPECT_EQ(s.current(), c.current);
        EXPECT_EQ(s.count(), c.count);
        if (c.count != 10) {
            EXPECT_EQ(s.firstThumb(), 0);
        }
    }
}

TEST(FrameStorePreview, RunsThroughTheSequenceOnceAndStartsOverAfterAStop) {
    for (int frames : {0, 1, 3}) {
        SCOPED_TRACE(frames);
        FrameStrip s;
        s.newSequence(frames);
        s.startPreview();
        int shown = 0;
        while (!s.previewAtEnd() && shown <= frames) {
            EXPECT_EQ(s.previewFrame(), shown);
            s.nextPreviewFrame();
            ++shown;
        }
        EXPECT_EQ(shown, frames);
        EXPECT_TRUE(s.previewPlaying());
        s.stopPreview();
        EXPECT_FALSE(s.previewPlaying());
        EXPECT_EQ(s.previewFrame(), 0);
        EXPECT_EQ(s.previewAtEnd(), frames == 0);
    }
}

TEST(FrameStorePreview, PicturesKeepTheirShapeAndFitTheBox) {
    // A box 3600 x 2400 twips: a picture fills its height, or its width when it is wider than 3:2.
    const struct {
        const char* name;
        QSize picture;
        double width, height;  // twips
    } cases[] = {
        {"4:3", {320, 240}, 3200, 2400},
        {"the box's own shape", {300, 200}, 3600, 2400},
        {"16:9", {1280, 720}, 3600, 3600 * 9.0 / 16.0},
        {"odd size", {177, 99}, 3600, 3600 * 99.0 / 177.0},
        {"one pixel high", {351, 1}, 3600, 3600 / 351.0},
        {"portrait", {99, 177}, 2400 * 99.0 / 177.0, 2400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameStrip s;
        s.setPreviewBox(QSize(3600, 2400));
        const QSizeF shown = s.fitPreview(c.picture);
        EXPECT_DOUBLE_EQ(shown.width(), c.width);
        EXPECT_DOUBLE_EQ(shown.height(), c.height);
        EXPECT_DOUBLE_EQ(s.previewWidth(), c.width);
        EXPECT_EQ(s.previewHeight(), 2400);
        EXPECT_DOUBLE_EQ(s.previewAspect(), double(c.picture.width()) / c.picture.height());
        // An empty picture shows nothing and keeps the last shape.
        EXPECT_TRUE(s.fitPreview(QSize(0, 0)).isEmpty());
        EXPECT_TRUE(s.fitPreview(QSize(640, 0)).isEmpty());
        EXPECT_DOUBLE_EQ(s.previewWidth(), c.width);
    }
}
