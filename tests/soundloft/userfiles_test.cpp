// Through the window as a user drives it, pressing Enter at every question: no save, join or delete ever
// replaces or deletes a file the user did not name, and no list item stands without its file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "audioedit/editor/Frmwait.h"
#include "editor_fixture.h"
#include "tests/mci/mcitestkit.h"

using soundloft::frmWriteWave;
using soundloft::PlayerId;
using Scripted = dlg::ScriptedDialogs;

namespace {

const QString kReplace = QStringLiteral("This file already exists. Do you want to replace it?");
const QString kOpenSource = QStringLiteral("It is the sound file open in the editor.");
const QString kDeleteList = QStringLiteral("Do you want to delete every item of the list?");
constexpr int kDestroyingQuestion = dlg::YesNo + dlg::Exclamation + dlg::DefaultButton2;

class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Mono 8-bit at 11025 Hz and a length off the millisecond grid: nothing here rests on CD layout.
        source =
            f.makeSound("source.wav", 2.3456, {"-ac", "1", "-ar", "11025", "-c:a", "pcm_u8", "-bitexact"});
        ASSERT_FALSE(source.isEmpty());
        original = testenv::readFile(source);
        w = &f.open();
        // The drive-C folder lives as long as the test program: start from an empty list folder.
        QDir(w->files().ListFolder).removeRecursively();
        QDir().mkpath(w->files().ListFolder);
        openSource();
        ASSERT_FALSE(pcmOf(w->files().WorkingWave).isEmpty());
    }

    void openSource() {
        f.dialogs.fileAnswers.push_back({true, source, 0});
        w->ui().cmdwav->trigger();
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Marks [in, out) and presses Set.
    void cut(int in, int out) {
        w->segment().setIn(in);
        w->segment().setOut(out);
        click(w->ui().CmdSetNew);
    }

    // Cuts a stretch and adds it to the list under a name; returns its samples.
    QByteArray addSegment(const QString& name, int in, int out) {
        cut(in, out);
        const QByteArray pcm = pcmOf(w->files().SegmentWave);
        f.dialogs.inputAnswers.push_back({true, name});
        click(w->ui().CmdaddList);
        w->Timer1_Timer();
        return pcm;
    }

    QString listFile(const QString& name) const {
        return soundloft::listFilePath(w->files().ListFolder, name);
    }

    // Every list item is there with its file.
    void expectList(const QStringList& names, const std::string& where) {
        EXPECT_EQ(w->listNames(), names) << where;
        for (const QString& name : names)
            EXPECT_TRUE(QFile::exists(listFile(name))) << where << " " << name.toStdString();
    }

    // What the user sees of the open file and the segment, and what lies behind it: the working and segment
    // files, the position display, the caption, the buttons and the two players' lengths.
    std::string editorState() {
        const auto digest = [](const QString& path) {
            return QString::fromLatin1(
                QCryptographicHash::hash(testenv::readFile(path), QCryptographicHash::Md5).toHex());
        };
        QStringList state = {"working file " + digest(w->files().WorkingWave),
                             "segment file " + digest(w->files().SegmentWave),
                             "position " + w->ui().lblAudio->text(),
                             "marks " + w->ui().Txtin->text() + " " + w->ui().TxtOut->text(),
                             "caption " + w->windowTitle(),
                             "slider " + QString::number(w->ui().Slider1->maximum()),
                             "player " + QString::number(w->sound()->length(PlayerId::MMaudio)),
                             "segment player " + QString::number(w->sound()->length(PlayerId::MMControl1))};
        for (QWidget* b : std::initializer_list<QWidget*>{
                 w->ui().cmdPlay, w->ui().CmdBack, w->ui().CmdPause, w->ui().cmdStop, w->ui().CmdStep,
                 w->ui().CmdSetin, w->ui().CmdOut, w->ui().CmdSetNew, w->ui().Slider1, w->ui().CmdPlayTemp,
                 w->ui().CmdStopTemp, w->ui().CmdSaveas, w->ui().Command3, w->ui().CmdaddList})
            state << b->objectName() + (b->isEnabled() ? " on" : " off");
        return state.join('\n').toStdString();
    }

    EditorFixture f;
    QString source;
    QByteArray original;
    frmWriteWave* w = nullptr;
};

