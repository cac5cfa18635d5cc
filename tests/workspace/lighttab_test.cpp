// Tab strip: caption list rules, tab layout, the press rule and the drawn control.
#include "moviedit/workspace/LightTab.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "platform/picturebox.h"

using namespace lighttab;

// The list holds eleven entries split by '|': the three language texts, an empty fourth, Tab4 to
// Tab9 and an empty last one. Any index outside 0..10 reads as an empty string.
TEST(LightTabRules, DefaultCaptionHasElevenEntries) {
    const QString list = defaultCaption("Input", "Preview", "Convert");
    EXPECT_EQ(list.split('|').size(), 11);
    const char* expected[] = {"Input", "Preview", "Convert", "",     "Tab4", "Tab5",
                              "Tab6",  "Tab7",    "Tab8",    "Tab9", ""};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(captionEntry(list, i), QString(expected[i])) << i;
    EXPECT_EQ(captionEntry(list, 11), QString());
    EXPECT_EQ(captionEntry(list, -1), QString());
    EXPECT_EQ(defaultCaption("", "", "").split('|').size(), 11) << "missing language texts still give eleven";
}

// Replacing past the end pads with empty entries: "a|b" with n 4 gets empty entries 2 and 3, then
// X. Empty entries already in the list, a trailing one included, stay put, and a negative n
// changes nothing.
TEST(LightTabRules, ReplacingAnEntryChangesOnlyThatEntry) {
    struct Case {
        const char* list;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"a|b|c", 0, "X|b|c"}, {"a|b|c", 1, "a|X|c"}, {"a|b|c", 2, "a|b|X"},  {"a||c|", 1, "a|X|c|"},
        {"a|b", 4, "a|b|||X"}, {"", 0, "X"},          {"a|b|c", -1, "a|b|c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceCaptionEntry(c.list, c.n, "X"), QString(c.expected)) << c.list << c.n;
}

TEST(LightTabRules, TabsAreTextWidthPlusFifteenSideBySideFromTwo) {
    // Each width is the text width plus 15, rounded, and each left is the previous left plus its
    // width, starting at 2. So 10.4 gives 25 and tab 1 starts at 27, 20.5 gives 36 and tab 2
    // starts at 63, and 7.5 gives 22 and tab 3 starts at 85.
    const TabGeometry g = layoutTabs({10.4, 20.5, 7.5, 0});
    const int widths[] = {25, 36, 22, 15};  // 35.5 and 22.5: halves go to the even neighbour
    const int lefts[] = {2, 27, 63, 85};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.width[i], widths[i]) << i;
        EXPECT_EQ(g.left[i], lefts[i]) << i;
    }
    // Twelve texts of width 5 give tabs 20 wide, so tab 9 starts at 2 + 9 * 20 = 182.
    const TabGeometry many = layoutTabs(std::vector<double>(12, 5.0));
    EXPECT_EQ(many.left[9], 2 + 9 * 20) << "only ten tabs exist";
}

TEST(LightTabRules, PressSelectsTheTabUnderXWithLeftEdgesBelongingToTheTabBefore) {
    // A tab owns x from just past its left edge through its right edge. So x 2 belongs to no tab,
    // 27 still goes to tab 0, 62 to tab 1 and 84 to tab 2, while 84.5 lies past every tab.
    const TabGeometry g = layoutTabs({10, 20, 7});  // lefts 2, 27, 62; last right edge 84
    struct Case {
        double x;
        int tab;
    };
    const Case cases[] = {{1, -1}, {2, -1}, {2.5, 0}, {26.9, 0},  {27, 0},  {27.1, 1},
                          {62, 1}, {63, 2}, {84, 2},  {84.5, -1}, {300, -1}};
    for (const Case& c : cases) EXPECT_EQ(pressedTab(g, 3, c.x), c.tab) << c.x;
    EXPECT_EQ(pressedTab(g, 0, 10), -1);
    EXPECT_EQ(pressedTab(g, 11, 10), -1) << "more than ten tabs set: presses are ignored";
}

