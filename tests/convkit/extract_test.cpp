// Frame extraction: aviconv, mpvdecode (TGA pictures and YUV frames) and imgconvert on movies ffmpeg makes,
// run with the window program's command lines; counts and pictures are checked against ffmpeg's decoding.
#include <QFile>

#include "common/ckfiles.h"
#include "convkit_testkit.h"

using namespace convkit_test;

namespace {

// Each case is one movie made by ffmpeg: size is "WxH" and is split at 'x' for the expected
// picture size, rate is a plain number or a "num/den" fraction, and codec is appended to the
// lavfiInputs arguments.
struct MovieCase {
    const char* label;
    const char* size;
    const char* rate;
    bool sound;
    QStringList codec;  // encoder options and container
};

// Lets gtest print a case by its label.
void PrintTo(const MovieCase& c, std::ostream* os) {
    *os << c.label;
}

class ConvkitExtract : public ::testing::TestWithParam<MovieCase> {};

// The movie is decoded into numbered TGA pictures, its frames.inf record is read back, and then
// the pictures are turned into BMP files; each step is checked against the reference count.
TEST_P(ConvkitExtract, OnePicturePerFrameInDisplayOrderAsFfmpegDecodes) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed to make the movies";
    const MovieCase& c = GetParam();
    Workspace ws;
    ASSERT_TRUE(makeMedia(ws.at("vfsrc.mpg"), lavfiInputs(c.size, c.rate, 2, c.sound) + c.codec));
    // This is the reference count that the picture numbers and the frames.inf count must both
    // match.
    const int expected = countFrames(ws.at("vfsrc.mpg"));
    ASSERT_GT(expected, 0);
    const QStringList wh = QString(c.size).split('x');

