// The output settings panel: number checks and rules, the 4:3 box, and video.ini's record 0 at start-up
// and by "Set as default", with the presets after it kept.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "../workspace/window_fixture.h"
#include "moviedit/convert/SettingsRules.h"
#include "moviedit/convert/VideoIni.h"

namespace {

// A synthetic focus-out with Tab as the reason runs a box's leave rule without real focus or a
// shown window.
void leave(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
}

// Only the edit text is set, with no key events, so no rule runs until leave or Enter.
void type(QComboBox* box, const QString& text) {
    box->setEditText(text);
}

// Each line is ended with CRLF, the line end video.ini is written with, as the first-start test's
// "---\r\n" shows.
QByteArray crlf(const QStringList& lines) {
    QByteArray b;
    for (const QString& l : lines) b += l.toUtf8() + "\r\n";
    return b;
}

}  // namespace

// Surrounding blanks are ignored and exponents are allowed, so "1e3" gives 1000, while "3e10" is
// refused with no value. "-5" has a value but is refused as negative, whereas "-0.4" rounds to 0
// and is accepted. Halves go to the even neighbour: 2.5 → 2, 3.5 → 4, .5 → 0. Commas, trailing
// letters and hex are refused.
TEST(SettingsRules, NumbersAreCheckedAndRoundedWithTiesToEven) {
    struct Case {
        const char* text;
        bool acceptable;
        std::optional<int> whole;
    };
    const Case cases[] = {
        {"", true, std::nullopt},
        {"abc", false, std::nullopt},
        {"-5", false, -5},
        {"-0.4", true, 0},
        {" 12 ", true, 12},
        {"2.5", true, 2},
        {"3.5", true, 4},
        {"1e3", true, 1000},
        {".5", true, 0},
        {"+7.", true, 7},
        {"1,5", false, std::nullopt},
        {"3e10", false, std::nullopt},
        {"12abc", false, std::nullopt},
        {"0x10", false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings::isAcceptable(c.text), c.acceptable) << c.text;
        EXPECT_EQ(settings::wholeValue(c.text), c.whole) << c.text;
    }
}

TEST(SettingsRules, AudioRateEveningAndFourThirds) {
    const std::pair<const char*, const char*> audio[] = {
        {"96", "64"}, {"97", "128"}, {"0", "64"}, {"", ""}, {"96.5", "64"}, {"96.6", "128"}, {"500", "128"}};
    // The value is rounded first: 96 and below become 64, anything higher becomes 128. So 96.5
    // rounds to 96 and gives 64, while 96.6 rounds to 97 and gives 128. Empty stays empty.
    for (const auto& [in, out] : audio) EXPECT_EQ(settings::listedAudioRate(in), out) << in;

    const std::pair<const char*, const char*> even[] = {{"15", "16"},     {"15.4", "16.4"}, {"16", "16"},
                                                        {"14.5", "14.5"}, {"15.5", "15.5"}, {"-3", "-3"},
                                                        {"", ""},         {"x", "x"}};
    // When the rounded value is odd, 1 is added and any fraction is kept: 15.4 rounds to 15,
    // giving 16.4. 14.5 rounds to 14 and 15.5 to 16, both even, so they stay as they are. Negative
    // and non-numeric text is left untouched.
    for (const auto& [in, out] : even) EXPECT_EQ(settings::madeEven(in), out) << in;

    // The height is width / 4 * 3 rounded to even on ties: 350 gives 262.5 → 262, 354 gives 265.5
    // → 266. The width is height / 3 * 4: 100 gives 133.3 → 133, 80 gives 106.7 → 107.
    EXPECT_EQ(settings::heightForWidth("350"), "262");
    EXPECT_EQ(settings::heightForWidth("354"), "266");
    EXPECT_EQ(settings::heightForWidth("100"), "75");
    EXPECT_EQ(settings::widthForHeight("100"), "133");
    EXPECT_EQ(settings::widthForHeight("80"), "107");
}

