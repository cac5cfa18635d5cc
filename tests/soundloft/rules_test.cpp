// Pure rules of the audio editor: WAV headers and joins, time texts, go-to arithmetic, cuts, the segment's
// marks, play starts, list rules and list playback, language codes and the registry writer.
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <vector>

#include "audioedit/editor/EditorFiles.h"
#include "audioedit/editor/LanguageRules.h"
#include "audioedit/editor/ListRules.h"
#include "audioedit/editor/PlayList.h"
#include "audioedit/editor/SegmentState.h"
#include "audioedit/editor/Transport.h"
#include "audioedit/editor/WaveRules.h"
#include "shared/language.h"
#include "testenv.h"

using namespace soundloft;

// With 2 channels of 16 bits, one frame takes 4 bytes, so bytesPerSecond is 44100 × 4 = 176400.
// riffSize is the data size plus the 36 header bytes after the RIFF size field: 1000 + 36 = 1036.
// The header is written to 44 bytes and parsed back, so both directions are checked together.
TEST(WaveHeaderTest, StereoHeaderOfTheDecoder) {
    WaveHeader h = makeWaveHeader(2, 44100, false);
    setDataSize(&h, 1000);
    const QByteArray bytes = waveHeaderBytes(h);
    ASSERT_EQ(bytes.size(), 44);
    WaveHeader back;
    ASSERT_TRUE(parseWaveHeader(bytes, &back));
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(back.bytesPerSecond, 176400);
    EXPECT_EQ(back.blockAlign, 4);
    EXPECT_EQ(back.bitsPerSample, 16);
    EXPECT_EQ(back.dataSize, 1000);
    EXPECT_EQ(back.riffSize, 1036);
    // The chunk tags sit at fixed offsets of the 44-byte layout: RIFF at 0, "WAVEfmt " at 8 and
    // "data" at 36.
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.mid(36, 4), "data");
}

// An 8-bit mono frame is one byte, so blockAlign is 1 and bytesPerSecond equals the rate. An empty
// data part still leaves riffSize at 36.
TEST(WaveHeaderTest, EightBitMonoAndEmptyData) {
    WaveHeader h = makeWaveHeader(1, 8000, true);
    setDataSize(&h, 0);
    EXPECT_EQ(h.blockAlign, 1);
    EXPECT_EQ(h.bytesPerSecond, 8000);
    EXPECT_EQ(h.riffSize, 36);
    // Four bytes are far short of the 44-byte header, so the parse is refused.
    EXPECT_FALSE(parseWaveHeader(QByteArray("RIFF"), &h));
}

// timeText rounds to whole seconds with halves going to the even second: 1500 gives 2 and 2500
// also gives 2. Hours wrap at a day, so 86400000 gives 00:00:00 and 90061000 (25 h 1 min 1 s)
// gives 01:01:01. 3599600 rounds up to 3600 s and shows as one hour.
TEST(TimeTextTest, Cases) {
    struct Case {
        int64_t ms;
        const char* text;
    };
    const Case cases[] = {{0, "00:00:00"},        {499, "00:00:00"},     {1500, "00:00:02"},
                          {2500, "00:00:02"},     {90000, "00:01:30"},   {3599600, "01:00:00"},
                          {86400000, "00:00:00"}, {90061000, "01:01:01"}};
    for (const Case& c : cases) EXPECT_EQ(timeText(c.ms), c.text) << c.ms;
    // secondsText takes a count of whole seconds: 61 becomes one minute and one second.
    EXPECT_EQ(secondsText(61), "00:01:01");
}

// goToTarget reads the hour, minute and second texts separately and sums them in milliseconds.
// Text that is not a number counts as 0, so "abc" and "x" leave only 2 min = 120000. Fractions are
// kept: 1.5 h gives 5400000. Padding is ignored and minutes are not capped, so " 2 ", "75" gives
// 7200000 + 4500000. A negative hour stays negative.
TEST(GoToTest, TypedTimes) {
    struct Case {
        const char *h, *m, *s;
        int64_t ms;
    };
    const Case cases[] = {{"00", "01", "30", 90000},
                          {"01", "00", "00", 3600000},
                          {"1.5", "00", "00", 5400000},
                          {"abc", "2", "x", 120000},
                          {" 2 ", "75", "00", 7200000 + 4500000},
                          {"", "", "0.4", 400},
                          {"-1", "00", "00", -3600000}};
    for (const Case& c : cases) EXPECT_EQ(goToTarget(c.h, c.m, c.s), c.ms) << c.h << " " << c.m << " " << c.s;
}

