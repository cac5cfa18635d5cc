// Damaged, empty, truncated and foreign inputs: every tool refuses them with "tool: file: reason" on
// stderr and a non-zero exit, leaves no output behind and never crashes.
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "convkit_testkit.h"

using namespace convkit_test;

namespace {

struct BadCase {
    const char* label;
    QString command;           // run in the work folder
    QStringList mustNotExist;  // outputs that must not be left
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.label;
}

// Inputs every case can use: an empty file, noise, the first kilobyte of a movie, a movie without sound,
// a WAV file, and a complete set of frames for the encoders.
class ConvkitDamaged : public ::testing::TestWithParam<BadCase> {
protected:
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        const QString d = s_dir->path();
        QByteArray noise(8192, '\0');
        QRandomGenerator rng(7);
        for (auto& b : noise) b = char(rng.bounded(256));
        testenv::writeFile(d + "/empty.mpg", "");
        testenv::writeFile(d + "/noise.mpg", noise);
        testenv::writeFile(d + "/text.mpg", "this is not a movie\n");
        if (!haveFfmpeg()) return;
        makeMedia(d + "/silent.mpg",
                  lavfiInputs("64x48", "25", 1, false) + QStringList{"-c:v", "mpeg1video", "-f", "mpeg"});
        makeMedia(d + "/tone.wav", {"-f", "lavfi", "-i", "sine", "-t", "0.5"});
        testenv::writeFile(d + "/cut.mpg", testenv::readFile(d + "/silent.mpg").left(1024));
        makeMedia(d + "/long.mpg", lavfiInputs("320x240", "25", 12, false) +
                                       QStringList{"-c:v", "mpeg1video", "-b:v", "2M", "-f", "mpeg"});
        makeMedia(d + "/clip.avi", lavfiInputs("64x48", "25", 1, true) + QStringList{"-c:v", "mpeg4"});
        testenv::writeFile(d + "/cutclip.avi", testenv::readFile(d + "/clip.avi").left(2048));
        testenv::writeFile(d + "/void.avi", "");
        testenv::writeFile(d + "/static.avi", noise);
    }
    static void TearDownTestSuite() { delete s_dir; }

    static QTemporaryDir* s_dir;
};
QTemporaryDir* ConvkitDamaged::s_dir = nullptr;

TEST_P(ConvkitDamaged, RefusedWithAMessage) {
    if (!haveFfmpeg()) GTEST_SKIP();
    const BadCase& c = GetParam();
    Workspace ws;
    for (const QString& f : QDir(s_dir->path()).entryList(QDir::Files))
        QFile::copy(s_dir->path() + "/" + f, ws.at(f));
    const RunResult r = shell(c.command, ws.work());
    EXPECT_TRUE(r.code == 1 || r.code == 2) << "exit " << r.code << ": " << r.output.toStdString();
    static const QRegularExpression message("(^|\n)[a-z0-9]+: [^\n]+: [^\n]+");
    EXPECT_TRUE(message.match(QString::fromUtf8(r.output)).hasMatch()) << r.output.toStdString();
    for (const QString& name : c.mustNotExist) EXPECT_FALSE(ws.exists(name)) << name.toStdString();
    EXPECT_TRUE(QDir(ws.work()).entryList({"*.part"}, QDir::Files).isEmpty());
}

// Runs command with every read of `file` past half its length failing as a bad disk block fails.
QString withReadErrorInSecondHalf(const QString& file, const QString& command) {
    return "ORVANE_READFAULT_INODE=$(stat -c %i " + file + ") ORVANE_READFAULT_AFTER=$(($(stat -c %s " +
           file + ") / 2)) LD_PRELOAD=" + quoted(ORVANE_READFAULT_LIB) +
           " ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" " + command;
}