TEST(VideoIniRecords, ReadWriteAndReplaceRecordZeroKeepingPresets) {
    videoini::Record r;
    r.audioRate = "64";
    r.videoRate = "300";
    r.width = "320";
    r.height = "240";
    r.sameFolder = "0";
    r.outputFolder = "/films/out";
    // With sameFolder "0" the folder line is written, giving 8 lines. With "1" it is left out,
    // giving 7; the last line is the 4:3 flag, as the save tests show.
    EXPECT_EQ(videoini::recordLines(r),
              QStringList({"64", "300", "320", "240", "0", "/films/out", "0", "0"}));
    r.sameFolder = "1";
    EXPECT_EQ(videoini::recordLines(r).size(), 7);

    // Presets are a name and a record each; values are read without their blanks.
    const QStringList file{"---", "small", " 64 ", "10",  "80",  "60", "1",    "0", "1",
                           "big", "128",   "600",  "352", "288", "0",  "/x y", "0", "0"};
    // A "---" in place of record 0 takes one line. Each preset then takes 7 or 8 lines depending
    // on its sameFolder flag: "small" has 7 and "big" has 8.
    videoini::LineReader in(file);
    EXPECT_TRUE(videoini::isNoDefaults(videoini::readRecord0(in).audioRate));
    EXPECT_EQ(in.next(), "small");
    EXPECT_EQ(videoini::readRecord(in).audioRate, "64");
    EXPECT_EQ(in.next(), "big");
    EXPECT_EQ(videoini::readRecord(in).outputFolder, "/x y");
    EXPECT_TRUE(in.atEnd());

    // The single "---" line gives way to 7 record lines, so 7 + 18 - 1 = 24 lines. The following
    // preset lines come back trimmed, so " 64 " becomes "64".
    const QStringList replaced = videoini::replaceRecord0(file, r);
    EXPECT_EQ(replaced.mid(0, 7), videoini::recordLines(r));
    EXPECT_EQ(replaced.mid(7, 2), QStringList({"small", "64"}));
    EXPECT_EQ(replaced.size(), 7 + file.size() - 1);
}

// Each refusal empties the box and shows one OK-only exclamation message. It needs one queued OK
// answer per message, pushed before the box is left.
TEST(OutputSettingsPanel, EveryBoxRefusesWhatIsNotAPositiveNumber) {
    WindowFixture f;
    frmPaint& w = f.open();
    for (QComboBox* box :
         {w.ui().cmbAudioRate, w.ui().cmbVideoRate, w.ui().cmbOutputWidth, w.ui().cmbOutputHeight}) {
        for (const char* bad : {"abc", "-5"}) {
            f.dialogs.msgAnswers.push_back(dlg::OK);
            type(box, bad);
            leave(box);
            EXPECT_EQ(box->currentText(), "") << qPrintable(box->objectName()) << " " << bad;
            ASSERT_FALSE(f.dialogs.calls.empty());
            EXPECT_EQ(f.dialogs.calls.back().text, w.getErrorMsg(0));
            EXPECT_EQ(f.dialogs.calls.back().style, dlg::OKOnly + dlg::Exclamation);
            EXPECT_EQ(f.dialogs.calls.back().title, w.appTitle());
        }
    }
    const size_t shown = f.dialogs.calls.size();
    // An acceptable value in the video rate box is left as typed and raises no message.
    type(w.ui().cmbVideoRate, "-0.4");
    leave(w.ui().cmbVideoRate);
    EXPECT_EQ(w.ui().cmbVideoRate->currentText(), "-0.4");
    EXPECT_EQ(f.dialogs.calls.size(), shown);
    EXPECT_EQ(f.dialogs.unexpected, 0);
}

TEST(OutputSettingsPanel, LeavingTheBoxesAppliesTheirRules) {
    WindowFixture f;
    frmPaint& w = f.open();
    // 97 is above 96, so leaving the box turns it into 128.
    type(w.ui().cmbAudioRate, "97");
    leave(w.ui().cmbAudioRate);
    EXPECT_EQ(w.ui().cmbAudioRate->currentText(), "128");

    // Without 4:3 each size box evens both sizes and derives nothing.
    type(w.ui().cmbOutputWidth, "321");
    type(w.ui().cmbOutputHeight, "241");
    // Leaving only the width box still evens both: 321 → 322 and 241 → 242.
    leave(w.ui().cmbOutputWidth);
    EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), "322");
    EXPECT_EQ(w.ui().cmbOutputHeight->currentText(), "242");

    w.ui().chkAspectRatio->setChecked(true);                  // derives the height from the width at once
    EXPECT_EQ(w.ui().cmbOutputHeight->currentText(), "242");  // 322 / 4 * 3 = 241.5 -> 242
    struct Case {
        QComboBox* box;
        const char* typed;
        const char* width;
        const char* height;
    };
    // Derived sizes are evened after deriving: a width of 100 gives 75 → 76, a height of 100 gives
    // 133 → 134, and a height of 80 gives 107 → 108. A width of 350 gives 262, which is already
    // even.
    const Case cases[] = {{w.ui().cmbOutputWidth, "350", "350", "262"},
                          {w.ui().cmbOutputWidth, "354", "354", "266"},
                          {w.ui().cmbOutputWidth, "100", "100", "76"},
                          {w.ui().cmbOutputHeight, "100", "134", "100"},
                          {w.ui().cmbOutputHeight, "80", "108", "80"}};
    for (const Case& c : cases) {
        type(c.box, c.typed);
        leave(c.box);
        EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), c.width) << c.typed;
        EXPECT_EQ(w.ui().cmbOutputHeight->currentText(), c.height) << c.typed;
    }

    // Checking 4:3 with both boxes empty changes nothing.
    w.ui().chkAspectRatio->setChecked(false);
    type(w.ui().cmbOutputWidth, "");
    type(w.ui().cmbOutputHeight, "");
    w.ui().chkAspectRatio->setChecked(true);
    EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), "");
    EXPECT_EQ(w.ui().cmbOutputHeight->currentText(), "");
}

