// Frame saving: the store file, Save As by name and filter, failed writes, the save question at closing
// and at File > Open, and JPEG files that decode to the canvas picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "moviedit/TextIds.h"
#include "moviedit/paint/ShapeGeometry.h"
#include "moviedit/workspace/Captions.h"
#include "moviedit/workspace/FrameSaveNames.h"
#include "moviedit/workspace/JpegWriter.h"
#include "moviedit/workspace/cDIBSection.h"
#include "platform/picturebox.h"
#include "window_fixture.h"

namespace {

// Eight frames give store files f0.bmp to f7.bmp, so frame 7, the one the fixture puts on the
// canvas, is the last of them and its store file is f7.bmp.
constexpr int kFrames = 8;

// A window over a store of frames with frame 7 on the canvas.
class SavingTest : public ::testing::Test {
protected:
    // Sets the window up the way the save commands need it: frames marked ready, both save
    // controls enabled, f7.bmp loaded onto the canvas and frame 7 selected, which is why a plain
    // save later targets f7.bmp. The checks are EXPECT rather than ASSERT because gtest's fatal
    // assertions cannot be used in a constructor.
    SavingTest() {
        EXPECT_TRUE(f.writeFrames(kFrames));
        frmPaint& w = f.openWithFrames(kFrames);
        w.conversion().setFramesReady(true);
        w.ui().mnuFileSaveFrameAs->setEnabled(true);
        w.ui().cmdSaveFrame->setEnabled(true);
        EXPECT_TRUE(w.loadCanvasPicture(f.workFile("f7.bmp")));
        w.frames().select(7);
    }
    // The window that openWithFrames opened, reached through the fixture's pointer; it stays valid
    // for the whole test because the member f lives as long as the test object.
    frmPaint& w() { return *f.window; }

    // A red line across the canvas with the line tool, as a user would draw it.
    void drawLine() {
        // Picks the drawing colour, then drags the line tool along row 5 from x 2 to x 30; the
        // first test checks pixel (10, 5) of the saved file, which lies on this segment, for pure
        // red.
        w().lblColor_MouseDown(5, 1, 0, 0, 0);
        w().paint().chooseTool(paint::Line);
        w().picPaint_MouseDown(1, 0, 2, 5);
        w().picPaint_MouseUp(1, 0, 30, 5);
        // Every save test needs a dirty frame to start from. As a fatal assertion inside a void
        // helper it returns only from drawLine, so callers keep running after a failure here.
        ASSERT_TRUE(w().frames().dirty());
    }

    // Reads the first two bytes, the file signature; a file that cannot be opened gives an empty
    // array, so isBmp and isJpeg report false for a missing file instead of failing.
    QByteArray head(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(2) : QByteArray();
    }
    // Bitmaps start with the letters BM and JPEG files with the start-of-image marker, so these
    // check what was written, not what the name says.
    bool isBmp(const QString& path) { return head(path) == "BM"; }
    bool isJpeg(const QString& path) { return head(path) == QByteArray("\xff\xd8", 2); }

    // The fixture owns the window and its work folder; out is a separate temporary folder for Save
    // As targets, removed with the test object.
    WindowFixture f;
    QTemporaryDir out;
};

}  // namespace

// The store file is overwritten in its bitmap format: the saved picture, converted to the canvas
// format, must match the canvas pixel for pixel.
TEST_F(SavingTest, SaveCurrentFrameWritesTheStoreFileAndRedrawsTheStrip) {
    drawLine();
    w().ui().cmdSaveFrame->click();
    EXPECT_EQ(w().frames().frameFileName(), f.workFile("f7.bmp"));
    QImage saved(f.workFile("f7.bmp"));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), w().ui().picPaint->surface().image());
    EXPECT_EQ(saved.pixel(10, 5) & 0xffffff, 0xff0000u);
    // The save clears the dirty mark but sets edited, because the file written belongs to the
    // store.
    EXPECT_FALSE(w().frames().dirty());
    EXPECT_TRUE(w().frames().edited());
    EXPECT_EQ(w().ui().fraFrameEdittor->title(),
              w().getInterfaceStr(29) + " - " + w().getInterfaceStr(30) + " 7");
    // Saving to the store file asks nothing: no dialog of any kind is recorded.
    EXPECT_EQ(f.dialogs.calls.size(), 0u);
}

