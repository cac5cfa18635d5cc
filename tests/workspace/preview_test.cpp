// The preview page: playing the frame store once through, Start/Stop, the speed slider, and the first
// frame shown when the page is opened, also after extractions of movies of other shapes.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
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

namespace {

// Makes a movie of one colour with a band of another at its right edge.
bool makeBandedMovie(const QString& path, const QString& size, int bandWidth, const QString& colour,
                     const QString& band) {
    const QString draw = QString("color=c=%1:s=%2:r=25,drawbox=x=iw-%3:y=0:w=%3:h=ih:color=%4:t=fill")
                             .arg(colour, size)
                             .arg(bandWidth)
                             .arg(band);
    return testenv::runProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", draw, "-t", "0.4", "-c:v",
                                          "mpeg1video", "-q:v", "2", "-f", "mpeg", path}) == 0;
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48 &&
           std::abs(a.blue() - b.blue()) < 48;
}

}  // namespace

// Extracted through the button, a 16:9 movie shows whole in the 3:2 box, its right edge included, with
// the box empty below it; a 4:3 movie extracted after it shows nothing of the wide one beside it.
TEST(PreviewAfterExtraction, AFourThirdsMovieAfterASixteenNinthOneShowsOnlyItself) {
    if (!testenv::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg makes the movies";
    QTemporaryDir movies;
    const QString wide = movies.filePath("wide.mpg"), narrow = movies.filePath("narrow.mpg");
    ASSERT_TRUE(makeBandedMovie(wide, "192x108", 16, "0xFF0000", "0x00FF00"));
    ASSERT_TRUE(makeBandedMovie(narrow, "90x66", 16, "0x0000FF", "0xFFFF00"));

    WindowFixture f;
    frmPaint& w = f.open();
    w.ui().txtOutput->setText(movies.path());
    w.ui().txtOutputName->setText("out");
    const auto extract = [&](const QString& movie) {
        w.ui().LightTab1->setActiveTab(0);  // where the Extract button is
        w.ui().txtSourceFile->setText(movie);
        f.dialogs.msgAnswers = {dlg::Yes, dlg::Yes};  // the long operation; the earlier frames go
        w.cmdExtractFrames_Click();
        ASSERT_GT(w.frames().count(), 0) << f.dialogs.messages().join("\n").toStdString();
        ASSERT_EQ(w.ui().LightTab1->ActiveTab(), 1);
    };
    const QImage& box = w.ui().picPreviewOutput->surface().image();
    const QColor white(Qt::white), red(Qt::red), green(Qt::green), blue(Qt::blue), yellow(Qt::yellow);
    const int right = box.width() - 2, bottom = box.height() - 2;

    extract(wide);
    ASSERT_EQ(box.size(), QSize(241, 161));
    // 241 wide and 241 * 108 / 192 = 135.6 high.
    EXPECT_TRUE(near(box.pixelColor(2, 2), red)) << box.pixelColor(2, 2).name().toStdString();
    EXPECT_TRUE(near(box.pixelColor(right, 2), green)) << "the right edge is cut off";
    EXPECT_TRUE(near(box.pixelColor(right, 132), green));
    EXPECT_TRUE(near(box.pixelColor(2, bottom), white)) << "below the picture";

    extract(narrow);
    // 161 high and 161 * 90 / 66 = 219.5 wide.
    EXPECT_TRUE(near(box.pixelColor(2, 2), blue)) << box.pixelColor(2, 2).name().toStdString();
    EXPECT_TRUE(near(box.pixelColor(214, 2), yellow));
    EXPECT_TRUE(near(box.pixelColor(2, bottom), blue));
    for (const int x : {224, right})
        for (const int y : {2, 80, bottom})
            EXPECT_TRUE(near(box.pixelColor(x, y), white))
                << x << "," << y << " shows " << box.pixelColor(x, y).name().toStdString();
}
