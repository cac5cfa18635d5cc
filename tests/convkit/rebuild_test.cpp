// The movie rebuild chain with the window program's command lines and current folders, both ways: straight
// from the source movie (streamsplit) and from the edited BMP frames (imgconvert, tgaencode). The rebuilt
// movie must keep the source's picture rate and length, have the chosen size and bit rates, and carry sound
// exactly when the source had sound and was opened rather than typed.
#include <QFile>

#include "common/ckimage.h"
#include "convkit_testkit.h"

using namespace convkit_test;

namespace {

struct RebuildCase {
    const char* label;
    const char* sourceSize;
    const char* rate;
    bool sound;
    QStringList codec;
    const char* W;  // "vfsrc": opened source; "nothing": typed source, always rebuilt from the frames
    bool edited;
    int width, height, videoKbps, audioKbps;
};

void PrintTo(const RebuildCase& c, std::ostream* os) {
    *os << c.label;
}

class ConvkitRebuild : public ::testing::TestWithParam<RebuildCase> {
protected:
    // Every run must succeed, except the sound split of a movie without sound.
    void run(const QString& dir, const QString& command, int expectedCode = 0) {
        const RunResult r = shell(command, dir);
        m_log += command + "\n" + QString::fromUtf8(r.output);
        EXPECT_EQ(r.code, expectedCode) << command.toStdString() << "\n" << r.output.toStdString();
    }
    QString m_log;
};

TEST_P(ConvkitRebuild, KeepsRateLengthAndSoundAtTheChosenSizeAndRates) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed to make the movies";
    const RebuildCase& c = GetParam();
    Workspace ws;
    const double seconds = 10;
    ASSERT_TRUE(makeMedia(ws.at("vfsrc.mpg"), lavfiInputs(c.sourceSize, c.rate, seconds, c.sound) + c.codec));
    ASSERT_TRUE(QFile::copy(testenv::builtAppDir() + "/tmp/ipb.ctl", ws.at("ipb.ctl")));
    const int sourceFrames = countFrames(ws.at("vfsrc.mpg"));
    const QString W = c.W;

    // Extraction, then an edit of one frame, as the editor saves it.
    run(ws.work(), tool("mpvdecode") + " -b " + quoted("vfsrc.mpg") + " -f -o2 f%d");
    run(ws.work(), imgconvert() + "  -Q -w " + quoted("f*.tga"));
    convkit::Image white;
    ASSERT_EQ(convkit::readBmp(ws.at("f5.bmp").toStdString(), white), "") << m_log.toStdString();
    std::fill(white.bgr.begin(), white.bgr.end(), 255);
    ASSERT_EQ(convkit::writeBmp(ws.at("f5.bmp").toStdString(), white), "");

    const QString tools = ws.tools();
    if (c.edited) {
        run(ws.work(), imgconvert() + "  -a " + quoted("f*.bmp") + " -o");
        run(ws.work(),
            tool("tgaencode") + " -v1 -t0 ipb.ctl " + quoted("f%d.tga") + " " + quoted(W + ".m1v"));
    } else {
        run(ws.work(),
            tool("streamsplit") + " " + quoted(ws.at(W + ".mpg")) + " 0xe0  " + quoted(W + ".m1v"));
    }
    run(ws.work(), tool("mpvdecode") + " -b " + quoted(W + ".m1v") + " -f -o0 f%d >> debug.txt");
    run(ws.work(), tool("framescale") + " f%d " + quoted(W) +
                       QString(" %1 %2 %3 %4").arg(c.width).arg(c.height).arg(c.videoKbps).arg(c.audioKbps));
    run(ws.work(), tool("mpvencode") + " " + W + ".txt output.m1v");
    ASSERT_TRUE(ws.exists("output.m1v")) << m_log.toStdString();
    const bool audio = c.sound && W == "vfsrc";
    run(ws.work(),
        tool("streamsplit") + " " + quoted(ws.at(W + ".mpg")) + " 0xc0  " + quoted(W + ".mp2") +
            " >> debug.txt",
        audio ? 0 : 1);
    EXPECT_EQ(ws.size(W + ".mp2") > 0, audio) << m_log.toStdString();
    if (audio) {
        run(tools, tool("mp2decode") + " -A " + quoted(ws.at(W + ".mp2")) + " temp.dec");
        run(tools, tool("mp2encode") + QString(" -l 2 -b %1 temp.dec output.mp2").arg(c.audioKbps));
        ASSERT_TRUE(QFile::rename(tools + "/output.mp2", ws.at("output.mp2"))) << m_log.toStdString();
        run(ws.work(), tool("sysmux") + " output.mp2 output.m1v output.mpg");
    } else {
        run(ws.work(), tool("sysmux") + " output.m1v output.mpg");
    }
    ASSERT_TRUE(ws.exists("output.mpg")) << m_log.toStdString();
    EXPECT_TRUE(QDir(tools).entryList({"*.part"}, QDir::Files).isEmpty());

