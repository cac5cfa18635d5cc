// A user's whole road through the movie editor: open a movie, extract its frames, pick frame 3 in the
// strip, draw a thick red rectangle outline on it, save it into the sequence and convert. The movie that
// comes out shows the outline on frame 3 and nowhere on frame 2.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include "moviedit/workspace/FormSurface.h"
#include "moviedit/workspace/StripRules.h"
#include "platform/picturebox.h"
#include "platform/twips.h"
#include "tests/workspace/window_fixture.h"

namespace {

constexpr int kRectangleTool = 6;
constexpr int kRedSwatch = 5;

bool isRed(QRgb c) {
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}

// Red pixels along the rectangle's top edge, between its corners.
int redAlongTop(const QImage& frame, QRect r) {
    int red = 0;
    for (int x = r.left() + 8; x < r.right() - 8; ++x) red += isRed(frame.pixel(x, r.top() + 3));
    return red;
}

}  // namespace

TEST(EndToEnd, DrawOnFrameThreeSaveAndConvert) {
    if (!testenv::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg makes the movie";
    QTemporaryDir files;
    const QString movie = files.filePath("holiday clip.mpg");
    ASSERT_EQ(testenv::runProgram("ffmpeg", {"-v",
                                             "error",
                                             "-y",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "testsrc=size=160x120:rate=25",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "sine=frequency=330:sample_rate=44100",
                                             "-t",
                                             "1",
                                             "-c:v",
                                             "mpeg1video",
                                             "-q:v",
                                             "2",
                                             "-c:a",
                                             "mp2",
                                             "-f",
                                             "mpeg",
                                             movie}),
              0);

    WindowFixture f;
    frmPaint& w = f.open();
    w.show();
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitForWindowActive(&w);

    // Choose the movie and where the result goes.
    f.dialogs.fileAnswers.push_back({true, movie, 0});
    QTest::mouseClick(w.ui().cmdBrowseSource, Qt::LeftButton);
    w.ui().txtOutput->setText(files.path());
    w.ui().txtOutputName->setText("edited");

    // Extract: "this takes a while" Yes.
    f.dialogs.msgAnswers = {dlg::Yes};
    QTest::mouseClick(w.ui().cmdExtractFrames, Qt::LeftButton);
    ASSERT_TRUE(w.conversion().framesReady()) << f.dialogs.messages().join("\n").toStdString();
    ASSERT_EQ(w.frames().count(), 25);

    // Pick frame 3 in the strip.
    const double thumb = strip::thumbWidth(QSize(160, 120));
    const QPoint cell3(toPixels(qRound(strip::cellLeft(3, thumb) + thumb / 2)),
                       toPixels(strip::Top + strip::ThumbHeight / 2));
    QTest::mouseClick(w.ui().surface, Qt::LeftButton, {}, cell3);
    ASSERT_EQ(w.frames().current(), 3);

    // Red, the widest pen, the rectangle tool; then draw.
    QTest::mousePress(w.ui().lblColor[kRedSwatch], Qt::LeftButton);
    QTest::mousePress(w.ui().fraLineWidth, Qt::LeftButton, {}, QPoint(toPixels(400), toPixels(1000)));
    ASSERT_EQ(w.paint().brushSize(), 7);
    QTest::mouseClick(w.ui().optTools[kRectangleTool], Qt::LeftButton);
    const QRect box(30, 30, 100, 60);
    const QPoint origin = w.ui().picPaint->contentsRect().topLeft();
    QTest::mousePress(w.ui().picPaint, Qt::LeftButton, {}, origin + box.topLeft());
    QMouseEvent drag(QEvent::MouseMove, origin + box.bottomRight(),
                     w.ui().picPaint->mapToGlobal(origin + box.bottomRight()), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(w.ui().picPaint, &drag);
    QTest::mouseRelease(w.ui().picPaint, Qt::LeftButton, {}, origin + box.bottomRight());
    ASSERT_TRUE(w.frames().dirty());
    ASSERT_GT(redAlongTop(w.ui().picPaint->surface().image(), box), 50);

    // Save it into the sequence, then convert at the movie's own size.
    QTest::mouseClick(w.ui().cmdSaveFrame, Qt::LeftButton);
    ASSERT_FALSE(w.frames().dirty());
    ASSERT_TRUE(w.frames().edited());
    w.ui().cmbAudioRate->setEditText("128");
    w.ui().cmbVideoRate->setEditText("600");
    w.ui().cmbOutputWidth->setEditText("160");
    w.ui().cmbOutputHeight->setEditText("120");
    f.dialogs.msgAnswers = {dlg::Yes};
    QTest::mouseClick(w.ui().cmdConvert, Qt::LeftButton);
    const QString result = files.filePath("edited.mpg");
    ASSERT_TRUE(QFile::exists(result)) << f.dialogs.messages().join("\n").toStdString();

    // Frames 2 and 3 of the result, decoded by ffmpeg.
    QTemporaryDir decoded;
    ASSERT_EQ(testenv::runProgram(
                  "ffmpeg", {"-v", "error", "-i", result, "-frames:v", "5", decoded.filePath("out%d.png")}),
              0);
    const QImage frame2(decoded.filePath("out3.png")), frame3(decoded.filePath("out4.png"));
    ASSERT_FALSE(frame2.isNull());
    ASSERT_FALSE(frame3.isNull());
    EXPECT_GT(redAlongTop(frame3, box), 50) << "frame 3 of the movie lacks the outline";
    EXPECT_LT(redAlongTop(frame2, box), 10) << "frame 2 of the movie shows the outline";
    EXPECT_EQ(f.dialogs.unexpected, 0);
}