BadCase decode(const char* label, const char* file) {
    return {label, tool("mpvdecode") + " -b " + quoted(file) + " -f -o2 f%d", {"f0.tga", "frames.inf"}};
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ConvkitDamaged,
    ::testing::Values(
        decode("decodeEmpty", "empty.mpg"), decode("decodeNoise", "noise.mpg"),
        decode("decodeText", "text.mpg"),
        // A cut movie still leaves the pictures before the cut, so only the exit tells.
        BadCase{"decodeCut", tool("mpvdecode") + " -b 'cut.mpg' -f -o2 f%d", {}},
        decode("decodeMissing", "gone.mpg"), decode("decodeSoundOnly", "tone.wav"),
        BadCase{"decodeNoNumber", tool("mpvdecode") + " -b 'silent.mpg' -f -o2 f", {"f.tga"}},
        BadCase{"aviconvNoise", tool("aviconv") + " 'static.avi'", {"static.mpg"}},
        BadCase{"aviconvEmpty", tool("aviconv") + " 'void.avi'", {"void.mpg"}},
        BadCase{"aviconvCut", tool("aviconv") + " 'cutclip.avi'", {"cutclip.mpg"}},
        BadCase{"splitNoise", tool("streamsplit") + " 'noise.mpg' 0xe0  'v.m1v'", {"v.m1v"}},
        BadCase{"splitNoSound",
                "echo stale > a.mp2; " + tool("streamsplit") + " 'silent.mpg' 0xc0  'a.mp2'",
                {"a.mp2"}},
        // A stream cut short by a read error is no stream: no output, not even the one from before.
        BadCase{"splitReadError",
                "echo stale > v.m1v; " +
                    withReadErrorInSecondHalf("long.mpg", tool("streamsplit") + " long.mpg 0xe0 v.m1v"),
                {"v.m1v"}},
        BadCase{"splitBadId", tool("streamsplit") + " 'silent.mpg' 0x12  'v.m1v'", {"v.m1v"}},
        BadCase{"tgaencodeNoPictures", tool("tgaencode") + " -v1 -t0 noise.mpg 'f%d.tga' 'W.m1v'", {"W.m1v"}},
        BadCase{"tgaencodeDamagedPicture",
                "printf 'gop_size=12\\n' > c.ctl; cp text.mpg f0.tga; " + tool("tgaencode") +
                    " -v1 -t0 c.ctl 'f%d.tga' 'W.m1v'",
                {"W.m1v"}},
        BadCase{"tgaencodeBadControl",
                "printf 'qscale=99\\n' > c.ctl; " + tool("tgaencode") + " -t0 c.ctl 'f%d.tga' 'W.m1v'",
                {"W.m1v"}},
        BadCase{"framescaleNoInfo",
                "printf x > f0.Y; printf x > f0.U; printf x > f0.V; " + tool("framescale") +
                    " f%d 'W' 352 288 1150 224",
                {"W.txt"}},
        BadCase{"framescaleWrongFrameSize",
                tool("mpvdecode") + " -b silent.mpg -f -o0 f%d >/dev/null && printf x >> f3.U && " +
                    tool("framescale") + " f%d 'W' 352 288 1150 224",
                {"W.txt"}},
        BadCase{"framescaleBadSize", tool("framescale") + " f%d 'W' 0 288 1150 224", {"W.txt"}},
        BadCase{"mpvencodeNoParameters", tool("mpvencode") + " W.txt output.m1v", {"output.m1v"}},
        // The encoder reads the frames framescale checked; one that went or changed since must stop it.
        BadCase{"mpvencodeFrameGoneAfterScale",
                tool("mpvdecode") + " -b silent.mpg -f -o0 f%d >/dev/null && " + tool("framescale") +
                    " f%d 'W' 32 24 500 128 && rm f17.V && " + tool("mpvencode") + " W.txt output.m1v",
                {"output.m1v"}},
        BadCase{"mpvencodeFrameCutAfterScale",
                tool("mpvdecode") + " -b silent.mpg -f -o0 f%d >/dev/null && " + tool("framescale") +
                    " f%d 'W' 80 64 500 128 && head -c 100 f4.Y > y && mv y f4.Y && " + tool("mpvencode") +
                    " W.txt output.m1v",
                {"output.m1v"}},
        BadCase{"mpvencodeAbsurdFrameSize",
                "printf 'planes=f%%d\\nsource_width=70000\\nsource_height=4\\nwidth=16\\nheight=16\\n"
                "rate_num=25\\nrate_den=1\\nframes=3\\nvideo_kbps=500\\n' > W.txt; " +
                    tool("mpvencode") + " W.txt output.m1v",
                {"output.m1v"}},
        BadCase{"mpvencodeShortFrames",
                "printf "
                "'input=W.out\\nwidth=16\\nheight=16\\nrate_num=25\\nrate_den=1\\nframes=3\\nvideo_kbps="
                "500\\n' > W.txt; "
                "head -c 500 noise.mpg > W.out; " +
                    tool("mpvencode") + " W.txt output.m1v",
                {"output.m1v"}},
        BadCase{"mp2decodeNoise", tool("mp2decode") + " -A 'noise.mpg' temp.dec", {"temp.dec"}},
        BadCase{"mp2decodeNoSound", tool("mp2decode") + " -A 'silent.mpg' temp.dec", {"temp.dec"}},
        BadCase{"mp2encodeEmpty", tool("mp2encode") + " -l 2 -b 224 empty.mpg output.mp2", {"output.mp2"}},
        BadCase{"mp2encodeLayer3", tool("mp2encode") + " -l 3 -b 224 tone.wav output.mp2", {"output.mp2"}},
        BadCase{"mp2encodeBitRateBelowTheRange",
                tool("mp2encode") + " -l 2 -b 7 tone.wav output.mp2",
                {"output.mp2"}},
        BadCase{"mp2encodeBitRateAboveTheRange",
                tool("mp2encode") + " -l 2 -b 449 tone.wav output.mp2",
                {"output.mp2"}},
        BadCase{"sysmuxNoise", tool("sysmux") + " noise.mpg output.mpg", {"output.mpg"}},
        BadCase{"sysmuxWavAsAudio",
                tool("streamsplit") + " silent.mpg 0xe0 v.m1v >/dev/null && " + tool("sysmux") +
                    " tone.wav v.m1v output.mpg",
                {"output.mpg"}},
        BadCase{"sysmuxUsage", tool("sysmux") + " output.mpg", {"output.mpg"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A movie cut in the middle or with damaged bytes still gives the pictures that can be decoded, and says so.
TEST(ConvkitDamagedMovie, CutOrScratchedMoviesYieldWhatCanBeDecoded) {
    if (!haveFfmpeg()) GTEST_SKIP();
    Workspace ws;
    ASSERT_TRUE(
        makeMedia(ws.at("whole.mpg"), lavfiInputs("96x64", "25", 2, true) +
                                          QStringList{"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"}));
    QByteArray bytes = testenv::readFile(ws.at("whole.mpg"));
    testenv::writeFile(ws.at("half.mpg"), bytes.left(bytes.size() / 2));
    for (int i = bytes.size() / 3; i < bytes.size() / 3 + 400; i += 7) bytes[i] = char(bytes[i] ^ 0x5a);
    testenv::writeFile(ws.at("scratched.mpg"), bytes);
    for (const char* name : {"half.mpg", "scratched.mpg"}) {
        const RunResult r = shell(tool("mpvdecode") + " -b " + quoted(name) + " -f -o2 f%d", ws.work());
        EXPECT_EQ(r.code, 1) << name << ": " << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QByteArray("mpvdecode: ") + name + ": damaged"))
            << r.output.toStdString();
        EXPECT_TRUE(ws.exists("f10.tga")) << name;
    }
}

// A scratched AVI is converted as far as it decodes: the output named is a movie, the status and message
// say it is damaged, and nothing is written beside the source or left half-made.
TEST(ConvkitDamagedMovie, ScratchedAviGivesTheNamedOutputAndSaysSo) {
    if (!haveFfmpeg()) GTEST_SKIP();
    Workspace ws;
    const QString folder = ws.root() + "/src";
    QDir().mkpath(folder);
    ASSERT_TRUE(makeMedia(ws.root() + "/whole.avi",
                          lavfiInputs("90x66", "25", 2, true) +
                              QStringList{"-c:v", "mpeg4", "-c:a", "pcm_u8", "-ar", "11025"}));
    QByteArray bytes = testenv::readFile(ws.root() + "/whole.avi");
    for (int i = bytes.size() / 3; i < bytes.size(); i += 200) bytes[i] = char(bytes[i] ^ 0x5a);
    ASSERT_TRUE(testenv::writeFile(folder + "/scratched.avi", bytes));

    const RunResult r =
        shell(tool("aviconv") + " " + quoted(folder + "/scratched.avi") + " vfsrc.mpg", ws.work());
    EXPECT_EQ(r.code, 1) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("scratched.avi: damaged")) << r.output.toStdString();
    EXPECT_EQ(testenv::probe(ws.at("vfsrc.mpg"), "stream=codec_name").split('\n').value(0), "mpeg1video");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).join('|'), "scratched.avi");
    EXPECT_EQ(QDir(ws.work()).entryList(QDir::Files).join('|'), "vfsrc.mpg");
}

