// Through the window, without playing: every cut is the marked stretch of the source to the sample, joins
// either hold every segment or write nothing and keep the list, saves report what they did not write, and
// files the player cannot take are converted or refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include "../audio/wavfixture.h"
#include "audioedit/editor/Frmwait.h"
#include "editor_fixture.h"

using soundloft::frmWriteWave;
using soundloft::WaveHeader;

namespace {

// Samples that differ from frame to frame and from channel to channel, so a slice shifted by one frame or
// taken from the wrong end never matches.
QByteArray noisePcm(qint64 frames, int channels, int bits, quint32 seed) {
    QByteArray pcm(frames * channels * bits / 8, '\0');
    quint32 x = seed;
    for (char& b : pcm) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<char>(x >> 24);
    }
    return pcm;
}

struct Layout {
    int rate;
    int channels;
    int bits;
    int blockAlign() const { return channels * bits / 8; }
    // The frame a millisecond mark stands for: the first frame at or after it.
    qint64 frameOf(qint64 ms) const { return ms * rate / 1000; }
};

QString layoutName(const Layout& l) {
    return QString("%1Hz_%2ch_%3bit").arg(l.rate).arg(l.channels).arg(l.bits);
}

// Opens a WAV file into the editor as the user does: Open Wav and the file in the dialog.
void openWave(EditorFixture& f, const QString& path) {
    f.dialogs.fileAnswers.push_back({true, path, 0});
    f.window->cmdwav_Click();
}

void cut(frmWriteWave& w, int in, int out) {
    w.segment().setIn(in);
    w.segment().setOut(out);
    w.CmdSetNew_Click();
}

// Adds the current segment to the list under a name.
void addToList(EditorFixture& f, const QString& name) {
    f.dialogs.inputAnswers.push_back({true, name});
    f.window->CmdaddList_Click();
}

}  // namespace

TEST(CutTest, EverySegmentIsTheSourceSliceSampleForSample) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    const Layout layouts[] = {{8000, 1, 8},   {8000, 2, 16},  {11025, 1, 16}, {11025, 2, 8},
                              {22050, 1, 8},  {22050, 2, 16}, {44100, 1, 16}, {44100, 2, 8},
                              {44100, 2, 16}, {48000, 1, 8},  {48000, 2, 16}};
    // Lengths whose millisecond count has every kind of fraction, from none to just under one.
    const double lengthsMs[] = {10000.0, 10000.25, 10000.5, 10000.977, 10000.998, 7301.1};
    struct Marks {
        const char* name;
        int in;
        int out;  // negative: that many ms before the file's end
    };
    const Marks marks[] = {{"offGrid", 1234, 5678}, {"nearEnd", 7, -1},    {"toTheEnd", 3333, 0},
                           {"wholeFile", 0, 0},     {"oneMs", 4999, 5000}, {"lastMs", -1, 0}};
    quint32 seed = 1;
    for (const Layout& layout : layouts) {
        for (const double lengthMs : lengthsMs) {
            const qint64 frames = static_cast<qint64>(lengthMs * layout.rate / 1000);
            const QByteArray pcm = noisePcm(frames, layout.channels, layout.bits, seed++);
            const QString path = f.media.filePath(layoutName(layout) + ".wav");
            ASSERT_TRUE(testenv::writeFile(
                path,
                wavfixture::header(layout.rate, layout.channels, layout.bits, quint32(pcm.size())) + pcm));
            openWave(f, path);
            const int length = w.segment().markOut();  // the player's length in whole ms
            ASSERT_EQ(length, frames * 1000 / layout.rate) << qPrintable(path);
            for (const Marks& m : marks) {
                const int in = m.in < 0 ? length + m.in : m.in;
                const int out = m.out <= 0 ? length + m.out : m.out;
                cut(w, in, out);
                // A mark at the player's length is the end of the file, whatever fraction of a ms follows.
                const qint64 first = layout.frameOf(in);
                const qint64 last = out == length ? frames : layout.frameOf(out);
                const QByteArray expected =
                    pcm.mid(first * layout.blockAlign(), (last - first) * layout.blockAlign());
                WaveHeader h;
                const QByteArray segment = pcmOf(w.files().SegmentWave, &h);
                const std::string where = QString("%1 %2ms %3 [%4, %5)")
                                              .arg(layoutName(layout))
                                              .arg(lengthMs)
                                              .arg(m.name)
                                              .arg(in)
                                              .arg(out)
                                              .toStdString();
                EXPECT_EQ(segment.size(), expected.size()) << where;
                EXPECT_TRUE(segment == expected) << where;
                EXPECT_EQ(h.sampleRate, layout.rate) << where;
                EXPECT_EQ(h.channels, layout.channels) << where;
                EXPECT_EQ(h.bitsPerSample, layout.bits) << where;
            }
        }
    }
    EXPECT_TRUE(f.dialogs.messages().isEmpty());
}