// Whatever the user types, the file written holds what its extension says.
TEST_F(SavingTest, SaveAsPicksTheFormatByNameAndFilter) {
    // Folder for the last case, whose dot must not be taken for an extension.
    ASSERT_TRUE(QDir(out.path()).mkdir("v1.2"));
    const struct {
        int filter;
        const char* typed;
        const char* written;
        bool jpeg;
    } cases[] = {
        {2, "shot", "shot.jpg", true},  // no extension: the filter's is added
        {1, "plain", "plain.bmp", false},
        {2, "shot.bmp", "shot.jpg", true},  // the JPEG entry turns .bmp into .jpg
        {1, "shot.jpg", "shot.bmp", false},
        {2, "upper.JPG", "upper.JPG", true},  // extensions match in any case
        {1, "upper.JPG", "upper.bmp", false},
        {2, "long.jpeg", "long.jpeg", true},
        {1, "long.Jpeg", "long.bmp", false},
        {1, "caps.BMP", "caps.BMP", false},
        {2, "caps.BMP", "caps.jpg", true},
        {1, "pic.jpg.bmp", "pic.jpg.bmp", false},
        {2, "clip.v2", "clip.v2.jpg", true},  // another extension would not match the content
        {1, "dot.", "dot.bmp", false},
        {2, "v1.2/take", "v1.2/take.jpg", true},  // a dot in the folder is no extension
    };
    // Each case draws again, then clears the edited mark so the check below shows that a Save As
    // outside the store leaves it off. Example: typing shot.bmp with filter 2 must write shot.jpg
    // as JPEG and leave no shot.bmp behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        drawLine();
        w().SetEdit(false);
        const QString typed = out.filePath(c.typed);
        // One scripted file dialog answer: accepted, the path returned and the filter chosen,
        // where 1 is the Bitmaps entry and 2 the JPEG entry of the filter string checked after the
        // loop.
        f.dialogs.fileAnswers = {{true, typed, c.filter}};
        w().ui().mnuFileSaveFrameAs->trigger();
        const QString written = out.filePath(c.written);
        EXPECT_EQ(w().frames().frameFileName(), written);
        EXPECT_EQ(c.jpeg ? isJpeg(written) : isBmp(written), true);
        if (typed != written) {
            EXPECT_FALSE(QFile::exists(typed));
        }
        EXPECT_FALSE(w().frames().dirty());
        EXPECT_FALSE(w().frames().edited());  // a file outside the store does not mark the sequence
        // Removed so that a later case aiming at the same name, such as the second shot.jpg, does
        // not find an existing file and raise the replace question, which has no scripted answer
        // here.
        QFile::remove(written);
    }
    // Only the last dialog's details are checked; its title carries frame number 7, selected by
    // the fixture, and the unexpected count must stay zero over all fourteen cases.
    const dlg::ScriptedDialogs::Call& call = f.dialogs.calls.back();
    EXPECT_EQ(call.kind, "save");
    EXPECT_EQ(call.title, "Save Current Frame As... (" + w().getInterfaceStr(30) + " 7)");
    EXPECT_EQ(call.filter, "Bitmaps (*.bmp)|*.bmp|JPEG Images (*.jpg)|*.jpg");
    EXPECT_EQ(call.flags, 0x806u);
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// The dialog asked only about the name typed; another file the extension leads to is replaced only after
// a Yes.
TEST_F(SavingTest, SaveAsAsksBeforeReplacingTheFileItsExtensionLeadsTo) {
    // Typing shot with the JPEG filter leads to shot.jpg, which exists here, so the window asks
    // prompt 5 itself; No must leave the old bytes and the dirty frame, Yes must replace them with
    // a JPEG.
    const QString existing = out.filePath("shot.jpg");
    for (const int answer : {int(dlg::No), int(dlg::Yes)}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(testenv::writeFile(existing, "keep me"));
        drawLine();
        // Cleared each round so that messages() holds only this round's question.
        f.dialogs.calls.clear();
        f.dialogs.fileAnswers = {{true, out.filePath("shot"), 2}};
        f.dialogs.msgAnswers = {answer};
        w().ui().mnuFileSaveFrameAs->trigger();
        ASSERT_EQ(f.dialogs.messages(), QStringList({w().getPrompt(5)}));
        if (answer == dlg::No) {
            EXPECT_EQ(testenv::readFile(existing), "keep me");
            EXPECT_TRUE(w().frames().dirty());
        } else {
            EXPECT_TRUE(isJpeg(existing));
            EXPECT_FALSE(w().frames().dirty());
        }
        // Under neither answer is a file created under the bare typed name.
        EXPECT_FALSE(QFile::exists(out.filePath("shot")));
    }
    // The name the dialog returned as it is: the dialog has asked already.
    drawLine();
    f.dialogs.calls.clear();
    // When the dialog returns the existing file itself, no second question follows and the write
    // goes straight through.
    f.dialogs.fileAnswers = {{true, existing, 2}};
    w().ui().mnuFileSaveFrameAs->trigger();
    EXPECT_TRUE(f.dialogs.messages().isEmpty());
    EXPECT_FALSE(w().frames().dirty());
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// After saving as a.jpg, the next Save As offers a without its extension; cancelling that dialog
// writes nothing, keeps the frame dirty and keeps a.jpg as the frame's file.
TEST_F(SavingTest, SaveAsOffersThePreviousNameWithoutItsExtensionAndCancelWritesNothing) {
    drawLine();
    f.dialogs.fileAnswers = {{true, out.filePath("a.jpg"), 2}, {false, {}, 0}};
    w().ui().mnuFileSaveFrameAs->trigger();
    ASSERT_TRUE(isJpeg(out.filePath("a.jpg")));
    drawLine();
    w().ui().mnuFileSaveFrameAs->trigger();
    EXPECT_EQ(f.dialogs.calls.back().fileName, out.filePath("a"));
    EXPECT_TRUE(w().frames().dirty());
    EXPECT_EQ(w().frames().frameFileName(), out.filePath("a.jpg"));

    // With no frames, Save As does nothing at all.
    w().frames().newSequence(0);
    // Counted before calling the handlers directly rather than through the controls, so the
    // unchanged count shows that both handlers do nothing themselves when the sequence has no
    // frames.
    const size_t calls = f.dialogs.calls.size();
    w().mnuFileSaveFrameAs_Click();
    w().cmdSaveFrame_Click();
    EXPECT_EQ(f.dialogs.calls.size(), calls);
}

// For both formats, a failed write keeps the frame dirty, still records the target as the frame's
// file, and reports one critical OK-only box titled with the application title.
TEST_F(SavingTest, AWriteIntoAVanishedFolderReportsAndKeepsTheFrameDirty) {
    for (const char* name : {"x.bmp", "x.jpg"}) {
        drawLine();
        QDir(out.path()).mkdir("gone");
        const QString target = out.filePath(QString("gone/") + name);
        f.dialogs.fileAnswers = {{true, target, QString(name).endsWith("jpg") ? 2 : 1}};
        f.dialogs.msgAnswers = {dlg::OK};
        // The folder is removed after the answer is scripted and before the save, so the path the
        // dialog returns points into a folder that is gone at write time.
        ASSERT_TRUE(QDir(out.filePath("gone")).removeRecursively());
        w().ui().mnuFileSaveFrameAs->trigger();
        EXPECT_TRUE(w().frames().dirty()) << name;
        EXPECT_EQ(w().frames().frameFileName(), target) << name;
        ASSERT_FALSE(f.dialogs.messages().isEmpty()) << name;
        // The JPEG path reports kErrorJpegWriteFailed, the bitmap path message 21.
        const int expected = QString(name).endsWith("jpg") ? kErrorJpegWriteFailed : 21;
        EXPECT_EQ(f.dialogs.messages().last(), w().getErrorMsg(expected)) << name;
        EXPECT_EQ(f.dialogs.calls.back().style, dlg::OKOnly + dlg::Critical) << name;
        EXPECT_EQ(f.dialogs.calls.back().title, w().appTitle()) << name;
    }
}

// A full disk at every write of the frame: the file that was there stays as it was, nothing of the write
// is left beside it, the user is told, and the frame stays dirty.
TEST_F(SavingTest, AFullDiskKeepsTheOldFileAndSaysSo) {
    // Three writes under a full disk: the store file by Save Current Frame (filter 0, so the retry
    // is checked as a bitmap), then a bitmap and a JPEG by Save As.
    const struct {
        const char* name;  // empty: the store file, by "Save Current Frame"
        int filter;
        int message;
    } cases[] = {{"", 0, 21}, {"old.bmp", 1, 21}, {"old.jpg", 2, kErrorJpegWriteFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool store = QString(c.name).isEmpty();
        const QString target = store ? f.workFile("f7.bmp") : out.filePath(c.name);
        if (!store) {
            // A known earlier content, so that it can be shown unchanged after the failed write.
            ASSERT_TRUE(testenv::writeFile(target, "the user's old picture"));
        }
        const QByteArray before = testenv::readFile(target);
        // The folder listing before the save; an equal listing afterwards shows that no partly
        // written or temporary file was left next to the target.
        const QStringList folderBefore = QDir(QFileInfo(target).path()).entryList(QDir::Files);
        drawLine();
        f.dialogs.calls.clear();
        f.dialogs.msgAnswers = {dlg::OK};
        {
            // The limit holds only inside this block, so the retry below runs after it has ended.
            const testenv::FileSizeLimit fullDisk(64);
            if (store) {
                w().ui().cmdSaveFrame->click();
            } else {
                f.dialogs.fileAnswers = {{true, target, c.filter}};
                w().ui().mnuFileSaveFrameAs->trigger();
            }
        }
        EXPECT_EQ(testenv::readFile(target), before);
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files), folderBefore);
        // Exactly one message, the one for this format, and nothing else.
        EXPECT_EQ(f.dialogs.messages(), QStringList{w().getErrorMsg(c.message)});
        ASSERT_FALSE(f.dialogs.calls.empty());
        EXPECT_EQ(f.dialogs.calls.back().style, dlg::OKOnly + dlg::Critical);
        EXPECT_TRUE(w().frames().dirty());
        // With room again the same save goes through.
        f.dialogs.calls.clear();
        // The same save, now without the limit, must succeed with no message and clear the dirty
        // mark.
        if (store) {
            w().ui().cmdSaveFrame->click();
        } else {
            f.dialogs.fileAnswers = {{true, target, c.filter}};
            w().ui().mnuFileSaveFrameAs->trigger();
        }
        EXPECT_TRUE(f.dialogs.messages().isEmpty());
        EXPECT_FALSE(w().frames().dirty());
        EXPECT_TRUE(c.filter == 2 ? isJpeg(target) : isBmp(target));
    }
}

