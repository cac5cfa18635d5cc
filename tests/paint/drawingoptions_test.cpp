// Drawing options: palette presses by button, the colour dialogs (a cancel keeps the box's colour), the
// pen-width picker's cells, the border styles, the font dialog and the open outline
// redrawn with a new pen.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>

#include "moviedit/paint/ShapeGeometry.h"
#include "paint_fixture.h"
#include "platform/twips.h"

namespace {

void pressPicker(PaintFixture& p, int xTwips, int yTwips, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(p.w.ui().fraLineWidth, b, {}, QPoint(toPixels(xTwips), toPixels(yTwips)));
}

bool dotIsWhite(const frmPaint& w, int i) {
    return w.ui().shpDot[i]->styleSheet().contains("background:white");
}

}  // namespace

TEST(Palette, LeftSetsTheForeColourAndXorPenRightTheFillMiddleNothing) {
    PaintFixture p;
    QTest::mouseClick(p.w.ui().lblColor[5], Qt::LeftButton);
    EXPECT_EQ(p.w.foreColor(), QColor(255, 0, 0));
    EXPECT_EQ(p.canvas().drawMode(), DrawMode::Xor);
    EXPECT_EQ(p.canvas().foreColor(), QColor(0, 255, 255));
    EXPECT_EQ(p.w.fillColor(), QColor(Qt::white));

    QTest::mouseClick(p.w.ui().lblColor[13], Qt::RightButton);
    EXPECT_EQ(p.w.fillColor(), QColor(0, 0, 255));
    EXPECT_EQ(p.w.foreColor(), QColor(255, 0, 0));

    QTest::mouseClick(p.w.ui().lblColor[8], Qt::MiddleButton);
    EXPECT_EQ(p.w.foreColor(), QColor(255, 0, 0));
    EXPECT_EQ(p.w.fillColor(), QColor(0, 0, 255));

    // Shapes are then drawn in the new colour.
    p.chooseTool(paint::Line);
    p.stroke({{10, 10}, {50, 10}});
    EXPECT_EQ(p.px(30, 10), 0xff0000u);
}