TEST(OutputSettingsPanel, EnterRunsTheRuleOnlyForAnAcceptedValue) {
    WindowFixture f;
    frmPaint& w = f.open();
    // Enter on an accepted value runs the same rule as leaving: 100 > 96 gives 128, with no
    // message.
    type(w.ui().cmbAudioRate, "100");
    QTest::keyClick(w.ui().cmbAudioRate, Qt::Key_Return);
    EXPECT_EQ(w.ui().cmbAudioRate->currentText(), "128");
    EXPECT_TRUE(f.dialogs.calls.empty());

    f.dialogs.msgAnswers.push_back(dlg::OK);
    // Both boxes are empty at this point, so checking 4:3 changes nothing. Typing the height runs
    // no rule.
    w.ui().chkAspectRatio->setChecked(true);
    type(w.ui().cmbOutputHeight, "90");
    type(w.ui().cmbOutputWidth, "x1");
    // Enter on "x1" shows the message and empties the width. Neither evening nor the 4:3
    // derivation runs, so the height keeps 90.
    QTest::keyClick(w.ui().cmbOutputWidth, Qt::Key_Return);
    EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), "");
    EXPECT_EQ(w.ui().cmbOutputHeight->currentText(), "90");  // no rule ran
    EXPECT_EQ(f.dialogs.calls.size(), 1u);
}

// Keys typed into a box and Tab: the box holds what was typed, never a listed value that merely starts
// with it, and only the box's own rule changes it on leaving.
TEST(OutputSettingsPanel, TypedNumbersAreKeptAsTyped) {
    WindowFixture f;
    frmPaint& w = f.open();
    // The real window must be shown and active so key clicks reach the line edits and Tab moves
    // focus.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const struct {
        QComboBox* box;
        const char* keys;
        const char* kept;  // after Tab
    } cases[] = {
        {w.ui().cmbOutputWidth, "24", "24"}, {w.ui().cmbOutputHeight, "18", "18"},
        {w.ui().cmbVideoRate, "10", "10"},   {w.ui().cmbAudioRate, "12", "64"},
        {w.ui().cmbOutputWidth, "2", "2"},   {w.ui().cmbOutputHeight, "2", "2"},
        {w.ui().cmbOutputWidth, "16", "16"}, {w.ui().cmbVideoRate, "3", "3"},
        {w.ui().cmbAudioRate, "1", "64"},    {w.ui().cmbAudioRate, "128", "128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + c.keys);
        c.box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.box->hasFocus(); }));
        // Selecting everything first makes the keys replace the previous case's text.
        c.box->lineEdit()->selectAll();
        QTest::keyClicks(c.box->lineEdit(), c.keys);
        // Right after typing, the box still holds just the keys; no listed item starting with them
        // has replaced them.
        EXPECT_EQ(c.box->currentText(), c.keys);
        QTest::keyClick(c.box->lineEdit(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.box->hasFocus(); }));
        // Of all the boxes, only the audio rule changes a value on Tab: 12 and 1 become 64, and
        // 128 stays.
        EXPECT_EQ(c.box->currentText(), c.kept);
    }
    EXPECT_TRUE(f.dialogs.calls.empty());
}

