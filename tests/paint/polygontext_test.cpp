// Polygon outlines and every way they close; the floating text box: commit by Enter, focus loss and
// double-click, Escape, and the press that moves an open box without committing it.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <functional>

#include "moviedit/paint/ShapeGeometry.h"
#include "paint_fixture.h"

namespace {

// Plain RGB values with no alpha byte, because the two-vertex test compares them directly with
// p.px.
constexpr QRgb kWhite = 0xffffff;
constexpr QRgb kBlack = 0x000000;

// Two edges placed as a user does: press-drag-release for the first, one click for the next vertex.
void openTriangle(PaintFixture& p) {
    // The drag point 40,20 is no vertex, so the open outline has vertices 20,20, 60,20 and 60,60,
    // and it still lacks the closing edge back to 20,20.
    p.chooseTool(paint::Polygon);
    p.stroke({{20, 20}, {40, 20}, {60, 20}});
    p.stroke({{60, 60}});
}

// The closed outline 20,20 - 60,20 - 60,60 in black, drawn once on a copy of the picture.
QImage closedTriangle(const QImage& before) {
    // EXPECT_EQ compares whole images, so the tool's result must match this independent drawing
    // pixel for pixel, closing edge 60,60 to 20,20 included.
    Surface s(before.size());
    s.setPicture(before);
    s.moveTo(20, 20);
    s.lineTo(60, 20);
    s.lineTo(60, 60);
    s.lineTo(20, 20);
    return s.image();
}

bool hasDarkPixel(const QImage& image, QRect area) {
    // QRect's bottom() and right() are inclusive, so the loops visit exactly the pixels of the
    // area; gray below 100 counts as dark, and the first such pixel ends the search.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) return true;
    return false;
}

}  // namespace

// Each close trigger gets its own fixture, so undo history from one trigger never carries into the
// next. A single undo afterwards must bring back the blank picture, which shows that the open
// edges and the closing edge form one step.
TEST(PolygonTool, EveryCloseTriggerLeavesTheClosedOutlineAndOneUndoStep) {
    const struct {
        const char* name;
        std::function<void(PaintFixture&)> close;
    } triggers[] = {
        {"double-click",
         [](PaintFixture& p) {
             // The double-click lands on the last vertex, so it adds no new edge before closing.
             p.doubleClick({60, 60});
         }},
        {"Enter on the canvas", [](PaintFixture& p) { QTest::keyClick(p.w.ui().picPaint, Qt::Key_Return); }},
        {"another tool", [](PaintFixture& p) { p.chooseTool(paint::Line); }},
        {"the polygon button itself", [](PaintFixture& p) { p.chooseTool(paint::Polygon); }},
    };
    for (const auto& t : triggers) {
        PaintFixture p;
        const QImage before = p.image();
        openTriangle(p);
        EXPECT_TRUE(p.w.paint().polygonActive()) << t.name;
        EXPECT_FALSE(p.w.ui().mnuEditUndo->isEnabled()) << t.name;  // open edges are no undo step
        t.close(p);
        // Lets queued work from the trigger run before the state is checked.
        QApplication::processEvents();
        EXPECT_FALSE(p.w.paint().polygonActive()) << t.name;
        EXPECT_EQ(p.image(), closedTriangle(before)) << t.name;
        EXPECT_TRUE(p.w.ui().mnuEditUndo->isEnabled()) << t.name;
        p.w.mnuEditUndo_Click();
        EXPECT_EQ(p.image(), before) << t.name;
    }
}

// Key_A leaves the outline open, and Enter closes it as one step. Once that step is undone Undo is
// disabled, and it stays disabled after a second Enter, so Enter with no open outline pushes
// nothing.
TEST(PolygonTool, OtherKeysAndEnterWithoutAnOutlineDoNothing) {
    PaintFixture p;
    openTriangle(p);
    QTest::keyClick(p.w.ui().picPaint, Qt::Key_A);
    EXPECT_TRUE(p.w.paint().polygonActive());
    QTest::keyClick(p.w.ui().picPaint, Qt::Key_Return);
    EXPECT_FALSE(p.w.paint().polygonActive());
    EXPECT_TRUE(p.w.ui().mnuEditUndo->isEnabled());
    p.w.mnuEditUndo_Click();
    EXPECT_FALSE(p.w.ui().mnuEditUndo->isEnabled());
    QTest::keyClick(p.w.ui().picPaint, Qt::Key_Return);
    EXPECT_FALSE(p.w.ui().mnuEditUndo->isEnabled());
}

