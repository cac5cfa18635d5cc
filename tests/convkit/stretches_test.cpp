// MPEG video decoded in stretches on several workers: the coded-picture splitter and stretch builder on
// crafted streams, and mpvdecode's pictures against ffmpeg's own decoding, byte for byte, for streams that
// split and for streams that must be decoded from the start after all.
#include <QFile>
#include <functional>

#include "common/ckmpegvideo.h"
#include "convkit_testkit.h"

using namespace convkit;
using namespace convkit_test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes startCode(uint8_t code, const Bytes& payload) {
    Bytes b(4 + payload.size());
    b[2] = 1;
    b[3] = code;
    std::copy(payload.begin(), payload.end(), b.begin() + 4);
    return b;
}
// 176x144 at 25 pictures a second; `rate` lands in the bit rate field, which decoding ignores.
Bytes sequenceHeader(uint8_t rate = 0x10) {
    return startCode(0xb3, {0x0b, 0x00, 0x90, 0x13, rate, 0x00, 0x20, 0x00});
}
Bytes group() {
    return startCode(0xb8, {0x00, 0x08, 0x00, 0x00});
}
Bytes picture(int type) {
    return startCode(0x00, {0x00, static_cast<uint8_t>(type << 3), 0xff, 0xf8});
}
Bytes extension(int id, uint8_t third) {
    return startCode(0xb5, {static_cast<uint8_t>(id << 4 | 1), 0x11, third, 0x80});
}
Bytes slice() {
    return startCode(0x01, {0x12, 0x34, 0x56, 0x78, 0x9a});
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// A frame picture: MPEG-2's picture coding extension with the structure bits 3.
Bytes framePicture(int type) {
    return cat({picture(type), extension(8, 0x03), slice(), slice()});
}

std::vector<CodedPicturePtr> split(const Bytes& stream, size_t chunk, bool* splittable = nullptr) {
    PictureSplitter splitter;
    std::vector<CodedPicturePtr> out;
    for (size_t at = 0; at < stream.size(); at += chunk)
        splitter.feed(stream.data() + at, std::min(chunk, stream.size() - at), out);
    splitter.finish(out);
    if (splittable) *splittable = splitter.splittable();
    return out;
}

TEST(ConvkitPictureSplitter, CutsBeforeEachPictureAndItsHeadersHoweverTheBytesArrive) {
    const Bytes stream = cat({sequenceHeader(), group(), framePicture(1), framePicture(2), framePicture(3),
                              sequenceHeader(), group(), framePicture(1), startCode(0xb7, {})});
    for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(7), stream.size()}) {
        bool splittable = false;
        const auto pictures = split(stream, chunk, &splittable);
        ASSERT_EQ(pictures.size(), 4u) << chunk;
        EXPECT_TRUE(splittable) << chunk;
        Bytes joined;
        for (const auto& p : pictures) joined.insert(joined.end(), p->bytes.begin(), p->bytes.end());
        EXPECT_EQ(joined, stream) << "no byte lost or repeated, chunk " << chunk;
        const CodedPicture::Type types[] = {CodedPicture::Intra, CodedPicture::Predicted,
                                            CodedPicture::Bidirectional, CodedPicture::Intra};
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(pictures[i]->type, types[i]) << chunk << " " << i;
        EXPECT_TRUE(pictures[0]->startsWithSequenceHeader);
        EXPECT_FALSE(pictures[1]->startsWithSequenceHeader);
        EXPECT_TRUE(pictures[3]->startsWithSequenceHeader);
    }
}

TEST(ConvkitPictureSplitter, TellsStreamsThatADecoderMustReadFromTheStart) {
    struct Case {
        const char* label;
        Bytes tail;  // after a first intra picture with its sequence header
        bool splittable;
    } cases[] = {
        {"sameHeaderAgain", cat({sequenceHeader(), group(), framePicture(1)}), true},
        {"mpeg1PictureWithoutExtension", cat({picture(2), slice()}), true},
        {"otherSequenceHeader", cat({sequenceHeader(0x20), group(), framePicture(1)}), false},
        {"topFieldPicture", cat({picture(2), extension(8, 0x01), slice()}), false},
        {"bottomFieldPicture", cat({picture(2), extension(8, 0x02), slice()}), false},
        {"quantiserMatrixExtension", cat({picture(2), extension(8, 0x03), extension(3, 0), slice()}), false},
        {"dcOnlyPicture", cat({picture(4), slice()}), false},
        {"pictureTypeZero", cat({picture(0), slice()}), false},
        {"cutPictureHeader", startCode(0x00, {0x00}), false},
        {"headersOnlyAtTheEnd", cat({sequenceHeader(0x20), group()}), true},  // no picture: nothing decodes
    };
    for (const Case& c : cases) {
        bool splittable = !c.splittable;
        split(cat({sequenceHeader(), group(), framePicture(1), c.tail}), 3, &splittable);
        EXPECT_EQ(splittable, c.splittable) << c.label;
    }
}

