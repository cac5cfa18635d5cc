// Command-string reading, time conversions, WAVE headers and MIDI timing: the pure rules of the command
// layer, checked without any device.
#include <gtest/gtest.h>

#include "platform/mci/mcierror.h"
#include "platform/mci/mciparse.h"
#include "platform/mci/midifile.h"
#include "platform/mci/wavefile.h"

namespace {

using mci::TimeFormat;

// Runs of blanks or tabs between words give no empty words, and quotes only group a word and are
// dropped from it. The test expects a false result for an unclosed quote and does not check what
// the list holds afterwards.
TEST(Tokenize, QuotesBlanksAndOpenQuote) {
    QStringList w;
    ASSERT_TRUE(mci::tokenize("save  voice1 c:\\temp2.wav", &w));
    EXPECT_EQ(w, QStringList({"save", "voice1", "c:\\temp2.wav"}));
    ASSERT_TRUE(mci::tokenize("open \"C:\\My Music\\a b.wav\" type waveaudio", &w));
    EXPECT_EQ(w, QStringList({"open", "C:\\My Music\\a b.wav", "type", "waveaudio"}));
    // A line of only whitespace still tokenizes successfully, to an empty list, so telling "no
    // command" apart is left to the caller (parseCommand reports it as MissingCommandString).
    ASSERT_TRUE(mci::tokenize("  \t ", &w));
    EXPECT_TRUE(w.isEmpty());
    // A pair of quotes with nothing inside is kept as an empty word, so "" is a word of its own
    // and not a blank.
    ASSERT_TRUE(mci::tokenize("play \"\" x", &w));
    EXPECT_EQ(w, QStringList({"play", "", "x"}));
    EXPECT_FALSE(mci::tokenize("open \"C:\\a.wav type waveaudio", &w));
}

// One row of the error table: name becomes the generated test name, text is the whole command
// string, and error is the expected result code, with 0 meaning the command parses.
struct ParseCase {
    const char* name;
    const char* text;
    int error;
};

class ParseErrors : public ::testing::TestWithParam<ParseCase> {};

// Only the result code is compared; streaming the text makes a failure show which command string
// broke.
TEST_P(ParseErrors, ResultCode) {
    EXPECT_EQ(mci::parseCommand(GetParam().text).error, GetParam().error) << GetParam().text;
}

// The lambda names each instance after its row, so names must stay unique and use only letters,
// digits and underscores. Some rows fix subtler rules: an unquoted path with a blank splits, and
// the tail becomes an unknown keyword; SET and FORMAT BYTES in capitals still parse; a repeated
// "from" is DuplicateFlags rather than last-one-wins; "overwrite" is recognised but refused as
// UnsupportedFunction, not as an unknown keyword.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseErrors,
    ::testing::Values(
        ParseCase{"OpenWave", "open C:\\temp.wav type waveaudio alias voice1", 0},
        ParseCase{"OpenNew", "open new type waveaudio alias capture", 0},
        ParseCase{"OpenSequencer", "open /tmp/x.mid type sequencer alias midi", 0},
        ParseCase{"DeleteRange", "delete voice1 from 0 to 1500", 0},
        ParseCase{"SaveTwoBlanks", "save  voice1 c:\\temp2.wav", 0},
        ParseCase{
            "SetFormat",
            "set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 bytespersec 176400", 0},
        ParseCase{"SetTimeMs", "set capture time format ms", 0},
        ParseCase{"SetTimeBytes", "SET Capture TIME FORMAT BYTES", 0},
        ParseCase{"StatusMode", "status capture mode", 0},
        ParseCase{"StatusTimeFormat", "status capture time format", 0},
        ParseCase{"SeekStart", "seek capture to start", 0}, ParseCase{"SeekNumber", "seek capture to 250", 0},
        ParseCase{"Record", "record capture", 0},
        ParseCase{"PlayFromNotify", "play capture from 0 notify", 0}, ParseCase{"CloseAll", "close all", 0},
        ParseCase{"Empty", "   ", mci::MissingCommandString},
        ParseCase{"UnknownVerb", "rewind capture", mci::UnrecognizedCommand},
        ParseCase{"NoDevice", "play", mci::MissingDeviceName},
        ParseCase{"OpenQuote", "open \"C:\\a b.wav type waveaudio alias a", mci::NoClosingQuote},
        ParseCase{"UnknownKeyword", "play capture fast", mci::UnrecognizedKeyword},
        ParseCase{"BlankInUnquotedPath", "open /tmp/my song.mid type sequencer alias midi",
                  mci::UnrecognizedKeyword},
        ParseCase{"NegativeFrom", "play capture from -5", mci::BadInteger},
        ParseCase{"TextFrom", "play capture from abc", mci::BadInteger},
        ParseCase{"MissingFromValue", "play capture from", mci::MissingParameter},
        ParseCase{"TwiceFrom", "play capture from 1 from 2", mci::DuplicateFlags},
        ParseCase{"BadTimeFormat", "set capture time format frames", mci::BadTimeFormat},
        ParseCase{"SetNothing", "set capture", mci::MissingParameter},
        ParseCase{"StatusNothing", "status capture", mci::MissingParameter},
        ParseCase{"StatusUnknownItem", "status capture colour", mci::UnrecognizedKeyword},
        ParseCase{"SeekNowhere", "seek capture", mci::MissingParameter},
        ParseCase{"SaveTwoFiles", "save capture a.wav b.wav", mci::ExtraCharacters},
        ParseCase{"OpenTypeMissing", "open new type", mci::MissingParameter},
        ParseCase{"RecordOverwrite", "record capture overwrite", mci::UnsupportedFunction}),
    [](const ::testing::TestParamInfo<ParseCase>& i) { return std::string(i.param.name); });