    const QJsonObject info = probe(ws.at("output.mpg"));
    EXPECT_EQ(info["format"].toObject()["format_name"].toString(), "mpeg");
    const QJsonObject v = firstStream(info, "video"), a = firstStream(info, "audio");
    EXPECT_EQ(v["codec_name"].toString(), "mpeg1video");
    EXPECT_EQ(v["width"].toInt(), c.width);
    EXPECT_EQ(v["height"].toInt(), c.height);
    EXPECT_NEAR(rateOf(v), QString(c.rate).toDouble(), 0.01);
    const int frames = countFrames(ws.at("output.mpg"));
    EXPECT_EQ(frames, sourceFrames);
    const double length = frames / rateOf(v);
    EXPECT_NEAR(length, seconds, 0.1);
    const double videoKbps = ws.size("output.m1v") * 8.0 / length / 1000.0;
    EXPECT_NEAR(videoKbps, c.videoKbps, c.videoKbps * 0.15);

    EXPECT_EQ(!a.isEmpty(), audio);
    if (audio) {
        EXPECT_EQ(a["codec_name"].toString(), "mp2");
        EXPECT_EQ(a["bit_rate"].toString().toInt(), c.audioKbps * 1000);
        EXPECT_NEAR(a["duration"].toString().toDouble(), seconds, 0.15);
        EXPECT_NEAR(a["start_time"].toString().toDouble(), v["start_time"].toString().toDouble(), 0.05);
    }

    // The edited frame made it through at its place: frame 5 is white, its neighbours are not.
    QByteArray out;
    ASSERT_EQ(testenv::runProgram("ffmpeg",
                                  {"-v", "error", "-i", ws.at("output.mpg"), "-vf", "select='between(n,4,6)'",
                                   "-vsync", "0", "-f", "rawvideo", "-pix_fmt", "gray", "-"},
                                  QString(), &out),
              0);
    const int plane = c.width * c.height;
    ASSERT_EQ(out.size(), 3 * plane);
    auto mean = [&](int k) {
        double sum = 0;
        for (int i = 0; i < plane; ++i) sum += uint8_t(out[k * plane + i]);
        return sum / plane;
    };
    EXPECT_LT(mean(0), 200);
    EXPECT_LT(mean(2), 200);
    if (c.edited)
        EXPECT_GT(mean(1), 230) << "the edited frame is missing";
    else
        EXPECT_LT(mean(1), 200) << "an unedited rebuild must not read the frames";
}