TEST(CutTest, InTwoOutFiveOnTenSeconds) {
    // Both cuts name positions of the unshifted file: the tail goes first, then the head.
    const CutRange tail = tailCut(5000, 10000);
    const CutRange head = headCut(2000);
    EXPECT_EQ(tail.from, 5000);
    EXPECT_EQ(tail.to, 10000);
    EXPECT_EQ(head.from, 0);
    EXPECT_EQ(head.to, 2000);
}

TEST(CutTest, OutPointAtOrBeyondTheEndCutsNothingAfterIt) {
    for (const int64_t out : {10000, 10001, 99999}) {
        const CutRange tail = tailCut(out, 10000);
        EXPECT_EQ(tail.from, 10000) << out;
        EXPECT_EQ(tail.to, 10000) << out;
    }
}

TEST(SegmentStateTest, MarksCutOnlyWithTheInPointFirstAndStayInRange) {
    struct Case {
        const char* name;
        int64_t in;
        int64_t out;
        int64_t length;  // of the element the cuts work on
        int32_t markIn;
        int32_t markOut;
        bool canCut;
        CutRange tail;
        CutRange head;
    };
    // kHuge lies 5000 past INT32_MAX, so an out point there cannot be held in the 32-bit mark.
    constexpr int64_t kHuge = int64_t{INT32_MAX} + 5000;
    // The marks are clamped into 0..INT32_MAX: -40 becomes 0 and kHuge becomes INT32_MAX. An out
    // point past the length keeps its mark (12000), but its tail cut shrinks to the empty range at
    // the end. canCut needs the in point strictly before the out point, yet cuts() still returns
    // ranges when it is false: outBeforeIn gives tail 1000..10000 and head 0..3000.
    const Case cases[] = {
        {"inTwoOutFive", 2000, 5000, 10000, 2000, 5000, true, {5000, 10000}, {0, 2000}},
        {"oneMs", 4999, 5000, 10000, 4999, 5000, true, {5000, 10000}, {0, 4999}},
        {"equal", 3000, 3000, 10000, 3000, 3000, false, {3000, 10000}, {0, 3000}},
        {"outBeforeIn", 3000, 1000, 10000, 3000, 1000, false, {1000, 10000}, {0, 3000}},
        {"outBeyondTheEnd", 1000, 12000, 10000, 1000, 12000, true, {10000, 10000}, {0, 1000}},
        {"negativePosition", -40, 800, 10000, 0, 800, true, {800, 10000}, {0, 0}},
        {"beyond32Bits", 0, kHuge, kHuge, 0, INT32_MAX, true, {INT32_MAX, kHuge}, {0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh segment for each case, so no mark carries over from the previous one.
        SegmentState segment("/seg.wav");
        segment.setIn(c.in);
        segment.setOut(c.out);
        EXPECT_EQ(segment.markIn(), c.markIn) << c.name;
        EXPECT_EQ(segment.markOut(), c.markOut) << c.name;
        EXPECT_EQ(segment.canCut(), c.canCut) << c.name;
        // cuts() returns the tail first and the head second, both measured against the given
        // element length, which is 64-bit and may exceed the 32-bit marks.
        const auto [tail, head] = segment.cuts(c.length);
        EXPECT_EQ(tail.from, c.tail.from) << c.name;
        EXPECT_EQ(tail.to, c.tail.to) << c.name;
        EXPECT_EQ(head.from, c.head.from) << c.name;
        EXPECT_EQ(head.to, c.head.to) << c.name;
    }
}

// markAll replaces the earlier in point of 700 with 0 and sets out to the length. With a length of
// 0 the two marks are equal, so nothing can be cut.
TEST(SegmentStateTest, AnOpenMarksTheWholeFileAndAnEmptyOneCannotBeCut) {
    SegmentState segment("/seg.wav");
    segment.setIn(700);
    segment.markAll(2500);
    EXPECT_EQ(segment.markIn(), 0);
    EXPECT_EQ(segment.markOut(), 2500);
    EXPECT_TRUE(segment.canCut());
    segment.markAll(0);
    EXPECT_FALSE(segment.canCut());
}

// playStart clamps the request into 0..length: -1200 gives 0 and 3400 gives 3000. A length of 0 or
// -1 gives 0 whatever was asked.
TEST(TransportTest, PlayStartsStayInsideTheFile) {
    struct Case {
        const char* name;
        int64_t ms;
        int64_t length;
        int64_t start;
    };
    const Case cases[] = {{"inside", 1500, 3000, 1500},         {"backBeforeTheStart", -1200, 3000, 0},
                          {"stepPastTheEnd", 3400, 3000, 3000}, {"atTheEnd", 3000, 3000, 3000},
                          {"noFileOpen", 1000, 0, 0},           {"lengthUnknown", 1000, -1, 0}};
    for (const Case& c : cases) EXPECT_EQ(Transport::playStart(c.ms, c.length), c.start) << c.name;
}

namespace {

// A list box of the given items with one selected, as the window holds it.
struct ListBox {
    // Members are built in declaration order, so files and the empty widget exist before PlayList
    // is handed both. Items are added afterwards, and names() still sees them.
    ListBox(const QStringList& items, int selected) : files(EditorFiles::onDriveC()), list(widget, files) {
        widget.addItems(items);
        widget.setCurrentRow(selected);
    }
    EditorFiles files;
    QListWidget widget;
    PlayList list;
};

}  // namespace

// moveSelected swaps the selected row with its neighbour and moves the selection with it. At the
// top going up, at the bottom going down, or with no selection (-1), it returns false and changes
// neither the names nor the selection.
TEST(PlayListTest, MovesKeepTheMovedItemSelected) {
    struct Case {
        const char* name;
        int selected;
        bool up;
        bool moved;
        QStringList names;
        int selectedAfter;
    };
    const Case cases[] = {{"upFromTheMiddle", 1, true, true, {"b", "a", "c"}, 0},
                          {"downFromTheMiddle", 1, false, true, {"a", "c", "b"}, 2},
                          {"upFromTheTop", 0, true, false, {"a", "b", "c"}, 0},
                          {"downFromTheBottom", 2, false, false, {"a", "b", "c"}, 2},
                          {"nothingSelected", -1, true, false, {"a", "b", "c"}, -1}};
    for (const Case& c : cases) {
        ListBox box({"a", "b", "c"}, c.selected);
        EXPECT_EQ(box.list.moveSelected(c.up), c.moved) << c.name;
        EXPECT_EQ(box.list.names(), c.names) << c.name;
        EXPECT_EQ(box.list.selected(), c.selectedAfter) << c.name;
    }
}

// After startPlaying, each takeNext returns the next row from the selected one to the end,
// selecting it, and then -1. stopPlaying makes every later takeNext return -1: a stop after one
// item plays only row 1, and a stop before the first take plays nothing.
TEST(PlayListTest, PlaybackStepsFromTheSelectedItemToTheEnd) {
    struct Case {
        const char* name;
        int items;
        int selected;
        int stopAfter;  // items taken before Stop; -1: never stopped
        std::vector<int> played;
    };
    const Case cases[] = {{"thirdOfFive", 5, 2, -1, {2, 3, 4}},
                          {"fromTheFirst", 3, 0, -1, {0, 1, 2}},
                          {"lastItemOnly", 4, 3, -1, {3}},
                          {"singleItem", 1, 0, -1, {0}},
                          {"stoppedWhileTheFirstPlays", 5, 1, 1, {1}},
                          {"stoppedBeforeAnyItem", 2, 0, 0, {}}};
    for (const Case& c : cases) {
        QStringList items;
        for (int i = 0; i < c.items; ++i) items << QString("item%1").arg(i);
        ListBox box(items, c.selected);
        box.list.startPlaying();
        if (c.stopAfter == 0) box.list.stopPlaying();
        std::vector<int> played;
        // stopAfter counts the rows already taken, so a stop lands while that item would be
        // playing.
        for (int row = box.list.takeNext(); row >= 0; row = box.list.takeNext()) {
            EXPECT_EQ(box.list.selected(), row) << c.name;  // the playing item is the selected one
            played.push_back(row);
            if (int(played.size()) == c.stopAfter) box.list.stopPlaying();
        }
        EXPECT_EQ(played, c.played) << c.name;
        EXPECT_EQ(box.list.takeNext(), -1) << c.name;  // a late Done starts nothing
    }
}

// After row 0 is taken, two of the three items are removed, so the next row (1) is past the end
// and playback ends. takeItem hands each item to the caller, hence the delete.
TEST(PlayListTest, PlaybackEndsWhenTheListShrinksUnderIt) {
    ListBox box({"a", "b", "c"}, 0);
    box.list.startPlaying();
    EXPECT_EQ(box.list.takeNext(), 0);
    delete box.widget.takeItem(2);
    delete box.widget.takeItem(1);
    EXPECT_EQ(box.list.takeNext(), -1);
}

TEST(GoToTest, HugeTypedTimesStayPastTheEndWithoutOverflow) {
    struct Case {
        const char *h, *m, *s;
    };
    // 13 digits of hours are 3.6e19 ms, beyond a 64-bit count; minutes and seconds add more on top.
    const Case past[] = {{"9999999999999", "00", "00"},
                         {"9999999999999", "9999999999999", "9999999999999"},
                         {"00", "99999999999999999999", "00"}};
    // 2^61 ms is far beyond any real file, so a go-to this large still counts as past the end
    // rather than turning negative. A huge negative hour must stay below 0.
    for (const Case& c : past) EXPECT_GE(goToTarget(c.h, c.m, c.s), int64_t{1} << 61) << c.h << " " << c.m;
    EXPECT_LT(goToTarget("-9999999999999", "00", "00"), 0);
}

// The header's fields are fixed-width. 4 bytes per frame × INT32_MAX / 4 still fits, while 4 ×
// INT32_MAX and 2 × INT32_MAX do not. One byte per frame at INT32_MAX fits. With 40000 channels of
// 2 bytes, blockAlign would be 80000, past the 16-bit field the WAV format gives it. No channels,
// or a negative rate, is refused outright.
TEST(WaveHeaderTest, LayoutsThatDoNotFitTheHeaderAreRefused) {
    struct Case {
        const char* name;
        int channels;
        int rate;
        bool eightBit;
        bool fits;
    };
    const Case cases[] = {{"cd", 2, 44100, false, true},
                          {"telephone8bit", 1, 8000, true, true},
                          {"largestStereo16", 2, INT32_MAX / 4, false, true},
                          {"claimedMaxRate", 2, INT32_MAX, false, false},
                          {"maxRateMono8", 1, INT32_MAX, true, true},
                          {"maxRateMono16", 1, INT32_MAX, false, false},
                          {"noChannels", 0, 44100, false, false},
                          {"negativeRate", 2, -44100, false, false},
                          {"tooManyChannels", 40000, 8000, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(waveLayoutFits(c.channels, c.rate, c.eightBit), c.fits) << c.name;
        const WaveHeader h = makeWaveHeader(c.channels, c.rate, c.eightBit);
        if (c.fits) {
            EXPECT_EQ(int64_t{h.bytesPerSecond}, int64_t{h.blockAlign} * c.rate) << c.name;
        } else {
            // A refused layout leaves both derived fields at 0 rather than a truncated value.
            EXPECT_EQ(h.bytesPerSecond, 0) << c.name;
            EXPECT_EQ(h.blockAlign, 0) << c.name;
        }
    }
}

// The blank check comes before the empty check, so " " gives HasBlank, not Empty. The duplicate
// check ignores case: "take1" clashes with "Take1".
TEST(ListRulesTest, NameChecksInOrder) {
    const QStringList names = {"Take1", "intro"};
    EXPECT_EQ(checkSegmentName("Take 1", names), NameCheck::HasBlank);
    EXPECT_EQ(checkSegmentName(" ", names), NameCheck::HasBlank);
    EXPECT_EQ(checkSegmentName("", names), NameCheck::Empty);
    EXPECT_EQ(checkSegmentName("take1", names), NameCheck::Duplicate);
    EXPECT_EQ(checkSegmentName("outro", names), NameCheck::Accept);
}

TEST(ListRulesTest, NamesOfTheProgramsOwnListFolderFilesAreRefused) {
    const EditorFiles files = EditorFiles::onDriveC();
    // On drive C the reserved list holds just "concat". Matching ignores case and takes the whole
    // name: "concat2", "concat.wav" and "myconcat" pass.
    const QStringList reserved = reservedSegmentNames(files);
    EXPECT_EQ(reserved, QStringList({"concat"}));
    for (const char* name : {"concat", "CONCAT", "Concat"})
        EXPECT_EQ(checkSegmentName(name, {}, reserved), NameCheck::Reserved) << name;
    for (const char* name : {"concat2", "concat.wav", "myconcat"})
        EXPECT_EQ(checkSegmentName(name, {}, reserved), NameCheck::Accept) << name;
    // The list file of an accepted name is never the join's staging file.
    EXPECT_NE(listFilePath(files.ListFolder, "concat.wav"), files.ConcatWave);
}

// Each move returns the item's new index. At index 0, moving up returns 0 and leaves the list as
// it was. moveItemUp(2) gives a, c, b; moveItemDown on the last index stays at 2. moveItemDown(0)
// then gives c, a, b.
TEST(ListRulesTest, MovesAndButtonStates) {
    QStringList names = {"a", "b", "c"};
    EXPECT_EQ(moveItemUp(&names, 0), 0);
    EXPECT_EQ(moveItemUp(&names, 2), 1);
    EXPECT_EQ(names, QStringList({"a", "c", "b"}));
    EXPECT_EQ(moveItemDown(&names, 2), 2);
    EXPECT_EQ(moveItemDown(&names, 0), 1);
    EXPECT_EQ(names, QStringList({"c", "a", "b"}));

    // With a single item, Join is off, Play and Delete are on, and neither move is allowed.
    const ListButtonStates one = listButtonStates(1, 0);
    EXPECT_FALSE(one.join);
    EXPECT_TRUE(one.playOrDelete);
    EXPECT_FALSE(one.up);
    EXPECT_FALSE(one.down);
    const ListButtonStates none = listButtonStates(0, -1);
    EXPECT_FALSE(none.playOrDelete);
    EXPECT_FALSE(none.down);  // the count equals the selection + 1
}

// The name gets ".wav" inside the folder. Names with either slash, or that are "." or "..", give
// an empty path, so no list file lands outside the folder.
TEST(ListRulesTest, ListFilesStayInsideTheListFolder) {
    EXPECT_EQ(listFilePath("/l", "a"), "/l/a.wav");
    for (const char* bad : {"../x", "a/b", "a\\b", "..", "."})
        EXPECT_TRUE(listFilePath("/l", bad).isEmpty()) << bad;
}

// Codes match case-sensitively. "EN", "RU", the unlisted "de" and the empty code all fall back to
// english, and base names keep their own casing.
TEST(LanguageRulesTest, CodesToFiles) {
    struct Case {
        const char *code, *base;
    };
    const Case cases[] = {{"it", "italian"},
                          {"sch", "SimplifiedChinese"},
                          {"tch", "TraditionalChinese"},
                          {"ru", "russian"},
                          {"spa", "spanish"},
                          {"ger", "german"},
                          {"fra", "french"},
                          {"ro", "Romanian"},
                          {"en", "english"},
                          {"", "english"},
                          {"EN", "english"},
                          {"de", "english"},
                          {"RU", "english"}};
    for (const Case& c : cases) EXPECT_EQ(languageBaseName(c.code), c.base) << c.code;
}

TEST(LanguageRulesTest, SetKeyValueWritesTextAndNumbers) {
    QTemporaryDir dir;
    reg::Registry registry(dir.filePath("r.ini"));
    // SetKeyValue returns 0 on success. A kSz value reads back as text, and a kDword value as a
    // 32-bit number.
    EXPECT_EQ(SetKeyValue(registry, "SOFTWARE\\Orvane", "Language", QString("ru"), reg::kSz), 0);
    EXPECT_EQ(RegReadString(registry, "SOFTWARE\\Orvane", "Language"), "ru");
    EXPECT_EQ(SetKeyValue(registry, "SOFTWARE\\Orvane", "Number", 7u, reg::kDword), 0);
    reg::Key key = 0;
    // The key is opened under LocalMachine for querying and closed at the end of the test.
    ASSERT_EQ(registry.openKey(reg::Root::LocalMachine, "SOFTWARE\\Orvane", reg::kQueryValue, &key), 0);
    uint32_t n = 0;
    EXPECT_EQ(registry.queryDword(key, "Number", &n), 0);
    EXPECT_EQ(n, 7u);
    // Other types write nothing.
    EXPECT_EQ(SetValueEx(registry, key, "Other", reg::kBinary, QByteArray("x")), 0);
    reg::ValueType type = reg::kNone;
    uint32_t size = 0;
    EXPECT_NE(registry.queryInfo(key, "Other", &type, &size), 0);
    registry.closeKey(key);
}

TEST(LanguageRulesTest, ShippedEnglishFileHoldsEveryTableItem) {
    // The shipped English file must fill at least these table sizes. The listed menu items must be
    // non-empty, prompt 12 stays empty, and the prompt table is exactly the shared size.
    const AudioTexts t = readAudioTexts(testenv::builtAppDir() + "/english.lng");
    EXPECT_GE(t.messageTableA.size(), 41);
    EXPECT_GE(t.menuTextTable.size(), 454);
    EXPECT_GE(t.titleTable.size(), 3);
    EXPECT_GE(t.messageTableB.size(), 2);
    EXPECT_EQ(t.P(0), "MP3 Editor");
    EXPECT_EQ(t.C(24), " Audio Recorder");
    EXPECT_EQ(t.T(2), "Open");
    for (int i : {53, 55,  76,  77,  78,  79,  80,  81,  82,  83,  84,  86,
                  87, 162, 163, 164, 263, 265, 266, 292, 293, 413, 425, 453}) {
        EXPECT_FALSE(t.M(i).isEmpty()) << i;
    }
    EXPECT_EQ(t.promptStrings.size(), kSharedTableSize);
    EXPECT_TRUE(t.P(12).isEmpty());
}

// A missing file, or one cut short or not in the container format, gives the built-in English texts (the
// shipped English file's) and says which file.
TEST(LanguageRulesTest, MissingOrDamagedFileGivesTheBuiltInEnglishTexts) {
    // The shipped file reads without a problem and is the reference each fallback must equal.
    const AudioTexts shipped = readAudioTexts(testenv::builtAppDir() + "/english.lng");
    ASSERT_EQ(shipped.problem, "");
    QTemporaryDir dir;
    const QByteArray bytes = testenv::readFile(testenv::builtAppDir() + "/English.lng");
    // Section 6 is the last the editor reads: a file cut inside it keeps 1.1 to 6.0 whole.
    const int section6 =
        bytes.lastIndexOf(QByteArray("..\\\0", 4), bytes.lastIndexOf(QByteArray("..\\\0", 4)) - 1) + 4;
    // If a marker were absent, lastIndexOf would give -1 and section6 would be 3, so this guards
    // against cutting at a made-up point.
    ASSERT_GT(section6, 4);
    const struct {
        const char* name;
        QByteArray bytes;  // null: no file
        const char* problem;
    } cases[] = {
        {"no file", QByteArray(), "missing"},
        {"cut inside section 6", bytes.left(section6 + 20), "damaged"},
        {"noise", QByteArray(5000, '\x9c'), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString(c.name) + ".lng");
        // A null array writes no file, leaving the path missing. An empty array would still have
        // written one.
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(testenv::writeFile(path, c.bytes));
        }
        // Every case must give the same tables as the shipped file, and a problem text naming the
        // path and the kind of fault.
        const AudioTexts t = readAudioTexts(path);
        EXPECT_EQ(t.menuTextTable, shipped.menuTextTable);
        EXPECT_EQ(t.promptStrings, shipped.promptStrings);
        EXPECT_EQ(t.captionStrings, shipped.captionStrings);
        EXPECT_EQ(t.messageTableB, shipped.messageTableB);
        EXPECT_TRUE(t.problem.contains(path) && t.problem.contains(c.problem)) << t.problem.toStdString();
    }
}
