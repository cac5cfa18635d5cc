// mpvencode encodes a movie of more than a few seconds in chunks, one encoder each on its own worker, and
// joins them: flat pictures whose brightness tells their number must come out in order, each at its place
// across the joins, every join an intra picture, at the bit rate asked for.
#include <QRegularExpression>

#include "convkit_testkit.h"

using namespace convkit_test;

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kChunk = 60;  // pictures a chunk holds with 12-picture groups

int level(int n) {
    return 16 + (n * 7) % 220;
}

struct ChunkCase {
    const char* label;
    int rateNum;  // input pictures a second
    int pictures;
    int outNum, outDen;  // the MPEG-1 rate nearest to the input's
    int outPictures;     // the same length at that rate
};

void PrintTo(const ChunkCase& c, std::ostream* os) {
    *os << c.label;
}

class ConvkitChunkedEncode : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ConvkitChunkedEncode, EveryPictureKeepsItsPlaceAcrossTheJoins) {
    if (!haveFfmpeg()) GTEST_SKIP();
    const ChunkCase& c = GetParam();
    Workspace ws;
    const int ySize = kWidth * kHeight, cSize = ySize / 4;
    QByteArray frames;
    for (int n = 0; n < c.pictures; ++n)
        frames += QByteArray(ySize, char(level(n))) + QByteArray(2 * cSize, char(128));
    ASSERT_TRUE(testenv::writeFile(ws.at("W.out"), frames));
    ASSERT_TRUE(testenv::writeFile(
        ws.at("W.txt"), QString("input=W.out\nwidth=%1\nheight=%2\nrate_num=%3\nrate_den=1\nframes=%4\n"
                                "video_kbps=300\n")
                            .arg(kWidth)
                            .arg(kHeight)
                            .arg(c.rateNum)
                            .arg(c.pictures)
                            .toUtf8()));
    const RunResult r = shell(tool("mpvencode") + " W.txt output.m1v", ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();

    QByteArray yuv;
    ASSERT_EQ(testenv::runProgram("ffmpeg",
                                  {"-v", "error", "-i", ws.at("output.m1v"), "-fps_mode", "passthrough", "-f",
                                   "rawvideo", "-pix_fmt", "yuv420p", "-"},
                                  QString(), &yuv),
              0);
    const int out = c.outPictures, frameBytes = ySize + 2 * cSize;
    ASSERT_EQ(yuv.size(), out * frameBytes);
    for (int n = 0; n < out; ++n) {
        double sum = 0;
        for (int i = 0; i < ySize; ++i) sum += uint8_t(yuv[n * frameBytes + i]);
        const int source = int(qint64(n) * c.rateNum * c.outDen / c.outNum);
        ASSERT_NEAR(sum / ySize, level(source), 3.0) << "output picture " << n;
    }

    QByteArray types;
    testenv::runProgram("ffprobe",
                        {"-v", "error", "-show_entries", "frame=pict_type", "-of",
                         "default=noprint_wrappers=1:nokey=1", ws.at("output.m1v")},
                        QString(), &types);
    const QStringList list = QString::fromUtf8(types).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    ASSERT_EQ(list.size(), out);
    for (int n = 0; n < out; n += kChunk) EXPECT_EQ(list[n], "I") << "join at " << n;

    const double seconds = double(out) * c.outDen / c.outNum;
    EXPECT_NEAR(ws.size("output.m1v") * 8.0 / seconds / 1000.0, 300, 300 * 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, ConvkitChunkedEncode,
    ::testing::Values(ChunkCase{"sameRate", 25, 250, 25, 1, 250},
                      // 15 pictures a second shown at 24000/1001: repeated at their places.
                      ChunkCase{"conformedFrom15", 15, 150, 24000, 1001, 240}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
