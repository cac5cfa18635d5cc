// The preview page: playing the frame store once through, Start/Stop, the speed slider, and the first
// frame shown when the page is opened.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>

#include "moviedit/workspace/LightTab.h"
#include "platform/picturebox.h"
#include "window_fixture.h"

namespace {

QColor previewColour(frmPaint& w) {
    return w.ui().picPreviewOutput->surface().image().pixelColor(3, 3);
}

// A window over a store of three frames.
class PreviewOfThreeFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.writeFrames(3));
        window = &f.openWithFrames(3);
    }
    WindowFixture f;
    frmPaint* window = nullptr;
};

}  // namespace

// Each tick paints the next frame; the tick after the last one stops and shows frame 0 again.
TEST_F(PreviewOfThreeFrames, PlaysThreeFramesOnceAndEndsOnFrameZero) {
    frmPaint& w = *window;
    const QColor blank = previewColour(w);
    QTest::mouseClick(w.ui().cmbPreviewOutput, Qt::LeftButton);
    EXPECT_TRUE(w.frames().previewPlaying());
    EXPECT_EQ(w.ui().cmbPreviewOutput->text(), w.getInterfaceStr(51));
    EXPECT_TRUE(w.ui().Timer1->isActive());
    EXPECT_EQ(w.ui().Timer1->interval(), 30);
    EXPECT_EQ(previewColour(w), blank);  // nothing is painted before the first tick

    for (int n = 0; n < 3; ++n) {
        w.Timer1_Timer();
        EXPECT_EQ(previewColour(w), WindowFixture::frameColour(n)) << n;
        EXPECT_EQ(w.frames().previewFrame(), n + 1);
    }
    w.Timer1_Timer();
    EXPECT_FALSE(w.frames().previewPlaying());
    EXPECT_EQ(w.frames().previewFrame(), 0);
    EXPECT_EQ(previewColour(w), WindowFixture::frameColour(0));
    EXPECT_EQ(w.ui().cmbPreviewOutput->text(), w.getInterfaceStr(50));
    EXPECT_FALSE(w.ui().Timer1->isActive());
    EXPECT_DOUBLE_EQ(w.frames().previewAspect(), 40.0 / 30.0);
    EXPECT_DOUBLE_EQ(w.frames().previewWidth(), w.frames().previewHeight() * 40.0 / 30.0);
}

// The real clock: started, the preview runs to its end by itself.
TEST_F(PreviewOfThreeFrames, RunsToTheEndOnTheTimer) {
    frmPaint& w = *window;
    w.ui().sldTimerSpeed->setValue(5);
    QTest::mouseClick(w.ui().cmbPreviewOutput, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.frames().previewPlaying(); }, 5000));
    EXPECT_EQ(previewColour(w), WindowFixture::frameColour(0));
    EXPECT_EQ(w.ui().cmbPreviewOutput->text(), w.getInterfaceStr(50));
}

TEST_F(PreviewOfThreeFrames, StopShowsFrameZeroAndTheNextStartBeginsThere) {
    frmPaint& w = *window;
    w.cmbPreviewOutput_Click();
    w.Timer1_Timer();
    w.Timer1_Timer();
    EXPECT_EQ(previewColour(w), WindowFixture::frameColour(1));
    w.cmbPreviewOutput_Click();
    EXPECT_FALSE(w.frames().previewPlaying());
    EXPECT_EQ(previewColour(w), WindowFixture::frameColour(0));
    w.cmbPreviewOutput_Click();
    w.Timer1_Timer();
    w.Timer1_Timer();
    EXPECT_EQ(previewColour(w), WindowFixture::frameColour(1));
    EXPECT_EQ(w.frames().previewFrame(), 2);
}

// The store is read at each tick: a deleted frame repeats the picture before it, a broken one stops.
TEST_F(PreviewOfThreeFrames, FramesChangingDuringPlayback) {
    frmPaint& w = *window;
    w.cmbPreviewOutput_Click();
    w.Timer1_Timer();
    ASSERT_TRUE(QFile::remove(f.workFile("f1.bmp")));
    w.Timer1_Timer();
    EXPECT_TRUE(w.frames().previewPlaying());
    EXPECT_EQ(previewColour(w), WindowFixture::frameColour(0));
    w.Timer1_Timer();
    EXPECT_EQ(previewColour(w), WindowFixture::frameColour(2));

    w.cmbPreviewOutput_Click();
    w.cmbPreviewOutput_Click();
    ASSERT_TRUE(testenv::writeFile(f.workFile("f1.bmp"), "not a picture"));
    w.Timer1_Timer();
    w.Timer1_Timer();
    EXPECT_FALSE(w.frames().previewPlaying());
    EXPECT_EQ(w.frames().previewFrame(), 0);
    EXPECT_FALSE(w.ui().Timer1->isActive());
    EXPECT_EQ(w.ui().cmbPreviewOutput->text(), w.getInterfaceStr(50));
}

TEST(Preview, WithoutFramesTheFirstTickStops) {
    WindowFixture f;
    frmPaint& w = f.open();
    const QImage before = w.ui().picPreviewOutput->surface().image();
    w.cmbPreviewOutput_Click();
    w.Timer1_Timer();
    EXPECT_FALSE(w.frames().previewPlaying());
    EXPECT_EQ(w.ui().picPreviewOutput->surface().image(), before);
    EXPECT_EQ(w.ui().cmbPreviewOutput->text(), w.getInterfaceStr(50));
}

TEST_F(PreviewOfThreeFrames, SliderSetsTheSpeedAndResetBringsBack30) {
    frmPaint& w = *window;
    w.cmbPreviewOutput_Click();
    w.ui().sldTimerSpeed->setValue(120);
    EXPECT_EQ(w.ui().Timer1->interval(), 120);
    EXPECT_TRUE(w.ui().Timer1->isActive());
    QTest::mouseClick(w.ui().cmbSpeedReset, Qt::LeftButton);
    EXPECT_EQ(w.ui().sldTimerSpeed->value(), 30);
    EXPECT_EQ(w.ui().Timer1->interval(), 30);
    w.cmbPreviewOutput_Click();
    w.ui().sldTimerSpeed->setValue(80);  // stopped: the speed is kept for the next start, ticks stay off
    EXPECT_EQ(w.ui().Timer1->interval(), 80);
    EXPECT_FALSE(w.ui().Timer1->isActive());
}

// Opening the preview page shows the first frame, or, without f0.bmp, the picture last loaded.
TEST(Preview, PreviewPageShowsTheFirstFrame) {
    const struct {
        const char* name;
        int frames;
        bool removeFirst;
        bool painted;
        int expectedFrame;
    } cases[] = {
        {"frames", 3, false, true, 0}, {"no f0.bmp", 3, true, true, 2}, {"no frames", 0, false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        ASSERT_TRUE(f.writeFrames(3));
        frmPaint& w = f.openWithFrames(3);  // the strip leaves frame 2 in the loader
        w.frames().newSequence(c.frames);
        if (c.removeFirst) {
            ASSERT_TRUE(QFile::remove(f.workFile("f0.bmp")));
        }
        const QColor blank = previewColour(w);
        w.ui().LightTab1->setActiveTab(1);
        EXPECT_TRUE(w.ui().fraPreviewOutput->isVisibleTo(&w));
        if (c.painted)
            EXPECT_EQ(previewColour(w), WindowFixture::frameColour(c.expectedFrame));
        else
            EXPECT_EQ(previewColour(w), blank);
    }
}