// close() returns false when the window refuses to close. Without a file name, Yes leads to Save
// As, and a cancelled Save As keeps the window open; with a name set, Yes writes keep.bmp directly
// and the window closes.
TEST_F(SavingTest, ClosingWithAnEditedFrameAsksAndSavesOnYes) {
    w().show();
    drawLine();
    // Never saved: Yes opens Save As; cancelling it keeps the window open.
    f.dialogs.msgAnswers = {dlg::Yes};
    f.dialogs.fileAnswers = {{false, {}, 0}};
    EXPECT_FALSE(w().close());
    EXPECT_TRUE(w().frames().dirty());
    // Saved once: Yes writes that file and the window closes.
    w().frames().setFrameFileName(out.filePath("keep.bmp"));
    f.dialogs.msgAnswers = {dlg::Yes};
    EXPECT_TRUE(w().close());
    EXPECT_TRUE(isBmp(out.filePath("keep.bmp")));
    EXPECT_FALSE(w().frames().dirty());
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// File > Open first asks about the edited frame with Yes, No and Cancel. Cancel stops there; No
// followed by a cancelled source choice still keeps the dirty mark and Undo; only No followed by a
// chosen source clears both.
TEST_F(SavingTest, FileOpenAsksFirstAndOnlyAChosenSourceClearsTheHistory) {
    drawLine();
    f.dialogs.msgAnswers = {dlg::Cancel};
    w().ui().mnuFileOpen->trigger();
    EXPECT_TRUE(w().frames().dirty());
    EXPECT_TRUE(w().ui().mnuEditUndo->isEnabled());
    EXPECT_EQ(f.dialogs.calls.back().title, w().appTitle() + " - " + w().title(3));
    EXPECT_EQ(f.dialogs.calls.back().style, int(dlg::YesNoCancel));

    f.dialogs.msgAnswers = {dlg::No};
    f.dialogs.fileAnswers = {{false, {}, 0}};  // the source choice is cancelled
    w().ui().mnuFileOpen->trigger();
    EXPECT_EQ(f.dialogs.calls.back().kind, "open");
    EXPECT_TRUE(w().frames().dirty());
    EXPECT_TRUE(w().ui().mnuEditUndo->isEnabled());

    f.dialogs.msgAnswers = {dlg::No};
    // The chosen a.mpg is never created by the test; choosing it is enough to clear the dirty mark
    // and the undo history.
    f.dialogs.fileAnswers = {{true, out.filePath("a.mpg"), 0}};
    w().ui().mnuFileOpen->trigger();
    EXPECT_FALSE(w().frames().dirty());
    EXPECT_FALSE(w().ui().mnuEditUndo->isEnabled());

    // Yes saves first (here into a file), then chooses the source.
    drawLine();
    // A file name is set so that Yes saves straight to before-open.bmp before the source choice is
    // made.
    w().frames().setFrameFileName(out.filePath("before-open.bmp"));
    f.dialogs.msgAnswers = {dlg::Yes};
    f.dialogs.fileAnswers = {{true, out.filePath("b.mpg"), 0}};
    w().ui().mnuFileOpen->trigger();
    EXPECT_TRUE(isBmp(out.filePath("before-open.bmp")));
    EXPECT_FALSE(w().frames().dirty());

    // Without an edited frame no question is asked: the source choice comes at once.
    f.dialogs.fileAnswers = {{false, {}, 0}};
    // With no edited frame, exactly one dialog follows the menu command, and it is the open
    // dialog.
    const size_t calls = f.dialogs.calls.size();
    w().ui().mnuFileOpen->trigger();
    ASSERT_EQ(f.dialogs.calls.size(), calls + 1);
    EXPECT_EQ(f.dialogs.calls.back().kind, "open");
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// The index (y >= halfH) * 2 + (x >= halfW) gives red top-left, green top-right, blue bottom-left
// and yellow bottom-right, so a decode flipped either way puts a colour in the wrong quarter.
TEST_F(SavingTest, AJpegSaveDecodesToTheCanvasTheRightWayRound) {
    // Four coloured quarters of the canvas tell up from down and left from right.
    const QSize size = w().ui().picPaint->surface().size();
    const int halfW = size.width() / 2;
    const int halfH = size.height() / 2;
    QImage picture(size, QImage::Format_RGB32);
    const QRgb quarters[4] = {qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220), qRgb(240, 240, 40)};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, quarters[(y >= halfH) * 2 + (x >= halfW)]);
    w().ui().picPaint->surface().setPicture(picture);
    // The frame is marked dirty by hand, since the picture was set without drawing; the cleared
    // mark after the save shows the write succeeded.
    w().frames().markDirty();
    w().frames().setFrameFileName(out.filePath("frame.jpg"));
    w().SaveCurrentFrame();
    EXPECT_FALSE(w().frames().dirty());

    const QImage canvas = w().ui().picPaint->surface().image();
    const QImage decoded = QImage(out.filePath("frame.jpg")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), canvas.size());
    double total = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb a = canvas.pixel(x, y);
            const QRgb b = decoded.pixel(x, y);
            total +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    // Mean difference per channel over the whole picture; JPEG loses a little at the quarter
    // borders, hence a limit of 6 rather than 0.
    EXPECT_LT(total / (canvas.width() * canvas.height() * 3), 6.0);  // colour edges cost a little
    for (int q = 0; q < 4; ++q) {
        // Samples the centre of quarter q: for q = 3 that is (halfW / 2 + halfW, halfH / 2 +
        // halfH), the middle of the bottom-right yellow quarter; each channel may differ by 12.
        const QRgb got = decoded.pixel(halfW / 2 + halfW * (q % 2), halfH / 2 + halfH * (q / 2));
        EXPECT_NEAR(qRed(got), qRed(quarters[q]), 12) << q;
        EXPECT_NEAR(qGreen(got), qGreen(quarters[q]), 12) << q;
        EXPECT_NEAR(qBlue(got), qBlue(quarters[q]), 12) << q;
    }
}