TEST(LightTabRules, InactiveLeftEdgesReachTheBottomOnlyWhileTheFirstTabIsActive) {
    for (int a : {0, 1}) {
        // Strokes 0 and 2 start at x 30 and 31 at height 17 minus a, so with a 1 they stop one
        // pixel above the bottom row. Stroke 1 ends at x 59 on row 17 for both values.
        const std::vector<EdgeStroke> strokes = tabEdges(30, 60, 17, a, 0);
        ASSERT_EQ(strokes.size(), 4u);
        EXPECT_EQ(strokes[0].points.front(), QPoint(30, 17 - a));
        EXPECT_EQ(strokes[2].points.front(), QPoint(31, 17 - a));
        EXPECT_EQ(strokes[1].points.back(), QPoint(59, 17)) << "the right edge always reaches the bottom";
    }
}

namespace {

// A shown three-tab strip with captions of different lengths, so it is laid out and drawn before a
// test reads it; presses land at y 8.
struct Fixture {
    LightTab tab{"Input source", "Preview", "Convert the movie"};
    Fixture() {
        tab.resize(313, 505);
        tab.setNumberOfTabs(3);
        tab.show();
    }
    Surface& strip() { return tab.TabStrip()->surface(); }
    void pressStrip(int x) {
        QTest::mousePress(tab.TabStrip(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 8));
    }
};

int expectedWidth(Surface& strip, const QString& text) {
    // Applies the layoutTabs rule to the width the strip's own surface measures, so the check
    // holds for any font. std::nearbyint in the default rounding mode sends halves to the even
    // neighbour.
    return int(std::nearbyint(strip.textWidth(text) + 15));
}

}  // namespace

TEST(LightTab, TabWidthsFollowTheCaptionsOnTheStrip) {
    Fixture f;
    const TabGeometry& g = f.tab.tabGeometry();
    EXPECT_EQ(g.left[0], 2);
    EXPECT_EQ(g.width[0], expectedWidth(f.strip(), "Input source"));
    EXPECT_EQ(g.width[1], expectedWidth(f.strip(), "Preview"));
    EXPECT_EQ(g.width[2], expectedWidth(f.strip(), "Convert the movie"));
    EXPECT_EQ(g.left[1], g.left[0] + g.width[0]);
    EXPECT_EQ(g.left[2], g.left[1] + g.width[1]);
    // Inactive tab 1: its outer highlight edge is white, its outer shadow black.
    EXPECT_EQ(f.strip().image().pixel(g.left[1], 10), qRgb(255, 255, 255));
    EXPECT_EQ(f.strip().image().pixel(g.left[1] + g.width[1] - 1, 10), qRgb(0, 0, 0));
}

TEST(LightTab, HighlightStandsOverTheActiveTab) {
    Fixture f;
    f.tab.setActiveTab(1);
    const TabGeometry& g = f.tab.tabGeometry();
    // The highlight starts one pixel left of the active tab, ends five pixels past its right end,
    // and covers rows 0 to 20.
    const QRect expected(g.left[1] - 1, 0, g.width[1] + 6, 21);
    EXPECT_EQ(f.tab.HighlightTab()->geometry(), expected);
    EXPECT_TRUE(f.tab.HighlightTab()->isVisible());
}

TEST(LightTab, PressesOutsideTheTabsChangeNothing) {
    Fixture f;
    QSignalSpy changes(&f.tab, &LightTab::AfterTabChange);
    const TabGeometry& g = f.tab.tabGeometry();
    // x 1 and 2 lie at or before tab 0's left edge, one past the last right edge is beyond every
    // tab, and 310 is still on the 313-wide strip but past the tabs.
    for (int x : {1, 2, g.left[2] + g.width[2] + 1, 310}) f.pressStrip(x);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(f.tab.ActiveTab(), 0);
}

TEST(LightTab, PressOnTheLeftEdgeOfATabSelectsTheTabBefore) {
    Fixture f;
    QSignalSpy changes(&f.tab, &LightTab::AfterTabChange);
    // Tab 2's left edge belongs to tab 1 under the press rule, so tab 1 becomes active and the
    // event carries 1.
    f.pressStrip(f.tab.tabGeometry().left[2]);
    EXPECT_EQ(f.tab.ActiveTab(), 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 1);
}

