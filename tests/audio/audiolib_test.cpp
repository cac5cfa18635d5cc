// The decoding library as the editor meets it: loaded from the built application folder, fed with sound
// files the ffmpeg program makes, and with damaged, empty and foreign files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/audiolibrary.h"
#include "testenv.h"
#include "wavfixture.h"

namespace {

// The editor decodes in blocks of this size.
constexpr int kBlock = 20000;

// What one run of decodeAll gathered: the stream's format, every PCM byte read, the position after
// the last successful read, and how many reads failed.
struct Decoded {
    AudioLibInfo info{};
    QByteArray pcm;
    qint64 position = 0;
    int errors = 0;
};

// Runs the editor's decode loop over an open stream.
Decoded decodeAll(AudioLibrary& lib, AudioLibStream stream) {
    Decoded d;
    EXPECT_TRUE(lib.streamInfo(stream, &d.info));
    std::vector<char> block(kBlock);
    // The guard caps the loop at a million reads, so a stream that never turns inactive fails the
    // checks instead of hanging. A failed read is counted, and the loop goes on.
    for (int guard = 0; lib.isActive(stream) && guard < 1000000; ++guard) {
        const int n = lib.read(stream, block.data(), kBlock);
        if (n < 0) {
            ++d.errors;
            continue;
        }
        // Every successful read must hold whole sample frames, for example a multiple of 4 bytes
        // for 16-bit stereo.
        EXPECT_EQ(n % d.info.blockAlign, 0);
        d.pcm.append(block.data(), n);
        d.position = lib.position(stream);
    }
    return d;
}

// Reads 16-bit little-endian sample number index across the interleaved channels, so frame i of
// channel c is index i * channels + c.
qint16 sampleAt(const QByteArray& pcm, qint64 index) {
    return qFromLittleEndian<qint16>(pcm.constData() + 2 * index);
}

// Sign changes of one channel, skipping near-silence so that codec noise around zero does not count.
int zeroCrossings(const Decoded& d, int channel) {
    const qint64 frames = d.pcm.size() / d.info.blockAlign;
    int crossings = 0;
    int lastSign = 0;
    for (qint64 i = 0; i < frames; ++i) {
        const int v = sampleAt(d.pcm, i * d.info.channels + channel);
        // Samples within 300 of zero, about one percent of full scale, have no sign and leave
        // lastSign as it was. Noise near a crossing therefore adds no extra crossings.
        const int sign = v > 300 ? 1 : v < -300 ? -1 : 0;
        if (sign != 0 && lastSign != 0 && sign != lastSign) ++crossings;
        if (sign != 0) lastSign = sign;
    }
    return crossings;
}

// Returns the path even when ffmpeg fails. The failure shows as a failed expectation carrying
// ffmpeg's output, and the later open fails too.
QString ffmpegTone(const QString& dir, const QString& name, const QStringList& codec, int rate, int channels,
                   double seconds) {
    // Distinct tones per channel show that the channels are not swapped or mixed.
    const QString expr = channels == 1 ? QStringLiteral("0.5*sin(2*PI*440*t)")
                                       : QStringLiteral("0.5*sin(2*PI*440*t)|0.5*sin(2*PI*660*t)");
    const QString path = dir + "/" + name;
    // The lavfi source aevalsrc renders the expression at the given rate and duration. In the
    // stereo expression, "|" separates the two channels.
    QStringList args{"-v",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("aevalsrc=%1:s=%2:d=%3").arg(expr).arg(rate).arg(seconds)};
    // The codec options come before the output path, so ffmpeg applies them to that output.
    args << codec << path;
    QByteArray out;
    EXPECT_EQ(testenv::runProgram("ffmpeg", args, QString(), &out), 0) << out.toStdString();
    return path;
}

class AudioLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::haveProgram("ffmpeg"));
        // Loads the library from the built application folder. The ASSERTs stop the test at once
        // when ffmpeg or the library is missing.
        ASSERT_TRUE(m_lib.load(QDir(testenv::builtAppDir()).filePath(AudioLibrary::fileName())))
            << m_lib.errorString().toStdString();
        // The context starts at 44100 Hz; the tracker test calls init again for other rates.
        ASSERT_TRUE(m_lib.init(44100));
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Declared before m_lib, so m_lib is destroyed before the temporary folder and its files are
    // removed.
    QTemporaryDir m_dir;
    AudioLibrary m_lib;
};

TEST_F(AudioLibTest, ReportsVersionTwoPointTwoFromTheInstalledFile) {
    EXPECT_EQ(m_lib.version(), 0x00020002u);
    EXPECT_EQ(m_lib.version(), AudioLibrary::kExpectedVersion);
}