class ListTest : public ::testing::Test {
public:
    void SetUp() override {
        // An odd rate and mono, so that nothing here rests on CD layout.
        pcm = noisePcm(22050 * 3 + 17, 1, 16, 7);
        source = f.media.filePath("take.wav");
        ASSERT_TRUE(testenv::writeFile(source, wavfixture::header(22050, 1, 16, quint32(pcm.size())) + pcm));
        w = &f.open();
        // The drive-C folder lives as long as the test program: start from an empty list folder.
        QDir(w->files().ListFolder).removeRecursively();
        QDir().mkpath(w->files().ListFolder);
        openWave(f, source);
    }

    // Cuts [in, out) and adds it to the list; returns the segment's samples.
    QByteArray addSegment(const QString& name, int in, int out) {
        cut(*w, in, out);
        const QByteArray segment = pcmOf(w->files().SegmentWave);
        addToList(f, name);
        return segment;
    }

    QString listFile(const QString& name) const {
        return soundloft::listFilePath(w->files().ListFolder, name);
    }

    EditorFixture f;
    QByteArray pcm;
    QString source;
    frmWriteWave* w = nullptr;
};

TEST_F(ListTest, JoinWithAMissingOrDamagedItemWritesNothingAndKeepsEveryItem) {
    struct Case {
        const char* name;
        std::function<void(ListTest&)> spoil;  // damages the list's second item
        const char* reason;
    };
    const Case cases[] = {
        {"missingFile", [](ListTest& t) { QFile::remove(t.listFile("B")); },
         "B: the segment's file is missing"},
        {"folderInItsPlace",
         [](ListTest& t) {
             QFile::remove(t.listFile("B"));
             QDir().mkpath(t.listFile("B"));
         },
         "B: the segment's file is no sound of the list"},
        // The list's segments are 22050 Hz mono 16-bit; one from a file of another layout cannot follow them.
        {"otherLayout",
         [](ListTest& t) {
             ASSERT_TRUE(
                 testenv::writeFile(t.listFile("B"), wavfixture::header(48000, 2, 16, 8) + QByteArray(8, 1)));
         },
         "B: 48000 Hz, 2 channels, 16 bits differ from the first segment's 22050 Hz, 1 channels, 16 bits"},
    };
    for (const Case& c : cases) {
        for (const bool toMp3 : {false, true}) {
            const std::string where = std::string(c.name) + (toMp3 ? " mp3" : " wav");
            while (w->ui().List1->count() > 0) delete w->ui().List1->takeItem(0);
            QDir(w->files().ListFolder).removeRecursively();
            QDir().mkpath(w->files().ListFolder);
            addSegment("A", 0, 500);
            addSegment("B", 600, 900);
            addSegment("C", 1000, 1250);
            c.spoil(*this);
            const QString target = f.media.filePath(toMp3 ? "joined.mp3" : "joined.wav");
            ASSERT_TRUE(testenv::writeFile(target, "the user's older file"));
            f.dialogs.calls.clear();
            f.dialogs.fileAnswers.push_back({true, target, 0});
            f.dialogs.msgAnswers.push_back(dlg::Yes);  // replace the older file
            if (toMp3) {
                w->CmdCreate_Click();
            } else {
                w->Command2_Click();
            }
            EXPECT_EQ(testenv::readFile(target), "the user's older file") << where;
            EXPECT_EQ(w->listNames(), QStringList({"A", "B", "C"})) << where;
            EXPECT_TRUE(QFile::exists(listFile("A"))) << where;
            EXPECT_TRUE(QFile::exists(listFile("C"))) << where;
            ASSERT_EQ(f.dialogs.messages().size(), 2) << where;
            EXPECT_EQ(f.dialogs.messages()[1], "The file was not saved.\n\n" + QString(c.reason)) << where;
            EXPECT_FALSE(w->waitWindow()->isVisible()) << where;
            EXPECT_FALSE(QFile::exists(w->files().ConcatWave)) << where;
            EXPECT_FALSE(w->sound()->isEncoding()) << where;
        }
    }
}