// A scratched sound header can make a frame come out at another rate or channel count than the stream's;
// pieces of another layout spliced in show it. The sound is decoded whole, at the stream's first layout and
// in its time, and the damage is reported; it used to fail the whole sound.
TEST(ConvkitDamagedMovie, SoundFramesOfAnotherRateOrLayoutAreDecodedInTheirTime) {
    if (!haveFfmpeg()) GTEST_SKIP();
    Workspace ws;
    const struct Piece {
        const char* name;
        int rate, channels;
        double seconds;
    } pieces[] = {{"a.mp2", 44100, 2, 0.5}, {"b.mp2", 32000, 1, 0.3}, {"c.mp2", 44100, 1, 0.2},
                  {"d.mp2", 44100, 2, 0.4}};
    QByteArray spliced;
    double total = 0;
    for (const Piece& p : pieces) {
        ASSERT_TRUE(makeMedia(ws.at(p.name),
                              {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1").arg(p.rate), "-t",
                               QString::number(p.seconds), "-ac", QString::number(p.channels), "-c:a", "mp2",
                               "-f", "mp2"}));
        spliced += testenv::readFile(ws.at(p.name));
        total += p.seconds;
    }
    ASSERT_TRUE(testenv::writeFile(ws.at("spliced.mp2"), spliced));
    const RunResult r = shell(tool("mp2decode") + " -A spliced.mp2 temp.dec", ws.work());
    EXPECT_EQ(r.code, 1) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("spliced.mp2: damaged")) << r.output.toStdString();
    EXPECT_EQ(testenv::probe(ws.at("temp.dec"), "stream=sample_rate,channels"), "44100\n2");
    EXPECT_NEAR(testenv::probe(ws.at("temp.dec"), "format=duration").toDouble(), total, 0.08);
}

}  // namespace