TEST_F(AudioLibTest, LoadingFailsForMissingOrForeignFiles) {
    ASSERT_TRUE(testenv::writeFile(file("fake.so"), "not a library"));
    // A fresh AudioLibrary for each path. After a failed load every call must fail quietly:
    // version 0, init false, and a zero stream handle.
    for (const QString& path : {file("missing.so"), file("fake.so")}) {
        AudioLibrary other;
        EXPECT_FALSE(other.load(path)) << path.toStdString();
        EXPECT_FALSE(other.isLoaded());
        EXPECT_FALSE(other.errorString().isEmpty());
        EXPECT_EQ(other.version(), 0u);
        EXPECT_FALSE(other.init(44100));
        EXPECT_EQ(other.openStream(file("x.wav")), 0u);
    }
}

TEST_F(AudioLibTest, DecodesEachFormatAtTheSourcesRateAndChannels) {
    const double seconds = 1.5;
    const struct {
        const char* name;
        QStringList codec;
        int rate;
        // frameSlack counts sample frames. 1152 is the sample count of one MPEG-1 Layer III frame,
        // the padding an MP3 encoder may add.
        int channels;
        int frameSlack;  // lossy codecs may pad to a whole codec frame
    } cases[] = {
        {"mono22.wav", {"-c:a", "pcm_s16le"}, 22050, 1, 0},
        {"stereo44.wav", {"-c:a", "pcm_s16le"}, 44100, 2, 0},
        {"mono44.aiff", {"-c:a", "pcm_s16be"}, 44100, 1, 0},
        {"stereo22.aiff", {"-c:a", "pcm_s16be"}, 22050, 2, 0},
        {"stereo44.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 44100, 2, 1152},
        {"mono22.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, 22050, 1, 1152},
        {"stereo44.ogg", {"-c:a", "libvorbis", "-q:a", "4"}, 44100, 2, 0},
        {"mono22.ogg", {"-c:a", "libvorbis", "-q:a", "4"}, 22050, 1, 0},
    };
    const double tones[] = {440, 660};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = ffmpegTone(m_dir.path(), c.name, c.codec, c.rate, c.channels, seconds);
        const AudioLibStream stream = m_lib.openStream(path);
        ASSERT_NE(stream, 0u) << m_lib.errorText().toStdString();
        const Decoded d = decodeAll(m_lib, stream);
        EXPECT_EQ(d.errors, 0);
        EXPECT_EQ(d.info.rate, c.rate);
        EXPECT_EQ(d.info.channels, c.channels);
        EXPECT_EQ(d.info.bits, 16);
        EXPECT_EQ(d.info.blockAlign, 2 * c.channels);
        // position counts bytes, so after the whole decode it equals the PCM size.
        EXPECT_EQ(d.position, d.pcm.size());
        // Example: 1.5 s at 22050 Hz is 33075 frames; at 44100 Hz it is 66150.
        const qint64 expected = std::llround(seconds * c.rate);
        EXPECT_NEAR(d.pcm.size() / d.info.blockAlign, expected, c.frameSlack);
        // streamLength is in bytes too. The rate / 10 tolerance allows a tenth of a second, 4410
        // frames at 44100 Hz.
        EXPECT_NEAR(m_lib.streamLength(stream) / d.info.blockAlign, expected,
                    c.rate / 10);  // the container's duration may count codec padding
        for (int ch = 0; ch < c.channels; ++ch) {
            // Two crossings per cycle: 440 Hz for 1.5 s gives 1320 within 26.4, and the 660 Hz
            // second channel gives 1980. Swapped or mixed channels fail.
            const double want = 2 * tones[ch] * seconds;
            EXPECT_NEAR(zeroCrossings(d, ch), want, want * 0.02) << "channel " << ch;
        }
        EXPECT_TRUE(m_lib.freeStream(stream));
    }
}

TEST_F(AudioLibTest, RewindGivesTheSameDataAgain) {
    const QString path =
        ffmpegTone(m_dir.path(), "r.mp3", {"-c:a", "libmp3lame", "-b:a", "96k"}, 44100, 2, 0.7);
    const AudioLibStream stream = m_lib.openStream(path);
    ASSERT_NE(stream, 0u);
    const Decoded first = decodeAll(m_lib, stream);
    EXPECT_FALSE(m_lib.isActive(stream));
    // At the end a read gives 0 bytes, not the -1 of an error.
    EXPECT_EQ(m_lib.read(stream, std::vector<char>(kBlock).data(), kBlock), 0);  // at the end: no bytes
    // The rewind decodes the file it opened, not what its name holds by now: a FIFO put in its place
    // would hold the caller, another file would give other sound.
    ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(m_lib.rewind(stream));
    EXPECT_EQ(m_lib.position(stream), 0);
    EXPECT_TRUE(m_lib.isActive(stream));
    const Decoded second = decodeAll(m_lib, stream);
    EXPECT_GT(first.pcm.size(), 0);
    // Byte for byte the same, so the rewind decodes the original file from its start.
    EXPECT_EQ(first.pcm, second.pcm);
}

TEST_F(AudioLibTest, OddBlockSizesReturnWholeSampleFrames) {
    const QString path = ffmpegTone(m_dir.path(), "o.wav", {"-c:a", "pcm_s16le"}, 22050, 2, 0.3);
    const AudioLibStream stream = m_lib.openStream(path);
    ASSERT_NE(stream, 0u);
    // 4099 bytes is no multiple of the 4-byte stereo frame, so each read must round down, here to
    // 4096.
    char block[4099];
    QByteArray all;
    while (m_lib.isActive(stream)) {
        const int n = m_lib.read(stream, block, sizeof block);
        ASSERT_GE(n, 0);
        ASSERT_EQ(n % 4, 0);
        all.append(block, n);
    }
    // PCM has no codec padding: 0.3 s at 22050 Hz is exactly 6615 frames, or 26460 bytes.
    EXPECT_EQ(all.size(), std::llround(0.3 * 22050) * 4);
    // Less than one sample frame cannot make progress: refused rather than looping forever.
    ASSERT_TRUE(m_lib.rewind(stream));
    // 3 bytes is less than one 4-byte frame.
    EXPECT_EQ(m_lib.read(stream, block, 3), -1);
    EXPECT_EQ(m_lib.errorCode(), AUDIOLIB_ERROR_ARGUMENT);
}

TEST_F(AudioLibTest, RefusesFilesWithoutDecodableSound) {
    QByteArray noise(6000, '\0');
    // A deterministic byte pattern, the same on every run, in no sound format.
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    ASSERT_TRUE(testenv::writeFile(file("empty.mp3"), QByteArray()));
    ASSERT_TRUE(testenv::writeFile(file("text.ogg"), "This is a letter, not a song.\n"));
    ASSERT_TRUE(testenv::writeFile(file("noise.mp3"), noise));
    // The explicit length keeps the embedded NULs. The file stops right after the "fmt " chunk
    // name, with no format data.
    ASSERT_TRUE(testenv::writeFile(file("badwav.wav"), QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)));
    QByteArray out;
    // A real file of another kind: a one-frame 16x16 red PNG from ffmpeg's color source.
    ASSERT_EQ(testenv::runProgram("ffmpeg",
                                  {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=16x16",
                                   "-frames:v", "1", file("picture.png")},
                                  QString(), &out),
              0)
        << out.toStdString();
    // A folder with a sound file's name must fail at open, like a missing file.
    ASSERT_TRUE(QDir().mkpath(file("folder.mp3")));
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"missing.mp3", AUDIOLIB_ERROR_FILE_OPEN},
        {"folder.mp3", AUDIOLIB_ERROR_FILE_OPEN},
        {"empty.mp3", AUDIOLIB_ERROR_FORMAT},
        {"text.ogg", AUDIOLIB_ERROR_FORMAT},
        {"picture.png", AUDIOLIB_ERROR_FORMAT},
        {"badwav.wav", AUDIOLIB_ERROR_FORMAT},
        {"noise.mp3", 0},  // refused with whichever code fits the first thing that fails
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_lib.openStream(file(c.name)), 0u);
        if (c.code != 0)
            EXPECT_EQ(m_lib.errorCode(), c.code);
        else
            EXPECT_NE(m_lib.errorCode(), AUDIOLIB_OK);
        // Whatever the failure, the error text names the file.
        EXPECT_TRUE(m_lib.errorText().contains(c.name)) << m_lib.errorText().toStdString();
    }
}