TEST(ParseFields, OpenSetAndRange) {
    // Keywords and the type value are matched case-insensitively and the type is stored in lower
    // case, while the alias keeps its spelling, "Voice1". The quoted device name loses its quotes
    // but keeps its blank.
    auto open = mci::parseCommand("open \"C:\\a b.wav\" TYPE WaveAudio ALIAS Voice1 notify").cmd;
    EXPECT_EQ(open.verb, "open");
    EXPECT_EQ(open.device, "C:\\a b.wav");
    EXPECT_EQ(open.type, "waveaudio");
    EXPECT_EQ(open.alias, "Voice1");
    EXPECT_TRUE(open.notify);

    auto set =
        mci::parseCommand(
            "set capture alignment 4 bitspersample 16 samplespersec 44100 channels 2 bytespersec 176400")
            .cmd;
    // Each format keyword fills its own optional field, so a caller can tell a value that was
    // given from one left out.
    EXPECT_EQ(set.alignment.value(), 4);
    EXPECT_EQ(set.bitsPerSample.value(), 16);
    EXPECT_EQ(set.samplesPerSec.value(), 44100);
    EXPECT_EQ(set.channels.value(), 2);
    EXPECT_EQ(set.bytesPerSec.value(), 176400);
    // Setting only the wave format leaves the time format absent, so such a command must not
    // change the element's time format.
    EXPECT_FALSE(set.timeFormat.has_value());

    auto del = mci::parseCommand("delete voice1 from 1200 to 3400").cmd;
    EXPECT_EQ(del.from.value(), 1200);
    EXPECT_EQ(del.to.value(), 3400);
    auto play = mci::parseCommand("play x to 9").cmd;
    // With only "to" given, "from" stays empty instead of defaulting to 0, which leaves the start
    // position to the element.
    EXPECT_FALSE(play.from.has_value());
    EXPECT_EQ(play.to.value(), 9);

    // After "save" the first word is the device and the second the file, so the quoted file name
    // with a blank stays one field.
    auto save = mci::parseCommand("save  voice1 \"c:\\temp 2.wav\"").cmd;
    EXPECT_EQ(save.device, "voice1");
    EXPECT_EQ(save.fileName, "c:\\temp 2.wav");
}

