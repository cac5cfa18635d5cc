// mp2decode's output is a WAV file the rest of the suite reads: the plain header the suite writes, with the
// sizes of what was decoded, whatever the source's rate, channels and sample size.
#include <gtest/gtest.h>

#include "convkit_testkit.h"
#include "platform/wav/wavheader.h"

using namespace convkit_test;

namespace {

const struct DecodeCase {
    const char* label;
    const char* file;
    QStringList args;  // between the input and the output of ffmpeg
    int rate;
    int channels;  // what the output holds: more than two are mixed down
    double seconds;
} kDecodeCases[] = {
    {"mono 8-bit 11.025 kHz, off the millisecond grid",
     "mono8.wav",
     {"-ar", "11025", "-ac", "1", "-c:a", "pcm_u8", "-t", "0.3737"},
     11025,
     1,
     0.3737},
    {"stereo 48 kHz Ogg Vorbis",
     "stereo48.ogg",
     {"-ar", "48000", "-ac", "2", "-c:a", "libvorbis", "-t", "0.5"},
     48000,
     2,
     0.5},
    {"six channels at 22.05 kHz", "six22.wav", {"-ar", "22050", "-ac", "6", "-t", "0.41"}, 22050, 2, 0.41},
    {"MPEG audio at 32 kHz",
     "tone32.mp2",
     {"-ar", "32000", "-ac", "1", "-c:a", "mp2", "-t", "0.6"},
     32000,
     1,
     0.6},
};

}  // namespace

TEST(ConvkitDecode, WritesThePlainHeaderWithTheDecodedSizes) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg makes the sources";
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.label);
        Workspace ws;
        ASSERT_TRUE(
            makeMedia(ws.at(c.file),
                      QStringList{"-f", "lavfi", "-i", "sine=frequency=523:sample_rate=44100"} << c.args));
        const RunResult r =
            shell(tool("mp2decode") + " -A " + quoted(ws.at(c.file)) + " temp.dec", ws.tools());
        ASSERT_EQ(r.code, 0) << r.output.toStdString();
        const QByteArray bytes = testenv::readFile(ws.tools() + "/temp.dec");
        wav::Header header;
        wav::Samples samples;
        ASSERT_EQ(wav::readHeader(bytes, &header, &samples), wav::ReadError::None);
        EXPECT_EQ(samples.offset, wav::kWaveHeaderSize);
        EXPECT_EQ(samples.bytes, bytes.size() - wav::kWaveHeaderSize);
        wav::Header expected = wav::pcmHeader(c.channels, c.rate, 16);
        wav::setDataSize(&expected, uint32_t(samples.bytes));
        EXPECT_EQ(bytes.left(wav::kWaveHeaderSize).toHex().toStdString(),
                  wav::waveHeaderBytes(expected).toHex().toStdString());
        const double decodedSeconds = double(samples.bytes) / expected.bytesPerSecond;
        EXPECT_NEAR(decodedSeconds, c.seconds, 0.06);
    }
}