TEST_F(ListTest, JoinToANewWavHoldsEveryItemInOrder) {
    const QByteArray a = addSegment("A", 0, 333);
    const QByteArray b = addSegment("B", 2999, 3000);
    const QByteArray c = addSegment("C", 1, 1999);
    // The file lasts 3000.77 ms: an out-point at its length of 3000 takes the last fraction of a ms too.
    EXPECT_EQ(b, pcm.mid(22050 * 2999 / 1000 * 2));
    // A name the user typed without the extension, in a folder where no file of that name exists.
    const QString typed = f.media.filePath("new/joined");
    QDir().mkpath(f.media.filePath("new"));
    f.dialogs.fileAnswers.push_back({true, typed, 0});
    w->Command2_Click();
    EXPECT_EQ(f.dialogs.calls.back().text, "Done.") << f.dialogs.calls.back().text.toStdString();
    EXPECT_FALSE(QFile::exists(typed));
    WaveHeader h;
    EXPECT_EQ(pcmOf(typed + ".wav", &h), a + b + c);
    EXPECT_EQ(h.sampleRate, 22050);
    EXPECT_EQ(h.dataSize, a.size() + b.size() + c.size());
    EXPECT_EQ(w->ui().List1->count(), 0);
    EXPECT_FALSE(QFile::exists(typed + ".wav.part"));
}

TEST_F(ListTest, JoinIntoAFolderThatDoesNotExistNamesTheTargetAndKeepsTheList) {
    addSegment("A", 0, 400);
    addSegment("B", 400, 800);
    const QString target = f.media.filePath("gone/joined.wav");
    f.dialogs.calls.clear();
    f.dialogs.fileAnswers.push_back({true, target, 0});
    w->Command2_Click();
    ASSERT_EQ(f.dialogs.messages().size(), 1);
    EXPECT_TRUE(f.dialogs.messages()[0].startsWith("The file was not saved.\n\n" + target + ": "));
    EXPECT_EQ(w->listNames(), QStringList({"A", "B"}));
    EXPECT_TRUE(QFile::exists(listFile("A")));
    EXPECT_TRUE(QFile::exists(listFile("B")));
}

TEST_F(ListTest, JoinTargetsAlwaysCarryTheirFormatsExtension) {
    addSegment("A", 0, 400);
    addSegment("B", 400, 800);
    // The dialog offers the last name used; an MP3 name under the WAV filter gets the WAV extension.
    const QString offered = f.media.filePath("song.mp3");
    f.dialogs.fileAnswers.push_back({true, offered, 0});
    w->Command2_Click();
    EXPECT_FALSE(QFile::exists(offered));
    EXPECT_EQ(testenv::readFile(offered + ".wav").left(4), "RIFF");
    EXPECT_EQ(f.dialogs.calls.back().text, "Done.");
}

TEST_F(ListTest, NamesOfTheJoinsOwnFileAreRefused) {
    for (const char* name : {"concat", "CONCAT", "Concat"}) {
        f.dialogs.calls.clear();
        cut(*w, 0, 300);
        addToList(f, name);
        EXPECT_EQ(f.dialogs.messages(),
                  QStringList({"This name is reserved for a file of the program's own. Please choose another "
                               "name."}))
            << name;
        EXPECT_EQ(w->ui().List1->count(), 0) << name;
        EXPECT_FALSE(QFile::exists(w->files().ConcatWave)) << name;
    }
}

TEST_F(ListTest, SegmentButtonsGoWithTheSegmentFileAndSavesTellWhatFailed) {
    cut(*w, 100, 900);
    ASSERT_TRUE(w->ui().Command3->isEnabled());
    openWave(f, source);  // the open deletes the segment file
    EXPECT_FALSE(QFile::exists(w->files().SegmentWave));
    for (QPushButton* b :
         {w->ui().CmdPlayTemp, w->ui().CmdStopTemp, w->ui().CmdSaveas, w->ui().Command3, w->ui().CmdaddList})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    struct Case {
        const char* name;
        std::function<void()> save;
        QString target;
        QString reasonStart;
    };
    const QString noFolder = f.media.filePath("no/such/folder/piece");
    const Case cases[] = {
        {"wavIntoMissingFolder", [this] { w->Command3_Click(); }, noFolder + ".wav", noFolder + ".wav: "},
        {"mp3WithoutSegment", [this] { w->CmdSaveas_Click(); }, f.media.filePath("piece.mp3"),
         w->files().SegmentWave + ": "},
        {"mp3IntoMissingFolder", [this] { w->CmdSaveas_Click(); }, noFolder + ".mp3", noFolder + ".mp3: "},
    };
    for (const Case& c : cases) {
        // The buttons are forced on again: a save must tell what it did not write whatever leads to it.
        if (QString(c.name) != "mp3WithoutSegment") cut(*w, 100, 900);
        if (QString(c.name) == "mp3WithoutSegment") QFile::remove(w->files().SegmentWave);
        f.dialogs.calls.clear();
        f.dialogs.fileAnswers.push_back({true, c.target, 0});
        QSignalSpy finished(w->sound(), &soundloft::SoundServices::encodeFinished);
        c.save();
        if (c.target.endsWith(".mp3")) {
            ASSERT_TRUE(finished.wait(30000)) << c.name;
        }
        EXPECT_FALSE(QFile::exists(c.target)) << c.name;
        const QStringList messages = f.dialogs.messages();
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_TRUE(messages[0].startsWith("The file was not saved.\n\n" + c.reasonStart))
            << c.name << ": " << messages[0].toStdString();
        EXPECT_EQ(f.dialogs.calls.back().title, "Error") << c.name;
        EXPECT_FALSE(w->waitWindow()->isVisible()) << c.name;
    }
}