TEST(ConvkitPictureSplitter, ByteSoupWithoutStartCodesIsHeldAsOnePendingPicture) {
    PictureSplitter splitter;
    std::vector<CodedPicturePtr> out;
    const Bytes noise(100000, 0x47);
    splitter.feed(noise.data(), noise.size(), out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(splitter.pendingBytes(), noise.size());
}

// Stretches start at an intra picture once they hold enough pictures; each carries the references of the
// stretch before from its last intra picture on, behind a sequence header.
TEST(ConvkitStretchBuilder, StretchesStartAtIntraPicturesWithTheReferencesBefore) {
    // Coding order: I P B B P | I B B P (too short to end) I B P | I P
    const char* types = "IPBBPIBBPIBPIP";
    std::vector<CodedPicturePtr> pictures;
    for (const char* t = types; *t; ++t) {
        auto p = std::make_shared<CodedPicture>();
        p->type = *t == 'I'   ? CodedPicture::Intra
                  : *t == 'P' ? CodedPicture::Predicted
                              : CodedPicture::Bidirectional;
        p->startsWithSequenceHeader = t == types;  // only the first carries one
        p->bytes = {static_cast<uint8_t>(t - types)};
        pictures.push_back(std::move(p));
    }
    const Bytes header{0xb3};
    StretchBuilder builder(5, 1 << 20);
    std::vector<Stretch> stretches;
    Stretch done;
    for (const auto& p : pictures)
        if (builder.add(p, header, done)) stretches.push_back(std::move(done));
    if (builder.finish(header, done)) stretches.push_back(std::move(done));
    EXPECT_FALSE(builder.overgrown());

    auto ids = [](const std::vector<CodedPicturePtr>& list) {
        std::vector<int> v;
        for (const auto& p : list) v.push_back(p->bytes.back());
        return v;
    };
    ASSERT_EQ(stretches.size(), 3u);
    EXPECT_EQ(stretches[0].first, 0);
    EXPECT_EQ(ids(stretches[0].pictures), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(stretches[0].warmup.empty());
    EXPECT_EQ(stretches[1].first, 5);
    EXPECT_EQ(ids(stretches[1].pictures), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(ids(stretches[1].warmup), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(stretches[2].first, 12);
    EXPECT_EQ(ids(stretches[2].pictures), (std::vector<int>{12, 13}));
    EXPECT_EQ(ids(stretches[2].warmup), (std::vector<int>{9, 11})) << "from the last intra picture on";
    // A warm-up that starts without a sequence header gets one in front.
    EXPECT_EQ(stretches[1].warmup.front()->bytes, Bytes{0});
    EXPECT_EQ(stretches[2].warmup.front()->bytes, (Bytes{0xb3, 9}));
    EXPECT_TRUE(stretches[2].warmup.front()->startsWithSequenceHeader);
}

TEST(ConvkitStretchBuilder, AStretchWithoutIntraPicturesToEndItOvergrows) {
    StretchBuilder builder(2, 1000);
    Stretch done;
    auto p = std::make_shared<CodedPicture>();
    p->type = CodedPicture::Predicted;
    p->bytes.assign(300, 0x55);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(builder.add(p, {}, done));
    EXPECT_FALSE(builder.overgrown());
    builder.add(p, {}, done);
    EXPECT_TRUE(builder.overgrown());
}

// Elementary-stream surgery for the movie cases: offsets of every sequence header.
QList<int> sequenceHeaders(const QByteArray& es) {
    QList<int> at;
    for (int i = es.indexOf(QByteArray("\0\0\1\xb3", 4)); i >= 0;
         i = es.indexOf(QByteArray("\0\0\1\xb3", 4), i + 4))
        at << i;
    return at;
}

// Only the first sequence header stays: later groups of pictures start without one.
QByteArray headerOnlyOnce(const QByteArray& es) {
    QByteArray out = es;
    const QList<int> at = sequenceHeaders(es);
    for (int k = at.size() - 1; k >= 1; --k) {
        const int end = es.indexOf(QByteArray("\0\0\1\xb8", 4), at[k]);
        out.remove(at[k], end - at[k]);
    }
    return out;
}

// The stream from its third sequence header on: the first group's leading B pictures lost their reference.
QByteArray cutInsideOpenGroup(const QByteArray& es) {
    return es.mid(sequenceHeaders(es).value(2));
}

// From the sixth sequence header on, a different bit rate field: decoding is unchanged, but a decoder
// cannot know that, so the stream is decoded from the start after stretches were written.
QByteArray headerChangesMidway(const QByteArray& es) {
    QByteArray out = es;
    const QList<int> at = sequenceHeaders(es);
    for (int k = 5; k < at.size(); ++k) out[at[k] + 8] = char(out[at[k] + 8] ^ 0x40);
    return out;
}

struct StreamCase {
    const char* label;
    QStringList codec;                                   // encoder options and container
    std::function<QByteArray(const QByteArray&)> craft;  // applied to an elementary stream; null: as made
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.label;
}

class ConvkitStretchDecode : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ConvkitStretchDecode, EveryPlaneIsFfmpegsOwnDecodingAndNothingMore) {
    if (!haveFfmpeg()) GTEST_SKIP();
    const StreamCase& c = GetParam();
    Workspace ws;
    const bool elementary = bool(c.craft);
    const QString movie = elementary ? "movie.m2v" : "movie.mpg";
    // Six seconds, odd sizes: several stretches on any number of workers.
    ASSERT_TRUE(makeMedia(ws.at(movie), lavfiInputs("177x143", "25", 6, !elementary) + c.codec));
    if (elementary) {
        ASSERT_TRUE(testenv::writeFile(ws.at(movie), c.craft(testenv::readFile(ws.at(movie)))));
    }

    const RunResult r = shell(tool("mpvdecode") + " -b " + quoted(movie) + " -f -o0 f%d", ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    ASSERT_TRUE(makeMedia(ws.at("ref.yuv"), {"-i", ws.at(movie), "-fps_mode", "passthrough", "-f", "rawvideo",
                                             "-pix_fmt", "yuv420p"}));
    const QByteArray ref = testenv::readFile(ws.at("ref.yuv"));
    const int ySize = 177 * 143, cSize = 89 * 72, frameBytes = ySize + 2 * cSize;
    ASSERT_GT(ref.size(), 0);
    ASSERT_EQ(ref.size() % frameBytes, 0);
    const int frames = ref.size() / frameBytes;
    EXPECT_TRUE(r.output.contains(QByteArray::number(frames) + " frames")) << r.output.toStdString();
    int differing = 0;
    for (int n = 0; n < frames; ++n) {
        const QByteArray planes = testenv::readFile(ws.at(QString("f%1.Y").arg(n))) +
                                  testenv::readFile(ws.at(QString("f%1.U").arg(n))) +
                                  testenv::readFile(ws.at(QString("f%1.V").arg(n)));
        if (planes != ref.mid(n * frameBytes, frameBytes) && differing++ < 3) {
            ADD_FAILURE() << "frame " << n;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(ws.exists(QString("f%1.Y").arg(frames)));
    EXPECT_EQ(QDir(ws.work()).entryList({"f*.Y"}, QDir::Files).size(), frames);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ConvkitStretchDecode,
    ::testing::Values(StreamCase{"mpeg2OpenGroupsWithBPictures",
                                 {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-f", "mpeg2video"},
                                 [](const QByteArray& es) { return es; }},
                      StreamCase{"mpeg1SystemStreamWithSound",
                                 {"-c:v", "mpeg1video", "-g", "9", "-bf", "3", "-c:a", "mp2", "-f", "mpeg"},
                                 nullptr},
                      StreamCase{"mpeg2ProgramStreamClosedGroups",
                                 {"-c:v", "mpeg2video", "-flags", "+cgop", "-sc_threshold", "1000000000",
                                  "-g", "15", "-bf", "2", "-c:a", "mp2", "-f", "vob"},
                                 nullptr},
                      StreamCase{"mpeg2NoBPictures",
                                 {"-c:v", "mpeg2video", "-g", "10", "-bf", "0", "-f", "mpeg2video"},
                                 [](const QByteArray& es) { return es; }},
                      StreamCase{"mpeg2GroupsLongerThanAStretch",
                                 {"-c:v", "mpeg2video", "-g", "70", "-bf", "2", "-f", "mpeg2video"},
                                 [](const QByteArray& es) { return es; }},
                      StreamCase{"mpeg2SequenceHeaderOnlyAtTheStart",
                                 {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-f", "mpeg2video"},
                                 headerOnlyOnce},
                      StreamCase{"mpeg1CutInsideAnOpenGroup",
                                 {"-c:v", "mpeg1video", "-g", "12", "-bf", "2", "-f", "mpeg1video"},
                                 cutInsideOpenGroup},
                      StreamCase{"mpeg2SequenceHeaderChangesMidway",
                                 {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-f", "mpeg2video"},
                                 headerChangesMidway}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
