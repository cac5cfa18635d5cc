// The thumbnail strip on the main window: redraw, its early stop, the navigation buttons, picking a frame
// with the mouse and the save question that guards an edited frame.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>
#include <optional>

#include "moviedit/workspace/FormSurface.h"
#include "moviedit/workspace/StripRules.h"
#include "platform/picturebox.h"
#include "platform/twips.h"
#include "window_fixture.h"

namespace {

const QSize kFrameSize(40, 30);  // thumbnails 1066.7 twips wide

double thumbW() {
    return strip::thumbWidth(kFrameSize);
}

// Window-surface pixel at the middle of a cell's thumbnail.
QColor cellColour(frmPaint& w, int cell) {
    const double x = strip::cellLeft(cell, thumbW()) + thumbW() / 2;
    const double y = strip::Top + strip::ThumbHeight / 2;
    return w.ui().surface->surface().image().pixelColor(int(x / 15), int(y / 15));
}

// True when something other than the background was drawn in a cell's label area.
bool hasLabel(frmPaint& w, int cell) {
    const QImage& img = w.ui().surface->surface().image();
    const QRgb back = w.ui().surface->surface().backColor().rgb();
    const int left = toPixels(int(strip::cellLeft(cell, thumbW())));
    for (int y = toPixels(strip::LabelTop); y < toPixels(strip::Top); ++y)
        for (int x = left; x < left + 40; ++x)
            if (img.pixel(x, y) != back) return true;
    return false;
}

QColor canvasColour(frmPaint& w) {
    return w.ui().picPaint->surface().image().pixelColor(5, 5);
}

// A stroke on the canvas: a red mark pushed onto the undo ring, as a finished tool leaves it.
void paintOnCanvas(frmPaint& w) {
    Surface& s = w.ui().picPaint->surface();
    s.setForeColor(Qt::red);
    s.setDrawWidth(4);
    s.line(0, 5, 30, 5);
    w.SetImageBuffer();
}

// Releases a mouse button over the middle of a cell, as the user does.
void clickCell(frmPaint& w, int cell, Qt::MouseButton button = Qt::LeftButton) {
    const double x = strip::cellLeft(cell, thumbW()) + thumbW() / 2;
    const QPoint at(int(x / 15), (strip::Top + strip::ThumbHeight / 2) / 15);
    QTest::mouseClick(w.ui().surface, button, Qt::NoModifier, at);
}

struct ShownWindow {
    WindowFixture f;
    frmPaint* w = nullptr;
    explicit ShownWindow(int frames, QSize size = kFrameSize) {
        EXPECT_TRUE(f.writeFrames(frames, size));
        w = &f.openWithFrames(frames);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
};

}  // namespace

TEST(StripRedraw, SixLabelledThumbnailsAndTheCanvasBecomesTheRingStart) {
    ShownWindow s(20);
    frmPaint& w = *s.w;
    paintOnCanvas(w);
    paintOnCanvas(w);
    for (int i = 0; i < 3; ++i) w.cmdForwardFrame_Click();
    w.ResizeAndDisplayFrameSeq();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cellColour(w, i), WindowFixture::frameColour(3 + i)) << i;
        EXPECT_TRUE(hasLabel(w, i)) << i;
    }
    EXPECT_EQ(w.ui().fraFrameSequence->title(),
              w.getInterfaceStr(28) + " - " + w.getInterfaceStr(31) + ": 20");
    EXPECT_FALSE(w.frames().busy());
    EXPECT_FALSE(w.frames().dirty());
    // The ring holds the canvas twice: Undo is enabled and its first step shows the same picture.
    EXPECT_EQ(w.paint().undoRing().current(), 1);
    EXPECT_EQ(w.paint().undoRing().oldest(), 0);
    EXPECT_TRUE(w.ui().mnuEditUndo->isEnabled());
    EXPECT_FALSE(w.ui().mnuEditRedo->isEnabled());
    const QImage before = w.ui().picPaint->surface().image();
    w.ui().mnuEditUndo->trigger();
    EXPECT_EQ(w.ui().picPaint->surface().image(), before);
    EXPECT_FALSE(w.ui().mnuEditUndo->isEnabled());
}