// A cancelled dialog keeps the box's colour, whatever colour the dialog held from before.
TEST(ColourDialogs, OkTakesTheChosenColourAndCancelKeepsTheBoxs) {
    PaintFixture p;
    // Cancelled before any colour was chosen: the dialog still holds its initial black.
    p.f.dialogs.colorAnswers = {{false, QColor()}, {false, QColor()}};
    QTest::mouseClick(p.w.ui().lblColor[13], Qt::LeftButton);  // fore colour blue
    p.w.ui().mnuForeColor->trigger();
    p.w.ui().mnuFillColor->trigger();
    EXPECT_EQ(p.w.foreColor(), QColor(0, 0, 255));
    EXPECT_EQ(p.canvas().foreColor(), QColor(255, 255, 0));  // blue XOR the white canvas
    EXPECT_EQ(p.w.fillColor(), QColor(Qt::white));

    p.f.dialogs.colorAnswers = {{true, QColor(255, 0, 0)}, {false, QColor()}};
    QTest::mouseDClick(p.w.ui().lblFillColor, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(p.w.fillColor(), QColor(255, 0, 0));
    p.w.ui().mnuForeColor->trigger();  // cancelled while the dialog holds red
    EXPECT_EQ(p.w.foreColor(), QColor(0, 0, 255));
    EXPECT_EQ(p.canvas().foreColor(), QColor(255, 255, 0));

    p.f.dialogs.colorAnswers = {{true, QColor(0, 128, 0)}, {true, QColor(128, 0, 128)}};
    p.w.ui().mnuFillColor->trigger();
    EXPECT_EQ(p.w.fillColor(), QColor(0, 128, 0));
    QTest::mouseDClick(p.w.ui().lblForeColor, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(p.w.foreColor(), QColor(128, 0, 128));
    EXPECT_EQ(p.canvas().drawMode(), DrawMode::Xor);
    EXPECT_EQ(p.canvas().foreColor(), QColor(127, 255, 127));
    EXPECT_EQ(p.w.fillColor(), QColor(0, 128, 0));
    EXPECT_EQ(p.f.dialogs.unexpected, 0);
}

TEST(PenWidthPicker, CellsByTwipsWithLowerBoundsInside) {
    PaintFixture p;
    pressPicker(p, 400, 700);
    EXPECT_EQ(p.w.paint().brushSize(), 5);
    EXPECT_EQ(p.w.ui().lblDot->pos(), QPoint(toPixels(325), toPixels(650)));
    EXPECT_TRUE(dotIsWhite(p.w, 5));
    EXPECT_FALSE(dotIsWhite(p.w, 0));
    EXPECT_EQ(p.canvas().drawWidth(), 6);

    pressPicker(p, 600, 700);   // right of the grid
    pressPicker(p, 400, 1200);  // below it
    EXPECT_EQ(p.w.paint().brushSize(), 5);
    EXPECT_TRUE(dotIsWhite(p.w, 5));

    pressPicker(p, 100, 180, Qt::RightButton);
    EXPECT_EQ(p.w.paint().brushSize(), 5);

    pressPicker(p, 100, 180);
    EXPECT_EQ(p.w.paint().brushSize(), 0);
    EXPECT_EQ(p.canvas().drawWidth(), 1);

    // A wide pen draws wide lines.
    pressPicker(p, 340, 420);  // row 1, column 1
    EXPECT_EQ(p.w.paint().brushSize(), 3);
    p.chooseTool(paint::Line);
    p.stroke({{20, 50}, {80, 50}});
    EXPECT_EQ(p.px(50, 49), 0u);
    EXPECT_EQ(p.px(50, 51), 0u);
}

TEST(BorderStyles, TheCheckMarkMovesAndTheNextLineIsDotted) {
    PaintFixture p;
    EXPECT_TRUE(p.w.ui().mnuBorderStyleItem[0]->isChecked());
    p.w.ui().mnuBorderStyleItem[2]->trigger();
    EXPECT_EQ(p.w.paint().drawStyleIndex(), 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.w.ui().mnuBorderStyleItem[i]->isChecked(), i == 2) << i;
    p.w.ui().mnuBorderStyleItem[2]->trigger();  // choosing it again keeps it checked
    EXPECT_TRUE(p.w.ui().mnuBorderStyleItem[2]->isChecked());

    p.chooseTool(paint::Line);
    p.stroke({{10, 30}, {110, 30}});
    int gaps = 0;
    int dots = 0;
    for (int x = 10; x < 110; ++x) (p.px(x, 30) == 0 ? dots : gaps)++;
    EXPECT_GT(gaps, 20);
    EXPECT_GT(dots, 20);
}

TEST(OpenOutline, APaletteOrPenWidthPressRedrawsItWithTheNewPen) {
    PaintFixture p;
    p.chooseTool(paint::Polygon);
    p.stroke({{20, 20}, {80, 20}});
    EXPECT_EQ(p.px(50, 20), 0u);
    QTest::mouseClick(p.w.ui().lblColor[5], Qt::LeftButton);
    EXPECT_EQ(p.px(50, 20), 0xff0000u);  // erased in black, drawn again in red
    EXPECT_EQ(p.px(50, 22), 0xffffffu);
    pressPicker(p, 340, 420);  // width 4
    EXPECT_EQ(p.px(50, 20), 0xff0000u);
    EXPECT_EQ(p.px(50, 21), 0xff0000u);
    QTest::keyClick(p.w.ui().picPaint, Qt::Key_Return);
    EXPECT_EQ(p.px(50, 21), 0xff0000u);  // closed in copy mode with the wide pen
    EXPECT_EQ(p.px(50, 25), 0xffffffu);
}

TEST(FontDialog, TheChosenFontGoesToCanvasBoxAndLabelAndACancelKeepsTheColours) {
    PaintFixture p;
    QTest::mouseClick(p.w.ui().lblColor[13], Qt::LeftButton);
    QFont chosen("DejaVu Serif", 20);
    chosen.setBold(true);
    p.f.dialogs.fontAnswers = {{true, chosen}};
    p.w.ui().mnuFont->trigger();
    ASSERT_EQ(p.f.dialogs.calls.size(), 1u);
    EXPECT_EQ(p.f.dialogs.calls[0].flags, 0x10103u);
    EXPECT_EQ(p.w.ui().picPaint->font(), chosen);
    EXPECT_EQ(p.w.ui().txtText->font(), chosen);
    EXPECT_EQ(p.w.ui().lblTextSize->font(), chosen);
    EXPECT_EQ(p.w.foreColor(), QColor(0, 0, 255));
    // The box was refitted to the new font.
    EXPECT_EQ(p.w.ui().txtText->height(), p.w.ui().lblTextSize->height());

    p.f.dialogs.fontAnswers = {{false, QFont()}};
    p.w.ui().mnuFont->trigger();
    EXPECT_EQ(p.w.ui().picPaint->font(), chosen);
    EXPECT_EQ(p.w.foreColor(), QColor(0, 0, 255));
    EXPECT_EQ(p.canvas().foreColor(), QColor(255, 255, 0));  // still the rubber-band pen of blue
}

TEST(EditorMenus, ExitClosesThroughTheClosingRules) {
    PaintFixture p;
    p.chooseTool(paint::Line);
    p.stroke({{10, 10}, {50, 10}});
    p.f.dialogs.msgAnswers = {dlg::Cancel};
    p.w.ui().mnuFileExit->trigger();
    EXPECT_TRUE(p.w.isVisible());
    ASSERT_EQ(p.f.dialogs.messages().size(), 1);
    EXPECT_EQ(p.f.dialogs.messages()[0], p.w.getPrompt(0));
}