INSTANTIATE_TEST_SUITE_P(Paths, ConvkitRebuild,
                         ::testing::Values(
                             // Unedited: the video comes straight from the source, so the edit must not show.
                             RebuildCase{"uneditedMpeg2WithSound",
                                         "320x240",
                                         "25",
                                         true,
                                         {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"},
                                         "vfsrc",
                                         false,
                                         352,
                                         288,
                                         1150,
                                         224},
                             RebuildCase{"uneditedMpeg2Silent",
                                         "320x241",
                                         "25",
                                         false,
                                         {"-c:v", "mpeg2video", "-f", "vob"},
                                         "vfsrc",
                                         false,
                                         320,
                                         240,
                                         800,
                                         128},
                             RebuildCase{"editedOpenedWithSound",
                                         "320x240",
                                         "25",
                                         true,
                                         {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"},
                                         "vfsrc",
                                         true,
                                         352,
                                         288,
                                         1150,
                                         192},
                             RebuildCase{"editedTypedOddSizeNtsc",
                                         "175x143",
                                         "29.97",
                                         true,
                                         {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"},
                                         "nothing",
                                         true,
                                         176,
                                         120,
                                         600,
                                         224}),
                         [](const auto& info) { return std::string(info.param.label); });


// A rebuilt movie reads its whole length, pictures / rate, in ffprobe: the picture shown last carries its own
// time stamp even when it is small enough to share a pack with the pictures before it.
struct LengthCase {
    const char* label;
    int pictures;
    const char* size;
    int rateNum, rateDen;
    int videoKbps;
    const char* sound;  // ffmpeg's sine source options for an mp2 track, or null
    bool busy = false;  // noise over the pattern: pictures as large as the bit rate lets them be
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.label;
}

class ConvkitRebuiltLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ConvkitRebuiltLength, IsPicturesOverRate) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is needed to make the pictures";
    const LengthCase& c = GetParam();
    Workspace ws;
    const QString rate = QString("%1/%2").arg(c.rateNum).arg(c.rateDen);
    ASSERT_TRUE(
        makeMedia(ws.at("W.out"), {"-f", "lavfi", "-i", QString("testsrc=size=%1:rate=%2").arg(c.size, rate),
                                   "-vf", c.busy ? "noise=alls=60:allf=t" : "null", "-frames:v",
                                   QString::number(c.pictures), "-f", "rawvideo", "-pix_fmt", "yuv420p"}));
    const QStringList wh = QString(c.size).split('x');
    ASSERT_TRUE(testenv::writeFile(ws.at("W.txt"),
                                   QString("input=W.out\nwidth=%1\nheight=%2\nrate_num=%3\nrate_den=%4\n"
                                           "frames=%5\nvideo_kbps=%6\n")
                                       .arg(wh[0], wh[1])
                                       .arg(c.rateNum)
                                       .arg(c.rateDen)
                                       .arg(c.pictures)
                                       .arg(c.videoKbps)
                                       .toUtf8()));
    const double seconds = double(c.pictures) * c.rateDen / c.rateNum;
    QString mux = tool("sysmux") + " output.m1v output.mpg";
    if (c.sound) {
        ASSERT_TRUE(makeMedia(ws.at("output.mp2"), {"-f", "lavfi", "-i", QString("sine=") + c.sound, "-t",
                                                    QString::number(seconds), "-c:a", "mp2", "-b:a", "64k"}));
        mux = tool("sysmux") + " output.mp2 output.m1v output.mpg";
    }
    const RunResult r = shell(tool("mpvencode") + " W.txt output.m1v && " + mux, ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();

    const QJsonObject info = probe(ws.at("output.mpg"), true);
    const QJsonObject v = firstStream(info, "video");
    EXPECT_EQ(v["nb_read_frames"].toString().toInt(), c.pictures);
    EXPECT_NEAR(v["duration"].toString().toDouble(), seconds, 0.001);
    // With sound the container ends with the longer track: the sound's last frame may reach a little further.
    const double length = info["format"].toObject()["duration"].toString().toDouble();
    EXPECT_GE(length, seconds - 0.001);
    EXPECT_LE(length, seconds + (c.sound ? 0.05 : 0.001));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ConvkitRebuiltLength,
    ::testing::Values(LengthCase{"onePicture", 1, "96x72", 25, 1, 300, nullptr},
                      LengthCase{"sixteenPictures", 16, "160x120", 25, 1, 300, nullptr},
                      LengthCase{"sixteenPicturesLowRate", 16, "98x54", 25, 1, 30, nullptr},
                      LengthCase{"seventyFivePicturesNtscWithSound", 75, "176x144", 30000, 1001, 300,
                                 "frequency=440:sample_rate=22050"},
                      LengthCase{"seventyFivePictures", 75, "352x288", 25, 1, 300, nullptr},
                      // The largest pictures the panel allows: pictures coded after the one shown last would
                      // lie between its time stamp and the end of the file.
                      LengthCase{"onePictureLargest", 1, "4094x4094", 25, 1, 104000, nullptr, true},
                      LengthCase{"threePicturesLargest", 3, "4094x4094", 25, 1, 104000, nullptr, true},
                      LengthCase{"sixteenPicturesLargest", 16, "4094x4094", 25, 1, 20000, nullptr},
                      LengthCase{"threePicturesLargestWithSound", 3, "4094x4094", 25, 1, 104000,
                                 "frequency=440:sample_rate=48000", true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