// The store has no list of frames: the first missing or unreadable file ends the redraw, and then neither
// the canvas's undo ring nor the dirty flag change; the caption shows the count the store holds all the same
// (a movie of four frames extracted after a longer one must not keep the longer one's count).
TEST(StripRedraw, StopsAtTheFirstMissingOrUnreadableFile) {
    const struct {
        const char* name;
        int frames;
        int brokenFrame;  // -1: none broken, the store just ends
        int drawnCells;
    } cases[] = {{"four frames", 4, -1, 4}, {"unreadable third frame", 20, 2, 2}, {"empty file", 20, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownWindow s(c.frames);
        frmPaint& w = *s.w;
        if (c.brokenFrame >= 0) {
            ASSERT_TRUE(testenv::writeFile(s.f.workFile(QString("f%1.bmp").arg(c.brokenFrame)),
                                           c.brokenFrame ? "not a picture" : ""));
        }
        w.ui().fraFrameSequence->setTitle("before");
        paintOnCanvas(w);
        const int current = w.paint().undoRing().current();
        w.frames().stripDrawing();
        w.ResizeAndDisplayFrameSeq();
        const QRgb back = w.ui().surface->surface().backColor().rgb();
        for (int i = 0; i < 6; ++i) {
            if (i < c.drawnCells)
                EXPECT_EQ(cellColour(w, i), WindowFixture::frameColour(i)) << i;
            else
                EXPECT_EQ(cellColour(w, i).rgb(), back) << i;
        }
        EXPECT_EQ(w.ui().fraFrameSequence->title(),
                  w.getInterfaceStr(28) + " - " + w.getInterfaceStr(31) + ": " + QString::number(c.frames));
        EXPECT_FALSE(w.frames().busy());
        EXPECT_TRUE(w.frames().dirty());
        EXPECT_EQ(w.paint().undoRing().current(), current);
    }
}

// Button presses walk the table, redraw the strip from the new first frame, and leave the canvas alone.
TEST(StripNavigation, ButtonsScrollTheStripAndKeepTheCanvas) {
    ShownWindow s(20);
    frmPaint& w = *s.w;
    paintOnCanvas(w);
    const int ringCurrent = w.paint().undoRing().current();
    const struct {
        QPushButton* button;
        int expected;
    } presses[] = {{w.ui().cmdJumpForward, 6},   {w.ui().cmdJumpForward, 12}, {w.ui().cmdJumpForward, 14},
                   {w.ui().cmdForwardFrame, 14}, {w.ui().cmdJumpBack, 8},     {w.ui().cmdBackFrame, 7},
                   {w.ui().cmdJumpBack, 1},      {w.ui().cmdJumpBack, 0},     {w.ui().cmdLastFrame, 14},
                   {w.ui().cmdFirstFrame, 0},    {w.ui().cmdForwardFrame, 1}};
    for (const auto& p : presses) {
        QTest::mouseClick(p.button, Qt::LeftButton);
        ASSERT_EQ(w.frames().firstThumb(), p.expected) << p.button->objectName().toStdString();
        EXPECT_EQ(cellColour(w, 0), WindowFixture::frameColour(p.expected));
        EXPECT_EQ(cellColour(w, 5), WindowFixture::frameColour(p.expected + 5));
        EXPECT_FALSE(w.frames().busy());
    }
    EXPECT_TRUE(w.frames().dirty());
    EXPECT_EQ(w.paint().undoRing().current(), ringCurrent);
    EXPECT_TRUE(s.f.dialogs.calls.empty());

    // A redraw still under way makes every button do nothing.
    w.frames().stripDrawing();
    QTest::mouseClick(w.ui().cmdLastFrame, Qt::LeftButton);
    EXPECT_EQ(w.frames().firstThumb(), 1);
}

TEST(StripNavigation, SevenAndFourFrames) {
    {
        ShownWindow s(7);
        QTest::mouseClick(s.w->ui().cmdJumpForward, Qt::LeftButton);
        EXPECT_EQ(s.w->frames().firstThumb(), 1);
        QTest::mouseClick(s.w->ui().cmdLastFrame, Qt::LeftButton);
        EXPECT_EQ(s.w->frames().firstThumb(), 1);
        EXPECT_EQ(cellColour(*s.w, 5), WindowFixture::frameColour(6));
    }
    ShownWindow s(4);
    for (QPushButton* b : {s.w->ui().cmdFirstFrame, s.w->ui().cmdJumpBack, s.w->ui().cmdBackFrame,
                           s.w->ui().cmdForwardFrame, s.w->ui().cmdJumpForward, s.w->ui().cmdLastFrame}) {
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(s.w->frames().firstThumb(), 0);
        EXPECT_FALSE(s.w->frames().busy());
    }
}

// Real mouse releases over the window surface, at pixel positions on and just inside a cell's borders.
TEST(FrameSelection, HitTestWithAnyButtonAndStrictBorders) {
    const int left0 = strip::Left / 15;  // 336 px: exactly on cell 0's left border
    const struct {
        const char* name;
        QPoint at;
        int frame;  // -1: nothing selected
    } cases[] = {
        {"left border", {left0, 50}, -1},
        {"just inside left", {left0 + 1, 50}, 0},
        {"top border (450 twips)", {left0 + 10, 30}, -1},
        {"just below top", {left0 + 10, 31}, 0},
        {"just above bottom (1245 twips)", {left0 + 10, 83}, 0},
        {"below the cell (1260 twips)", {left0 + 10, 84}, -1},
        {"gap between cells", {int((strip::cellLeft(1, thumbW()) - 50) / 15), 50}, -1},
        {"third cell", {int((strip::cellLeft(2, thumbW()) + 30) / 15), 50}, 2},
    };
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        ShownWindow s(20);
        frmPaint& w = *s.w;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " button " + std::to_string(int(button)));
            w.frames().select(7);
            QTest::mouseClick(w.ui().surface, button, Qt::NoModifier, c.at);
            EXPECT_EQ(w.frames().current(), c.frame < 0 ? 7 : c.frame);
            if (c.frame >= 0) {
                EXPECT_EQ(canvasColour(w), WindowFixture::frameColour(c.frame));
            }
        }
    }
}