TEST(TimeConversion, MillisecondsBytesSamples) {
    // A layout gives bytes a second, bytes a block and samples a second; 16-bit stereo at 44100 Hz
    // is 176400, 4 and 44100.
    const mci::PcmLayout stereo16{176400, 4, 44100};
    EXPECT_EQ(mci::toBytes(1000, TimeFormat::Milliseconds, stereo16), 176400);
    EXPECT_EQ(mci::toBytes(1, TimeFormat::Milliseconds, stereo16), 176);  // 176.4 down to whole blocks
    // Byte positions are rounded down to whole blocks: 7 bytes with 4-byte blocks gives 4.
    EXPECT_EQ(mci::toBytes(7, TimeFormat::Bytes, stereo16), 4);
    // Samples are counted per block, so 3 samples times 4 bytes is 12.
    EXPECT_EQ(mci::toBytes(3, TimeFormat::Samples, stereo16), 12);
    EXPECT_EQ(mci::fromBytes(176400, TimeFormat::Milliseconds, stereo16), 1000);
    // 70560 bytes divided by 176400 bytes a second is 0.4 s, which is 400 ms.
    EXPECT_EQ(mci::fromBytes(70560, TimeFormat::Milliseconds, stereo16), 400);
    // At 176.4 bytes a millisecond, 175 bytes is not yet a whole millisecond, so the result rounds
    // down to 0.
    EXPECT_EQ(mci::fromBytes(175, TimeFormat::Milliseconds, stereo16), 0);
    EXPECT_EQ(mci::fromBytes(12, TimeFormat::Samples, stereo16), 3);
    const mci::PcmLayout mono8{11025, 1, 11025};
    // With 8-bit mono the block is one byte, so one second is exactly 11025 bytes with no
    // rounding.
    EXPECT_EQ(mci::toBytes(1000, TimeFormat::Milliseconds, mono8), 11025);
    EXPECT_EQ(mci::fromBytes(11025, TimeFormat::Milliseconds, mono8), 1000);
    const mci::PcmLayout none{};
    // A layout with all fields zero must give 0 rather than divide by a zero byte rate.
    EXPECT_EQ(mci::fromBytes(100, TimeFormat::Milliseconds, none), 0);
}

TEST(ErrorTexts, KnownAndUnknownCodes) {
    // Known codes give distinct, non-empty texts, and an unknown code still gives a text that
    // carries its number.
    EXPECT_FALSE(mci::errorString(mci::InvalidDeviceName).isEmpty());
    EXPECT_NE(mci::errorString(mci::InvalidDeviceName), mci::errorString(mci::FileNotFound));
    EXPECT_TRUE(mci::errorString(9999).contains("9999"));
}

// Each byte is its index times 7, kept to a char, so consecutive bytes differ and a shifted or
// dropped byte changes the comparison.
QByteArray pcmRamp(int bytes) {
    QByteArray d(bytes, 0);
    for (int i = 0; i < bytes; ++i) d[i] = char(i * 7);
    return d;
}