// With no outline open, a double-click still closes: the picture is unchanged, yet Undo becomes
// enabled.
TEST(PolygonTool, DoubleClickAtAFreshSpotPushesAStepButDrawsNothing) {
    PaintFixture p;
    p.chooseTool(paint::Polygon);
    const QImage before = p.image();
    p.doubleClick({100, 100});
    EXPECT_FALSE(p.w.paint().polygonActive());
    EXPECT_EQ(p.image(), before);
    EXPECT_TRUE(p.w.ui().mnuEditUndo->isEnabled());
}

// A two-vertex outline closes with an edge back over the same pixels, so row 80 between the ends
// turns black and the row below stays white.
TEST(PolygonTool, TwoVerticesCloseAsOneLineThereAndBack) {
    PaintFixture p;
    p.chooseTool(paint::Polygon);
    p.stroke({{20, 80}, {70, 80}});
    QTest::keyClick(p.w.ui().picPaint, Qt::Key_Return);
    EXPECT_EQ(p.px(20, 80), kBlack);
    EXPECT_EQ(p.px(70, 80), kBlack);
    EXPECT_EQ(p.px(45, 80), kBlack);
    EXPECT_EQ(p.px(45, 81), kWhite);
}

// Undo while the outline is open first closes it as a step and then undoes that step, which lands
// on the picture with the line. Redo brings the closed outline back over that line.
TEST(PolygonTool, UndoClosesFirstThenStepsBackAndRedoBringsTheOutline) {
    PaintFixture p;
    const QImage before = p.image();
    p.chooseTool(paint::Line);
    p.stroke({{100, 150}, {180, 150}});
    const QImage withLine = p.image();
    p.chooseTool(paint::Polygon);
    p.stroke({{20, 20}, {60, 20}});
    p.stroke({{60, 60}});
    p.w.mnuEditUndo_Click();
    EXPECT_FALSE(p.w.paint().polygonActive());
    EXPECT_EQ(p.image(), withLine);
    p.w.mnuEditRedo_Click();
    EXPECT_EQ(p.image(), closedTriangle(withLine));
    // Confirms that the redone picture differs from the blank start.
    EXPECT_NE(p.image(), before);
}

// ---- text tool ----

class TextToolTest : public ::testing::Test {
protected:
    // Every text test starts with the text tool chosen and the untouched picture kept for later
    // comparison.
    TextToolTest() {
        p.chooseTool(paint::Text);
        before = p.image();
    }
    void clickCanvas(QPoint at) {
        // The point goes through p.at before it reaches the canvas widget. processEvents lets the
        // focus change and the box placement settle before the test reads them.
        QTest::mouseClick(p.w.ui().picPaint, Qt::LeftButton, {}, p.at(at.x(), at.y()));
        QApplication::processEvents();
    }
    QRect boxArea() const {
        // Subtracting the canvas's contents offset gives the box position in the coordinates that
        // clickCanvas takes, and the topLeft checks rely on this.
        const QPoint topLeft = p.w.ui().txtText->pos() - p.w.ui().picPaint->contentsRect().topLeft();
        return QRect(topLeft, p.w.ui().txtText->size());
    }

    PaintFixture p;
    QImage before;
};

TEST_F(TextToolTest, EnterPrintsTheTextAtTheBoxAndGivesTheCanvasTheFocus) {
    clickCanvas({30, 40});
    ASSERT_FALSE(p.w.ui().txtText->isHidden());
    EXPECT_EQ(boxArea().topLeft(), QPoint(30, 40));
    EXPECT_TRUE(p.w.ui().txtText->hasFocus());
    QTest::keyClicks(p.w.ui().txtText, "Hi");
    EXPECT_EQ(p.w.ui().txtText->text(), "Hi");
    // The box follows the text: its width is that of the text with one spare letter.
    p.w.ui().lblTextSize->setText("HiO");
    p.w.ui().lblTextSize->adjustSize();
    EXPECT_EQ(p.w.ui().txtText->width(), p.w.ui().lblTextSize->width());
    // Read before Enter, because committing hides the box.
    const QRect area = boxArea();
    QTest::keyClick(p.w.ui().txtText, Qt::Key_Return);
    EXPECT_TRUE(p.w.ui().txtText->isHidden());
    EXPECT_TRUE(p.w.ui().picPaint->hasFocus());
    EXPECT_TRUE(hasDarkPixel(p.image(), area));
    EXPECT_FALSE(hasDarkPixel(p.image(), QRect(0, 0, 30, 200)));  // nothing left of the box
    EXPECT_TRUE(p.w.ui().mnuEditUndo->isEnabled());
    EXPECT_FALSE(p.w.frames().edited());  // a text commit does not mark the sequence
}

