// The strip's navigation table and thumbnail hit test, without a window.
#include "moviedit/workspace/StripRules.h"

#include <gtest/gtest.h>

using strip::Button;

namespace {

// Labels for failure messages; the return after the switch covers any value outside the six
// enumerators.
const char* nameOf(Button b) {
    switch (b) {
        case Button::First:
            return "First";
        case Button::JumpBack:
            return "< Jump";
        case Button::Back:
            return "Backward";
        case Button::Forward:
            return "Forward";
        case Button::JumpForward:
            return "Jump >";
        case Button::Last:
            return "End";
    }
    return "?";
}

}  // namespace

// A nullopt result, meaning the strip stays where it is, is compared as -1 through value_or. With
// 20 frames and six cells the last page starts at 20 − 6 = 14; a jump moves six and is clamped at
// both ends, so from 12 a jump forward gives 14, not 18, and from 2 a jump back gives 0. A press
// that would not change the first cell returns nothing rather than the same number.
TEST(StripNavigation, TableOfPresses) {
    const int none = -1;
    const struct {
        int frames;
        Button button;
        int first;
        int expected;  // none: the strip does not move
    } cases[] = {
        // 20 frames: the last page starts at 14
        {20, Button::JumpForward, 0, 6},
        {20, Button::JumpForward, 6, 12},
        {20, Button::JumpForward, 12, 14},
        {20, Button::JumpForward, 9, 14},
        {20, Button::JumpForward, 8, 14},
        {20, Button::JumpForward, 14, none},
        {20, Button::Last, 0, 14},
        {20, Button::Last, 13, 14},
        {20, Button::Last, 14, none},
        {20, Button::Forward, 13, 14},
        {20, Button::Forward, 14, none},
        {20, Button::JumpBack, 14, 8},
        {20, Button::JumpBack, 8, 2},
        {20, Button::JumpBack, 6, 0},
        {20, Button::JumpBack, 2, 0},
        {20, Button::JumpBack, 0, none},
        {20, Button::Back, 1, 0},
        {20, Button::Back, 0, none},
        {20, Button::First, 14, 0},
        {20, Button::First, 1, 0},
        {20, Button::First, 0, none},
        // 7 frames: one step of scrolling
        {7, Button::Last, 0, 1},
        {7, Button::Forward, 0, 1},
        {7, Button::JumpForward, 0, 1},
        {7, Button::Forward, 1, none},
        {7, Button::JumpForward, 1, none},
        {7, Button::JumpBack, 1, 0},
        // six frames or fewer: nothing moves
        {6, Button::Last, 0, none},
        {6, Button::JumpForward, 0, none},
        {4, Button::Forward, 0, none},
        {4, Button::Last, 0, none},
        {4, Button::JumpForward, 0, none},
        {0, Button::Last, 0, none},
    };
    for (const auto& c : cases) {
        const std::optional<int> got = strip::scrollTarget(c.button, c.first, c.frames);
        EXPECT_EQ(got.value_or(none), c.expected)
            << nameOf(c.button) << " from " << c.first << " of " << c.frames;
    }
}

TEST(StripNavigation, NeverLeavesTheValidRange) {
    const Button all[] = {Button::First,   Button::JumpBack,    Button::Back,
                          Button::Forward, Button::JumpForward, Button::Last};
    for (int frames = 0; frames <= 30; ++frames) {
        // The highest valid first cell; zero when all frames fit, so for up to six frames only
        // first = 0 is tried.
        const int lastPage = std::max(0, frames - strip::CellCount);
        for (int first = 0; first <= lastPage; ++first)
            for (Button b : all)
                if (const auto f = strip::scrollTarget(b, first, frames)) {
                    EXPECT_GE(*f, 0) << nameOf(b) << " " << first << "/" << frames;
                    EXPECT_LE(*f, lastPage) << nameOf(b) << " " << first << "/" << frames;
                    EXPECT_NE(*f, first) << nameOf(b) << " " << first << "/" << frames;
                }
    }
}

