// The MP3 encoder control: real LAME encodes of WAV files made here, checked with ffprobe; failures come
// back through the finish signal, on the main thread, after Encode has returned.
#include "platform/audio/mp3enc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <cmath>

#include "testenv.h"
#include "wavfixture.h"

namespace {

// An upper bound on the wait for one finish signal, well past the few seconds of audio each test
// encodes.
constexpr int kFinishWaitMs = 60000;

// A sine tone as a PCM WAV file of the given layout.
QByteArray toneWav(int rate, int channels, int bits, double seconds) {
    // For example, 1.3 s at 44100 Hz gives lround(57330.0) = 57330 frames, each with one sample
    // per channel.
    const int frames = static_cast<int>(std::lround(seconds * rate));
    QByteArray data;
    data.reserve(frames * channels * bits / 8);
    for (int i = 0; i < frames; ++i) {
        // A 440 Hz tone at half of full scale, so v stays within -0.5 to 0.5.
        const double v = 0.5 * std::sin(2 * M_PI * 440 * i / rate);
        for (int ch = 0; ch < channels; ++ch) {
            if (bits == 8) {
                // 8-bit WAV samples are unsigned with 128 as the middle, so the tone spans about
                // 65 to 192.
                data += static_cast<char>(std::lround(128 + 127 * v));
            } else {
                char s[2];
                qToLittleEndian<qint16>(static_cast<qint16>(std::lround(32767 * v)), s);
                data.append(s, 2);
            }
        }
    }
    // The header's data size counts bytes, not frames.
    return wavfixture::header(rate, channels, bits, data.size()) + data;
}

struct Probe {
    QString codec;
    int rate = 0;
    int channels = 0;
    qint64 bitRate = 0;
    double duration = 0;
};

// ffprobe prints one key=value line for each requested stream and format entry. Keys that do not
// appear leave the defaults of 0 or empty, and values that do not parse as numbers also become 0.
Probe probe(const QString& path) {
    QByteArray out;
    const int rc = testenv::runProgram(
        "ffprobe",
        {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels,bit_rate:format=duration",
         "-of", "default=noprint_wrappers=1", path},
        QString(), &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    Probe p;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> kv = line.trimmed().split('=');
        // Skips blank lines and any line whose value contains another '='.
        if (kv.size() != 2) continue;
        if (kv[0] == "codec_name") p.codec = QString::fromUtf8(kv[1]);
        if (kv[0] == "sample_rate") p.rate = kv[1].toInt();
        if (kv[0] == "channels") p.channels = kv[1].toInt();
        if (kv[0] == "bit_rate") p.bitRate = kv[1].toLongLong();
        if (kv[0] == "duration") p.duration = kv[1].toDouble();
    }
    return p;
}

// count records every finish, so a second signal for one encode shows up as 2.
struct Finish {
    Mp3Enc::Status status = Mp3Enc::Status::Ok;
    QString message;
    bool onMainThread = false;
    bool afterEncodeReturned = false;
    int count = 0;
};

// Starts an encode and waits for its one finish.
Finish encodeAndWait(Mp3Enc& enc, const QString& wav, const QString& mp3) {
    Finish f;
    bool returned = false;
    // The connection lives only as long as this object, so a finish after the return cannot write
    // into the dead locals f and returned.
    QObject context;
    QObject::connect(&enc, &Mp3Enc::EncodeFinished, &context, [&](Mp3Enc::Status s, const QString& m) {
        f.status = s;
        f.message = m;
        f.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        // Still false if the finish was emitted from inside Encode itself.
        f.afterEncodeReturned = returned;
        ++f.count;
    });
    QSignalSpy spy(&enc, &Mp3Enc::EncodeFinished);
    // Encode only reports whether the encode started; its outcome arrives through the finish
    // signal.
    EXPECT_TRUE(enc.Encode(wav, mp3));
    returned = true;
    EXPECT_TRUE(spy.wait(kFinishWaitMs));
    // Runs pending events once more, so a second queued finish would be counted here.
    QCoreApplication::processEvents();  // a second finish would show here
    return f;
}

class Mp3EncTest : public ::testing::Test {
protected:
    // Every test reads its output back with ffprobe, so without it the test fails here.
    void SetUp() override { ASSERT_TRUE(testenv::haveProgram("ffprobe")); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// A new encoder reports 128 kbps and 44100 Hz, and a 1 s stereo encode with no setters called
// comes out at exactly 128000 bit/s and 44100 Hz.
TEST_F(Mp3EncTest, DefaultsAreTheUsualMp3Settings) {
    Mp3Enc enc;
    EXPECT_EQ(enc.Bitrate(), 128);
    EXPECT_EQ(enc.SampleRate(), 44100);
    const double seconds = 1.0;
    ASSERT_TRUE(testenv::writeFile(file("in.wav"), toneWav(44100, 2, 16, seconds)));
    const Finish f = encodeAndWait(enc, file("in.wav"), file("out.mp3"));
    EXPECT_EQ(f.status, Mp3Enc::Status::Ok) << f.message.toStdString();
    const Probe p = probe(file("out.mp3"));
    EXPECT_EQ(p.bitRate, 128000);
    EXPECT_EQ(p.rate, 44100);
}

TEST_F(Mp3EncTest, EncodesAtTheChosenRatesWithTheSourcesLength) {
    const struct {
        const char* name;
        int inRate, channels, bits;
        int bitrate, sampleRate;
        double seconds;
    } cases[] = {
        {"stereo16", 44100, 2, 16, 128, 44100, 1.3},
        {"mono16", 44100, 1, 16, 56, 44100, 0.8},
        {"stereo16-256", 44100, 2, 16, 256, 44100, 1.0},
        {"mono8-recorder", 44100, 1, 8, 96, 44100, 1.1},  // the recorder saves 8-bit files
        {"mono16-22k", 22050, 1, 16, 96, 22050, 1.2},
        {"resampled", 22050, 2, 16, 128, 44100, 1.0},  // input at another rate than the one set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wav = file(QString(c.name) + ".wav");
        const QString mp3 = file(QString(c.name) + ".mp3");
        ASSERT_TRUE(testenv::writeFile(wav, toneWav(c.inRate, c.channels, c.bits, c.seconds)));
        // A stale file at the output path; the checks below must see the new MP3, not this text.
        ASSERT_TRUE(testenv::writeFile(mp3, "an older file that the encode replaces"));
        Mp3Enc enc;
        enc.setBitrate(c.bitrate);
        enc.setSampleRate(c.sampleRate);
        const Finish f = encodeAndWait(enc, wav, mp3);
        EXPECT_EQ(f.count, 1);
        EXPECT_TRUE(f.onMainThread);
        EXPECT_TRUE(f.afterEncodeReturned);
        EXPECT_EQ(f.status, Mp3Enc::Status::Ok) << f.message.toStdString();
        const Probe p = probe(mp3);
        EXPECT_EQ(p.codec, "mp3");
        EXPECT_EQ(p.rate, c.sampleRate);
        EXPECT_EQ(p.channels, c.channels);
        // Bitrates are set in kbit/s and ffprobe reports bit/s, so 56 must read back as 56000.
        EXPECT_EQ(p.bitRate, c.bitrate * 1000);
        // Within 0.1 s of the source length, including the case resampled from 22050 Hz to 44100
        // Hz.
        EXPECT_NEAR(p.duration, c.seconds, 0.1);
    }
}

TEST_F(Mp3EncTest, DecodersGetTheSourcesExactLengthFromTheTag) {
    // Lengths off the millisecond grid; a decoder that honours the tag frame drops the encoder's delay and
    // padding, so what it gives back is as long as the source, not a frame or two longer.
    const struct {
        const char* name;
        int channels, bits;
        double seconds;
    } cases[] = {{"stereo16", 2, 16, 3.059}, {"mono8", 1, 8, 0.4137}, {"stereoShort", 2, 16, 0.0519}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wav = file(QString(c.name) + ".wav");
        const QString mp3 = file(QString(c.name) + ".mp3");
        ASSERT_TRUE(testenv::writeFile(wav, toneWav(44100, c.channels, c.bits, c.seconds)));
        Mp3Enc enc;
        ASSERT_EQ(encodeAndWait(enc, wav, mp3).status, Mp3Enc::Status::Ok);
        QByteArray decoded;
        // Decoded to mono 16-bit samples, so each frame is 2 bytes whatever the source's channel
        // count.
        ASSERT_EQ(testenv::runProgram("ffmpeg", {"-v", "error", "-i", mp3, "-f", "s16le", "-ac", "1", "-"},
                                      QString(), &decoded),
                  0);
        // For example, 3.059 s × 44100 = 134901.9, which rounds to 134902 frames; 0.4137 s gives
        // 18244.
        const qint64 frames = std::lround(c.seconds * 44100);
        EXPECT_NEAR(decoded.size() / 2, frames, 2) << "decoded frames, source has " << frames;
    }
}

TEST_F(Mp3EncTest, UnfinishedHeaderStillEncodesEverySample) {
    // A working file whose sizes were never written: the samples up to the end of the file count.
    QByteArray wav = toneWav(44100, 1, 16, 1.5);
    // Offset 4 holds the RIFF size and offset 40 the data chunk size; both are zeroed, as in a
    // file whose writer never finished.
    qToLittleEndian<quint32>(0, wav.data() + 4);
    qToLittleEndian<quint32>(0, wav.data() + 40);
    ASSERT_TRUE(testenv::writeFile(file("unfinished.wav"), wav));
    Mp3Enc enc;
    const Finish f = encodeAndWait(enc, file("unfinished.wav"), file("out.mp3"));
    EXPECT_EQ(f.status, Mp3Enc::Status::Ok) << f.message.toStdString();
    EXPECT_NEAR(probe(file("out.mp3")).duration, 1.5, 0.1);
}

TEST_F(Mp3EncTest, FailuresAreReportedByTheFinishAndLeaveTheOutputAlone) {
    QByteArray extensible = toneWav(44100, 1, 16, 0.2);
    ASSERT_TRUE(testenv::writeFile(file("good.wav"), toneWav(44100, 2, 16, 0.2)));
    ASSERT_TRUE(testenv::writeFile(file("text.wav"), "plain words, no samples"));
    ASSERT_TRUE(testenv::writeFile(file("empty.wav"), QByteArray()));
    // The header is well formed, but 24-bit samples are a layout the encoder turns down.
    ASSERT_TRUE(
        testenv::writeFile(file("24bit.wav"), wavfixture::header(44100, 2, 24, 600) + QByteArray(600, 0)));
    ASSERT_TRUE(
        testenv::writeFile(file("6ch.wav"), wavfixture::header(44100, 6, 16, 1200) + QByteArray(1200, 0)));
    // Keeps the RIFF and fmt parts but cuts the file off before the data chunk header.
    ASSERT_TRUE(testenv::writeFile(file("nodata.wav"), wavfixture::header(44100, 2, 16, 0).left(36)));
    QByteArray floatWav = toneWav(44100, 1, 16, 0.1);
    // Offset 20 is the format tag. It is changed from 1, PCM, to 3, IEEE float, while the rest of
    // the header still says 16-bit.
    qToLittleEndian<quint16>(3, floatWav.data() + 20);
    ASSERT_TRUE(testenv::writeFile(file("float.wav"), floatWav));
    ASSERT_TRUE(testenv::makeNotAFile(file("fifo.wav"), testenv::NotAFile::Fifo));
    ASSERT_TRUE(testenv::makeNotAFile(file("zero.wav"), testenv::NotAFile::DevZero));
    const struct {
        const char* name;
        const char* input;
        QString output;
        int sampleRate;
        Mp3Enc::Status status;
    } cases[] = {
        {"missing input", "missing.wav", file("out.mp3"), 44100, Mp3Enc::Status::InputMissing},
        {"not a wav", "text.wav", file("out.mp3"), 44100, Mp3Enc::Status::BadInput},
        {"empty", "empty.wav", file("out.mp3"), 44100, Mp3Enc::Status::BadInput},
        {"24-bit", "24bit.wav", file("out.mp3"), 44100, Mp3Enc::Status::BadInput},
        {"six channels", "6ch.wav", file("out.mp3"), 44100, Mp3Enc::Status::BadInput},
        {"no data chunk", "nodata.wav", file("out.mp3"), 44100, Mp3Enc::Status::BadInput},
        {"float samples", "float.wav", file("out.mp3"), 44100, Mp3Enc::Status::BadInput},
        {"a FIFO nobody writes to", "fifo.wav", file("out.mp3"), 44100, Mp3Enc::Status::BadInput},
        {"a link to /dev/zero", "zero.wav", file("out.mp3"), 44100, Mp3Enc::Status::BadInput},
        {"folder missing", "good.wav", file("no/such/folder/out.mp3"), 44100, Mp3Enc::Status::OutputFailed},
        {"output is a folder", "good.wav", m_dir.path(), 44100, Mp3Enc::Status::OutputFailed},
        {"impossible rate", "good.wav", file("out.mp3"), 12345, Mp3Enc::Status::EncoderFailed},
    };
    const QByteArray kept = "the user's earlier file";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten before each case, so every case, including those that write elsewhere, must
        // leave out.mp3 exactly as it is.
        ASSERT_TRUE(testenv::writeFile(file("out.mp3"), kept));
        Mp3Enc enc;
        enc.setSampleRate(c.sampleRate);
        const Finish f = encodeAndWait(enc, file(c.input), c.output);
        EXPECT_EQ(f.count, 1);
        EXPECT_TRUE(f.onMainThread);
        EXPECT_EQ(f.status, c.status) << f.message.toStdString();
        EXPECT_FALSE(f.message.isEmpty());
        EXPECT_EQ(testenv::readFile(file("out.mp3")), kept);
        // After the finish the instance is free again, whatever the failure was.
        EXPECT_FALSE(enc.isEncoding());
    }
}

// A disk that fills up (a file-size limit stands in) fails the encode, even when the whole MP3 is smaller
// than any write buffer: the file that was there stays, and so does a download beside it of the name a
// staging file could have had.
TEST_F(Mp3EncTest, AFullDiskFailsTheEncodeAndLeavesTheOutputAlone) {
    // A 0.3 s 8-bit mono source, small enough that the whole MP3 can fit in one write buffer.
    ASSERT_TRUE(testenv::writeFile(file("in.wav"), toneWav(22050, 1, 8, 0.3)));
    const QByteArray kept = "the user's earlier file";
    const QByteArray download = "a download not yet finished";
    ASSERT_TRUE(testenv::writeFile(file("out.mp3"), kept));
    ASSERT_TRUE(testenv::writeFile(file("out.mp3.part"), download));
    // Hidden files are listed too, so a staging file left behind by either failed encode would
    // change this list.
    const QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Room 0 fails the very first write. Room 1000 lets part of the MP3 through before the limit
    // stops it, as a disk that fills halfway would.
    for (const qint64 room : {qint64{0}, qint64{1000}}) {
        SCOPED_TRACE(room);
        Mp3Enc enc;
        Finish f;
        {
            // The limit sits in its own block, so it is lifted before the checks and before the
            // final encode.
            testenv::FileSizeLimit limit(room);
            f = encodeAndWait(enc, file("in.wav"), file("out.mp3"));
        }
        EXPECT_EQ(f.count, 1);
        EXPECT_EQ(f.status, Mp3Enc::Status::OutputFailed) << f.message.toStdString();
        // The message names the output path, followed by ": " and the reason.
        EXPECT_TRUE(f.message.startsWith(file("out.mp3") + ": ")) << f.message.toStdString();
        EXPECT_EQ(testenv::readFile(file("out.mp3")), kept);
        EXPECT_EQ(testenv::readFile(file("out.mp3.part")), download);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    }
    // Once the limit is gone, the same paths encode normally, and the download of the same name
    // plus .part is still untouched.
    Mp3Enc enc;
    EXPECT_EQ(encodeAndWait(enc, file("in.wav"), file("out.mp3")).status, Mp3Enc::Status::Ok);
    EXPECT_EQ(testenv::readFile(file("out.mp3.part")), download);
    EXPECT_EQ(testenv::probe(file("out.mp3"), "stream=codec_name"), "mp3");
}

TEST_F(Mp3EncTest, OneEncodeAtATimePerInstance) {
    // 2 s of stereo, long enough that the first encode is still running at the second call.
    ASSERT_TRUE(testenv::writeFile(file("in.wav"), toneWav(44100, 2, 16, 2.0)));
    Mp3Enc enc;
    QSignalSpy spy(&enc, &Mp3Enc::EncodeFinished);
    ASSERT_TRUE(enc.Encode(file("in.wav"), file("a.mp3")));
    EXPECT_TRUE(enc.isEncoding());
    // The finish cannot arrive before control returns to the event loop, so the instance is still busy.
    EXPECT_FALSE(enc.Encode(file("in.wav"), file("b.mp3")));
    ASSERT_TRUE(spy.wait(kFinishWaitMs));
    QCoreApplication::processEvents();
    // Only the first encode finishes; the refused call gets no signal of its own and never makes
    // b.mp3.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(QFile::exists(file("b.mp3")));
    // Once finished, the same instance encodes again.
    EXPECT_EQ(encodeAndWait(enc, file("in.wav"), file("b.mp3")).status, Mp3Enc::Status::Ok);
}

TEST_F(Mp3EncTest, DestroyingARunningEncoderStopsIt) {
    // 20 s of audio, so the encode is still running when enc is destroyed at the end of the block.
    ASSERT_TRUE(testenv::writeFile(file("in.wav"), toneWav(44100, 2, 16, 20.0)));
    int finishes = 0;
    QObject context;
    {
        Mp3Enc enc;
        QObject::connect(&enc, &Mp3Enc::EncodeFinished, &context, [&] { ++finishes; });
        ASSERT_TRUE(enc.Encode(file("in.wav"), file("out.mp3")));
    }
    // Delivers any finish that was queued before the destruction; none may arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(finishes, 0);
}

}  // namespace
