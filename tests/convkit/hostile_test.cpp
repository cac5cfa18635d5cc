// Crafted files, as an attacker would make them: absurd sizes and rates in headers and side files, headers
// cut short, random bytes. Every tool refuses them with its own message, under a hard memory limit, and
// leaves no output behind.
#include <sys/resource.h>

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

#include "convkit_testkit.h"

using namespace convkit_test;

namespace {

// Prefixed to every shell command in the first three suites so each tool runs under the memory
// limit; the gigabyte-tag test at the end deliberately runs without it.
const QString kLimit = kMemoryLimit;

// One crafted input, the shell command that feeds it to a tool, and what the refusal must look
// like; label also becomes the test instance name.
struct HostileCase {
    const char* label;
    QString command;           // run in the work folder, after the fixtures are copied in
    QString reason;            // what the message must say
    QStringList mustNotExist;  // outputs that must not be left
};

// Google Test calls this to print a parameter, so a failing case is named by its label rather than
// dumped field by field.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.label;
}

// Keeps only the low 16 bits, so values above 65535 wrap: 70000 would be written as 4464. Every
// width and height passed here fits, with 40000 as the largest.
QByteArray le16(int v) {
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}
// The cast keeps the low 32 bits in two's complement, so -5 is written as 0xFFFFFFFB and reads
// back as a negative width. The WAV byte rate for fast.wav, 2147483647 * 2 * 2, wraps to
// 4294967292.
QByteArray le32(qint64 v) {
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(quint32(v), b.data());
    return b;
}

// An 18-byte TGA header of the given type and size, and `body` after it.
QByteArray tga(int type, int w, int h, const QByteArray& body) {
    // Zeroed bytes leave no ID field, no colour map and a zero origin; only the type, width,
    // height and 24-bit depth are set.
    QByteArray head(18, '\0');
    head[2] = char(type);
    head.replace(12, 2, le16(w));
    head.replace(14, 2, le16(h));
    head[16] = 24;
    return head + body;
}

// A 14-byte file header and a 40-byte info header, 54 bytes in all, then bodyBytes of filler.
// huge.bmp claims 16384 * 16384 * 3 = 805306368 bytes of pixels but carries 6.
QByteArray bmp(qint64 w, qint64 h, int bodyBytes) {
    QByteArray b = "BM" + le32(54 + bodyBytes) + le32(0) + le32(54) + le32(40) + le32(w) + le32(h) + le16(1) +
                   le16(24) + le32(0) + le32(bodyBytes) + le32(2835) + le32(2835) + le32(0) + le32(0);
    return b + QByteArray(bodyBytes, '\x40');
}

// A 44-byte 16-bit PCM header whose byte rate and block alignment are derived from rate and
// channels, so absurd inputs also give wrapped or zero derived fields (nochannels.wav has a block
// alignment of 0).
QByteArray wav(qint64 rate, int channels, int dataBytes) {
    return "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) + le16(1) + le16(channels) + le32(rate) +
           le32(rate * channels * 2) + le16(channels * 2) + le16(16) + "data" + le32(dataBytes) +
           QByteArray(dataBytes, '\0');
}

// Every line, the last one included, ends in a newline.
QByteArray keyValues(const QStringList& lines) {
    return (lines.join('\n') + '\n').toUtf8();
}

QByteArray frameInfo(const QString& w, const QString& h, const QString& num, const QString& den) {
    return keyValues({"rate_num=" + num, "rate_den=" + den, "width=" + w, "height=" + h, "frames=1"});
}

QByteArray encoderParams(const QString& w, const QString& h, const QString& num, const QString& den,
                         const QString& frames) {
    // input=W.out names the frame file that the mpvencode cases copy in under that name.
    return keyValues({"input=W.out", "width=" + w, "height=" + h, "rate_num=" + num, "rate_den=" + den,
                      "frames=" + frames, "video_kbps=1150"});
}