// Cells are 800 high and as wide as the picture ratio makes them: 720 × 576 gives 800 × 720 / 576
// = 1000, and a square gives 800. Cells start at 5040 and step by their width plus a 100 gap.
TEST(StripGeometry, CellsFollowThePictureRatio) {
    EXPECT_DOUBLE_EQ(strip::thumbWidth(QSize(720, 576)), 1000.0);
    EXPECT_DOUBLE_EQ(strip::thumbWidth(QSize(30, 30)), 800.0);
    EXPECT_DOUBLE_EQ(strip::thumbWidth(QSize()), 0.0);
    EXPECT_DOUBLE_EQ(strip::cellLeft(0, 1000.0), 5040.0);
    EXPECT_DOUBLE_EQ(strip::cellLeft(5, 1000.0), 5040.0 + 5 * 1100.0);
}

// Pictures wider than 4:3-ish are narrowed so that the sixth cell ends where the strip does.
TEST(StripGeometry, WidePicturesAreScaledIntoCellsThatFitTheStrip) {
    // The widest cell that lets six cells and five gaps of 100 fill the 6975 strip: (6975 − 500) /
    // 6 ≈ 1079.17. A 4:3 cell of 1066.67 fits as it is; 16:9 would be 1422, so it is cut to the
    // widest width, its height becomes about 607, and it is centred in the 800 band that starts at
    // 450.
    const double widest = (6975.0 - 5 * 100.0) / 6;
    const struct {
        const char* name;
        QSize picture;
        QRectF sixth;
    } cases[] = {
        {"4:3 keeps its cell", {640, 480}, {5040 + 5 * (100 + 800 * 4.0 / 3), 450, 800 * 4.0 / 3, 800}},
        {"16:9 is narrowed and centred",
         {720, 405},
         {5040 + 5 * (100 + widest), 450 + (800 - widest * 405 / 720) / 2, widest, widest * 405 / 720}},
        {"2.39:1",
         {956, 400},
         {5040 + 5 * (100 + widest), 450 + (800 - widest * 400 / 956) / 2, widest, widest * 400 / 956}},
        {"portrait", {300, 500}, {5040 + 5 * (100 + 480), 450, 480, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF sixth = strip::thumbRect(c.picture, 5);
        EXPECT_NEAR(sixth.left(), c.sixth.left(), 1e-6);
        EXPECT_NEAR(sixth.top(), c.sixth.top(), 1e-6);
        EXPECT_NEAR(sixth.width(), c.sixth.width(), 1e-6);
        EXPECT_NEAR(sixth.height(), c.sixth.height(), 1e-6);
        // For a narrowed picture the sixth cell ends at 5040 + 5 × 1179.17 + 1079.17 = 12015,
        // exactly the end of the strip.
        EXPECT_LE(sixth.right(), 5040 + 6975 + 1e-6);
        EXPECT_DOUBLE_EQ(strip::thumbWidth(c.picture), sixth.width());
    }
    // An empty picture size gives an empty rectangle.
    EXPECT_TRUE(strip::thumbRect(QSize(), 0).isEmpty());
}

// Borders belong to no cell: every comparison is strict.
TEST(StripGeometry, HitTestOnBordersAndInside) {
    // Cell k covers x strictly between 5040 + 1100k and that plus 1000, and y strictly between 450
    // and 1250; the gaps of 100 between cells, such as 6040 to 6140, and the edges themselves hit
    // nothing.
    const double w = 1000.0;  // cells at 5040, 6140, 7240, ... each 1000 wide
    const struct {
        double x, y;
        int cell;
    } cases[] = {
        {5040, 800, -1}, {5040.5, 800, 0}, {6039.5, 800, 0},  {6040, 800, -1},  {6100, 800, -1},
        {6140, 800, -1}, {6141, 800, 1},   {10540.1, 800, 5}, {11540, 800, -1}, {11600, 800, -1},
        {5500, 450, -1}, {5500, 451, 0},   {5500, 1249.9, 0}, {5500, 1250, -1}, {5500, 200, -1},
        {4000, 800, -1}, {-1, -1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(strip::cellAt(c.x, c.y, w), c.cell) << c.x << ", " << c.y;
    EXPECT_EQ(strip::cellAt(5500, 800, 0.0), -1);  // no picture loaded yet
}