TEST(WaveHeader, LayoutOfTheFortyFourBytes) {
    const mci::WaveFormat f{2, 44100, 16};
    const QByteArray h = mci::waveHeader(f, 1000);
    ASSERT_EQ(h.size(), mci::kWaveHeaderSize);
    EXPECT_EQ(h.left(4), "RIFF");
    EXPECT_EQ(h.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(h.mid(36, 4), "data");
    // Both lambdas read the header's little-endian fields byte by byte, independent of the host's
    // byte order.
    auto u32 = [&](int at) {
        return quint32(uchar(h[at])) | quint32(uchar(h[at + 1])) << 8 | quint32(uchar(h[at + 2])) << 16 |
               quint32(uchar(h[at + 3])) << 24;
    };
    auto u16 = [&](int at) { return quint32(uchar(h[at])) | quint32(uchar(h[at + 1])) << 8; };
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus 1000 data bytes
    // is 1036.
    EXPECT_EQ(u32(4), 1036u);
    EXPECT_EQ(u32(16), 16u);
    // Offset 20 holds the format tag, which is 1 for integer PCM; the damaged-file test below
    // overwrites this same byte.
    EXPECT_EQ(u16(20), 1u);
    EXPECT_EQ(u16(22), 2u);
    EXPECT_EQ(u32(24), 44100u);
    // The byte rate is derived: 44100 samples times 2 channels times 16 bits / 8 gives 176400.
    EXPECT_EQ(u32(28), 176400u);
    // The block alignment is 2 channels times 2 bytes, which is 4.
    EXPECT_EQ(u16(32), 4u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(u32(40), 1000u);
}

TEST(WaveHeader, RoundTripAndDamagedFiles) {
    struct Case {
        const char* name;
        mci::WaveFormat format;
        int dataBytes;
    };
    // The mono8 case has an odd data size of 3 bytes, and the empty case a data chunk of size 0;
    // both must come back exactly.
    for (const Case& c : {Case{"stereo16", {2, 44100, 16}, 4000}, Case{"mono8", {1, 11025, 8}, 3},
                          Case{"empty", {1, 8000, 16}, 0}}) {
        const QByteArray data = pcmRamp(c.dataBytes);
        mci::WaveFormat f;
        QByteArray back;
        ASSERT_EQ(mci::parseWave(mci::waveHeader(c.format, uint32_t(data.size())) + data, &f, &back), 0)
            << c.name;
        EXPECT_EQ(f, c.format) << c.name;
        EXPECT_EQ(back, data) << c.name;
    }

    const mci::WaveFormat f16{2, 22050, 16};
    const QByteArray data = pcmRamp(400);
    mci::WaveFormat f;
    QByteArray back;
    // A data size beyond the end (an unfinished write) is cut to the whole blocks that are there.
    QByteArray cut = mci::waveHeader(f16, 100000) + data.left(398);
    // Only 398 of the claimed 100000 bytes follow the header, and 398 / 4 = 99 whole blocks gives
    // the 396 bytes expected back.
    ASSERT_EQ(mci::parseWave(cut, &f, &back), 0);
    EXPECT_EQ(back, data.left(396));
    // Other chunks before the data are skipped, odd sizes padded.
    QByteArray withList = mci::waveHeader(f16, 400);
    // The inserted chunk is an 8-byte head declaring 3 bytes, then "abc" and one pad byte, 12
    // bytes in all, placed before the data chunk. The RIFF size is not updated, so the parser must
    // find the data by walking the chunks.
    withList.insert(36, QByteArray("LIST\x03\x00\x00\x00"
                                   "abc\x00",
                                   12));
    ASSERT_EQ(mci::parseWave(withList + data, &f, &back), 0);
    EXPECT_EQ(back, data);

    QByteArray notPcm = mci::waveHeader(f16, 400) + data;
    notPcm[20] = 3;  // floating point samples
    EXPECT_EQ(mci::parseWave(notPcm, &f, &back), mci::InvalidFile);
    // A 24-bit header is well formed but refused, so only the sample sizes the element supports
    // get through.
    QByteArray bits24 = mci::waveHeader(mci::WaveFormat{2, 22050, 24}, 0);
    EXPECT_EQ(mci::parseWave(bits24, &f, &back), mci::InvalidFile);
    // RIFF and WAVE with no fmt or data chunk after them are refused, as are text and an empty
    // array.
    EXPECT_EQ(mci::parseWave("RIFF\x10\x00\x00\x00WAVE", &f, &back), mci::InvalidFile);
    EXPECT_EQ(mci::parseWave("not a wave file at all, just text", &f, &back), mci::InvalidFile);
    EXPECT_EQ(mci::parseWave(QByteArray(), &f, &back), mci::InvalidFile);
}

// A format-0 file with one track: the given events (delta-timed), then the end of the track.
QByteArray smf(int division, const QByteArray& events) {
    // A zero delta and the end-of-track meta event close every track, so callers pass only their
    // own events.
    QByteArray track = events + QByteArray("\x00\xFF\x2F\x00", 4);
    // The 6-byte header body says format 0 and one track; the division is appended after it.
    QByteArray b("MThd\x00\x00\x00\x06\x00\x00\x00\x01", 12);
    // The ticks per quarter are written big-endian in two bytes, as is every number in this
    // header.
    b.append(char(division >> 8)).append(char(division & 0xFF));
    b.append("MTrk", 4);
    const int n = track.size();
    // The track length is a big-endian 4-byte count of the bytes that follow, end-of-track
    // included.
    b.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return b + track;
}

TEST(MidiTiming, LengthFollowsTheTempoMap) {
    mci::MidiTiming t;
    // Note on, one quarter (96 ticks, variable length 0x60) later note off, at the default 120 bpm: 500 ms.
    ASSERT_TRUE(mci::parseMidiTiming(smf(96, QByteArray("\x00\x90\x3C\x64\x60\x80\x3C\x00", 8)), &t));
    // 96 ticks at the default 500000 µs a quarter is 0.5 s.
    EXPECT_EQ(t.lengthMs(), 500);
    // Tempo 60 bpm (1,000,000 us a quarter) from the start, then two quarters with running status:
    // 192 ticks as the two-byte length 0x81 0x40.
    ASSERT_TRUE(mci::parseMidiTiming(
        smf(96, QByteArray("\x00\xFF\x51\x03\x0F\x42\x40\x00\x90\x3C\x64\x81\x40\x3C\x00", 15)), &t));
    // 192 ticks at 1000000 µs a quarter is two seconds.
    EXPECT_EQ(t.lengthMs(), 2000);
    // At one second a quarter, 1000 ms is exactly one quarter, which is the division of 96.
    EXPECT_EQ(t.msToTicks(1000), 96);
    // 48 ticks is half a quarter at 60 bpm, so 500 ms; NEAR allows for the fractional result.
    EXPECT_NEAR(t.ticksToMs(48), 500.0, 0.01);
    // A tempo change half way: one quarter at 120 bpm, then one at 60 bpm.
    ASSERT_TRUE(mci::parseMidiTiming(
        smf(96, QByteArray("\x00\x90\x3C\x64\x60\xFF\x51\x03\x0F\x42\x40\x60\x80\x3C\x00", 15)), &t));
    // The first quarter takes 500 ms at 120 bpm and the second 1000 ms at 60 bpm, 1500 ms in all.
    EXPECT_EQ(t.lengthMs(), 1500);
    // The first 500 ms cover 96 ticks, and the remaining 500 ms at 60 bpm add 48, giving 144.
    EXPECT_EQ(t.msToTicks(1000), 144);

    // Four bytes hold the chunk name but no header body, so parsing must fail rather than read
    // past the end.
    EXPECT_FALSE(mci::parseMidiTiming("MThd", &t));
    EXPECT_FALSE(mci::parseMidiTiming(QByteArray("RIFF....WAVE"), &t));
    QByteArray truncated = smf(96, QByteArray("\x00\x90\x3C\x64\x60\x80\x3C\x00", 8));
    // Removing 6 bytes drops the end-of-track event and part of the note off, so the declared
    // track length exceeds the data left.
    truncated.chop(6);
    EXPECT_FALSE(mci::parseMidiTiming(truncated, &t));
}

TEST(MidiTiming, TempoZeroCountsAsTheDefaultTempo) {
    struct Case {
        const char* name;
        QByteArray events;
        int64_t lengthMs;
        int64_t endTick;
    };
    const Case cases[] = {
        // Tempo 0 from the start, then one quarter: as at 120 bpm.
        {"atStart", QByteArray("\x00\xFF\x51\x03\x00\x00\x00\x00\x90\x3C\x64\x60\x80\x3C\x00", 15), 500, 96},
        // One quarter at 60 bpm, then tempo 0 for the second quarter.
        {"afterSixtyBpm",
         QByteArray(
             "\x00\xFF\x51\x03\x0F\x42\x40\x00\x90\x3C\x64\x60\xFF\x51\x03\x00\x00\x00\x60\x80\x3C\x00", 22),
         1500, 192},
    };
    for (const Case& c : cases) {
        const QByteArray song = smf(96, c.events);
        mci::MidiTiming t;
        ASSERT_TRUE(mci::parseMidiTiming(song, &t)) << c.name;
        EXPECT_EQ(t.lengthMs(), c.lengthMs) << c.name;
        // Converting the length back must land on the last tick. In afterSixtyBpm, 1000 ms at 60
        // bpm is 96 ticks and the last 500 ms at the default tempo add 96 more, giving 192.
        EXPECT_EQ(t.msToTicks(double(c.lengthMs)), c.endTick) << c.name;
        // zeroTempoAt holds the byte offset of each zero tempo value found, one per case here, and
        // withDefaultForZeroTempo uses those offsets.
        ASSERT_EQ(t.zeroTempoAt.size(), 1u) << c.name;
        // What the synthesizer gets keeps the same time: the tempo reads as 500000 us a quarter.
        const QByteArray fixed = mci::withDefaultForZeroTempo(song, t);
        // The three tempo bytes are overwritten in place, so the track length and every recorded
        // offset stay valid.
        EXPECT_EQ(fixed.size(), song.size()) << c.name;
        EXPECT_EQ(fixed.mid(t.zeroTempoAt[0], 3), QByteArray("\x07\xA1\x20", 3)) << c.name;
        mci::MidiTiming again;
        ASSERT_TRUE(mci::parseMidiTiming(fixed, &again)) << c.name;
        // After the rewrite no zero tempo is left, and the length is unchanged, since zero already
        // counted as the default tempo.
        EXPECT_TRUE(again.zeroTempoAt.empty()) << c.name;
        EXPECT_EQ(again.lengthMs(), c.lengthMs) << c.name;
    }
}

}  // namespace