// ---- the 24-bit bitmap and the writer on their own ----

TEST(DIBSection, StridePaddingAndBottomUpRows) {
    // Each row takes 3 bytes a pixel, padded up to a multiple of 4: width 1 gives 3 then 4, width
    // 4 gives 12, width 5 gives 15 then 16, width 3 gives 9 then 12. The image size is three rows
    // of that stride.
    const struct {
        int width;
        int stride;
    } cases[] = {{1, 4}, {4, 12}, {5, 16}, {3, 12}};
    for (const auto& c : cases) {
        QImage picture(c.width, 3, QImage::Format_RGB32);
        picture.fill(qRgb(10, 20, 30));
        picture.setPixel(c.width - 1, 0, qRgb(200, 100, 50));  // top row, last pixel
        cDIBSection dib;
        dib.CreateFromPicture(picture);
        ASSERT_EQ(dib.Width(), c.width);
        EXPECT_EQ(dib.Height(), 3);
        EXPECT_EQ(dib.BytesPerScanLine(), c.stride);
        EXPECT_EQ(dib.header().sizeImage, uint32_t(3 * c.stride));
        const uchar* bits = dib.DIBSectionBitsPtr();
        // The top row is stored last; blue, green, red.
        const uchar* top = bits + 2 * c.stride + (c.width - 1) * 3;
        EXPECT_EQ(top[0], 50);
        EXPECT_EQ(top[1], 100);
        EXPECT_EQ(top[2], 200);
        // bits[0] and bits[2] are the blue and red of the bottom-left pixel, stored first: 30 and
        // 10 from the fill colour.
        EXPECT_EQ(bits[0], 30);
        EXPECT_EQ(bits[2], 10);
    }
    cDIBSection big;
    ASSERT_TRUE(big.Create(320, 240));
    // 320 × 3 = 960 bytes a row, already a multiple of 4, times 240 rows gives 230400; 40 is the
    // size of the standard bitmap info header and 24 the bits per pixel.
    EXPECT_EQ(big.header().sizeImage, 230400u);
    EXPECT_EQ(big.header().size, 40u);
    EXPECT_EQ(big.header().bitCount, 24);
    // ClearUp empties the bitmap: width zero and no pixel pointer.
    big.ClearUp();
    EXPECT_EQ(big.Width(), 0);
    EXPECT_EQ(big.DIBSectionBitsPtr(), nullptr);
}