TEST_F(UserFilesTest, ACancelledDialogChangesNothing) {
    cut(300, 1200);
    click(w->ui().cmdPlay);
    click(w->ui().cmdStop);
    const std::string before = editorState();
    ASSERT_NE(w->sound()->length(PlayerId::MMaudio), 0);
    ASSERT_NE(w->sound()->length(PlayerId::MMControl1), 0);
    const QString older = f.media.filePath("older.wav");
    ASSERT_TRUE(testenv::writeFile(older, "the user's older file"));
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const auto cancelMenu = [this](QAction* item) {
        return [this, item] {
            f.dialogs.fileAnswers = {{false, {}, 0}};
            item->trigger();
        };
    };
    const Case cases[] = {
        {"Open Wav", cancelMenu(w->ui().cmdwav)},
        {"Open Mp3", cancelMenu(w->ui().Open1)},
        {"Open Ogg", cancelMenu(w->ui().ogg)},
        {"Open AIFF", cancelMenu(w->ui().aiff)},
        {"segment to WAV",
         [this] {
             f.dialogs.fileAnswers = {{false, {}, 0}};
             click(w->ui().Command3);
         }},
        {"segment to WAV, No at the question",
         [this, older] {
             f.dialogs.fileAnswers = {{true, older, 0}};
             f.dialogs.msgAnswers = {Scripted::kEnter};
             click(w->ui().Command3);
         }},
    };
    const bool sound = mcitest::haveSoundServer();
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(editorState(), before) << c.name;
        EXPECT_FALSE(w->waitWindow()->isVisible()) << c.name;
        if (!sound) continue;
        // Both players still play what they had.
        click(w->ui().cmdPlay);
        EXPECT_TRUE(w->sound()->isPlaying(PlayerId::MMaudio)) << c.name;
        click(w->ui().cmdStop);
        click(w->ui().CmdPlayTemp);
        EXPECT_TRUE(w->sound()->isPlaying(PlayerId::MMControl1)) << c.name;
        click(w->ui().CmdStopTemp);
    }
    EXPECT_EQ(testenv::readFile(older), "the user's older file");
    EXPECT_EQ(f.dialogs.messages(), QStringList({kReplace + "\n\n" + older}));
    f.dialogs.calls.clear();
    if (!sound) GTEST_SKIP() << "no sound server: nothing played";

    // The list plays on through a join to WAV the user cancels, and goes on to its next item.
    addSegment("A", 0, 800);
    addSegment("B", 800, 1600);
    w->ui().List1->setCurrentRow(0);
    w->Timer1_Timer();
    QSignalSpy done(w->sound(), &soundloft::SoundServices::done);
    click(w->ui().CmdPlayList);
    ASSERT_TRUE(w->sound()->isPlaying(PlayerId::MMCPlayList));
    f.dialogs.fileAnswers = {{false, {}, 0}};
    click(w->ui().Command2);
    EXPECT_TRUE(w->sound()->isPlaying(PlayerId::MMCPlayList));
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(w->ui().List1->currentRow(), 1);
    EXPECT_TRUE(w->sound()->isPlaying(PlayerId::MMCPlayList));
    click(w->ui().CmdStopList);
    expectList({"A", "B"}, "join cancelled");
    EXPECT_EQ(f.dialogs.messages(), QStringList());
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// A chosen file that cannot be opened, or whose decode cannot be written, is reported and the file open
// before stays open, its segment with it.
TEST_F(UserFilesTest, AnOpenThatFailsKeepsTheFileOpenBefore) {
    cut(300, 1200);
    const std::string before = editorState();
    const QString junk = f.media.filePath("junk.mp3");
    ASSERT_TRUE(testenv::writeFile(junk, QByteArray(5000, 'z')));
    const QString tone = f.makeSound("tone.ogg", 1.25, {"-ar", "22050", "-c:a", "libvorbis"});
    ASSERT_FALSE(tone.isEmpty());
    // A folder where the decode would write stands for a file that cannot be made.
    ASSERT_TRUE(QDir().mkpath(w->files().DecodeStaging));
    struct Case {
        const char* name;
        QAction* item;
        QString chosen;
        QString message;  // how the message starts
    };
    const Case cases[] = {
        {"no sound at all", w->ui().Open1, junk, "Can't play the file\n\n" + junk + ": "},
        {"decode not written", w->ui().ogg, tone, "Can't play the file\n\n" + tone + ": "},
    };
    const bool sound = mcitest::haveSoundServer();
    for (const Case& c : cases) {
        f.dialogs.calls.clear();
        f.dialogs.fileAnswers = {{true, c.chosen, 0}};
        c.item->trigger();
        ASSERT_EQ(f.dialogs.messages().size(), 1) << c.name;
        EXPECT_TRUE(f.dialogs.messages()[0].startsWith(c.message)) << f.dialogs.messages()[0].toStdString();
        EXPECT_EQ(editorState(), before) << c.name;
        EXPECT_FALSE(w->waitWindow()->isVisible()) << c.name;
        if (!sound) continue;
        click(w->ui().cmdPlay);
        EXPECT_TRUE(w->sound()->isPlaying(PlayerId::MMaudio)) << c.name;
        click(w->ui().cmdStop);
    }

    // Once the decode can be written, the new file takes the old one's place and the segment goes.
    ASSERT_TRUE(QDir(w->files().DecodeStaging).removeRecursively());
    f.dialogs.fileAnswers = {{true, tone, 0}};
    w->ui().ogg->trigger();
    soundloft::WaveHeader h;
    EXPECT_NEAR(pcmOf(w->files().WorkingWave, &h).size(), 1.25 * 22050 * 4, 22050 * 4 / 10);
    EXPECT_EQ(h.sampleRate, 22050);
    EXPECT_EQ(w->windowTitle(), "Orvane MP3 Editor -" + tone);
    EXPECT_FALSE(QFile::exists(w->files().SegmentWave));
    EXPECT_FALSE(QFile::exists(w->files().DecodeStaging));
    EXPECT_FALSE(w->ui().CmdPlayTemp->isEnabled());

    // A disk that fills up just before the decode's end: the last block and the sizes are written out
    // only as the file is finished, and that must count as a failure too.
    const QByteArray whole = testenv::readFile(w->files().WorkingWave);
    const std::string decoded = editorState();
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(whole.size() - 1);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    f.dialogs.calls.clear();
    f.dialogs.fileAnswers = {{true, tone, 0}};
    w->ui().ogg->trigger();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(f.dialogs.messages().size(), 1);
    EXPECT_TRUE(f.dialogs.messages()[0].startsWith("Can't play the file\n\n" + tone + ": "));
    EXPECT_EQ(testenv::readFile(w->files().WorkingWave), whole);
    EXPECT_EQ(editorState(), decoded);
    EXPECT_FALSE(QFile::exists(w->files().DecodeStaging));
    EXPECT_EQ(f.dialogs.unexpected, 0);
    if (!sound) GTEST_SKIP() << "no sound server: nothing played";
}

