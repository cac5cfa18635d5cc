// The one WAV header reader over crafted files: what it accepts, where it finds the samples, and why it
// refuses; and the header it writes.
#include "platform/wav/wavheader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "testenv.h"

namespace {

// RIFF stores every integer little-endian, so each field is built in that byte order; u32 below
// does the same for four bytes.
QByteArray u16(uint16_t v) {
    char raw[2];
    qToLittleEndian<quint16>(v, raw);
    return QByteArray(raw, 2);
}
QByteArray u32(uint32_t v) {
    char raw[4];
    qToLittleEndian<quint32>(v, raw);
    return QByteArray(raw, 4);
}

// Builds a chunk as id, 32-bit size, body, then one zero pad byte when the body is odd, so the
// next chunk starts on an even offset. A non-negative claimed value replaces the real size in the
// size field, letting a chunk claim more or fewer bytes than follow it. The pad still follows the
// real body. For example, chunk("LIST", "abc") is 4 + 4 + 3 + 1 = 12 bytes.
QByteArray chunk(const char* id, const QByteArray& body, qint64 claimed = -1) {
    const QByteArray pad = body.size() % 2 ? QByteArray(1, '\0') : QByteArray();
    return id + u32(uint32_t(claimed < 0 ? body.size() : claimed)) + body + pad;
}

// A format chunk's body; an extensible one (tag 0xFFFE) is 40 bytes with its sub-format's tag at 24.
QByteArray format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subTag = 1) {
    // The block is one sample for every channel: 2 channels of 16 bits give 4 bytes, and 44100 Hz
    // then gives 176400 bytes per second.
    const uint16_t align = uint16_t(channels * bits / 8);
    QByteArray body = u16(tag) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits);
    // The extension's size field of 22 counts the bytes after it: valid bits, channel mask,
    // sub-format tag and 14 filler bytes. The body then grows from 16 to 40 bytes.
    if (tag == 0xFFFE) body += u16(22) + u16(bits) + u32(3) + u16(subTag) + QByteArray(14, '\x11');
    return body;
}