// Widths 1, 4 and 5 give rows of 3, 12 and 15 bytes, padded to 4, 12 and 16, so both padded and
// unpadded rows are written; rows 0 to 3 are red and 4 to 8 blue, so red at the decoded top and
// blue at the bottom show that the row order survived.
TEST(JpegWriter, NarrowWidthsRoundTripAndAnEmptyBitmapReportsFailure) {
    QTemporaryDir dir;
    for (int width : {1, 4, 5}) {
        QImage picture(width, 9, QImage::Format_RGB32);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixel(x, y, y < 4 ? qRgb(230, 40, 40) : qRgb(40, 40, 230));
        cDIBSection dib;
        dib.CreateFromPicture(picture);
        const QString path = dir.filePath(QString("w%1.jpg").arg(width));
        int reported = -1;
        ASSERT_TRUE(SaveJPG(dib, path, 90, [&](int m, const QString&) { reported = m; })) << width;
        // On success the error callback is never called, so reported keeps its -1.
        EXPECT_EQ(reported, -1);
        const QImage decoded(path);
        ASSERT_EQ(decoded.size(), QSize(width, 9)) << width;
        EXPECT_GT(qRed(decoded.pixel(0, 0)), 180) << width;   // red stays on top
        EXPECT_GT(qBlue(decoded.pixel(0, 8)), 180) << width;  // blue at the bottom
    }
    // A bitmap made from an empty picture: the writer must return false, report
    // kErrorJpegWriteFailed with an empty detail through the callback, and leave no file.
    cDIBSection empty;
    empty.CreateFromPicture(QImage());
    int reported = -1;
    QString detail = "unset";
    EXPECT_FALSE(SaveJPG(empty, dir.filePath("empty.jpg"), 90, [&](int m, const QString& d) {
        reported = m;
        detail = d;
    }));
    EXPECT_EQ(reported, kErrorJpegWriteFailed);
    EXPECT_EQ(detail, "");
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.jpg")));
}

