// TGA/BMP pictures, wildcard patterns and imgconvert: byte layouts at awkward widths, round trips through
// the tool, overwrite rules and damaged pictures.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "common/ckfiles.h"
#include "convkit_testkit.h"

using namespace convkit;
using namespace convkit_test;

namespace {

// Each byte comes from its index as i*7 + i/3 cut to 8 bits, so i=3 gives 22 and i=40 gives
// 293-256 = 37. Neighbouring bytes always differ by 7 or 8, so a row shifted by a byte or a
// swapped channel changes the picture.
Image pattern(int w, int h) {
    Image img;
    img.resize(w, h);
    for (size_t i = 0; i < img.bgr.size(); ++i) img.bgr[i] = static_cast<uint8_t>(i * 7 + i / 3);
    return img;
}

// A picture whose every byte depends on the seed too, so that pixels left over from another picture show.
Image seeded(int w, int h, int seed) {
    Image img = pattern(w, h);
    // The seed enters as seed*37 cut to 8 bits and is XORed into every byte, so seed 1 flips with
    // 37 and seed 5 with 185. Two pictures of one size with seeds 1 to 6 therefore differ in every
    // byte.
    for (uint8_t& b : img.bgr) b = static_cast<uint8_t>(b ^ (seed * 37));
    return img;
}

// Workspace paths are QStrings, but the convkit readers and writers take std::string, so every
// file name passes through here.
std::string path(const Workspace& ws, const QString& name) {
    return ws.at(name).toStdString();
}

TEST(ConvkitPatterns, WildcardsMatchCaseInsensitively) {
    // Besides case folding in name and extension, the cases check several rules: text after a
    // match is refused, '?' takes exactly one character and '*' may match nothing. They also check
    // that "*a*b" must reach the final b of "xxaxxbxxb" after the first b fails, and that a
    // doubled star acts as one.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"f*.tga", "f0.tga", true},
        {"f*.tga", "F12.TGA", true},
        {"f*.tga", "f0.tga.bak", false},
        {"*.y", "f0.Y", true},
        {"f?.bmp", "f1.bmp", true},
        {"f?.bmp", "f10.bmp", false},
        {"*", "", true},
        {"*a*b", "xxaxxbxxb", true},
        {"f*.bmp", "g0.bmp", false},
        {"**.tga", "x.tga", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(ConvkitPatterns, NumberedNames) {
    // frameName accepts exactly one %d, with a printf width such as %04d, and reads %% as a
    // literal percent. Two conversions, %s or no conversion at all give an empty name.
    EXPECT_EQ(frameName("f%d", 12), "f12");
    EXPECT_EQ(frameName("f%d.tga", 0), "f0.tga");
    EXPECT_EQ(frameName("f%04d", 7), "f0007");
    EXPECT_EQ(frameName("100%%_%d", 3), "100%_3");
    EXPECT_EQ(frameName("f%d%d", 1), "");
    EXPECT_EQ(frameName("f%s", 1), "");
    EXPECT_EQ(frameName("f", 1), "");
}

TEST(ConvkitPatterns, MatchesListInNaturalOrder) {
    Workspace ws;
    for (const char* n : {"f10.tga", "f2.tga", "F1.TGA", "f0.bmp", "notes.txt"})
        testenv::writeFile(ws.at(n), "x");
    QDir(ws.work()).mkdir("f3.tga");  // a folder is not a picture
    // Only "F1.TGA", "f2.tga" and "f10.tga" qualify, since the bmp, the text file and the folder
    // are left out. Names come back with their case on disk, and digits compare by value, so 2
    // sorts before 10.
    const auto got = matchFiles(ws.work().toStdString(), "f*.tga");
    EXPECT_EQ(got, (std::vector<std::string>{"F1.TGA", "f2.tga", "f10.tga"}));
}

// Widths 1, 4 and 5 give rows of 3, 12 and 15 bytes: padded to 4, unpadded, padded by 1.
TEST(ConvkitImages, BmpRowsArePaddedAndBottomUp) {
    Workspace ws;
    for (int w : {1, 4, 5, 7}) {
        const int h = 3;
        const Image img = pattern(w, h);
        const std::string file = path(ws, QString("p%1.bmp").arg(w));
        ASSERT_EQ(writeBmp(file, img), "");
        const QByteArray bytes = testenv::readFile(QString::fromStdString(file));
        // Rows are padded to a multiple of 4 bytes: width 5 gives (15+3)/4*4 = 16, and width 7
        // gives 21 rounded up to 24.
        const int stride = (w * 3 + 3) / 4 * 4;
        // The 54 bytes are the 14-byte file header plus the 40-byte info header, and offset 28
        // holds the bits per pixel.
        ASSERT_EQ(bytes.size(), 54 + stride * h) << w;
        EXPECT_EQ(bytes.mid(0, 2), "BM");
        EXPECT_EQ(uint8_t(bytes[28]), 24);
        for (int y = 0; y < h; ++y) {
            // File row y is compared with img.row(y) as it stands, so an Image keeps its rows in
            // the bottom-up order the BMP stores.
            EXPECT_EQ(bytes.mid(54 + y * stride, w * 3),
                      QByteArray(reinterpret_cast<const char*>(img.row(y)), w * 3))
                << "width " << w << " row " << y;
            // The padding bytes after each row's pixels must be zero, not whatever was left in a
            // buffer.
            EXPECT_EQ(bytes.mid(54 + y * stride + w * 3, stride - w * 3), QByteArray(stride - w * 3, '\0'));
        }
        Image back;
        ASSERT_EQ(readBmp(file, back), "");
        EXPECT_EQ(back.width, w);
        // Reading back must drop the padding and give the same width and bytes.
        EXPECT_EQ(back.bgr, img.bgr);
    }
}

TEST(ConvkitImages, TgaRoundTripAndForeignLayouts) {
    Workspace ws;
    const Image img = pattern(5, 3);
    ASSERT_EQ(writeTga(path(ws, "a.tga"), img), "");
    // TGA rows carry no padding: 18 header bytes plus 5*3 pixels of 3 bytes each, 63 in all.
    EXPECT_EQ(testenv::readFile(ws.at("a.tga")).size(), 18 + 5 * 3 * 3);
    Image back;
    ASSERT_EQ(readTga(path(ws, "a.tga"), back), "");
    EXPECT_EQ(back.bgr, img.bgr);

    // The same picture written by ffmpeg top-down with run-length coding, and as a top-down 32-bit BMP.
    ASSERT_TRUE(makeMedia(ws.at("rle.tga"), {"-i", ws.at("a.tga"), "-c:v", "targa", "-rle", "1"}));
    // To get the same bytes, the reader must expand the run-length packets and turn the top-down
    // rows into the Image's order.
    ASSERT_EQ(readTga(path(ws, "rle.tga"), back), "");
    EXPECT_EQ(back.bgr, img.bgr);
    ASSERT_TRUE(makeMedia(ws.at("b32.bmp"), {"-i", ws.at("a.tga"), "-pix_fmt", "bgra"}));
    ASSERT_EQ(readBmp(path(ws, "b32.bmp"), back), "");
    // From the 32-bit file, only the three colour bytes of each pixel are kept.
    EXPECT_EQ(back.bgr, img.bgr);
}

// Tools keep one reader and one picture per worker for a whole run: every read must give exactly its own
// file's picture, whatever size and layout came before it.
TEST(ConvkitImages, OneReaderServesPicturesOfEverySizeInTurn) {
    Workspace ws;
    const struct {
        const char* name;
        int w, h;
    } files[] = {{"big.tga", 61, 17}, {"small.bmp", 5, 3}, {"wide.bmp", 64, 2},
                 {"one.tga", 1, 1},   {"odd.bmp", 7, 9},   {"big2.tga", 61, 17}};
    for (size_t i = 0; i < std::size(files); ++i) {
        // Seeds 1 to 6 follow the list, so big.tga and big2.tga, though alike in size, hold
        // different bytes. A read that returned the earlier picture would therefore show.
        const Image img = seeded(files[i].w, files[i].h, int(i) + 1);
        const std::string file = path(ws, files[i].name);
        ASSERT_EQ(QString(files[i].name).endsWith(".bmp") ? writeBmp(file, img) : writeTga(file, img), "");
    }
    // The same picture, top-down with run-length coding, as ffmpeg writes it.
    ASSERT_TRUE(makeMedia(ws.at("rle.tga"), {"-i", ws.at("odd.bmp"), "-c:v", "targa", "-rle", "1"}));
    PictureReader reader;
    Image img;
    // The second round reads every size again after the biggest ones, so buffers sized by earlier
    // files are reused both growing and shrinking.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(files); ++i) {
            ASSERT_EQ(reader.readImage(path(ws, files[i].name), img), "") << files[i].name;
            EXPECT_EQ(img.width, files[i].w) << files[i].name;
            EXPECT_EQ(img.height, files[i].h) << files[i].name;
            EXPECT_EQ(img.bgr, seeded(files[i].w, files[i].h, int(i) + 1).bgr) << files[i].name;
        }
        ASSERT_EQ(reader.readTga(path(ws, "rle.tga"), img), "");
        EXPECT_EQ(img.bgr, seeded(7, 9, 5).bgr);
        // A failed read must leave the reader fit for the next round; img is not checked after it.
        EXPECT_NE(reader.readBmp(path(ws, "big.tga"), img), "") << "a TGA is no BMP";
    }
}

// Pictures are written over the file they replace: a smaller picture must leave nothing of a bigger one.
TEST(ConvkitImages, ReplacingAPictureLeavesNothingOfTheOldOne) {
    Workspace ws;
    const Image big = seeded(40, 30, 1), small = seeded(5, 3, 2);
    const std::string bmp = path(ws, "f.bmp"), tga = path(ws, "f.tga");
    ASSERT_EQ(writeBmp(bmp, big), "");
    ASSERT_EQ(writeBmp(bmp, small), "");
    // A 5x3 BMP has 16-byte rows, so 54 + 48 bytes; any larger size would be a tail left from the
    // 40x30 picture.
    EXPECT_EQ(QFileInfo(ws.at("f.bmp")).size(), 54 + 16 * 3);
    ASSERT_EQ(writeTga(tga, big), "");
    ASSERT_EQ(writeTga(tga, small), "");
    // The same holds for TGA, which takes 18 + 45 bytes.
    EXPECT_EQ(QFileInfo(ws.at("f.tga")).size(), 18 + 5 * 3 * 3);
    Image back;
    ASSERT_EQ(readBmp(bmp, back), "");
    EXPECT_EQ(back.bgr, small.bgr);
    ASSERT_EQ(readTga(tga, back), "");
    EXPECT_EQ(back.bgr, small.bgr);

    // Through the tool: a BMP replaced with -o by a smaller picture's conversion.
    ASSERT_EQ(writeBmp(path(ws, "g0.bmp"), big), "");
    ASSERT_EQ(writeTga(path(ws, "g0.tga"), small), "");
    // -w turns g0.tga into g0.bmp, -Q keeps the run quiet, and -o lets the conversion replace the
    // bigger g0.bmp already there.
    const RunResult r = shell(imgconvert() + "  -Q -w " + quoted("g*.tga") + " -o", ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_EQ(QFileInfo(ws.at("g0.bmp")).size(), 54 + 16 * 3);
    ASSERT_EQ(readBmp(path(ws, "g0.bmp"), back), "");
    EXPECT_EQ(back.bgr, small.bgr);
}

// The decoder writes its top-down, row-aligned pictures straight to a TGA file, turned bottom-up.
TEST(ConvkitImages, TopDownRowsMakeTheSameTgaAsThePicture) {
    Workspace ws;
    for (int w : {1, 5, 8}) {
        const int h = 4;
        const Image img = seeded(w, h, w);
        // The stride rounds each row up to 64 bytes, which for widths 1, 5 and 8 is 64 each time,
        // far more than the 3 to 24 pixel bytes.
        const ptrdiff_t stride = (w * 3 + 63) / 64 * 64;
        // The 0xee filler beyond each row's pixels must not reach the file.
        std::vector<uint8_t> rows(size_t(stride) * h, 0xee);
        // Buffer row y takes img.row(h - 1 - y), because the Image holds its bottom row first and
        // the buffer holds its top row first.
        for (int y = 0; y < h; ++y) std::memcpy(&rows[size_t(y) * stride], img.row(h - 1 - y), w * 3);
        ASSERT_EQ(writeTga(path(ws, "rows.tga"), w, h, rows.data(), stride), "");
        ASSERT_EQ(writeTga(path(ws, "image.tga"), img), "");
        EXPECT_EQ(testenv::readFile(ws.at("rows.tga")), testenv::readFile(ws.at("image.tga")))
            << "width " << w;
    }
}

TEST(ConvkitImages, DamagedPicturesAreRefused) {
    Workspace ws;
    ASSERT_EQ(writeBmp(path(ws, "ok.bmp"), pattern(5, 4)), "");
    ASSERT_EQ(writeTga(path(ws, "ok.tga"), pattern(5, 4)), "");
    const QByteArray bmp = testenv::readFile(ws.at("ok.bmp")), tga = testenv::readFile(ws.at("ok.tga"));
    QByteArray hugeBmp = bmp;
    // The width sits little-endian at offset 18, so setting its second byte turns 5 into 0x7f05 =
    // 32517 pixels, with rows the file does not have.
    hugeBmp[19] = char(0x7f);  // width far beyond the file
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty.bmp", ""},         {"empty.tga", ""},     {"cut.bmp", bmp.left(bmp.size() - 2)},
                 {"cut.tga", tga.left(30)}, {"text.bmp", "hello"}, {"text.tga", QByteArray(40, 'x')},
                 {"huge.bmp", hugeBmp}};
    // The cut BMP loses its last two bytes, and the cut TGA keeps only 12 bytes after its header.
    // The text files have no valid header at all. Each must give a non-empty error instead of a
    // picture.
    for (const auto& c : cases) {
        ASSERT_TRUE(testenv::writeFile(ws.at(c.name), c.bytes));
        Image img;
        EXPECT_NE(readImage(path(ws, c.name), img), "") << c.name;
    }
}

TEST(ConvkitImgconvert, TgaToBmpAndBackKeepsEveryPixel) {
    Workspace ws;
    // Widths 1, 4, 5 and 6 give BMP rows of 3, 12, 15 and 18 bytes, padded to 4, 12, 16 and 20.
    const int widths[] = {1, 4, 5, 6};
    for (int n = 0; n < 4; ++n)
        ASSERT_EQ(writeTga(path(ws, QString("f%1.tga").arg(n)), pattern(widths[n], 3)), "");
    RunResult r = shell(imgconvert() + "  -Q -w " + quoted("f*.tga"), ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    // With -Q, a successful run must print nothing.
    EXPECT_TRUE(r.output.isEmpty()) << "quiet run printed: " << r.output.toStdString();
    for (int n = 0; n < 4; ++n) {
        // The TGAs are removed first, so the files read at the end can only be those the -a run
        // wrote.
        QFile::remove(ws.at(QString("f%1.tga").arg(n)));
        // The width comes from ffprobe, so each BMP must be readable by ffmpeg and not only by
        // convkit.
        EXPECT_EQ(probe(ws.at(QString("f%1.bmp").arg(n)))["streams"].toArray()[0].toObject()["width"].toInt(),
                  widths[n]);
    }
    // -a converts the BMPs back to TGA, and -o is given here too.
    r = shell(imgconvert() + "  -a " + quoted("f*.bmp") + " -o", ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    for (int n = 0; n < 4; ++n) {
        Image img;
        ASSERT_EQ(readTga(path(ws, QString("f%1.tga").arg(n)), img), "");
        EXPECT_EQ(img.bgr, pattern(widths[n], 3).bgr) << n;
    }
}

// Pictures laid out alike in both formats are converted by copying their pixels file to file; the others
// go through the reader. Either way the result is the picture the reader sees, and a damaged one is refused.
TEST(ConvkitImgconvert, EveryLayoutConvertsToThePictureTheReaderSees) {
    Workspace ws;
    // Each call overwrites the same scratch file with the library's own bytes, which the lines
    // below then alter.
    auto bytesOf = [&](const Image& img, bool tga) {
        const std::string file = path(ws, tga ? "scratch.tga" : "scratch.bmp");
        EXPECT_EQ(tga ? writeTga(file, img) : writeBmp(file, img), "");
        return testenv::readFile(QString::fromStdString(file));
    };
    // Swaps row y with row h-1-y, so when written as it is, the rows run in the opposite order.
    auto flipped = [](Image img) {
        for (int y = 0; y < img.height / 2; ++y)
            std::swap_ranges(img.row(y), img.row(y) + img.width * 3, img.row(img.height - 1 - y));
        return img;
    };
    const Image four = seeded(4, 3, 3), five = seeded(5, 3, 4), eight = seeded(8, 5, 5);
    QByteArray idTga = bytesOf(four, true);
    // Byte 0 of a TGA header is the length of the ID field that follows the 18-byte header. Seven
    // bytes are inserted there, and the reader must skip them.
    idTga[0] = 7;
    idTga.insert(18, "IDFIELD");
    QByteArray topDownTga = bytesOf(flipped(eight), true);
    // Bit 0x20 of the descriptor byte marks rows stored top first. The rows were flipped before
    // writing, so read this way the picture is eight again.
    topDownTga[17] = char(0x20);
    QByteArray gapBmp = bytesOf(four, false);
    // Offset 10 holds where the pixels start. Moving it from 54 to 60 and inserting six filler
    // bytes checks that the reader follows it.
    gapBmp[10] = 60;
    gapBmp.insert(54, QByteArray(6, 'x'));
    QByteArray topDownBmp = bytesOf(flipped(eight), false);
    // The height at offset 22 becomes negative, which marks rows stored top first and undoes the
    // flip made before writing.
    topDownBmp.replace(22, 4, QByteArray("\xfb\xff\xff\xff", 4));  // height -5
    const struct {
        const char* name;
        QByteArray bytes;
        const Image* expected;  // null: refused
    } cases[] = {{"tplain.tga", bytesOf(four, true), &four},
                 {"tid.tga", idTga, &four},
                 {"ttopdown.tga", topDownTga, &eight},
                 {"tpadded.tga", bytesOf(five, true), &five},
                 {"tshort.tga", bytesOf(four, true).chopped(1), nullptr},
                 {"bplain.bmp", bytesOf(four, false), &four},
                 {"bgap.bmp", gapBmp, &four},
                 {"btopdown.bmp", topDownBmp, &eight},
                 {"bpadded.bmp", bytesOf(five, false), &five},
                 {"bshort.bmp", bytesOf(eight, false).chopped(3), nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const bool fromTga = name.endsWith(".tga");
        const QString out = name.section('.', 0, 0) + (fromTga ? ".bmp" : ".tga");
        ASSERT_TRUE(testenv::writeFile(ws.at(name), c.bytes));
        // Pictures read from TGA use -w and those read from BMP use -a, each run naming only its
        // own file.
        const RunResult r = shell(imgconvert() + (fromTga ? " -Q -w " : " -Q -a ") + quoted(name), ws.work());
        // A refused picture must exit with 1, name its file and leave no output file.
        if (!c.expected) {
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.output.contains(c.name)) << r.output.toStdString();
            EXPECT_FALSE(ws.exists(out));
            continue;
        }
        ASSERT_EQ(r.code, 0) << r.output.toStdString();
        const int w = c.expected->width, h = c.expected->height;
        // Width 5 converted to BMP gives 54 + 16*3 = 102 bytes, and converted to TGA gives 18 + 45
        // = 63.
        EXPECT_EQ(QFileInfo(ws.at(out)).size(), fromTga ? 54 + (w * 3 + 3) / 4 * 4 * h : 18 + w * h * 3);
        Image back;
        ASSERT_EQ(fromTga ? readBmp(path(ws, out), back) : readTga(path(ws, out), back), "");
        EXPECT_EQ(back.bgr, c.expected->bgr);
    }
}

TEST(ConvkitImgconvert, ExistingOutputsAreKeptUnlessOverwriteIsGiven) {
    Workspace ws;
    ASSERT_EQ(writeTga(path(ws, "f0.tga"), pattern(4, 2)), "");
    ASSERT_TRUE(testenv::writeFile(ws.at("F0.BMP"), "old"));  // the same name to the window program
    // The uppercase pattern still matches f0.tga. Without -o, the BMP already there under another
    // case is kept as it is, and the run still succeeds.
    RunResult r = shell(imgconvert() + "  -Q -w " + quoted("F*.TGA"), ws.work());
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_EQ(testenv::readFile(ws.at("F0.BMP")), "old");
    // No second, lowercase file appears beside F0.BMP.
    EXPECT_FALSE(ws.exists("f0.bmp"));

    r = shell(imgconvert() + "  -Q -w " + quoted("f*.tga") + " -o", ws.work());
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
    Image img;
    // With -o, the picture is written into F0.BMP itself.
    EXPECT_EQ(readBmp(path(ws, "F0.BMP"), img), "");
    EXPECT_EQ(img.bgr, pattern(4, 2).bgr);
}

TEST(ConvkitImgconvert, FailuresExitNonZeroAndSpareTheGoodPictures) {
    Workspace ws;
    // When no file matches, the run exits with 1 and prints a message naming the pattern.
    RunResult r = shell(imgconvert() + " -Q -w " + quoted("f*.tga"), ws.work());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.output.contains("imgconvert: f*.tga:")) << r.output.toStdString();

    ASSERT_EQ(writeTga(path(ws, "f0.tga"), pattern(3, 3)), "");
    ASSERT_TRUE(testenv::writeFile(ws.at("f1.tga"), QByteArray(25, 'x')));
    ASSERT_TRUE(testenv::writeFile(ws.at("f2.tga"), ""));
    // f0 is converted even though f1 (25 bytes of 'x') and f2 (empty) fail, and one failure is
    // enough for exit code 1.
    r = shell(imgconvert() + " -Q -w " + quoted("f*.tga"), ws.work());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.output.contains("imgconvert: f1.tga:")) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("imgconvert: f2.tga:")) << r.output.toStdString();
    EXPECT_TRUE(ws.exists("f0.bmp"));
    EXPECT_FALSE(ws.exists("f1.bmp"));
    EXPECT_FALSE(ws.exists("f2.bmp"));

    EXPECT_EQ(shell(imgconvert() + " " + quoted("f*.tga"), ws.work()).code, 2);  // no direction given
}

}  // namespace