TEST(LightTab, PressOnTheActiveTabOnlyTogglesTheFocusRectangle) {
    Fixture f;
    f.tab.setActiveTab(1);
    QSignalSpy changes(&f.tab, &LightTab::AfterTabChange);
    const QImage plain = f.tab.HighlightTab()->surface().image();
    const int x = f.tab.tabGeometry().left[1] + 5;
    f.pressStrip(x);
    const QImage focused = f.tab.HighlightTab()->surface().image();
    EXPECT_NE(focused, plain);
    // The dotted rectangle: left edge at x 4 from y 3, inverted on every other pixel.
    EXPECT_NE(focused.pixel(4, 6), plain.pixel(4, 6));
    EXPECT_EQ(focused.pixel(4, 7), plain.pixel(4, 7));
    // The second press must undo the inversion exactly. Neither press changes the active tab, so
    // no event is raised.
    f.pressStrip(x);
    EXPECT_EQ(f.tab.HighlightTab()->surface().image(), plain);
    EXPECT_EQ(changes.count(), 0);
}

TEST(LightTab, WritingActiveTabRaisesTheEventEvenForTheSameTab) {
    Fixture f;
    QSignalSpy changes(&f.tab, &LightTab::AfterTabChange);
    f.tab.setActiveTab(0);
    f.tab.setActiveTab(2);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[0][0].toInt(), 0);
    EXPECT_EQ(changes[1][0].toInt(), 2);
    f.tab.setNumberOfTabs(1);  // below the active tab: back to tab 0, quietly
    EXPECT_EQ(f.tab.ActiveTab(), 0);
    EXPECT_EQ(changes.count(), 2);
    f.tab.setActiveTab(10);
    EXPECT_EQ(f.tab.ActiveTab(), 0) << "there is no eleventh tab";
}

TEST(LightTab, WrittenCaptionLastsUntilTheNextHighlight) {
    Fixture f;
    f.tab.setCaption(1, "A much longer caption");
    EXPECT_EQ(f.tab.tabGeometry().width[1], expectedWidth(f.strip(), "A much longer caption"));
    EXPECT_EQ(f.tab.Caption(1), QString("Preview")) << "the redraw's highlight restored the default list";
    // Setting the same count again lays the tabs out anew from the restored default list, so tab 1
    // is measured from Preview again.
    f.tab.setNumberOfTabs(3);
    EXPECT_EQ(f.tab.tabGeometry().width[1], expectedWidth(f.strip(), "Preview"));
    // Entries past the three language texts come from the default list, and 12 lies outside it.
    EXPECT_EQ(f.tab.Caption(6), QString("Tab6"));
    EXPECT_EQ(f.tab.Caption(12), QString());
}

TEST(LightTab, PageFrameLiesJustBelowTheStrip) {
    Fixture f;
    f.tab.resize(200, 120);
    // Events are processed so the page is resized and redrawn before its pixels are read.
    QApplication::processEvents();
    const Surface& page = f.tab.findChildren<PictureBox*>().front()->surface();
    ASSERT_EQ(page.size(), QSize(200, 120));
    // Row 19 is white and row 20 light grey, so the frame starts at y 20. The left column is
    // white, the outer right column and the bottom row are black, and the column and row just
    // inside them share one shadow colour.
    EXPECT_EQ(page.image().pixel(100, 19), qRgb(255, 255, 255));
    EXPECT_EQ(page.image().pixel(100, 20), qRgb(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(page.image().pixel(1, 60), qRgb(255, 255, 255));
    EXPECT_EQ(page.image().pixel(199, 60), qRgb(0, 0, 0));
    EXPECT_EQ(page.image().pixel(100, 119), qRgb(0, 0, 0));
    EXPECT_EQ(page.image().pixel(100, 118), page.image().pixel(198, 60)) << "inner shadow";
    EXPECT_EQ(f.strip().width(), 200);
}