TEST(OutputSettingsFile, AFirstStartCreatesTheFileAndLeavesTheBoxesEmpty) {
    // A missing file and an empty one are both treated as a first start: "---" is written and
    // every box is left empty.
    for (const bool emptyFile : {false, true}) {
        WindowFixture f;
        const QString ini = f.app.path("video.ini");
        QFile::remove(ini);
        if (emptyFile) {
            ASSERT_TRUE(testenv::writeFile(ini, ""));
        }
        frmPaint& w = f.open();
        EXPECT_EQ(testenv::readFile(ini), "---\r\n");
        EXPECT_EQ(w.ui().cmbAudioRate->currentText(), "");
        EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), "");
        EXPECT_EQ(w.ui().cmbOutputWidth->count(), 5);
        QStringList videoRates;
        for (int i = 0; i < w.ui().cmbVideoRate->count(); ++i) videoRates << w.ui().cmbVideoRate->itemText(i);
        EXPECT_EQ(videoRates, (QStringList{"10", "30", "50", "100", "300", "600"}));
        EXPECT_FALSE(w.ui().chkAspectRatio->isChecked());
        // These are the runner defaults the window sets up, whatever the settings file holds.
        EXPECT_EQ(w.conversion().processRecord().waitSliceMs, 100);
        EXPECT_FALSE(w.conversion().processRecord().logEnabled);
        EXPECT_EQ(w.conversion().processRecord().workingFolder, f.app.path("tmp"));
    }
}

TEST(OutputSettingsFile, StoredDefaultsAreLoadedAndTheSizeFollowsFourThirds) {
    WindowFixture f;
    // The 4:3 flag is "1" here, so the stored height of 100 is replaced on load by 320 / 4 * 3 =
    // 240. The folder line keeps its inner space.
    const QByteArray stored = crlf({"128", "300", "320", "100", "0", "/films/out dir", "0", "1", "preset",
                                    "64", "10", "80", "60", "1", "0", "0"});
    ASSERT_TRUE(testenv::writeFile(f.app.path("video.ini"), stored));
    frmPaint& w = f.open();
    EXPECT_EQ(w.ui().cmbAudioRate->currentText(), "128");
    EXPECT_EQ(w.ui().cmbVideoRate->currentText(), "300");
    EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), "320");
    EXPECT_EQ(w.ui().cmbOutputHeight->currentText(), "240");  // derived from the width, not the stored 100
    EXPECT_FALSE(w.ui().chkSameFolder->isChecked());
    EXPECT_EQ(w.ui().txtOutput->text(), "/films/out dir");
    EXPECT_TRUE(w.ui().chkAspectRatio->isChecked());
    EXPECT_EQ(testenv::readFile(f.app.path("video.ini")), stored);  // start-up writes nothing
}

TEST(OutputSettingsFile, ACutShortRecordLoadsWhatItHas) {
    WindowFixture f;
    // Only three of the record's lines exist: those fields load, the height stays empty and the
    // same-folder box stays unchecked.
    ASSERT_TRUE(testenv::writeFile(f.app.path("video.ini"), crlf({"64", "50", "160"})));
    frmPaint& w = f.open();
    EXPECT_EQ(w.ui().cmbAudioRate->currentText(), "64");
    EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), "160");
    EXPECT_EQ(w.ui().cmbOutputHeight->currentText(), "");
    EXPECT_FALSE(w.ui().chkSameFolder->isChecked());
}

// A damaged file is reported as it is read at start, naming it, with the panel showing what could be
// read. Without a whole record 0 there is no telling where the presets begin: "Set as default" then
// refuses with the same message and leaves the file as it was.
TEST(OutputSettingsFile, ADamagedFileIsReportedAtStartAndNeverWritten) {
    const QStringList record0{"128", "300", "320", "240", "1", "0", "0"};
    const struct {
        const char* label;
        QByteArray bytes;
        const char* audio;  // what the panel shows
        const char* width;
    } cases[] = {
        {"record 0 cut short", crlf({"64", "50", "160"}), "64", "160"},
        {"record 0 with a word for a flag", crlf(record0.mid(0, 4) + QStringList{"yes", "0", "0"}), "128",
         "320"},
        {"one line of ten megabytes", QByteArray(10 * 1024 * 1024, '6'), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WindowFixture f;
        ASSERT_TRUE(testenv::writeFile(f.app.path("video.ini"), c.bytes));
        frmPaint& w = f.open();
        // The message is the error text, a blank line, then the settings path in native form.
        const QString damaged = w.getErrorMsg(15) + "\n\n" + QDir::toNativeSeparators(w.settingsFile());
        ASSERT_EQ(f.dialogs.messages(), QStringList{damaged});
        EXPECT_EQ(f.dialogs.calls[0].style, dlg::OKOnly + dlg::Exclamation);
        EXPECT_EQ(w.ui().cmbAudioRate->currentText(), c.audio);
        EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), c.width);

        type(w.ui().cmbAudioRate, "64");
        // With no whole record 0, the save is refused with the same message and the file keeps its
        // exact bytes.
        QTest::mouseClick(w.ui().cmdSaveDefaults, Qt::LeftButton);
        EXPECT_EQ(f.dialogs.messages(), QStringList(2, damaged));
        EXPECT_TRUE(testenv::readFile(f.app.path("video.ini")) == c.bytes) << "the file was written";
    }
}