// The RIFF size counts everything after its own field: the four bytes of "WAVE" plus the chunks.
QByteArray riff(const QByteArray& chunks) {
    return "RIFF" + u32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// Every sample byte has the same value, so a check can compare the samples found against a prefix
// of this array, whatever their length.
const QByteArray kPcm400(400, '\x42');
// With this 16-byte format body, a plain file puts its samples at 12 + 24 + 8 = 44. A 12-byte LIST
// chunk moves them to 56, and the 40-byte extensible body moves them to 68.
const QByteArray kStereo16 = format(1, 2, 44100, 16);

using wav::ReadError;

// Describes one crafted file and the answer readHeader must give. offset and bytes are checked
// only when error is None. In the cut case, 398 bytes really follow a claim of 100000, and
// readHeader trims them to whole 4-byte blocks, giving 396.
const struct ReadCase {
    const char* name;
    QByteArray file;
    ReadError error;
    qint64 offset;  // of the samples, when read
    qint64 bytes;
} kReadCases[] = {
    {"plain stereo", riff(chunk("fmt ", kStereo16) + chunk("data", kPcm400)), ReadError::None, 44, 400},
    {"mono 8-bit, odd length", riff(chunk("fmt ", format(1, 1, 11025, 8)) + chunk("data", kPcm400.left(3))),
     ReadError::None, 44, 3},
    {"odd-sized chunk skipped with its pad",
     riff(chunk("fmt ", kStereo16) + chunk("LIST", "abc") + chunk("data", kPcm400)), ReadError::None, 56,
     400},
    {"extensible PCM", riff(chunk("fmt ", format(0xFFFE, 2, 48000, 16)) + chunk("data", kPcm400)),
     ReadError::None, 68, 400},
    {"highest rate", riff(chunk("fmt ", format(1, 1, 384000, 16)) + chunk("data", kPcm400)), ReadError::None,
     44, 400},
    {"lowest rate, 8-bit", riff(chunk("fmt ", format(1, 1, 4000, 8)) + chunk("data", kPcm400)), ReadError::None,
     44, 400},
    {"data beyond the end cut to whole blocks",
     riff(chunk("fmt ", kStereo16) + chunk("data", kPcm400.left(398), 100000)), ReadError::None, 44, 396},
    {"data size 0 names no samples", riff(chunk("fmt ", kStereo16) + chunk("data", kPcm400, 0)),
     ReadError::None, 44, 0},
    {"extensible float", riff(chunk("fmt ", format(0xFFFE, 2, 48000, 16, 3)) + chunk("data", kPcm400)),
     ReadError::NotPcm, 0, 0},
    {"extensible too short for its sub-format",
     riff(chunk("fmt ", format(0xFFFE, 2, 48000, 16).left(26)) + chunk("data", kPcm400)), ReadError::NotPcm,
     0, 0},
    {"float tag", riff(chunk("fmt ", format(3, 2, 44100, 32)) + chunk("data", kPcm400)), ReadError::NotPcm, 0,
     0},
    {"24 bits", riff(chunk("fmt ", format(1, 2, 44100, 24)) + chunk("data", kPcm400)),
     ReadError::UnsupportedLayout, 0, 0},
    {"six channels", riff(chunk("fmt ", format(1, 6, 44100, 16)) + chunk("data", kPcm400)),
     ReadError::UnsupportedLayout, 0, 0},
    {"no channels", riff(chunk("fmt ", format(1, 0, 44100, 16)) + chunk("data", kPcm400)),
     ReadError::UnsupportedLayout, 0, 0},
    {"rate 0", riff(chunk("fmt ", format(1, 2, 0, 16)) + chunk("data", kPcm400)),
     ReadError::UnsupportedLayout, 0, 0},
    {"rate just below the lowest", riff(chunk("fmt ", format(1, 1, 3999, 16)) + chunk("data", kPcm400)),
     ReadError::UnsupportedLayout, 0, 0},
    {"rate of 1 Hz", riff(chunk("fmt ", format(1, 2, 1, 16)) + chunk("data", kPcm400)),
     ReadError::UnsupportedLayout, 0, 0},
    {"rate above 384 kHz", riff(chunk("fmt ", format(1, 1, 384001, 16)) + chunk("data", kPcm400)),
     ReadError::UnsupportedLayout, 0, 0},
    {"rate of 4 GHz", riff(chunk("fmt ", format(1, 1, 0xFFFFFFFF, 16)) + chunk("data", kPcm400)),
     ReadError::UnsupportedLayout, 0, 0},
    {"format chunk under 16 bytes", riff(chunk("fmt ", kStereo16.left(14)) + chunk("data", kPcm400)),
     ReadError::DamagedFormat, 0, 0},
    {"format chunk cut by the end", riff(chunk("fmt ", kStereo16)).left(30), ReadError::DamagedFormat, 0, 0},
    {"samples before their format", riff(chunk("data", kPcm400) + chunk("fmt ", kStereo16)),
     ReadError::SamplesBeforeFormat, 0, 0},
    {"no data chunk", riff(chunk("fmt ", kStereo16)), ReadError::NoSamples, 0, 0},
    {"chunk claiming 4 GB", riff(chunk("fmt ", kStereo16) + chunk("LIST", "ab", 0xFFFFFFF0)),
     ReadError::NoSamples, 0, 0},
    {"RIFF WAVE and nothing else", riff(QByteArray()), ReadError::NoSamples, 0, 0},
    {"RIFF of another kind", "RIFF" + u32(4) + "AVI ", ReadError::NotWave, 0, 0},
    {"text", "not a wave file at all, just text", ReadError::NotWave, 0, 0},
    {"empty", QByteArray(), ReadError::NotWave, 0, 0},
};

}  // namespace

