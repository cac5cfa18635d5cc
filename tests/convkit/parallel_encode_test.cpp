// mpvencode on a movie of many seconds, its work spread over every core: flat pictures whose brightness
// tells their number must come out in order, each at its place, groups of pictures starting at their
// distance, at the bit rate asked for; and the pictures must be as good as one encoder on one thread makes
// them at the same rate, with the same groups.
#include <sys/types.h>
#include <unistd.h>

#include <QRegularExpression>

#include "common/ckav.h"
#include "convkit_testkit.h"

using namespace convkit_test;

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kGroup = 12;  // pictures from one intra picture to the next at these rates

int level(int n) {
    return 16 + (n * 7) % 220;
}

struct EncodeCase {
    const char* label;
    int rateNum;  // input pictures a second
    int pictures;
    int outNum, outDen;  // the MPEG-1 rate nearest to the input's
    int outPictures;     // the same length at that rate
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.label;
}

class ConvkitParallelEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ConvkitParallelEncode, EveryPictureKeepsItsPlaceInItsGroup) {
    if (!haveFfmpeg()) GTEST_SKIP();
    const EncodeCase& c = GetParam();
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
    for (int n = 0; n < out; n += kGroup) EXPECT_EQ(list[n], "I") << "group at " << n;

    const double seconds = double(out) * c.outDen / c.outNum;
    EXPECT_NEAR(ws.size("output.m1v") * 8.0 / seconds / 1000.0, 300, 300 * 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, ConvkitParallelEncode,
    ::testing::Values(EncodeCase{"sameRate", 25, 250, 25, 1, 250},
                      // 15 pictures a second shown at 24000/1001: repeated at their places.
                      EncodeCase{"conformedFrom15", 15, 150, 24000, 1001, 240}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- quality against one encoder ----

// Mean PSNR of the luma (dB) of a movie against raw 4:2:0 frames, picture by picture.
double psnrY(const QString& movie, const QString& raw, const QString& size) {
    QByteArray out;
    testenv::runProgram("ffmpeg",
                        {"-i", movie, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", size, "-framerate",
                         "25", "-i", raw, "-lavfi",
                         "[0:v]setpts=N/FRAME_RATE/TB[a];[1:v]setpts=N/FRAME_RATE/TB[b];[a][b]psnr", "-f",
                         "null", "-"},
                        QString(), &out);
    const QRegularExpressionMatch m = QRegularExpression("PSNR y:([0-9.]+)").match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// Picture numbers of the intra pictures, in display order.
QList<int> intraPictures(const QString& movie) {
    QByteArray types;
    testenv::runProgram("ffprobe",
                        {"-v", "error", "-show_entries", "frame=pict_type", "-of",
                         "default=noprint_wrappers=1:nokey=1", movie},
                        QString(), &types);
    QList<int> intra;
    const QStringList list = QString::fromUtf8(types).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (int n = 0; n < list.size(); ++n)
        if (list[n] == "I") intra << n;
    return intra;
}

// The same frames through one encoder on one thread, straight through the encoding library.
bool encodeOnOneThread(const QString& raw, const QString& output, int width, int height, int pictures,
                       int kbps) {
    convkit::VideoEncoderSettings s;
    s.width = width;
    s.height = height;
    s.bitRate = kbps * 1000LL;
    convkit::FramePool pool;
    QFile in(raw);
    if (!pool.init(width, height, AV_PIX_FMT_YUV420P, 1) || !in.open(QIODevice::ReadOnly)) return false;
    const qint64 frameBytes = qint64(pool.frameBytes());
    const convkit::Diag diag("test");
    return convkit::encodeMpeg1File(diag, output.toStdString(), s, pictures, 1,
                                    [&](long long n, int) -> convkit::FramePtr {
                                        convkit::FramePtr f = pool.get();
                                        if (!f || pread(in.handle(), convkit::FramePool::bytes(f.get()),
                                                        size_t(frameBytes), off_t(n * frameBytes)) != frameBytes)
                                            return nullptr;
                                        return f;
                                    });
}

struct QualityCase {
    const char* label;
    const char* source;  // ffmpeg filter source, 352x288 at 25 pictures a second
    int kbps;
};

void PrintTo(const QualityCase& c, std::ostream* os) {
    *os << c.label;
}

class ConvkitEncodeQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(ConvkitEncodeQuality, OnEveryCoreIsAsGoodAsOneEncoderWithItsGroups) {
    if (!haveFfmpeg()) GTEST_SKIP();
    const QualityCase& c = GetParam();
    constexpr int width = 352, height = 288, pictures = 250;
    const QString size = QString("%1x%2").arg(width).arg(height);
    Workspace ws;
    ASSERT_TRUE(makeMedia(ws.at("W.out"), {"-f", "lavfi", "-i", c.source, "-frames:v", QString::number(pictures),
                                           "-f", "rawvideo", "-pix_fmt", "yuv420p"}));
    ASSERT_TRUE(testenv::writeFile(
        ws.at("W.txt"), QString("input=W.out\nwidth=%1\nheight=%2\nrate_num=25\nrate_den=1\nframes=%3\n"
                                "video_kbps=%4\n")
                            .arg(width)
                            .arg(height)
                            .arg(pictures)
                            .arg(c.kbps)
                            .toUtf8()));
    const RunResult r = shell(tool("mpvencode") + " W.txt output.m1v", ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    ASSERT_TRUE(encodeOnOneThread(ws.at("W.out"), ws.at("one.m1v"), width, height, pictures, c.kbps));

    const double ours = psnrY(ws.at("output.m1v"), ws.at("W.out"), size);
    const double one = psnrY(ws.at("one.m1v"), ws.at("W.out"), size);
    ASSERT_GT(one, 20);
    EXPECT_GE(ours, one - 0.2) << "one encoder on one thread: " << one << " dB";
    EXPECT_EQ(intraPictures(ws.at("output.m1v")), intraPictures(ws.at("one.m1v")));
    EXPECT_NEAR(ws.size("output.m1v") * 8.0 / (pictures / 25.0) / 1000.0, c.kbps, c.kbps * 0.1);
}

constexpr const char* kNoisyPattern = "testsrc=size=352x288:rate=25,noise=alls=20:allf=t";
// Colours and line given, so that every run makes the same pictures.
constexpr const char* kGridZoom =
    "gradients=size=704x576:rate=25:speed=0.01:c0=0x2040a0:c1=0xe0c060:nb_colors=2:x0=0:y0=0:x1=704:y1=576,"
    "drawgrid=w=9:h=7:t=1:c=white@0.6,zoompan=z='1+0.002*on':d=1:s=352x288:fps=25";

INSTANTIATE_TEST_SUITE_P(Sources, ConvkitEncodeQuality,
                         ::testing::Values(QualityCase{"noisyPatternAt300", kNoisyPattern, 300},
                                           QualityCase{"noisyPatternAt1150", kNoisyPattern, 1150},
                                           QualityCase{"gridOnGradientsZoomingAt300", kGridZoom, 300},
                                           QualityCase{"gridOnGradientsZoomingAt1150", kGridZoom, 1150}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