TEST(FrameSelection, LoadsTheFrameOntoTheCanvasAtItsOwnSize) {
    ShownWindow s(20, QSize(720, 576));
    frmPaint& w = *s.w;
    w.frames().setFrameFileName("/elsewhere/saved.bmp");
    const QRect frameBefore = w.ui().fraFrameEdittor->geometry();
    QTest::mouseClick(w.ui().cmdJumpForward, Qt::LeftButton);
    // 720 x 576 thumbnails are 1000 twips wide.
    QTest::mouseClick(w.ui().surface, Qt::RightButton, Qt::NoModifier,
                      QPoint(int((strip::cellLeft(3, 1000) + 500) / 15), 50));
    EXPECT_EQ(w.frames().current(), 9);
    EXPECT_EQ(w.ui().fraFrameEdittor->title(), w.getInterfaceStr(29) + " - " + w.getInterfaceStr(30) + " 9");
    EXPECT_EQ(w.frames().frameFileName(), "");
    EXPECT_EQ(w.ui().picPaint->surface().size(), QSize(720, 576));
    EXPECT_EQ(w.ui().picPaint->surface().image().pixelColor(719, 575), WindowFixture::frameColour(9));
    EXPECT_EQ(w.paint().undoRing().slot(0).sizeTag, "1080008640");
    EXPECT_FALSE(w.frames().dirty());
    EXPECT_TRUE(w.ui().mnuEditUndo->isEnabled());
    // The frame area scrolls to reach all of it and stays where the design puts it.
    EXPECT_GT(w.ui().canvasScroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(w.ui().canvasScroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(w.ui().fraFrameEdittor->geometry(), frameBefore);
    EXPECT_EQ(w.ui().canvasScroll->mapTo(w.ui().fraFrameEdittor, QPoint(0, 0)),
              QPoint(toPixels(960), toPixels(360)));
    EXPECT_TRUE(s.f.dialogs.calls.empty());
}

// With fewer than six frames the redraw stops at the end of the store; the loaded frame still starts a
// fresh undo history, so Undo cannot put the previous frame's picture onto it.
TEST(FrameSelection, FewerThanSixFramesStartAFreshUndoHistory) {
    ShownWindow s(4);
    frmPaint& w = *s.w;
    paintOnCanvas(w);
    const int current = w.paint().undoRing().current();
    s.f.dialogs.msgAnswers = {dlg::No};
    clickCell(w, 2);
    EXPECT_EQ(w.frames().current(), 2);
    EXPECT_EQ(canvasColour(w), WindowFixture::frameColour(2));
    EXPECT_EQ(w.paint().undoRing().current(), 0);
    EXPECT_NE(current, 0);
    EXPECT_FALSE(w.ui().mnuEditUndo->isEnabled());
    EXPECT_FALSE(w.frames().dirty());
    // The first click asked (the canvas was dirty); the empty cells ask and load nothing.
    ASSERT_EQ(s.f.dialogs.calls.size(), 1u);
    s.f.dialogs.calls.clear();
    w.frames().markDirty();
    clickCell(w, 4);
    clickCell(w, 5);
    EXPECT_EQ(w.frames().current(), 2);
    EXPECT_TRUE(s.f.dialogs.calls.empty());
}

// Editing frame 3, scrolling, then picking frame 9 asks first; the answer decides what is written.
TEST(FrameSelection, SaveQuestionAnswers) {
    const struct {
        int answer;
        bool loads;
        bool writesFrame3;
    } cases[] = {{dlg::Yes, true, true}, {dlg::No, true, false}, {dlg::Cancel, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ShownWindow s(20);
        frmPaint& w = *s.w;
        clickCell(w, 3);
        ASSERT_EQ(w.frames().current(), 3);
        paintOnCanvas(w);
        const QImage edited = w.ui().picPaint->surface().image();
        const int ringCurrent = w.paint().undoRing().current();
        QTest::mouseClick(w.ui().cmdJumpForward, Qt::LeftButton);
        s.f.dialogs.msgAnswers = {c.answer};
        clickCell(w, 3);  // frame 9

        ASSERT_EQ(s.f.dialogs.calls.size(), 1u);
        EXPECT_EQ(s.f.dialogs.calls[0].text, w.getPrompt(0));
        EXPECT_EQ(s.f.dialogs.calls[0].title, w.appTitle() + " - " + w.title(3));
        EXPECT_EQ(s.f.dialogs.calls[0].style, dlg::YesNoCancel);

        const QImage f3(s.f.workFile("f3.bmp"));
        EXPECT_EQ(f3.pixelColor(10, 5) == QColor(Qt::red), c.writesFrame3);
        EXPECT_EQ(QImage(s.f.workFile("f9.bmp")).pixelColor(10, 5), WindowFixture::frameColour(9));
        EXPECT_EQ(w.frames().edited(), c.writesFrame3);
        if (c.loads) {
            EXPECT_EQ(w.frames().current(), 9);
            EXPECT_EQ(canvasColour(w), WindowFixture::frameColour(9));
            EXPECT_FALSE(w.frames().dirty());
        } else {
            EXPECT_EQ(w.frames().current(), 3);
            EXPECT_EQ(w.ui().picPaint->surface().image(), edited);
            EXPECT_EQ(w.paint().undoRing().current(), ringCurrent);
            EXPECT_TRUE(w.frames().dirty());
            s.f.dialogs.msgAnswers = {dlg::Cancel};
            clickCell(w, 3);  // asks again
            EXPECT_EQ(s.f.dialogs.calls.size(), 2u);
        }
    }
}

// A failed write keeps the edit: nothing is loaded, the frame stays dirty and the user is told. A folder
// where the file should go, or a full disk, which leaves the stored frame as it was and nothing beside it.
TEST(FrameSelection, FailedSaveKeepsTheEditedFrame) {
    for (const bool fullDisk : {false, true}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "folder");
        ShownWindow s(20);
        frmPaint& w = *s.w;
        clickCell(w, 3);
        paintOnCanvas(w);
        const QImage edited = w.ui().picPaint->surface().image();
        if (!fullDisk) {
            ASSERT_TRUE(QFile::remove(s.f.workFile("f3.bmp")));
            ASSERT_TRUE(QDir().mkdir(s.f.workFile("f3.bmp")));
        }
        const QByteArray stored = testenv::readFile(s.f.workFile("f3.bmp"));
        const QStringList files = QDir(s.f.app.path("tmp")).entryList(QDir::Files);
        s.f.dialogs.msgAnswers = {dlg::Yes};
        {
            std::optional<testenv::FileSizeLimit> limit;
            if (fullDisk) limit.emplace(64);
            clickCell(w, 5);
        }
        EXPECT_EQ(testenv::readFile(s.f.workFile("f3.bmp")), stored);
        EXPECT_EQ(QDir(s.f.app.path("tmp")).entryList(QDir::Files), files);
        EXPECT_EQ(w.frames().current(), 3);
        EXPECT_TRUE(w.frames().dirty());
        EXPECT_FALSE(w.frames().edited());
        EXPECT_EQ(w.ui().picPaint->surface().image(), edited);
        ASSERT_EQ(s.f.dialogs.calls.size(), 2u);
        EXPECT_EQ(s.f.dialogs.calls[1].text, w.getErrorMsg(21));
    }
}

// A frame file that went bad after the strip was drawn: the canvas, frame number and caption stay.
TEST(FrameSelection, UnreadableFrameLeavesTheCanvas) {
    ShownWindow s(20);
    frmPaint& w = *s.w;
    clickCell(w, 1);
    const QImage shown = w.ui().picPaint->surface().image();
    const QString caption = w.ui().fraFrameEdittor->title();
    ASSERT_TRUE(testenv::writeFile(s.f.workFile("f4.bmp"), "BM broken"));
    clickCell(w, 4);
    EXPECT_EQ(w.frames().current(), 1);
    EXPECT_EQ(w.ui().picPaint->surface().image(), shown);
    EXPECT_EQ(w.ui().fraFrameEdittor->title(), caption);
    ASSERT_EQ(s.f.dialogs.calls.size(), 1u);
    EXPECT_EQ(s.f.dialogs.calls[0].style, dlg::OKOnly + dlg::Critical);
    EXPECT_TRUE(s.f.dialogs.calls[0].text.contains("f4.bmp"));
}

// A frame file that is not a picture file at all (a FIFO, a device, a folder, a file far too large) is
// refused at once by the strip and by the selection: nothing waits on it and the canvas stays.
TEST(FrameSelection, AFrameThatIsNotAFileIsRefusedAtOnce) {
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        SCOPED_TRACE(testenv::toString(kind));
        ShownWindow s(20);
        frmPaint& w = *s.w;
        clickCell(w, 1);
        const QImage shown = w.ui().picPaint->surface().image();
        ASSERT_TRUE(testenv::makeNotAFile(s.f.workFile("f4.bmp"), kind));
        w.ResizeAndDisplayFrameSeq();
        clickCell(w, 4);
        EXPECT_EQ(w.frames().current(), 1);
        EXPECT_EQ(w.ui().picPaint->surface().image(), shown);
        if (kind == testenv::NotAFile::Folder) {
            EXPECT_TRUE(s.f.dialogs.calls.empty());  // no frame file there: the cell is not a frame
        } else {
            ASSERT_EQ(s.f.dialogs.calls.size(), 1u);
            EXPECT_TRUE(s.f.dialogs.calls[0].text.startsWith(w.getErrorMsg(17)));
            EXPECT_TRUE(s.f.dialogs.calls[0].text.contains("f4.bmp"));
        }
    }
}

TEST(FrameSelection, NothingHappensWithoutFrames) {
    ShownWindow s(20);
    frmPaint& w = *s.w;
    w.frames().newSequence(0);
    w.frames().markDirty();
    clickCell(w, 0);
    EXPECT_EQ(w.frames().current(), 0);
    EXPECT_TRUE(s.f.dialogs.calls.empty());
    EXPECT_NE(canvasColour(w), WindowFixture::frameColour(0));
}