    RunResult r = shell(tool("mpvdecode") + " -b " + quoted("vfsrc.mpg") + " -f -o2 f%d", ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    // Pictures are numbered from 0, so with 50 frames the last is f49.tga and f50.tga must not
    // exist.
    EXPECT_TRUE(ws.exists(QString("f%1.tga").arg(expected - 1)));
    EXPECT_FALSE(ws.exists(QString("f%1.tga").arg(expected)));
    // The worst PSNR over every picture must stay above 40 dB, so a single misplaced or badly
    // decoded frame fails the case.
    EXPECT_GT(worstPsnrAgainstFfmpeg(ws.at("vfsrc.mpg"), ws.work(), wh[0].toInt(), wh[1].toInt(), expected),
              40.0);

    convkit::FrameInfo info;
    std::string err;
    ASSERT_TRUE(convkit::readFrameInfo(ws.at("frames.inf").toStdString(), info, err)) << err;
    EXPECT_EQ(info.frames, expected);
    // "30000/1001" splits into two parts; "25" has only one, and value(1, "1") supplies a
    // denominator of 1. This gives 29.97 or 25, within 0.01.
    const QStringList rate = QString(c.rate).split('/');
    EXPECT_NEAR(double(info.rateNum) / info.rateDen, rate[0].toDouble() / rate.value(1, "1").toDouble(),
                0.01);

    // -w writes a BMP beside each matched TGA, which must be 24-bit bgr at the movie's size.
    r = shell(imgconvert() + "  -Q -w " + quoted("f*.tga"), ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    for (int n = 0; n < expected; ++n) ASSERT_TRUE(ws.exists(QString("f%1.bmp").arg(n))) << n;
    const QJsonObject bmp = firstStream(probe(ws.at("f0.bmp")), "video");
    EXPECT_EQ(bmp["width"].toInt(), wh[0].toInt());
    EXPECT_EQ(bmp["height"].toInt(), wh[1].toInt());
    EXPECT_EQ(bmp["pix_fmt"].toString(), "bgr24");
}

// The cases cover odd widths and heights, B-pictures (which make display order differ from stream
// order), three containers, and a fractional NTSC rate.
INSTANTIATE_TEST_SUITE_P(
    Movies, ConvkitExtract,
    ::testing::Values(
        MovieCase{"mpeg1SystemWithSound",
                  "176x144",
                  "25",
                  true,
                  {"-c:v", "mpeg1video", "-bf", "2", "-c:a", "mp2", "-f", "mpeg"}},
        MovieCase{"mpeg2ProgramOddHeightSilent",
                  "176x143",
                  "29.97",
                  false,
                  {"-c:v", "mpeg2video", "-bf", "2", "-g", "15", "-f", "vob"}},
        MovieCase{"mpeg2Elementary", "177x120", "25", false, {"-c:v", "mpeg2video", "-f", "mpeg2video"}},
        // MPEG-4 streams carry a clock (30000 ticks a second here) where MPEG-1 carries the picture rate.
        MovieCase{
            "mpeg4AviNtsc", "160x120", "30000/1001", true, {"-c:v", "mpeg4", "-c:a", "pcm_u8", "-f", "avi"}},
        MovieCase{"mpeg4AviPal", "98x74", "25", false, {"-c:v", "mpeg4", "-f", "avi"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A program stream larger than what the search for streams may read: measuring its length reads its last
// stretch, far past that bound, which is no search. Its pictures and sound decode cleanly.
TEST(ConvkitDecode, AMovieLargerThanTheSearchBoundDecodesCleanly) {
    if (!haveFfmpeg()) GTEST_SKIP();
    Workspace ws;
    // Stuffed to a constant 60 Mbit/s: 3 s make about 22 MB.
    ASSERT_TRUE(makeMedia(ws.at("big.mpg"),
                          lavfiInputs("176x144", "25", 3, true) +
                              QStringList{"-c:v", "mpeg2video", "-b:v", "60M", "-minrate", "60M", "-maxrate",
                                          "60M", "-bufsize", "4M", "-c:a", "mp2", "-f", "vob"}));
    // 20 << 20 is 20,971,520 bytes; a smaller file would not test a movie past the search bound.
    ASSERT_GT(ws.size("big.mpg"), 20 << 20);
    const RunResult pictures = shell(tool("mpvdecode") + " -b big.mpg -f -o2 f%d", ws.work());
    EXPECT_EQ(pictures.code, 0) << pictures.output.toStdString();
    // Three seconds at 25 pictures a second gives 75 frames.
    EXPECT_TRUE(pictures.output.contains("75 frames")) << pictures.output.toStdString();
    const RunResult sound = shell(tool("mp2decode") + " -A big.mpg temp.dec", ws.work());
    EXPECT_EQ(sound.code, 0) << sound.output.toStdString();
}

TEST(ConvkitDecodeYuv, PlanesHaveTheHalfSizeRoundedUp) {
    if (!haveFfmpeg()) GTEST_SKIP();
    Workspace ws;
    // 0.4 s at 25 per second gives the 10 frames checked below; both dimensions are odd.
    ASSERT_TRUE(makeMedia(ws.at("odd.m2v"),
                          lavfiInputs("177x143", "25", 0.4, false) + QStringList{"-c:v", "mpeg2video"}));
    RunResult r =
        shell(tool("mpvdecode") + " -b " + quoted("odd.m2v") + " -f -o0 f%d >> debug.txt", ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_TRUE(testenv::readFile(ws.at("debug.txt")).contains("10 frames"));
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(ws.size(QString("f%1.Y").arg(n)), 177 * 143);
        // Chroma planes are half size rounded up: (177 + 1) / 2 = 89 and (143 + 1) / 2 = 72.
        EXPECT_EQ(ws.size(QString("f%1.U").arg(n)), 89 * 72);
        EXPECT_EQ(ws.size(QString("f%1.V").arg(n)), 89 * 72);
    }
    // The luma plane is ffmpeg's own decoding, byte for byte.
    ASSERT_TRUE(
        makeMedia(ws.at("ref.yuv"), {"-i", ws.at("odd.m2v"), "-f", "rawvideo", "-pix_fmt", "yuv420p"}));
    const QByteArray ref = testenv::readFile(ws.at("ref.yuv"));
    // A yuv420p frame is 25311 + 2 × 6408 = 38127 bytes, so frame 3's luma starts at 3 × 38127 in
    // ffmpeg's raw output.
    const int frameBytes = 177 * 143 + 2 * 89 * 72;
    EXPECT_EQ(testenv::readFile(ws.at("f3.Y")), ref.mid(3 * frameBytes, 177 * 143));
}

TEST(ConvkitAviconv, NeverReplacesAMovieOfTheSameNameBesideTheSource) {
    if (!haveFfmpeg()) GTEST_SKIP();
    Workspace ws;
    ASSERT_TRUE(makeMedia(ws.root() + "/clip.avi",
                          lavfiInputs("160x120", "25", 1, false) + QStringList{"-c:v", "mjpeg"}));
    // A file already in the output's place must make aviconv exit 1, stay byte for byte as it was,
    // and leave no staging file beside it.
    ASSERT_TRUE(testenv::writeFile(ws.root() + "/clip.mpg", "the user's own movie"));
    const RunResult r = shell(tool("aviconv") + " " + quoted(ws.root() + "/clip.avi"), ws.work());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(testenv::readFile(ws.root() + "/clip.mpg"), "the user's own movie");
    EXPECT_FALSE(QFile::exists(ws.root() + "/clip.mpg.part"));
}

TEST(ConvkitAviconv, WritesAnMpeg1MovieBesideTheSource) {
    if (!haveFfmpeg()) GTEST_SKIP();
    Workspace ws;
    // The space in the folder name checks that the paths are quoted.
    const QString folder = ws.root() + "/My Movies";
    QDir().mkpath(folder);
    // 15 pictures per second is no MPEG-1 rate: the copy must keep the length all the same.
    ASSERT_TRUE(makeMedia(folder + "/clip.avi", lavfiInputs("160x120", "15", 3, true) +
                                                    QStringList{"-c:v", "mpeg4", "-c:a", "pcm_s16le"}));
    ASSERT_TRUE(makeMedia(folder + "/mute.AVI",
                          lavfiInputs("161x121", "25", 1, false) + QStringList{"-c:v", "mjpeg"}));

    for (const char* name : {"clip.avi", "mute.AVI"}) {
        const RunResult r = shell(tool("aviconv") + " " + quoted(folder + "/" + name), ws.work());
        ASSERT_EQ(r.code, 0) << name << ": " << r.output.toStdString();
    }
    // Outputs go beside the source, so the work folder must stay empty.
    EXPECT_TRUE(QDir(ws.work()).entryList(QDir::Files).isEmpty()) << "aviconv wrote into its current folder";

    const QJsonObject clip = probe(folder + "/clip.mpg");
    EXPECT_EQ(clip["format"].toObject()["format_name"].toString(), "mpeg");
    const QJsonObject v = firstStream(clip, "video"), a = firstStream(clip, "audio");
    EXPECT_EQ(v["codec_name"].toString(), "mpeg1video");
    EXPECT_EQ(v["width"].toInt(), 160);
    EXPECT_EQ(a["codec_name"].toString(), "mp2");
    const int frames = countFrames(folder + "/clip.mpg");
    // The source runs at 15 pictures a second, so the count divided by the output rate must still
    // come to about 3 s.
    EXPECT_NEAR(frames / rateOf(v), 3.0, 0.1);
    EXPECT_NEAR(a["duration"].toString().toDouble(), 3.0, 0.1);

    const QJsonObject mute = probe(folder + "/mute.mpg");
    // The upper-case ".AVI" still gives mute.mpg, the odd height 121 is kept, and a silent source
    // gives no audio stream.
    EXPECT_EQ(firstStream(mute, "video")["height"].toInt(), 121);
    EXPECT_TRUE(firstStream(mute, "audio").isEmpty());
    // One second at 25 pictures a second gives 25 frames.
    EXPECT_EQ(countFrames(folder + "/mute.mpg"), 25);
}

}  // namespace