// Sound slower than the suite plays or converts is refused at open, whatever holds it, with its rate; the
// lowest rate and 8 kHz telephone sound decode at their own rate.
TEST_F(AudioLibTest, RatesBelowTheLowestAreRefusedAtOpen) {
    // Each file holds few samples: 1 Hz for 30 s is 30 samples, and 10 Hz for 7.3 s is 73.
    const struct {
        const char* name;
        QStringList codec;
        int rate;
        double seconds;
        bool opens;
    } cases[] = {
        {"onehertz.aiff", {"-c:a", "pcm_s16be"}, 1, 30, false},
        {"tenhertz.wav", {"-c:a", "pcm_s16le"}, 10, 7.3, false},
        {"justbelow.wav", {"-c:a", "pcm_u8"}, 3999, 0.31, false},
        {"lowest.aiff", {"-c:a", "pcm_s16be"}, 4000, 0.31, true},
        {"telephone.wav", {"-c:a", "pcm_mulaw"}, 8000, 0.4137, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioLibStream stream =
            m_lib.openStream(ffmpegTone(m_dir.path(), c.name, c.codec, c.rate, 1, c.seconds));
        if (!c.opens) {
            EXPECT_EQ(stream, 0u);
            EXPECT_EQ(m_lib.errorCode(), AUDIOLIB_ERROR_FORMAT);
            // Only the end of the text is fixed, so any prefix is allowed. The refusal names the
            // file and its actual rate.
            EXPECT_TRUE(m_lib.errorText().endsWith(
                QString("%1: sample rate %2 Hz is below the lowest of 4000 Hz").arg(c.name).arg(c.rate)))
                << m_lib.errorText().toStdString();
            continue;
        }
        ASSERT_NE(stream, 0u);
        const Decoded d = decodeAll(m_lib, stream);
        EXPECT_EQ(d.info.rate, c.rate);
        // Two bytes a frame: 4000 Hz for 0.31 s gives 1240 frames, and 8000 Hz for 0.4137 s gives
        // about 3310, each within one.
        EXPECT_NEAR(d.pcm.size() / 2, c.rate * c.seconds, 1);
        m_lib.freeStream(stream);
    }
}

TEST_F(AudioLibTest, DamagedFilesGiveWhatTheyHoldWithoutFailing) {
    const double seconds = 2.0;
    const QString mp3 =
        ffmpegTone(m_dir.path(), "src.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 44100, 2, seconds);
    const QString wav = ffmpegTone(m_dir.path(), "src.wav", {"-c:a", "pcm_s16le"}, 44100, 1, seconds);
    const QByteArray mp3Bytes = testenv::readFile(mp3);
    const QByteArray wavBytes = testenv::readFile(wav);
    // The file must be large enough that the cut and the overwritten band below fall inside the
    // audio.
    ASSERT_GT(mp3Bytes.size(), 10000);

    QByteArray holed = mp3Bytes;
    // Overwrites the bytes from 30 to 40 percent of the file with a pattern, a tenth of it in all.
    for (int i = holed.size() * 3 / 10; i < holed.size() * 4 / 10; ++i) holed[i] = static_cast<char>(i * 31);
    // The last 20002 bytes of the source WAV: 10001 mono 16-bit samples with no header.
    const QByteArray samples = wavBytes.right(2 * 10001);

    // 2 s at 44100 Hz is 88200 frames. The bounds below are fractions of it, for example 35280 to
    // 52920 for half.mp3.
    const qint64 whole = std::llround(seconds * 44100);
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 minFrames;
        qint64 maxFrames;
    } cases[] = {
        {"half.mp3", mp3Bytes.left(mp3Bytes.size() / 2), whole * 4 / 10, whole * 6 / 10},
        {"holed.mp3", holed, whole / 2, whole + 1152},
        // The header promises more than there is; the demuxer may drop the last partial packet.
        {"cut.wav", wavfixture::header(44100, 1, 16, 2 * 44100) + samples, 10001 - 1024, 10001},
        // Sizes left at 0, as in a working file whose decode never finished: the data is still there.
        {"unfinished.wav", wavfixture::header(44100, 1, 16, 0) + samples, 10001 - 1024, 10001},
        {"headeronly.wav", wavfixture::header(44100, 1, 16, 0), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testenv::writeFile(file(c.name), c.bytes));
        const AudioLibStream stream = m_lib.openStream(file(c.name));
        ASSERT_NE(stream, 0u) << m_lib.errorText().toStdString();
        const Decoded d = decodeAll(m_lib, stream);
        const qint64 frames = d.pcm.size() / d.info.blockAlign;
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        // Each damaged file must reach its end rather than stop at the guard in decodeAll.
        EXPECT_FALSE(m_lib.isActive(stream));
    }
}

TEST_F(AudioLibTest, StaleHandlesAreRefused) {
    const QString path = ffmpegTone(m_dir.path(), "s.wav", {"-c:a", "pcm_s16le"}, 22050, 1, 0.1);
    const AudioLibStream stream = m_lib.openStream(path);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(m_lib.freeStream(stream));
    char block[64];
    AudioLibInfo info{};
    // A second free is refused with the handle error.
    EXPECT_FALSE(m_lib.freeStream(stream));
    EXPECT_EQ(m_lib.errorCode(), AUDIOLIB_ERROR_HANDLE);
    EXPECT_EQ(m_lib.read(stream, block, sizeof block), -1);
    EXPECT_FALSE(m_lib.streamInfo(stream, &info));
    EXPECT_FALSE(m_lib.isActive(stream));
    // Handle 0, which a failed open returns, is refused as well.
    EXPECT_EQ(m_lib.read(0, block, sizeof block), -1);
    // A new stream gets a new handle, so the old one cannot reach it.
    const AudioLibStream next = m_lib.openStream(path);
    EXPECT_NE(next, 0u);
    EXPECT_NE(next, stream);
    // Freeing the context frees its streams; calls after it fail quietly.
    m_lib.free();
    EXPECT_EQ(m_lib.read(next, block, sizeof block), -1);
    // After free the error names the missing context, not a bad handle.
    EXPECT_EQ(m_lib.errorCode(), AUDIOLIB_ERROR_NO_CONTEXT);
}

// A four-channel tracker module: one looped square-wave sample played at row 0, the song ending at row 16.
QByteArray tinyModule() {
    // A 20-byte song title, "tiny", padded with NULs.
    QByteArray mod(20, '\0');
    mod.replace(0, 4, "tiny");
    const int sampleWords = 32;
    // 31 sample headers of 30 bytes each. Sample 0 is 32 words (64 bytes) at volume 64, looped
    // from word 0 over its whole length. The others are empty, with loop length 1.
    for (int s = 0; s < 31; ++s) {
        QByteArray header(30, '\0');
        if (s == 0) {
            qToBigEndian<quint16>(sampleWords, header.data() + 22);
            header[25] = 64;  // full volume
            qToBigEndian<quint16>(0, header.data() + 26);
            qToBigEndian<quint16>(sampleWords, header.data() + 28);
        } else {
            qToBigEndian<quint16>(1, header.data() + 28);
        }
        mod += header;
    }
    // These two bytes follow 20 + 31 * 30 = 950 bytes of title and headers.
    mod += char(1);    // song length: one order
    mod += char(127);  // restart position
    // The 128-entry order table is all zero, so the single order plays pattern 0.
    mod += QByteArray(128, '\0');
    // 950 + 2 + 128 puts this tag at byte 1080.
    mod += "M.K.";
    // One pattern: 64 rows of 4 channels at 4 bytes a cell, 1024 bytes.
    QByteArray pattern(64 * 4 * 4, '\0');
    auto cell = [&](int row, int channel) { return pattern.data() + (row * 4 + channel) * 4; };
    const int period = 428;
    char* note = cell(0, 0);
    // Sample number 1 is split over the high nibbles of bytes 0 and 2. Period 428 (0x1AC) goes in
    // the low nibble of byte 0 and in byte 1. The cell holds 0x01, 0xAC, 0x10.
    note[0] = static_cast<char>((1 & 0xF0) | (period >> 8));
    note[1] = static_cast<char>(period & 0xFF);
    note[2] = static_cast<char>((1 & 0x0F) << 4);
    cell(15, 1)[2] = 0x0D;  // pattern break: the song ends after 16 rows
    mod += pattern;
    // The sample data: 32 bytes at +100 then 32 at -100, one looped square-wave cycle.
    for (int i = 0; i < sampleWords * 2; ++i) mod += static_cast<char>(i < sampleWords ? 100 : -100);
    return mod;
}

TEST_F(AudioLibTest, TrackerModulesRenderAtTheContextsRate) {
    ASSERT_TRUE(testenv::writeFile(file("tiny.mod"), tinyModule()));
    // init runs again for each rate, and the module must render at that rate.
    for (int rate : {44100, 22050}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(m_lib.init(rate));
        const AudioLibStream stream = m_lib.openStream(file("tiny.mod"));
        ASSERT_NE(stream, 0u) << m_lib.errorText().toStdString();
        const Decoded d = decodeAll(m_lib, stream);
        EXPECT_EQ(d.info.rate, rate);
        EXPECT_EQ(d.info.channels, 2);
        // 16 rows at speed 6 and tempo 125 last 1.92 s.
        EXPECT_NEAR(double(d.pcm.size()) / d.info.blockAlign / rate, 1.92, 0.15);
        // More than 100 crossings in the first channel shows that the square wave was played, not
        // silence.
        EXPECT_GT(zeroCrossings(d, 0), 100);
    }
}

}  // namespace