// Every fixture lives in one folder under its own name; a case copies what it needs under the name the
// tool expects.
class ConvkitHostile : public ::testing::TestWithParam<HostileCase> {
protected:
    // Runs once before any case; all cases share these files read-only and copy what they need
    // into their own work folder.
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        const QString d = s_dir->path() + "/";
        QByteArray noise(20000, '\0');
        // A fixed seed gives the same noise on every run, so a failure on random.bin can be
        // reproduced.
        QRandomGenerator rng(11);
        for (auto& b : noise) b = char(rng.bounded(256));
        testenv::writeFile(d + "random.bin", noise);
        // A 19-byte picture that claims 16384 x 16384 pixels.
        testenv::writeFile(d + "huge.tga", tga(2, 16384, 16384, "x"));
        // Run-length type 10; each 0x7f byte has the high bit clear, so it reads as a raw-packet
        // header asking for 128 pixels, far more than the body holds.
        testenv::writeFile(d + "hugerle.tga", tga(10, 16384, 16384, QByteArray(100, '\x7f')));
        testenv::writeFile(d + "zero.tga", tga(2, 0, 48, QByteArray(300, '\0')));
        // Eleven of the eighteen header bytes, so the file ends before the width and height
        // fields.
        testenv::writeFile(d + "cut.tga", tga(2, 8, 8, {}).left(11));
        // 40000 fits the 16-bit field but is above the 16384 limit the tools report; the body
        // holds 1000 of the 120000 bytes needed.
        testenv::writeFile(d + "wide.tga", tga(2, 40000, 1, QByteArray(1000, '\0')));
        testenv::writeFile(d + "huge.bmp", bmp(16384, 16384, 6));
        testenv::writeFile(d + "negative.bmp", bmp(-5, 4, 200));
        // Thirty bytes end just after the bit-count field, so no complete info header is present.
        testenv::writeFile(d + "cut.bmp", bmp(4, 4, 48).left(30));
        testenv::writeFile(d + "fast.wav", wav(2147483647, 2, 4000));
        testenv::writeFile(d + "nochannels.wav", wav(44100, 0, 4000));
        // Twenty bytes stop right after the length of the "fmt " chunk, before the format record
        // itself.
        testenv::writeFile(d + "cut.wav", wav(22050, 1, 400).left(20));
        // One below the 4000 Hz floor that the sound messages give.
        testenv::writeFile(d + "belowlowest.wav", wav(3999, 1, 4000));
        testenv::writeFile(d + "wideinfo.inf", frameInfo("2147483647", "2", "25", "1"));
        testenv::writeFile(d + "hugeinfo.inf", frameInfo("100000", "100000", "25", "1"));
        // Within range, but the 100-byte planes cannot be frames of 16000 x 16000.
        testenv::writeFile(d + "biginfo.inf", frameInfo("16000", "16000", "25", "1"));
        testenv::writeFile(d + "slowinfo.inf", frameInfo("64", "48", "1", "100000"));
        testenv::writeFile(d + "fastinfo.inf", frameInfo("64", "48", "100000", "1"));
        testenv::writeFile(d + "wide.txt", encoderParams("2147483647", "3", "25", "1", "1"));
        testenv::writeFile(d + "slow.txt", encoderParams("64", "48", "1", "100000", "3"));
        // 2^40 frames, while frames.out holds 3 * 4608 bytes, and 4608 is 64 * 48 * 3 / 2.
        testenv::writeFile(d + "many.txt", encoderParams("64", "48", "25", "1", "1099511627776"));
        testenv::writeFile(d + "frames.out", QByteArray(4608 * 3, '\x10'));
        testenv::writeFile(d + "plane", QByteArray(100, '\x10'));
        // The fixtures below need ffmpeg; without it every case skips, so the early return leaves
        // nothing half-used.
        if (!haveFfmpeg()) return;
        // Three pictures at one every 100000 seconds, 12 KB.
        makeMedia(d + "slow.avi", {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=1/100000", "-frames:v", "3",
                                   "-c:v", "mjpeg"});
        makeMedia(d + "small.tga", {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"});
        // An MPEG program stream with video and sound, which also serves as the intact source of
        // cut.mpg and the video that sysmuxRandomAudio splits out.
        makeMedia(d + "clip.mpg", lavfiInputs("64x48", "25", 0.5, true) +
                                      QStringList{"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"});
        testenv::writeFile(d + "cut.mpg", testenv::readFile(d + "clip.mpg").left(14));
        // 2000 samples at one a second: 4 KB of sound that lasts 33 minutes.
        makeMedia(d + "onehertz.wav", {"-f", "lavfi", "-i", "aevalsrc=sin(t):s=1:d=2000"});
        makeMedia(d + "clip.avi", lavfiInputs("64x48", "25", 0.5, false) + QStringList{"-c:v", "mpeg4"});
        testenv::writeFile(d + "cut.avi", testenv::readFile(d + "clip.avi").left(40));
    }
    // Deleting the temporary folder removes every shared fixture.
    static void TearDownTestSuite() { delete s_dir; }

    static QTemporaryDir* s_dir;
};
QTemporaryDir* ConvkitHostile::s_dir = nullptr;

TEST_P(ConvkitHostile, RefusedWithinTheMemoryLimit) {
    // Skipped without ffmpeg even for cases built from plain bytes, since some commands rely on
    // ffmpeg-made fixtures.
    if (!haveFfmpeg()) GTEST_SKIP();
    const HostileCase& c = GetParam();
    Workspace ws;
    // Bound to $F inside the command so that each case can name fixtures without knowing the
    // folder.
    const QString fixtures = quoted(s_dir->path());
    const RunResult r = shell("F=" + fixtures + "; " + kLimit + c.command, ws.work(), 60000);
    // Exit 1 or 2 is a refusal; success, a crash or a kill by signal fails the case.
    EXPECT_TRUE(r.code == 1 || r.code == 2) << "exit " << r.code << ": " << r.output.toStdString();
    const QString out = QString::fromUtf8(r.output);
    // Requires at least one line shaped as "tool: subject: reason" with a lowercase tool name.
    static const QRegularExpression message("(^|\n)[a-z0-9]+: [^\n]+: [^\n]+");
    EXPECT_TRUE(message.match(out).hasMatch()) << r.output.toStdString();
    EXPECT_TRUE(out.contains(c.reason))
        << "expected \"" << c.reason.toStdString() << "\" in " << r.output.toStdString();
    // The refusal must come from the tool's own check, not from running into the limit.
    EXPECT_FALSE(out.contains("out of memory") || out.contains("Cannot allocate")) << r.output.toStdString();
    for (const QString& name : c.mustNotExist) EXPECT_FALSE(ws.exists(name)) << name.toStdString();
    // No file ending in .part may be left in the work folder either.
    EXPECT_TRUE(QDir(ws.work()).entryList({"*.part"}, QDir::Files).isEmpty());
}

// The same 100-byte plane serves as Y, U and V of frame 0, so framescale finds a first frame named
// by f%d.
const QString kPlanes = "cp \"$F/plane\" f0.Y; cp \"$F/plane\" f0.U; cp \"$F/plane\" f0.V; ";

// Copies the given frame info in as frames.inf and runs framescale; neither W.txt nor W.out may
// appear.
HostileCase framescale(const char* label, const char* info, const char* reason) {
    return {label,
            "cp \"$F/" + QString(info) + "\" frames.inf; " + kPlanes + tool("framescale") +
                " f%d W 352 288 1150 224",
            reason,
            {"W.txt", "W.out"}};
}

// The parameter file becomes W.txt and frames.out becomes the W.out it names, so only the
// parameters are hostile.
HostileCase mpvencode(const char* label, const char* params, const char* reason) {
    return {label,
            "cp \"$F/" + QString(params) + "\" W.txt; cp \"$F/frames.out\" W.out; " + tool("mpvencode") +
                " W.txt output.m1v",
            reason,
            {"output.m1v"}};
}

// Eight copies p0 to p7 keep the fixture's extension; the glob is single-quoted so the tool
// expands it, not the shell. For huge.tga the command is -w 'p*.tga' and p0.bmp must not appear.
HostileCase pictures(const char* label, const char* file, const char* reason, const char* output) {
    const QString ext = QString(file).section('.', -1);
    return {label,
            "for i in 0 1 2 3 4 5 6 7; do cp \"$F/" + QString(file) + "\" p$i." + ext + "; done; " +
                imgconvert() + (ext == "tga" ? " -w" : " -a") + " 'p*." + ext + "'",
            reason,
            {output}};
}

HostileCase tgaencode(const char* label, const QString& setup, const char* reason) {
    return {
        label,
        setup + "printf 'gop_size=12\\n' > c.ctl; " + tool("tgaencode") + " -v1 -t0 c.ctl 'f%d.tga' W.m1v",
        reason,
        {"W.m1v"}};
}

// mp2decode -A writes temp.dec, mp2encode writes output.mp2; both names are checked whichever tool
// ran.
HostileCase audio(const char* label, const char* toolName, const char* file, const char* reason) {
    const QString t = toolName;
    const QString run = t == "mp2decode" ? tool(t) + " -A \"$F/" + file + "\" temp.dec"
                                         : tool(t) + " -l 2 -b 224 \"$F/" + file + "\" output.mp2";
    return {label, run, reason, {"temp.dec", "output.mp2"}};
}

// Each label becomes the instance name through the lambda. aviconvNamedOutputTaken keeps the
// tool's exit status in s and exits with it only once mine.mpg still reads "mine".
// sysmuxRandomAudio splits valid video out of clip.mpg first, so only the random sound input is
// hostile.
INSTANTIATE_TEST_SUITE_P(
    Files, ConvkitHostile,
    ::testing::Values(
        HostileCase{"aviconvAbsurdRate",
                    "cp \"$F/slow.avi\" .; " + tool("aviconv") + " slow.avi",
                    "picture rate 1/100000",
                    {"slow.mpg"}},
        HostileCase{"aviconvCutHeader",
                    "cp \"$F/cut.avi\" .; " + tool("aviconv") + " cut.avi",
                    "cut.avi: ",
                    {"cut.mpg"}},
        HostileCase{"aviconvCutHeaderNamedOutput",
                    "cp \"$F/cut.avi\" .; " + tool("aviconv") + " cut.avi vfsrc.mpg",
                    "cut.avi: ",
                    {"vfsrc.mpg", "cut.mpg"}},
        HostileCase{"aviconvNamedOutputTaken",
                    "printf mine > mine.mpg; cp \"$F/clip.avi\" .; " + tool("aviconv") +
                        " clip.avi mine.mpg; s=$?; [ \"$(cat mine.mpg)\" = mine ] && exit $s",
                    "mine.mpg: already exists",
                    {"clip.mpg"}},
        HostileCase{"aviconvRandom",
                    "cp \"$F/random.bin\" r.avi; " + tool("aviconv") + " r.avi",
                    "r.avi: ",
                    {"r.mpg"}},
        HostileCase{"mpvdecodeAbsurdRateNamedMpg",
                    "cp \"$F/slow.avi\" vfsrc.mpg; " + tool("mpvdecode") + " -b vfsrc.mpg -f -o2 f%d",
                    "picture rate 1/100000",
                    {"f0.tga", "frames.inf"}},
        HostileCase{"mpvdecodeCutHeader",
                    tool("mpvdecode") + " -b \"$F/cut.mpg\" -f -o0 f%d",
                    "cut.mpg: ",
                    {"f0.Y", "frames.inf"}},
        HostileCase{"mpvdecodeRandom",
                    tool("mpvdecode") + " -b \"$F/random.bin\" -f -o2 f%d",
                    "random.bin: ",
                    {"f0.tga", "frames.inf"}},
        tgaencode("tgaencodeAbsurdRateInFrameInfo",
                  "cp \"$F/slowinfo.inf\" frames.inf; cp \"$F/small.tga\" f0.tga; ", "picture rate"),
        tgaencode("tgaencodeTooFastInFrameInfo",
                  "cp \"$F/fastinfo.inf\" frames.inf; cp \"$F/small.tga\" f0.tga; ", "picture rate"),
        tgaencode("tgaencodeAbsurdRateMovieCopy",
                  "cp \"$F/slow.avi\" vfsrc.mpg; cp \"$F/small.tga\" f0.tga; ", "picture rate 1/100000"),
        tgaencode("tgaencodeHugePicture", "cp \"$F/huge.tga\" f0.tga; ", "truncated TGA picture"),
        tgaencode("tgaencodeZeroSize", "cp \"$F/zero.tga\" f0.tga; ", "bad picture size"),
        tgaencode("tgaencodeRandom", "cp \"$F/random.bin\" f0.tga; ", "f0.tga: "),
        framescale("framescaleWidthOverflow", "wideinfo.inf",
                   "width=2147483647 is out of range (1 to 16384)"),
        framescale("framescaleHugeSize", "hugeinfo.inf", "width=100000 is out of range (1 to 16384)"),
        framescale("framescaleLargeSizeSmallFrames", "biginfo.inf", "not a frame of the size"),
        framescale("framescaleAbsurdRate", "slowinfo.inf", "picture rate 1/100000"),
        framescale("framescaleRandomInfo", "random.bin", "frames.inf: "),
        mpvencode("mpvencodeWidthOverflow", "wide.txt", "width=2147483647 is out of range (1 to 16384)"),
        mpvencode("mpvencodeAbsurdRate", "slow.txt", "picture rate 1/100000"),
        mpvencode("mpvencodeFrameCountOverflow", "many.txt", "does not hold the frames"),
        mpvencode("mpvencodeRandom", "random.bin", "W.txt: "),
        pictures("imgconvertEightHugeTga", "huge.tga", "truncated TGA picture", "p0.bmp"),
        pictures("imgconvertHugeRunLengthTga", "hugerle.tga", "truncated TGA picture", "p0.bmp"),
        pictures("imgconvertTooWideTga", "wide.tga", "bad picture size", "p0.bmp"),
        pictures("imgconvertCutTgaHeader", "cut.tga", "too short", "p0.bmp"),
        pictures("imgconvertHugeBmp", "huge.bmp", "truncated BMP picture", "p0.tga"),
        pictures("imgconvertNegativeWidthBmp", "negative.bmp", "bad picture size", "p0.tga"),
        pictures("imgconvertCutBmpHeader", "cut.bmp", "not a BMP picture", "p0.tga"),
        audio("mp2decodeAbsurdSampleRate", "mp2decode", "fast.wav", "sample rate 2147483647 Hz"),
        audio("mp2decodeNoChannels", "mp2decode", "nochannels.wav", "nochannels.wav: "),
        audio("mp2decodeCutHeader", "mp2decode", "cut.wav", "cut.wav: "),
        audio("mp2decodeRandom", "mp2decode", "random.bin", "random.bin: "),
        audio("mp2encodeAbsurdSampleRate", "mp2encode", "fast.wav", "sample rate 2147483647 Hz"),
        audio("mp2encodeCutHeader", "mp2encode", "cut.wav", "cut.wav: "),
        audio("mp2decodeOneHertz", "mp2decode", "onehertz.wav", "sample rate 1 Hz is out of range"),
        audio("mp2encodeOneHertz", "mp2encode", "onehertz.wav", "sample rate 1 Hz is out of range"),
        audio("mp2decodeJustBelowLowestRate", "mp2decode", "belowlowest.wav", "sample rate 3999 Hz"),
        audio("mp2encodeJustBelowLowestRate", "mp2encode", "belowlowest.wav", "sample rate 3999 Hz"),
        HostileCase{"streamsplitCutHeader",
                    tool("streamsplit") + " \"$F/cut.mpg\" 0xe0  v.m1v",
                    "cut.mpg: ",
                    {"v.m1v"}},
        HostileCase{"streamsplitRandom",
                    tool("streamsplit") + " \"$F/random.bin\" 0xc0  a.mp2",
                    "random.bin: ",
                    {"a.mp2"}},
        HostileCase{"sysmuxRandomAudio",
                    tool("streamsplit") + " \"$F/clip.mpg\" 0xe0 v.m1v >/dev/null && " + tool("sysmux") +
                        " \"$F/random.bin\" v.m1v output.mpg",
                    "random.bin: ",
                    {"output.mpg"}},
        HostileCase{
            "sysmuxCutVideo", tool("sysmux") + " \"$F/cut.mpg\" output.mpg", "cut.mpg: ", {"output.mpg"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

namespace {

struct SoundCase {
    const char* label;
    const char* movie;
    QString reason;  // why the sound was dropped
};

// Prints only the label, as for HostileCase.
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.label;
}

// An AVI whose sound claims what no sound can be: the movie is converted, within the memory limit, without
// its sound and with a word saying so, instead of growing without end or dropping the sound unsaid.
class ConvkitHostileSound : public ::testing::TestWithParam<SoundCase> {
protected:
    // The folder is created before the ffmpeg check so that TearDownTestSuite always has one to
    // delete.
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        if (!haveFfmpeg()) return;
        const QString d = s_dir->path() + "/";
        const QStringList pictures{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25"};
        // 25 pictures at 25 per second make one second of video, the duration the test expects.
        const QStringList second{"-frames:v", "25", "-c:v", "mjpeg"};
        // A 1 Hz sound lasting 4000 seconds beside one second of pictures.
        makeMedia(d + "onehertz.avi", pictures + QStringList{"-f", "lavfi", "-i", "aevalsrc=sin(t):s=1:d=4000"} +
                                          second + QStringList{"-c:a", "pcm_s16le"});
        makeMedia(d + "pcm.avi", pictures + QStringList{"-f", "lavfi", "-i", "sine=sample_rate=11025:duration=1"} +
                                     second + QStringList{"-c:a", "pcm_u8"});
        // The sound's format record follows its stream header: channels at 2, sample rate at 4.
        const QByteArray avi = testenv::readFile(d + "pcm.avi");
        // Finds the first "strf" after the audio stream header; adding 8 skips its four-byte id
        // and four-byte length to reach the format record.
        const int format = avi.indexOf("strf", avi.indexOf("auds")) + 8;
        // Each patch works on a fresh copy, so the two files differ from pcm.avi in one field
        // each.
        testenv::writeFile(d + "nochannels.avi", QByteArray(avi).replace(format + 2, 2, le16(0)));
        testenv::writeFile(d + "fastsound.avi", QByteArray(avi).replace(format + 4, 4, le32(2147483647)));
    }
    static void TearDownTestSuite() { delete s_dir; }

    static QTemporaryDir* s_dir;
};
QTemporaryDir* ConvkitHostileSound::s_dir = nullptr;

TEST_P(ConvkitHostileSound, ConvertedWithoutItAndSaysWhy) {
    if (!haveFfmpeg()) GTEST_SKIP();
    const SoundCase& c = GetParam();
    Workspace ws;
    const QString movie = QString(c.movie) + ".avi";
    ASSERT_TRUE(QFile::copy(s_dir->path() + "/" + movie, ws.at(movie)));
    const RunResult r = shell(kLimit + tool("aviconv") + " " + movie, ws.work(), 60000);
    const QString out = QString::fromUtf8(r.output);
    // The movie must still convert, exit 0, even though its sound is refused.
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_TRUE(out.contains("aviconv: " + movie + ": sound dropped, the movie is converted without it: " +
                             c.reason))
        << r.output.toStdString();
    const QJsonObject info = probe(ws.at(QString(c.movie) + ".mpg"));
    EXPECT_FALSE(firstStream(info, "video").isEmpty());
    EXPECT_TRUE(firstStream(info, "audio").isEmpty());
    // About one second confirms the output follows the pictures and was not stretched to the
    // sound's claimed length.
    EXPECT_NEAR(info["format"].toObject()["duration"].toString().toDouble(), 1.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Movies, ConvkitHostileSound,
    ::testing::Values(SoundCase{"oneHertz", "onehertz", "sample rate 1 Hz is out of range (4000 to 768000 Hz)"},
                      SoundCase{"noChannels", "nochannels", "the sound has no channels"},
                      SoundCase{"absurdRate", "fastsound", "sample rate 2147483647 Hz is out of range"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// Time stamps that jump a day ahead in an otherwise sane movie: the picture before the jump is held for ten
// seconds at most, and the pictures after it follow on, instead of a day's worth of copies.
TEST(ConvkitHostileTiming, TimeStampGapHoldsAPictureTenSecondsAtMost) {
    if (!haveFfmpeg()) GTEST_SKIP();
    Workspace ws;
    // From picture 3 on, each time stamp is moved 86400 * 25 ticks of 1/25 s ahead, a day;
    // passthrough keeps ffmpeg from filling the gap itself.
    ASSERT_TRUE(makeMedia(ws.at("gap.mkv"), {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v",
                                             "5", "-vf", "setpts='if(gte(N,3),N+86400*25,N)/25/TB'",
                                             "-fps_mode", "passthrough", "-c:v", "mjpeg"}));
    const RunResult r = shell(kLimit + tool("aviconv") + " gap.mkv", ws.work(), 60000);
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    const int frames = countFrames(ws.at("gap.mpg"));
    EXPECT_GE(frames, 5);
    // Allows the five pictures plus ten seconds of held copies at 25 per second, 255 in all.
    EXPECT_LE(frames, 5 + 10 * 25);
}

}  // namespace

namespace {

// An 87-byte WAV file whose tag chunk claims 2 GB: the media library would allocate and clear all of it
// before finding the file too short. Run without an address-space limit, the tool must still stay small.
TEST(ConvkitHostileMemory, TagChunkClaimingGigabytesIsNotAllocated) {
    // Needs no ffmpeg, since the input is written from fixed bytes.
    Workspace ws;
    const QByteArray wav = QByteArray::fromHex(
        "524946460613000057415645666d74201000000001000200"
        "80bb000000770100020008004c4953541a000080494e464f"
        "495346540e0000004c61346676392e32372e310100000030"
        "320064617461c0c8c8c8f580808075");
    ASSERT_TRUE(testenv::writeFile(ws.at("tag.wav"), wav));
    const RunResult r = shell(tool("mp2decode") + " -A tag.wav temp.dec", ws.work(), 60000);
    // Exit 1 is the tool's refusal; a kill for memory would give another code.
    EXPECT_EQ(r.code, 1) << r.output.toStdString();
    rusage children{};
    // RUSAGE_CHILDREN reports the largest waited-for child of this test process, so any earlier
    // shell run here counts too.
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    // ru_maxrss is in kilobytes on Linux, so the bound is 512 MiB.
    EXPECT_LT(children.ru_maxrss, 512 * 1024) << "kB at the peak";
    EXPECT_FALSE(ws.exists("temp.dec"));
}

}  // namespace
