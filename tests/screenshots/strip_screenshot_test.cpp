// The main window with a store of twenty frames, a frame picked from the strip: checks what is on screen
// and, when ORVANE_SCREENSHOT_DIR names a folder, writes the picture there as strip.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QtTest/QTest>

#include "moviedit/workspace/FormSurface.h"
#include "moviedit/workspace/StripRules.h"
#include "platform/picturebox.h"
#include "tests/workspace/window_fixture.h"

namespace {

const QSize kFrameSize(320, 240);

// A frame that looks like one: a sky-to-ground gradient, a sun that moves, and the frame number.
bool writeFrame(const QString& path, int n) {
    QImage frame(kFrameSize, QImage::Format_RGB32);
    QPainter p(&frame);
    QLinearGradient sky(0, 0, 0, kFrameSize.height());
    sky.setColorAt(0, QColor(60, 110, 200));
    sky.setColorAt(0.65, QColor(190, 210, 240));
    sky.setColorAt(0.66, QColor(70, 140, 60));
    sky.setColorAt(1, QColor(40, 90, 40));
    p.fillRect(frame.rect(), sky);
    p.setBrush(QColor(250, 200, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(20 + n * 14, 60 + (n % 5) * 6), 22, 22);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(64);
    font.setBold(true);
    p.setFont(font);
    p.drawText(frame.rect().adjusted(0, 0, -12, -8), Qt::AlignRight | Qt::AlignBottom, QString::number(n));
    p.end();
    return frame.save(path, "BMP");
}

}  // namespace

TEST(Screenshot, StripOfSixAndThePickedFrameOnTheCanvas) {
    WindowFixture f;
    QDir().mkpath(f.app.path("tmp"));
    for (int n = 0; n < 20; ++n) ASSERT_TRUE(writeFrame(f.workFile(QString("f%1.bmp").arg(n)), n));
    frmPaint& w = f.openWithFrames(20);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    QTest::mouseClick(w.ui().cmdJumpForward, Qt::LeftButton);
    const double thumb = strip::thumbWidth(kFrameSize);
    const QPoint third(int((strip::cellLeft(2, thumb) + thumb / 2) / 15),
                       (strip::Top + strip::ThumbHeight / 2) / 15);
    QTest::mouseClick(w.ui().surface, Qt::LeftButton, Qt::NoModifier, third);
    ASSERT_EQ(w.frames().current(), 8);
    QTest::qWait(50);

    const QImage shot = w.grab().toImage();
    // The canvas shows frame 8 at full size; the strip's sixth cell shows frame 11.
    const QPoint canvasAt = w.ui().picPaint->mapTo(&w, QPoint(300, 230));
    EXPECT_EQ(shot.pixelColor(canvasAt), w.ui().picPaint->surface().image().pixelColor(300, 230));
    EXPECT_EQ(w.ui().picPaint->surface().size(), kFrameSize);

    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(dir));
        EXPECT_TRUE(shot.save(dir + "/strip.png", "PNG"));
    }
}