// Each accepted case is checked three ways: the sample position, the sample size, and the bytes
// found there, which must be the test pattern. This proves the offset points at the samples, not
// just at a plausible number.
TEST(WavReader, CraftedFiles) {
    for (const ReadCase& c : kReadCases) {
        wav::Header header;
        wav::Samples samples;
        EXPECT_EQ(wav::readHeader(c.file, &header, &samples), c.error) << c.name;
        if (c.error != ReadError::None) continue;
        EXPECT_EQ(samples.offset, c.offset) << c.name;
        EXPECT_EQ(samples.bytes, c.bytes) << c.name;
        EXPECT_EQ(c.file.mid(samples.offset, samples.bytes), kPcm400.left(samples.bytes)) << c.name;
        // Only the layout this suite writes counts as its plain header.
        EXPECT_EQ(wav::parseWaveHeader(c.file, &header), c.offset == wav::kWaveHeaderSize) << c.name;
    }
}

// Case 2 has the odd LIST chunk, so its samples start at 56. Reading four bytes right after
// readHeader gives the first samples, which shows the QFile form seeks past any chunks it skips.
TEST(WavReader, FileIsLeftAtTheFirstSampleAndRefusalsSayWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.wav");
    ASSERT_TRUE(testenv::writeFile(path, kReadCases[2].file));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    wav::Header header;
    wav::Samples samples;
    ASSERT_EQ(wav::readHeader(file, &header, &samples), ReadError::None);
    EXPECT_EQ(file.read(4), kPcm400.left(4));
    EXPECT_EQ(header.channels, 2);
    EXPECT_EQ(header.sampleRate, 44100);
    EXPECT_EQ(header.dataSize, 400);

    // header is reused from the run above. After a refusal it still holds the channels, bits and
    // rate that were read, and errorText builds its message from them.
    const QByteArray sixChannels = riff(chunk("fmt ", format(1, 6, 22050, 16)) + chunk("data", kPcm400));
    EXPECT_EQ(wav::readHeader(sixChannels, &header, &samples), ReadError::UnsupportedLayout);
    EXPECT_EQ(wav::errorText(ReadError::UnsupportedLayout, header),
              "unsupported layout: 6 channels, 16 bits, 22050 Hz");
}

// The written RIFF size is the data size plus 36: the 44-byte header minus the 8 bytes of the RIFF
// id and size field. The largest size tried, 0xFFFFFFFF - 36, makes the RIFF size exactly
// 0xFFFFFFFF, the most its 32-bit field holds.
TEST(WavWriter, HeaderReadsBackWithItsSizesUpToFourGigabytes) {
    for (const uint32_t dataBytes : {0u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu - 36}) {
        wav::Header h = wav::pcmHeader(2, 48000, 16);
        wav::setDataSize(&h, dataBytes);
        const QByteArray bytes = wav::waveHeaderBytes(h);
        ASSERT_EQ(bytes.size(), wav::kWaveHeaderSize);
        EXPECT_EQ(bytes.mid(wav::kRiffSizeOffset, 4), u32(dataBytes + 36)) << dataBytes;
        EXPECT_EQ(bytes.mid(wav::kDataSizeOffset, 4), u32(dataBytes)) << dataBytes;
        wav::Header back;
        ASSERT_TRUE(wav::parseWaveHeader(bytes, &back)) << dataBytes;
        // For 2 channels of 16 bits, the block is 2 * 16 / 8 = 4 bytes, and 48000 Hz then gives
        // 48000 * 4 = 192000 bytes per second.
        EXPECT_EQ(back.blockAlign, 4);
        EXPECT_EQ(back.bytesPerSecond, 192000);
        // The casts compare the parsed sizes as 32-bit values, as they are stored in the file.
        EXPECT_EQ(uint32_t(back.dataSize), dataBytes);
        EXPECT_EQ(uint32_t(back.riffSize), dataBytes + 36);
    }
}