// isJpegName looks only at the extension of the last path part, in any case: .jpg and .jpeg count,
// while a name that is only .jpg and a folder named x.jpg do not. offeredName strips a trailing
// JPEG extension and a .bmp before it, so a.bmp.jpg becomes a, but a.jpg.bmp loses only its .bmp.
TEST(FrameSaveNames, JpegByExtensionInAnyCaseOfferedNameAndTitles) {
    const struct {
        const char* name;
        bool jpeg;
    } kinds[] = {{"a.jpg", true}, {"a.JPG", true},  {"a.jpeg", true},     {"a.JpEg", true},
                 {"ajpg", false}, {"a.bmp", false}, {"a.jpg.bmp", false}, {"/x.jpg/a", false},
                 {".jpg", false}, {"a.jpgx", false}};
    for (const auto& k : kinds) EXPECT_EQ(framesave::isJpegName(k.name), k.jpeg) << k.name;
    EXPECT_EQ(framesave::offeredName("/x/a.jpg"), "/x/a");
    EXPECT_EQ(framesave::offeredName("/x/a.bmp"), "/x/a");
    EXPECT_EQ(framesave::offeredName("/x/a.bmp.jpg"), "/x/a");
    EXPECT_EQ(framesave::offeredName("/x/a.jpg.bmp"), "/x/a.jpg");
    EXPECT_EQ(framesave::offeredName("/x/a.JPG"), "/x/a");
    EXPECT_EQ(framesave::offeredName("/x/a.jpeg"), "/x/a");
    // withoutMnemonic drops a single ampersand, turns a doubled one into one, and drops a lone one
    // at the end.
    EXPECT_EQ(captions::withoutMnemonic("Save Current Frame &As..."), "Save Current Frame As...");
    EXPECT_EQ(captions::withoutMnemonic("R&&D &Plan"), "R&D Plan");
    EXPECT_EQ(captions::withoutMnemonic("end&"), "end");
}

// A bracketed key marker such as (&S) is removed whole, wherever it stands; brackets without a
// marker stay; a doubled ampersand in brackets keeps its brackets and becomes one; an unclosed (&A
// loses only the ampersand; a marker inside a word is dropped in any script.
TEST(Captions, TitleDropsEveryFormOfAccessKey) {
    struct Case {
        const char* name;
        QString caption;
        QString title;
    };
    const Case cases[] = {
        {"key marker after the text", QString::fromUtf8("设置(&S)..."), QString::fromUtf8("设置...")},
        {"key marker at the very end", QString::fromUtf8("關於(&A)"), QString::fromUtf8("關於")},
        {"marker inside a longer text", QString::fromUtf8("当前帧另存为(&A)..."),
         QString::fromUtf8("当前帧另存为...")},
        {"brackets that hold no key", "Size (pixels)", "Size (pixels)"},
        {"doubled ampersand in brackets", "R(&&D)", "R(&D)"},
        {"cut-off marker", "Save(&A", "Save(A"},
        {"Cyrillic key inside the word", QString::fromUtf8("В&ыход"), QString::fromUtf8("Выход")},
    };
    for (const Case& c : cases) EXPECT_EQ(captions::withoutMnemonic(c.caption), c.title) << c.name;
}