TEST(OpenWavTest, FilesThePlayerCannotTakeAreConvertedOrRefused) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    const QString good = f.makeSound("good.wav", 2.0, {"-bitexact"});
    ASSERT_FALSE(good.isEmpty());
    struct Case {
        const char* name;
        QStringList ffmpeg;  // empty: the bytes below are the file
        QByteArray bytes;
        int convertedRate;  // 0: refused
    };
    const Case cases[] = {
        {"pcm24", {"-c:a", "pcm_s24le", "-ar", "22050"}, {}, 22050},
        {"float32", {"-c:a", "pcm_f32le", "-ar", "48000"}, {}, 48000},
        {"mulaw", {"-c:a", "pcm_mulaw", "-ar", "8000", "-ac", "1"}, {}, 8000},
        {"emptyPcm", {}, wavfixture::header(44100, 2, 16, 0), 0},
        {"textFile", {}, "this is a shopping list, not a sound\n", 0},
        {"headerOnlyHalf", {}, wavfixture::header(44100, 2, 16, 0).left(20), 0},
        // A crafted header whose byte rate cannot be held in the working file's 32-bit field.
        {"claimsMaxRate", {}, wavfixture::header(2147483647, 2, 16, 4000) + QByteArray(4000, '\x11'), 0},
    };
    for (const Case& c : cases) {
        const QString path = f.media.filePath(QString(c.name) + ".wav");
        if (c.ffmpeg.isEmpty()) {
            ASSERT_TRUE(testenv::writeFile(path, c.bytes));
        } else {
            QStringList args = {"-loglevel", "error", "-y", "-i", good};
            args << c.ffmpeg << path;
            ASSERT_EQ(testenv::runProgram("ffmpeg", args), 0) << c.name;
        }
        openWave(f, good);
        const QByteArray workingBefore = testenv::readFile(w.files().WorkingWave);
        f.dialogs.calls.clear();
        openWave(f, path);
        if (c.convertedRate > 0) {
            WaveHeader h;
            const QByteArray converted = pcmOf(w.files().WorkingWave, &h);
            EXPECT_EQ(h.sampleRate, c.convertedRate) << c.name;
            EXPECT_EQ(h.bitsPerSample, 16) << c.name;
            EXPECT_NEAR(converted.size(), 2.0 * h.bytesPerSecond, h.bytesPerSecond / 20.0) << c.name;
            EXPECT_NEAR(w.segment().markOut(), 2000, 50) << c.name;
            EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor -" + path) << c.name;
            EXPECT_TRUE(w.ui().CmdSetNew->isEnabled()) << c.name;
            EXPECT_TRUE(f.dialogs.messages().isEmpty()) << c.name;
        } else {
            // Refused: the message says so, and the previous file is still the one open.
            ASSERT_EQ(f.dialogs.messages().size(), 1) << c.name;
            EXPECT_TRUE(f.dialogs.messages()[0].startsWith("Can't play the file\n\n" + path + ": "))
                << c.name;
            EXPECT_EQ(testenv::readFile(w.files().WorkingWave), workingBefore) << c.name;
            EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor -" + good) << c.name;
            EXPECT_EQ(w.sound()->length(soundloft::PlayerId::MMaudio), 2000) << c.name;
            EXPECT_EQ(w.segment().markOut(), 2000) << c.name;
        }
    }
}

TEST(OpenTest, CompressedOpensHoldNoFileOnceDecoded) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    const QString source = f.makeSound("tone.ogg", 1.0, {"-c:a", "libvorbis"});
    ASSERT_FALSE(source.isEmpty());
    const auto openHandles = [&] {
        int n = 0;
        for (const QFileInfo& fd :
             QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == QFileInfo(source).canonicalFilePath()) ++n;
        return n;
    };
    for (int i = 0; i < 5; ++i) {
        f.dialogs.fileAnswers.push_back({true, source, 0});
        w.transport().setOpenFilter(1);
        w.btnLoadFile_Click();
        ASSERT_FALSE(pcmOf(w.files().WorkingWave).isEmpty());
    }
    EXPECT_EQ(openHandles(), 0);
}