// Damage after a whole record 0 is reported at start, but "Set as default" replaces record 0 alone and
// keeps every line after it as it stood (without blanks around it), the damaged ones too.
TEST(OutputSettingsFile, SetAsDefaultAfterAWholeRecordZeroKeepsTheDamagedRest) {
    const QStringList record0{"128", "300", "320", "240", "1", "0", "0"};
    const QStringList preset{"p1", "64", "30", "160", "120", "0", "/films", "1", "0"};
    const struct {
        const char* label;
        QStringList lines;
    } cases[] = {
        {"the last preset cut short", record0 + preset + QStringList{"p2", " 64 ", "30"}},
        {"no defaults, then a preset cut short", QStringList{"---", "p2", "128", "50"}},
        {"a preset with a word for a flag",
         record0 + QStringList{"p2", "64", "30", "80", "60", "no", "0", "0"} + preset},
        {"a preset name longer than a line may be",
         record0 + QStringList{QString(5000, 'n')} + preset.mid(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WindowFixture f;
        ASSERT_TRUE(testenv::writeFile(f.app.path("video.ini"), crlf(c.lines)));
        frmPaint& w = f.open();
        const QString damaged = w.getErrorMsg(15) + "\n\n" + QDir::toNativeSeparators(w.settingsFile());
        ASSERT_EQ(f.dialogs.messages(), QStringList{damaged});

        type(w.ui().cmbAudioRate, "64");
        type(w.ui().cmbVideoRate, "50");
        type(w.ui().cmbOutputWidth, "80");
        type(w.ui().cmbOutputHeight, "80");
        w.ui().chkSameFolder->setChecked(true);
        QTest::mouseClick(w.ui().cmdSaveDefaults, Qt::LeftButton);
        EXPECT_EQ(f.dialogs.messages(), QStringList{damaged}) << "no further message";
        // A "---" record 0 spans one line; a written record with sameFolder "1" spans 7.
        const int record0Lines = c.lines.first() == "---" ? 1 : record0.size();
        QStringList rest = c.lines.mid(record0Lines);
        // Every line after record 0 is expected back without surrounding blanks, damaged lines
        // included.
        for (QString& line : rest) line = line.trimmed();
        EXPECT_EQ(testenv::readFile(f.app.path("video.ini")),
                  crlf(QStringList{"64", "50", "80", "80", "1", "0", "0"} + rest));
    }
}

TEST(OutputSettingsFile, SetAsDefaultWritesRecordZeroAndKeepsThePresets) {
    WindowFixture f;
    const QStringList presets{"one", " 64 ", "10",  "80",  "60", "1",    "0", "0", "two",
                              "128", "30",   "160", "120", "0",  "/out", "1", "1"};
    ASSERT_TRUE(testenv::writeFile(f.app.path("video.ini"), crlf(QStringList{"---"} + presets)));
    frmPaint& w = f.open();
    type(w.ui().cmbAudioRate, "64");
    type(w.ui().cmbVideoRate, "100");
    type(w.ui().cmbOutputWidth, "240");
    type(w.ui().cmbOutputHeight, "180");
    w.ui().txtOutput->setText("/films");
    w.ui().chkSameFolder->setChecked(true);
    w.cmdSaveDefaults_Click();
    QStringList kept = presets;
    kept[1] = "64";  // written back without blanks
    EXPECT_EQ(testenv::readFile(f.app.path("video.ini")),
              crlf(QStringList{"64", "100", "240", "180", "1", "0", "0"} + kept));

    // Turning sameFolder off brings back the folder line. Checking 4:3 derives 240 / 4 * 3 = 180,
    // which is the height already present, and writes "1" as the last line.
    w.ui().chkSameFolder->setChecked(false);
    w.ui().txtOutput->setText("/films/new");
    w.ui().chkAspectRatio->setChecked(true);
    w.cmdSaveDefaults_Click();
    EXPECT_EQ(testenv::readFile(f.app.path("video.ini")),
              crlf(QStringList{"64", "100", "240", "180", "0", "/films/new", "0", "1"} + kept));

    QFile::remove(f.app.path("video.ini"));
    // With the file gone, saving makes a new one holding record 0 alone.
    w.cmdSaveDefaults_Click();
    EXPECT_EQ(testenv::readFile(f.app.path("video.ini")),
              crlf({"64", "100", "240", "180", "0", "/films/new", "0", "1"}));
    EXPECT_EQ(f.dialogs.calls.size(), 0u);
}

// A full disk: the file stays whole as it was, nothing of the write lies beside it, and the user is told
// which file could not be written.
TEST(OutputSettingsFile, SetAsDefaultThatCannotWriteNamesTheFile) {
    WindowFixture f;
    const QString ini = f.app.path("video.ini");
    const QByteArray stored = crlf({"---", "preset", "64", "10", "80", "60", "1", "0", "0"});
    ASSERT_TRUE(testenv::writeFile(ini, stored));
    frmPaint& w = f.open();
    const QStringList files = QDir(f.app.dir()).entryList(QDir::Files);
    type(w.ui().cmbAudioRate, "64");
    {
        // The 16-byte write limit holds only inside these braces; record 0's lines come to more
        // than 16 bytes, so the write cannot finish.
        const testenv::FileSizeLimit fullDisk(16);
        w.cmdSaveDefaults_Click();
    }
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_TRUE(f.dialogs.calls.back().text.startsWith(w.getErrorMsg(16)));
    EXPECT_TRUE(f.dialogs.calls.back().text.endsWith(QDir::toNativeSeparators(ini)));
    EXPECT_EQ(testenv::readFile(ini), stored);
    // Comparing the folder listing with the one taken before the save shows no partial or extra
    // file was left beside video.ini.
    EXPECT_EQ(QDir(f.app.dir()).entryList(QDir::Files), files);
}

// A settings file that is not a file (a FIFO, a device, a folder) or is far too large: the window still
// opens at once and reports it as damaged, "Set as default" refuses the same way, and the thing stays.
TEST(OutputSettingsFile, ASettingsFileThatIsNotAFileIsTheDamagedCase) {
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        SCOPED_TRACE(testenv::toString(kind));
        WindowFixture f;
        const QString ini = f.app.path("video.ini");
        ASSERT_TRUE(testenv::makeNotAFile(ini, kind));
        // The path's kind and size are taken before opening, so afterwards the thing can be shown
        // to be unchanged.
        const QFileInfo before(ini);
        frmPaint& w = f.open();
        const QString damaged = w.getErrorMsg(15) + "\n\n" + QDir::toNativeSeparators(w.settingsFile());
        EXPECT_EQ(f.dialogs.messages(), QStringList{damaged});
        EXPECT_EQ(w.ui().cmbAudioRate->currentText(), "");
        type(w.ui().cmbAudioRate, "64");
        w.cmdSaveDefaults_Click();
        // Saving is refused with the same damaged-file message as at start, giving two messages in
        // all.
        EXPECT_EQ(f.dialogs.messages(), QStringList(2, damaged));
        const QFileInfo after(ini);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.size(), before.size());
    }
}

// A link into a folder that does not exist reads as no file, and a new one cannot be made there: the user
// is told which file could not be written, and no folder is made.
TEST(OutputSettingsFile, SetAsDefaultThroughALinkIntoAMissingFolderNamesTheFile) {
    WindowFixture f;
    frmPaint& w = f.open();
    const QString ini = f.app.path("video.ini");
    QFile::remove(ini);
    // video.ini becomes a link to a path inside a folder that does not exist.
    ASSERT_TRUE(QFile::link(f.app.path("no such folder/video.ini"), ini));
    type(w.ui().cmbAudioRate, "64");
    w.cmdSaveDefaults_Click();
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_TRUE(f.dialogs.calls.back().text.startsWith(w.getErrorMsg(16)));
    EXPECT_TRUE(f.dialogs.calls.back().text.endsWith(QDir::toNativeSeparators(ini)));
    // The failed save must not create the missing folder on the way.
    EXPECT_FALSE(QFileInfo::exists(f.app.path("no such folder")));
}