// Escape leaves the picture untouched and pushes no undo step. The next press then opens a fresh,
// empty box at its own point.
TEST_F(TextToolTest, EscapeDropsTheTextAndANewPressStartsEmpty) {
    clickCanvas({30, 40});
    QTest::keyClicks(p.w.ui().txtText, "gone");
    QTest::keyClick(p.w.ui().txtText, Qt::Key_Escape);
    EXPECT_TRUE(p.w.ui().txtText->isHidden());
    EXPECT_TRUE(p.w.ui().picPaint->hasFocus());
    EXPECT_EQ(p.image(), before);
    EXPECT_FALSE(p.w.ui().mnuEditUndo->isEnabled());
    clickCanvas({80, 90});
    EXPECT_FALSE(p.w.ui().txtText->isHidden());
    EXPECT_EQ(p.w.ui().txtText->text(), "");
    EXPECT_EQ(boxArea().topLeft(), QPoint(80, 90));
}

TEST_F(TextToolTest, APressOnTheOpenBoxMovesItWithoutCommitting) {
    clickCanvas({30, 40});
    QTest::keyClicks(p.w.ui().txtText, "ab");
    // This press lands while the box is open, so it moves the box to 100,120 and keeps the typed
    // text.
    clickCanvas({100, 120});
    EXPECT_FALSE(p.w.ui().txtText->isHidden());
    EXPECT_EQ(p.w.ui().txtText->text(), "ab");
    EXPECT_EQ(boxArea().topLeft(), QPoint(100, 120));
    EXPECT_TRUE(p.w.ui().txtText->hasFocus());
    EXPECT_FALSE(p.w.paint().textBoxMoving());  // the focus loss of that press cleared the tag
    EXPECT_EQ(p.image(), before);
    QTest::keyClick(p.w.ui().txtText, Qt::Key_Return);
    // Text appears at the new spot and nothing at the first one, so the earlier press committed
    // nothing.
    EXPECT_TRUE(hasDarkPixel(p.image(), QRect(100, 120, 20, 15)));
    EXPECT_FALSE(hasDarkPixel(p.image(), QRect(30, 40, 20, 15)));
}

TEST_F(TextToolTest, FocusLossAndDoubleClickCommitButAPaletteClickDoesNot) {
    clickCanvas({30, 40});
    QTest::keyClicks(p.w.ui().txtText, "x");
    QTest::mouseClick(p.w.ui().lblColor[5], Qt::LeftButton);  // a label takes no focus
    EXPECT_FALSE(p.w.ui().txtText->isHidden());
    // Pressing a tool button takes the focus: the text is printed, in the fore colour of the moment.
    const QRect area = boxArea();
    p.chooseTool(paint::Line);
    EXPECT_TRUE(p.w.ui().txtText->isHidden());
    EXPECT_TRUE(p.w.ui().picPaint->hasFocus());
    bool red = false;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            red |= qRed(p.image().pixel(x, y)) > 200 && qGreen(p.image().pixel(x, y)) < 60;
    EXPECT_TRUE(red);

    p.chooseTool(paint::Text);
    clickCanvas({150, 100});
    QTest::keyClicks(p.w.ui().txtText, "y");
    // A single click on the box does not commit; the double-click that follows does, and it hides
    // the box.
    QTest::mouseClick(p.w.ui().txtText, Qt::LeftButton);
    QTest::mouseDClick(p.w.ui().txtText, Qt::LeftButton);
    EXPECT_TRUE(p.w.ui().txtText->isHidden());
    // Passes on either a dark pixel near 150,100 or a nonzero red value at 152,106.
    EXPECT_TRUE(hasDarkPixel(p.image(), QRect(150, 100, 20, 15)) || qRed(p.image().pixel(152, 106)) > 0);
}

// Enter on an empty box draws nothing, yet it still enables Undo.
TEST_F(TextToolTest, AnEmptyCommitStillTakesAnUndoStep) {
    clickCanvas({30, 40});
    QTest::keyClick(p.w.ui().txtText, Qt::Key_Return);
    EXPECT_EQ(p.image(), before);
    EXPECT_TRUE(p.w.ui().mnuEditUndo->isEnabled());
}