// Open WAV on a full disk: the copy (or, for samples the player cannot take, the decode) into the working
// file fails, and says which file and why; the file open before stays open with its segment, and no staging
// file is left behind.
TEST_F(UserFilesTest, AWavOpenOnAFullDiskKeepsTheFileOpenBefore) {
    cut(300, 1200);
    const std::string before = editorState();
    const QStringList driveC = QDir(QFileInfo(w->files().WorkingWave).path()).entryList(QDir::Files);
    struct Case {
        const char* name;
        QStringList format;
        QString written;  // the file the message names
    };
    const Case cases[] = {
        {"48 kHz stereo, copied", {"-ar", "48000", "-c:a", "pcm_s16le"}, w->files().WorkingWave},
        {"22.05 kHz mono 24-bit, decoded",
         {"-ac", "1", "-ar", "22050", "-c:a", "pcm_s24le"},
         w->files().DecodeStaging},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = f.makeSound(QString("big%1.wav").arg(&c - cases), 0.7321, c.format);
        ASSERT_FALSE(chosen.isEmpty());
        ASSERT_GT(QFileInfo(chosen).size(), 40000);
        f.dialogs.calls.clear();
        f.dialogs.fileAnswers = {{true, chosen, 0}};
        {
            const testenv::FileSizeLimit full(20000);
            w->ui().cmdwav->trigger();
        }
        ASSERT_EQ(f.dialogs.messages().size(), 1);
        const QString message = f.dialogs.messages()[0];
        EXPECT_TRUE(message.startsWith("Can't play the file\n\n" + chosen + ": " + c.written + ": "))
            << message.toStdString();
        EXPECT_FALSE(message.contains("Unknown error")) << message.toStdString();
        EXPECT_EQ(editorState(), before);
        EXPECT_FALSE(w->waitWindow()->isVisible());
        EXPECT_EQ(QDir(QFileInfo(w->files().WorkingWave).path()).entryList(QDir::Files), driveC);
        EXPECT_TRUE(w->ui().cmdwav->isEnabled());
    }

    // With room on the disk the same file opens.
    f.dialogs.calls.clear();
    const QString chosen = f.media.filePath("big0.wav");
    f.dialogs.fileAnswers = {{true, chosen, 0}};
    w->ui().cmdwav->trigger();
    EXPECT_EQ(f.dialogs.messages(), QStringList());
    EXPECT_EQ(testenv::readFile(w->files().WorkingWave), testenv::readFile(chosen));
    EXPECT_EQ(w->windowTitle(), "Orvane MP3 Editor -" + chosen);
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// Every open refuses at once, and says why, what it cannot take: what is not a file (a FIFO would freeze
// the window, a link to /dev/zero would fill the memory or the disk), a file too large to be a sound it
// plays, sound below the lowest rate, junk. The file open before stays open with its segment.
TEST_F(UserFilesTest, OpensRefuseWhatTheyCannotTakeAndSayWhy) {
    cut(300, 1200);
    const std::string before = editorState();
    const QStringList driveC = QDir(QFileInfo(w->files().WorkingWave).path()).entryList(QDir::Files);
    const QString junk = f.media.filePath("junk.mp3");
    ASSERT_TRUE(testenv::writeFile(junk, QByteArray(7001, 'z')));
    const QString slow = f.makeSound("slow.aiff", 1.3013, {"-ac", "1", "-ar", "3000", "-c:a", "pcm_s16be"});
    ASSERT_FALSE(slow.isEmpty());
    const QString error4 = QStringLiteral("\n\nError Code : 4");
    struct Case {
        std::string name;
        QAction* item;
        QString chosen;
        QString start;  // how the message starts
        QString end;    // and ends
    };
    std::vector<Case> cases = {
        {"Open AIFF of 3 kHz sound", w->ui().aiff, slow,
         slow + ": sample rate 3000 Hz is below the lowest of 4000 Hz", error4},
        {"Open Mp3 of junk", w->ui().Open1, junk, junk + ": not a sound file this library knows", error4},
    };
    for (testenv::NotAFile kind : testenv::kNotAFile) {
        const QString path = f.media.filePath(QString("thing%1.wav").arg(int(kind)));
        ASSERT_TRUE(testenv::makeNotAFile(path, kind)) << testenv::toString(kind);
        const bool regular = kind == testenv::NotAFile::Huge;
        const QString why = path + (regular ? ": " : ": not a regular file");
        cases.push_back(
            {std::string("Open Wav of ") + testenv::toString(kind), w->ui().cmdwav, path, why, {}});
        cases.push_back({std::string("Open Ogg of ") + testenv::toString(kind), w->ui().ogg, path, why,
                         regular ? error4 : QStringLiteral("\n\nError Code : 3")});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.dialogs.calls.clear();
        f.dialogs.fileAnswers = {{true, c.chosen, 0}};
        QElapsedTimer clock;
        clock.start();
        c.item->trigger();
        EXPECT_LT(clock.elapsed(), 20000);  // only a hang fails this
        ASSERT_EQ(f.dialogs.messages().size(), 1);
        const QString message = f.dialogs.messages()[0];
        EXPECT_TRUE(message.startsWith("Can't play the file\n\n" + c.start)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(c.end)) << message.toStdString();
        EXPECT_EQ(f.dialogs.calls.back().title, "Error");
        EXPECT_EQ(editorState(), before);
        EXPECT_FALSE(w->waitWindow()->isVisible());
        EXPECT_EQ(QDir(QFileInfo(w->files().WorkingWave).path()).entryList(QDir::Files), driveC);
    }
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

TEST_F(UserFilesTest, JoinToWavOffersNoNameAndReplacesTheOpenSourceOnlyOnYes) {
    const QByteArray a = addSegment("A", 0, 700);
    const QByteArray b = addSegment("B", 900, 1500);
    const QByteArray c = addSegment("C", 1700, 2345);

    // Enter as the join's dialog opens: it offers no name, in a folder that exists, so nothing is chosen.
    f.dialogs.calls.clear();
    f.dialogs.fileAnswers = {Scripted::enter()};
    click(w->ui().Command2);
    EXPECT_EQ(testenv::readFile(source), original);
    expectList({"A", "B", "C"}, "Enter in the dialog");
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].kind, "open");
    EXPECT_TRUE(f.dialogs.calls[0].fileName.isEmpty());
    EXPECT_TRUE(QFileInfo(w->transport().fileDialog().initDir).isDir());

    // The user names the source itself: the question says so, and Enter keeps the source and the list.
    f.dialogs.calls.clear();
    f.dialogs.fileAnswers = {{true, source, 0}};
    f.dialogs.msgAnswers = {Scripted::kEnter};
    click(w->ui().Command2);
    ASSERT_EQ(f.dialogs.messages().size(), 1);
    EXPECT_EQ(f.dialogs.messages()[0], kReplace + "\n\n" + source + "\n\n" + kOpenSource);
    EXPECT_EQ(f.dialogs.calls.back().style, kDestroyingQuestion);
    EXPECT_EQ(testenv::readFile(source), original);
    expectList({"A", "B", "C"}, "Enter at the question");

    // Yes is the user's word: the join takes the source's place.
    f.dialogs.fileAnswers = {{true, source, 0}};
    f.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
    click(w->ui().Command2);
    EXPECT_EQ(pcmOf(source), a + b + c);
    EXPECT_EQ(w->ui().List1->count(), 0);
    EXPECT_EQ(f.dialogs.messages().last(), "Done.");
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

TEST_F(UserFilesTest, EverySaveAndJoinKeepsAFileThatIsThereOnEnter) {
    addSegment("A", 0, 500);
    addSegment("B", 500, 1000);
    cut(1200, 1900);
    struct Case {
        const char* name;
        QPushButton* button;
        QString typed;   // what the user chooses in the dialog
        QString target;  // the file that is there and would be replaced
    };
    const QString older = f.media.filePath("older");
    const Case cases[] = {
        {"segment to WAV", w->ui().Command3, older + ".wav", older + ".wav"},
        {"segment to WAV, typed without its extension", w->ui().Command3, older, older + ".wav"},
        {"segment to MP3", w->ui().CmdSaveas, older + ".mp3", older + ".mp3"},
        {"list to WAV", w->ui().Command2, older + ".wav", older + ".wav"},
        {"list to MP3", w->ui().CmdCreate, older, older + ".mp3"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testenv::writeFile(c.target, "the user's older file")) << c.name;
        f.dialogs.calls.clear();
        f.dialogs.fileAnswers = {{true, c.typed, 0}};
        f.dialogs.msgAnswers = {Scripted::kEnter};
        click(c.button);
        ASSERT_EQ(f.dialogs.calls.size(), 2u) << c.name;
        EXPECT_TRUE(f.dialogs.calls[0].fileName.isEmpty()) << c.name;  // the dialog offered no name
        EXPECT_EQ(f.dialogs.calls[1].text, kReplace + "\n\n" + c.target) << c.name;
        EXPECT_EQ(f.dialogs.calls[1].style, kDestroyingQuestion) << c.name;
        EXPECT_FALSE(w->sound()->isEncoding()) << c.name;
        EXPECT_FALSE(w->waitWindow()->isVisible()) << c.name;
        EXPECT_EQ(testenv::readFile(c.target), "the user's older file") << c.name;
        expectList({"A", "B"}, c.name);
        EXPECT_TRUE(QFile::exists(w->files().SegmentWave)) << c.name;
    }
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

TEST_F(UserFilesTest, OnlyTheJoinsEndOffersToDeleteTheListAndEnterKeepsIt) {
    addSegment("A", 0, 600);
    addSegment("B", 600, 1200);
    cut(1300, 2000);
    QSignalSpy finished(w->sound(), &soundloft::SoundServices::encodeFinished);

    // A segment saved as MP3, Enter at "Done." and at anything that follows: the list stays.
    const QString piece = f.media.filePath("piece.mp3");
    f.dialogs.fileAnswers = {{true, piece, 0}};
    f.dialogs.msgAnswers = {Scripted::kEnter, Scripted::kEnter};
    click(w->ui().CmdSaveas);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(f.dialogs.messages(), QStringList({"Done."}));
    EXPECT_EQ(testenv::probe(piece, "stream=codec_name"), "mp3");
    expectList({"A", "B"}, "segment to MP3");

    // The list joined to MP3 offers to delete the list, No being the default: Enter keeps it.
    f.dialogs.calls.clear();
    f.dialogs.fileAnswers = {{true, f.media.filePath("joined.mp3"), 0}};
    f.dialogs.msgAnswers = {Scripted::kEnter, Scripted::kEnter};
    click(w->ui().CmdCreate);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(f.dialogs.messages(), QStringList({"Done.", kDeleteList}));
    EXPECT_EQ(f.dialogs.calls.back().style, dlg::YesNo + dlg::DefaultButton2);
    expectList({"A", "B"}, "list to MP3");
    EXPECT_NEAR(testenv::probe(f.media.filePath("joined.mp3"), "format=duration").toDouble(), 1.2, 0.1);
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// The list changes while its join encodes: an item is added, one that went in is deleted and another of
// its name added, one is moved. Yes at the end deletes only what is in the MP3.
TEST_F(UserFilesTest, TheJoinsEndDeletesOnlyTheItemsThatWentIn) {
    addSegment("A", 0, 500);
    addSegment("B", 500, 1000);
    addSegment("C", 1000, 1500);
    QSignalSpy finished(w->sound(), &soundloft::SoundServices::encodeFinished);
    const QString joined = f.media.filePath("joined.mp3");
    f.dialogs.fileAnswers = {{true, joined, 0}};
    click(w->ui().CmdCreate);
    ASSERT_TRUE(w->sound()->isEncoding());

    // The encoder's end waits in the queue while the user works on the list.
    const QByteArray d = addSegment("D", 1500, 2000);
    w->ui().List1->setCurrentRow(1);
    f.dialogs.msgAnswers = {dlg::Yes};
    click(w->ui().Command5);  // B goes
    const QByteArray newB = addSegment("B", 100, 400);
    w->ui().List1->setCurrentRow(0);
    click(w->ui().CmdDown);  // A moves below C
    ASSERT_EQ(w->listNames(), QStringList({"C", "A", "D", "B"}));
    ASSERT_EQ(finished.count(), 0);

    f.dialogs.calls.clear();
    f.dialogs.msgAnswers = {dlg::OK, dlg::Yes};
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    EXPECT_EQ(f.dialogs.messages(),
              QStringList({"Done.",
                           "Do you want to delete the items of the list that went into the MP3 file? The "
                           "other items stay.\n\nC\nA"}));
    EXPECT_EQ(f.dialogs.calls.back().style, dlg::YesNo + dlg::DefaultButton2);
    expectList({"D", "B"}, "after the join");
    EXPECT_EQ(pcmOf(listFile("D")), d);
    EXPECT_EQ(pcmOf(listFile("B")), newB);
    EXPECT_FALSE(QFile::exists(listFile("A")));
    EXPECT_FALSE(QFile::exists(listFile("C")));
    EXPECT_NEAR(testenv::probe(joined, "format=duration").toDouble(), 1.5, 0.1);
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// Items added while the join encodes play on when the joined items before them go.
TEST_F(UserFilesTest, TheListPlaysOnPastTheItemsTheJoinsEndDeletes) {
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    addSegment("A", 0, 400);
    addSegment("B", 400, 800);
    QSignalSpy finished(w->sound(), &soundloft::SoundServices::encodeFinished);
    f.dialogs.fileAnswers = {{true, f.media.filePath("joined.mp3"), 0}};
    click(w->ui().CmdCreate);
    addSegment("C", 0, 1500);
    addSegment("D", 1500, 1900);
    w->ui().List1->setCurrentRow(2);
    QSignalSpy done(w->sound(), &soundloft::SoundServices::done);
    click(w->ui().CmdPlayList);  // C plays, D is next
    f.dialogs.msgAnswers = {dlg::OK, dlg::Yes};
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(done.count(), 0) << "C ended before the join did";
    EXPECT_EQ(w->listNames(), QStringList({"C", "D"}));
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(w->ui().List1->currentRow(), 1);
    EXPECT_TRUE(w->sound()->isPlaying(PlayerId::MMCPlayList));
    EXPECT_TRUE(w->ui().CmdPlayList->isHidden());
    click(w->ui().CmdStopList);
}

// The list's removals pause for the window's messages between items, and a question lets queued events in
// before it is answered: the user reorders the list meanwhile, or the end of a join removes items. Every
// removal follows its items wherever they stand, and no item is ever left without its file.
TEST_F(UserFilesTest, ListRemovalsFollowTheirItemsWhileTheListChanges) {
    QSignalSpy finished(w->sound(), &soundloft::SoundServices::encodeFinished);
    const auto joinToMp3 = [&] {
        f.dialogs.fileAnswers = {{true, f.media.filePath("joined.mp3"), 0}};
        f.dialogs.msgAnswers = {dlg::Yes};  // replaces the MP3 of the case before
        click(w->ui().CmdCreate);
        ASSERT_TRUE(w->sound()->isEncoding());
    };
    // Runs once, in the first pause after a removal from the list.
    const auto atFirstRemoval = [&](std::function<void()> step) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection =
            QObject::connect(w->ui().List1->model(), &QAbstractItemModel::rowsRemoved, w, [connection, step] {
                QObject::disconnect(*connection);
                QTimer::singleShot(0, step);
            });
    };
    const auto moveDown = [&](int row) {
        w->ui().List1->setCurrentRow(row);
        w->CmdDown_Click();
    };
    const auto listFiles = [&] {
        return QDir(w->files().ListFolder).entryList({"*.wav"}, QDir::Files, QDir::Name);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList left;
    };
    const Case cases[] = {
        {"the join's end, the first joined item moved down below an item added meanwhile",
         [&] {
             addSegment("A", 0, 400);
             addSegment("B", 400, 800);
             joinToMp3();
             addSegment("X", 800, 1200);
             atFirstRemoval([&] { moveDown(0); });  // A below X
             f.dialogs.msgAnswers = {dlg::OK, dlg::Yes};
             ASSERT_TRUE(finished.wait(60000));
         },
         {"X"}},
        {"deleting one item while the join's end removes the items before it",
         [&] {
             addSegment("A", 0, 400);
             addSegment("B", 400, 800);
             joinToMp3();
             addSegment("C", 800, 1200);
             addSegment("D", 1200, 1600);
             w->ui().List1->setCurrentRow(2);
             f.dialogs.whileNextMessageIsOpen = [&] { ASSERT_TRUE(finished.wait(60000)); };
             f.dialogs.msgAnswers = {dlg::OK, dlg::Yes, dlg::Yes};  // done, delete A and B, delete C
             click(w->ui().Command5);
         },
         {"D"}},
        {"deleting the whole list while an item moves",
         [&] {
             addSegment("A", 0, 400);
             addSegment("B", 400, 800);
             addSegment("C", 800, 1200);
             QTimer::singleShot(0, [&] { moveDown(1); });
             f.dialogs.msgAnswers = {dlg::Yes};
             click(w->ui().Command4);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.dialogs.whileNextMessageIsOpen = nullptr;
        f.dialogs.msgAnswers.clear();
        QDir(w->files().ListFolder).removeRecursively();
        QDir().mkpath(w->files().ListFolder);
        w->ui().List1->clear();
        finished.clear();
        c.act();
        EXPECT_TRUE(f.dialogs.msgAnswers.empty());
        expectList(c.left, c.name);
        QStringList files;
        for (const QString& name : c.left) files << name + ".wav";
        EXPECT_EQ(listFiles(), files);
    }
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

TEST_F(UserFilesTest, EnterAtADeletingQuestionDeletesNothing) {
    addSegment("A", 0, 600);
    addSegment("B", 600, 1200);
    w->ui().List1->setCurrentRow(0);
    w->Timer1_Timer();
    struct Case {
        const char* name;
        QPushButton* button;
        int style;
    };
    const Case cases[] = {
        {"delete the item", w->ui().Command5, dlg::YesNo + dlg::DefaultButton2},
        {"delete the list", w->ui().Command4, dlg::YesNo + dlg::DefaultButton2},
        {"end the program", w->ui().CdmEnd, dlg::OKCancel + dlg::DefaultButton2},
    };
    for (const Case& c : cases) {
        f.dialogs.calls.clear();
        f.dialogs.msgAnswers = {Scripted::kEnter};
        click(c.button);
        ASSERT_EQ(f.dialogs.calls.size(), 1u) << c.name;
        EXPECT_EQ(f.dialogs.calls[0].style, c.style) << c.name;
        expectList({"A", "B"}, c.name);
        EXPECT_EQ(f.ends, 0) << c.name;
    }
}

TEST_F(UserFilesTest, AListItemIsAddedOnlyWithItsFile) {
    addSegment("A", 0, 500);
    openSource();  // deletes the segment file
    ASSERT_FALSE(QFile::exists(w->files().SegmentWave));

    // Stopping the list brings back only the buttons whose file is there.
    w->ui().List1->setCurrentRow(0);
    w->Timer1_Timer();
    click(w->ui().CmdPlayList);
    if (!w->ui().CmdStopList->isHidden()) click(w->ui().CmdStopList);
    for (QPushButton* b :
         {w->ui().CmdPlayTemp, w->ui().CmdStopTemp, w->ui().CmdSaveas, w->ui().Command3, w->ui().CmdaddList})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->ui().cmdPlay->isEnabled());

    // A click that still reaches "+ List" without a segment adds nothing and says why.
    f.dialogs.calls.clear();
    f.dialogs.inputAnswers = {{true, "B"}};
    w->CmdaddList_Click();
    EXPECT_EQ(w->listNames(), QStringList({"A"}));
    EXPECT_FALSE(QFile::exists(listFile("B")));
    ASSERT_EQ(f.dialogs.messages().size(), 1);
    EXPECT_TRUE(f.dialogs.messages()[0].startsWith("The segment was not added to the list.\n\n" +
                                                   w->files().SegmentWave + ": "))
        << f.dialogs.messages()[0].toStdString();

    // Names that cannot be a file of the list folder are refused with the reason.
    const QString notAFile = QStringLiteral(
        "A segment name becomes a file name, so it must not contain / or \\ and must not be \".\" or "
        "\"..\".");
    const QString tooLong =
        QStringLiteral("This name is too long for a file name. Please choose a shorter one.");
    struct Case {
        const char* name;
        QString answer;
        QString message;  // empty: added with its file
    };
    const Case cases[] = {
        {"slash", "a/b", notAFile},
        {"backslash", "a\\b", notAFile},
        {"dot dot", "..", notAFile},
        {"up a folder", "../up", notAFile},
        {"300 characters", QString(300, 'x'), tooLong},
        // 126 two-byte letters and ".wav" are 256 bytes, one more than a folder entry holds.
        {"126 two-byte letters", QString(126, QChar(0x00FC)), tooLong},
        {"the longest name a folder holds", QString(251, 'y'), QString()},
    };
    cut(100, 900);
    for (const Case& c : cases) {
        const QStringList before = QDir(w->files().ListFolder).entryList(QDir::Files);
        f.dialogs.calls.clear();
        f.dialogs.inputAnswers = {{true, c.answer}};
        click(w->ui().CmdaddList);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(f.dialogs.messages().isEmpty()) << c.name;
            expectList({"A", c.answer}, c.name);
        } else {
            EXPECT_EQ(f.dialogs.messages(), QStringList({c.message})) << c.name;
            EXPECT_EQ(w->listNames(), QStringList({"A"})) << c.name;
            EXPECT_EQ(QDir(w->files().ListFolder).entryList(QDir::Files), before) << c.name;
        }
    }
    EXPECT_FALSE(QFile::exists(w->files().ListFolder + "/../up.wav"));
}

// Every kind of save, with the list and a segment ready for it: the file each one writes and how the user
// starts it. Each case answers the replace question Yes, then Enter at whatever follows.
struct SaveCase {
    const char* name;
    QPushButton* soundloft::frmWriteWaveUi::*button;
    QString target;   // the file the save writes
    QString typed;    // what the user names in the dialog; empty: a list item named "C"
    bool encodes;     // the end comes with the encoder's finish
    QString failure;  // how a failure begins
};

class SaveTest : public UserFilesTest {
protected:
    void SetUp() override {
        UserFilesTest::SetUp();
        const QString notSaved = QStringLiteral("The file was not saved.\n\n");
        cases = {
            {"segment to WAV", &soundloft::frmWriteWaveUi::Command3, f.media.filePath("seg.wav"),
             f.media.filePath("seg.wav"), false, notSaved},
            {"segment to MP3", &soundloft::frmWriteWaveUi::CmdSaveas, f.media.filePath("seg.mp3"),
             f.media.filePath("seg.mp3"), true, notSaved},
            {"list to WAV", &soundloft::frmWriteWaveUi::Command2, f.media.filePath("list.wav"),
             f.media.filePath("list.wav"), false, notSaved},
            {"list to MP3", &soundloft::frmWriteWaveUi::CmdCreate, f.media.filePath("list.mp3"),
             f.media.filePath("list.mp3"), true, notSaved},
            {"+ List", &soundloft::frmWriteWaveUi::CmdaddList, listFile("C"), QString(), false,
             "The segment was not added to the list.\n\n" + listFile("C") + ": "},
        };
    }

    // The list holds A and B with their files (again, after a join to WAV emptied it), and a segment is set.
    void prepare() {
        if (w->listNames().isEmpty()) {
            addSegment("A", 0, 700);
            addSegment("B", 900, 1500);
        }
        cut(1600, 2300);
        ASSERT_EQ(w->listNames(), QStringList({"A", "B"}));
    }

    // Starts the save as the user does and waits for its end; the messages it showed.
    QStringList save(const SaveCase& c) {
        QSignalSpy finished(w->sound(), &soundloft::SoundServices::encodeFinished);
        f.dialogs.calls.clear();
        if (c.typed.isEmpty()) {
            f.dialogs.inputAnswers = {{true, "C"}};
            f.dialogs.msgAnswers = {Scripted::kEnter};
        } else {
            f.dialogs.fileAnswers = {{true, c.typed, 0}};
            f.dialogs.msgAnswers = {dlg::Yes, Scripted::kEnter, Scripted::kEnter};
        }
        click(w->ui().*c.button);
        if (c.encodes && w->sound()->isEncoding()) {
            EXPECT_TRUE(finished.wait(60000)) << c.name;
        }
        QStringList shown = f.dialogs.messages();
        if (!c.typed.isEmpty() && !shown.isEmpty()) shown.removeFirst();  // the replace question
        return shown;
    }

    // Names and contents of the files in a folder.
    static std::map<QString, QByteArray> folder(const QString& path) {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden))
            files[name] = testenv::readFile(QDir(path).filePath(name));
        return files;
    }

    std::vector<SaveCase> cases;
};

// A file beside the target whose name a staging file could have had (a browser's unfinished download) is
// the user's: every save keeps it, and leaves nothing of its own beside the target.
TEST_F(SaveTest, EverySaveKeepsTheUsersPartFileBesideItsTarget) {
    const QByteArray download = "a download not yet finished";
    const QString concatPart = w->files().ConcatWave + ".part";
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        const QString folderPath = QFileInfo(c.target).path();
        if (!c.typed.isEmpty()) {
            ASSERT_TRUE(testenv::writeFile(c.target, "the user's older file"));
        }
        ASSERT_TRUE(testenv::writeFile(c.target + ".part", download));
        ASSERT_TRUE(testenv::writeFile(concatPart, download));
        std::map<QString, QByteArray> before = folder(folderPath);
        // Adding to the list says nothing when it works; a join to MP3 goes on to offer deleting the list.
        const QStringList shown = save(c);
        EXPECT_EQ(shown.value(0), c.typed.isEmpty() ? QString() : QStringLiteral("Done."));
        EXPECT_EQ(testenv::readFile(c.target + ".part"), download);
        EXPECT_EQ(testenv::readFile(concatPart), download);
        // Beside the target there is only what was there and the target (the list files when they stay).
        std::map<QString, QByteArray> after = folder(folderPath);
        EXPECT_EQ(after.count(QFileInfo(c.target).fileName()), 1u);
        after.erase(QFileInfo(c.target).fileName());
        before.erase(QFileInfo(c.target).fileName());
        for (auto it = before.begin(); it != before.end();)
            it = after.count(it->first) ? std::next(it) : before.erase(it);  // the list files a join deletes
        EXPECT_EQ(after, before);
        if (c.encodes) {
            EXPECT_EQ(testenv::probe(c.target, "stream=codec_name"), "mp3");
        } else {
            EXPECT_FALSE(pcmOf(c.target).isEmpty());
        }
        QFile::remove(c.target + ".part");
        QFile::remove(concatPart);
    }
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

// A disk that fills up (a file-size limit stands in) fails every save: the file that was there stays whole,
// the user is told which file and why, never "Done.", nothing is left beside the target, and the list and
// the segment stay for another try.
TEST_F(SaveTest, EverySaveOnAFullDiskKeepsTheOldFileAndSaysWhatFailed) {
    const QString tooLarge = QString::fromLocal8Bit(strerror(EFBIG));
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        const QString folderPath = QFileInfo(c.target).path();
        const QByteArray older(180 * 1024, 'o');
        if (!c.typed.isEmpty()) {
            ASSERT_TRUE(testenv::writeFile(c.target, older));
        }
        const std::map<QString, QByteArray> before = folder(folderPath);
        const QByteArray segment = testenv::readFile(w->files().SegmentWave);
        QStringList shown;
        {
            testenv::FileSizeLimit limit(2000);  // every file these saves write is larger
            shown = save(c);
        }
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        // The file the user chose, not a working file the save goes through, and the reason.
        EXPECT_EQ(shown[0].toStdString(),
                  (c.failure + (c.typed.isEmpty() ? QString() : c.target + ": ") + tooLarge).toStdString());
        EXPECT_EQ(folder(folderPath), before);
        EXPECT_EQ(testenv::readFile(w->files().SegmentWave), segment);
        expectList({"A", "B"}, c.name);
        EXPECT_FALSE(QFile::exists(w->files().ConcatWave));
        EXPECT_FALSE(QFile::exists(w->files().SaveStaging));
        EXPECT_FALSE(w->waitWindow()->isVisible());
    }

    // A target whose folder is gone: the copy from the staging file cannot start, and that is said too.
    prepare();
    const QString gone = f.media.filePath("gone/seg.wav");
    f.dialogs.calls.clear();
    f.dialogs.fileAnswers = {{true, gone, 0}};
    f.dialogs.msgAnswers = {Scripted::kEnter};
    click(w->ui().Command3);
    ASSERT_EQ(f.dialogs.messages().size(), 1);
    EXPECT_TRUE(f.dialogs.messages()[0].startsWith("The file was not saved.\n\n" + gone + ": "))
        << f.dialogs.messages()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(gone));

    // Set on a full disk keeps the segment set before, with its player and its buttons, and says why.
    cut(1600, 2300);
    const QByteArray segment = testenv::readFile(w->files().SegmentWave);
    const QList<QPushButton*> segmentButtons = {w->ui().CmdPlayTemp, w->ui().CmdStopTemp, w->ui().CmdSaveas,
                                                w->ui().Command3, w->ui().CmdaddList};
    {
        testenv::FileSizeLimit limit(2000);
        f.dialogs.calls.clear();
        cut(100, 1500);
    }
    ASSERT_EQ(f.dialogs.messages().size(), 1);
    EXPECT_EQ(f.dialogs.messages()[0].toStdString(),
              ("The segment was not cut.\n\n" + w->files().SegmentWave + ": " + tooLarge).toStdString());
    EXPECT_EQ(testenv::readFile(w->files().SegmentWave), segment);
    for (QPushButton* b : segmentButtons) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->sound()->isOpen(soundloft::PlayerId::MMControl1));
    EXPECT_NEAR(w->sound()->length(soundloft::PlayerId::MMControl1), 700, 1);

    // After a WAV save the segment player is closed: a failed Set leaves it closed.
    f.dialogs.fileAnswers = {{true, f.media.filePath("kept.wav"), 0}};
    f.dialogs.msgAnswers = {Scripted::kEnter};
    click(w->ui().Command3);
    ASSERT_FALSE(w->sound()->isOpen(soundloft::PlayerId::MMControl1));
    {
        testenv::FileSizeLimit limit(2000);
        f.dialogs.msgAnswers = {Scripted::kEnter};
        cut(100, 1500);
    }
    EXPECT_EQ(testenv::readFile(w->files().SegmentWave), segment);
    EXPECT_FALSE(w->sound()->isOpen(soundloft::PlayerId::MMControl1));
    for (QPushButton* b : segmentButtons) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

}  // namespace
