// The presets window: reading video.ini into the slots, the rewrite without one preset, and the window's
// Load, Save, Delete and Cancel over a real main window with scripted answers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include "../workspace/window_fixture.h"
#include "moviedit/convert/PresetTables.h"
#include "moviedit/convert/frmSetting.h"

namespace {

// A preset's lines: name, four numbers, same-folder flag, folder (when the flag is 0), same-name, 4:3.
QStringList presetLines(const QString& name, const QString& width, bool sameFolder = true) {
    QStringList l{name, "128", "300", width, "240", sameFolder ? "1" : "0"};
    if (!sameFolder) l << "/films/out";
    return l << "0"
             << "0";
}

QStringList manyPresets(int count) {
    QStringList l{"---"};
    for (int i = 1; i <= count; ++i) l += presetLines(QString("p%1").arg(i), QString::number(2 * i));
    return l;
}

QByteArray fileBytes(const QStringList& lines) {
    QByteArray b;
    for (const QString& l : lines) b += l.toUtf8() + "\r\n";
    return b;
}

}  // namespace

// ---- the tables ----

TEST(PresetTables, ReadsRecordZeroAndPresetsWithAndWithoutTheFolderLine) {
    const QStringList lines = QStringList{" 64 ", "100", "160", "120", "0", "/home/me", "1", "0"} +
                              presetLines("wide", "352", false) + presetLines("Small", "80");
    const presets::PresetTables t = presets::readTables(lines);
    EXPECT_EQ(t.presetCount, 3);
    EXPECT_EQ(t.names(), (QStringList{"wide", "Small"}));
    EXPECT_EQ(t.presetAudioRate[0], "64");
    EXPECT_EQ(t.presetOutputFolder[0], "/home/me");
    EXPECT_EQ(t.presetSameName[0], "1");
    EXPECT_EQ(t.presetOutputFolder[1], "/films/out");
    EXPECT_EQ(t.presetWidth[2], "80");
    EXPECT_EQ(t.presetOutputFolder[2], "");
    EXPECT_TRUE(t.unreadLines.isEmpty());
    EXPECT_EQ(t.findSlot("small", 0, 51), -1) << "names compare with case";
    EXPECT_EQ(t.findSlot("", 0, 51), 0) << "slot 0 has no name";
}

TEST(PresetTables, EmptyFileStoresNoDefaultsAndExtraPresetsAreKeptUnread) {
    // An empty file leaves slot 0 holding the no-defaults marker "---", and presetCount is 1
    // because it counts slot 0 with the presets.
    EXPECT_EQ(presets::readTables({}).presetAudioRate[0], "---");
    EXPECT_EQ(presets::readTables({}).presetCount, 1);

    // With 52 presets, slots 1 to 50 fill and presetCount stops at 51. p51 and p52 go as lines
    // into unreadLines; each keeps its width, 2*i, so 102 and 104 show which presets were left
    // out.
    const presets::PresetTables t = presets::readTables(manyPresets(52));
    EXPECT_EQ(t.presetCount, 51);
    EXPECT_EQ(t.names().size(), 50);
    EXPECT_EQ(t.unreadLines, presetLines("p51", "102") + presetLines("p52", "104"));
}

TEST(PresetTables, RewriteLeavesOutTheNameAndKeepsWhatWasNotRead) {
    // In record 0, "1e2" is a number, "abc" is text and "" is empty. Its same-folder flag is "1",
    // so no folder line follows. "-1" and "1" are the same-name and 4:3 flags.
    // manyPresets(51).mid(1) drops the "---" line and adds p1 to p51, so p51 is left unread.
    presets::PresetTables t =
        presets::readTables(QStringList{"64", "1e2", "abc", "", "1", "-1", "1"} + manyPresets(51).mid(1));
    // The rewrite leaves p2 out, giving 7 lines for record 0, then 49 listed presets of 8 lines
    // each, then p51's 8 unread lines: 7 + 50 * 8 = 407 lines.
    const QStringList out = presets::rewrittenLines(t, "p2");
    // Record 0: numbers in number form, a text and an empty value as they are, flags as 0 or 1.
    EXPECT_EQ(out.mid(0, 7), (QStringList{" 64 ", " 100 ", "abc", "", "1", "1", "1"}));
    EXPECT_EQ(out.mid(7, 8), presetLines("p1", "2"));
    EXPECT_EQ(out.mid(15, 8), presetLines("p3", "6"));
    EXPECT_EQ(out.size(), 7 + 50 * 8) << "49 listed presets written back and the 51st kept";
    EXPECT_EQ(out.mid(out.size() - 8), presetLines("p51", "102"));
}

// A number gains a trailing space, plus a leading space where a minus sign would go. "-5" becomes
// "-5 ", "+7" loses its plus, and "2E3" is written out as 2000. Text, the empty string and "---"
// pass through unchanged.
TEST(PresetTables, NumberForm) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"128", " 128 "},  {"-5", "-5 "},  {"+7", " 7 "}, {"0.5", " 0.5 "},
                 {"2E3", " 2000 "}, {"abc", "abc"}, {"", ""},      {"---", "---"}};
    for (const auto& c : cases) EXPECT_EQ(presets::numberForm(c.in), c.out) << c.in;
}

// ---- the window ----

// Opens the main window over a video.ini of these lines and the presets window through its button.
frmSetting& openPresets(WindowFixture& f, const QStringList& fileLines) {
    // The file is written before the main window opens, so the main window reads these lines at
    // start.
    EXPECT_TRUE(testenv::writeFile(f.app.path("video.ini"), fileBytes(fileLines)));
    frmPaint& w = f.open();
    // A click on the main window's settings button creates the presets window; settingWindow()
    // points at it while it exists.
    QTest::mouseClick(w.ui().cmdSetting, Qt::LeftButton);
    EXPECT_TRUE(w.conversion().settingWindow());
    return *w.conversion().settingWindow();
}

// Reads video.ini back from disk, so tests compare what was really written rather than the
// window's tables.
QStringList settingsLines(const WindowFixture& f) {
    QStringList l;
    EXPECT_TRUE(videoini::readLines(f.app.path("video.ini"), &l));
    return l;
}

class PresetsWindow : public ::testing::Test {
protected:
    frmSetting& open(const QStringList& fileLines) { return openPresets(f, fileLines); }
    QStringList fileLines() const { return settingsLines(f); }
    // Sets the panel; same-folder off so the folder line is stored too.
    void setPanel(const QString& audio, const QString& video, const QString& width, const QString& height) {
        frmPaint& w = *f.window;
        w.ui().cmbAudioRate->setEditText(audio);
        w.ui().cmbVideoRate->setEditText(video);
        w.ui().cmbOutputWidth->setEditText(width);
        w.ui().cmbOutputHeight->setEditText(height);
        w.ui().chkSameFolder->setChecked(false);
        w.ui().txtOutput->setText("/out dir");
    }
    void select(frmSetting& s, const QString& name) {
        const auto items = s.ui().lstName->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(s.ui().lstName->viewport(), Qt::LeftButton, {},
                          s.ui().lstName->visualItemRect(items[0]).center());
    }

    // Each test gets a new fixture, with its own application folder, main window and scripted
    // dialog answers.
    WindowFixture f;
};

TEST_F(PresetsWindow, OpensOverADisabledMainWindowAndCancelGivesItBack) {
    frmSetting& s = open(manyPresets(2));
    frmPaint& w = *f.window;
    EXPECT_EQ(s.windowTitle(), "Settings...");
    EXPECT_EQ(s.ui().lstName->count(), 2);
    EXPECT_FALSE(w.isEnabled());
    EXPECT_TRUE(s.isEnabled() && s.ui().cmdCancel->isEnabled());
    QTest::mouseClick(s.ui().cmdCancel, Qt::LeftButton);
    // Cancel only schedules the window's deletion, so the posted deferred deletes must be run
    // before settingWindow() can be seen as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.conversion().settingWindow());
    EXPECT_TRUE(w.isEnabled());
}

// Every opening keeps the main window out of reach while the presets window shows: activating the main
// window (a click on it) neither enables it nor lets typing into its boxes.
TEST_F(PresetsWindow, MainWindowStaysDisabledBehindEveryOpening) {
    // The first pass reuses this window; passes 2 and 3 reopen through the settings button after
    // the previous Cancel.
    frmSetting& first = open(manyPresets(1));
    frmPaint& w = *f.window;
    w.ui().cmbVideoRate->setEditText("300");
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        // The comma operator clicks the button first, then takes the window that the click
        // created.
        frmSetting& s = opening == 1 ? first
                                     : (QTest::mouseClick(w.ui().cmdSetting, Qt::LeftButton),
                                        *w.conversion().settingWindow());
        // The activation is sent straight to the main window, as a click on it would cause. It
        // must not re-enable the window while the presets window is shown.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&w, &activate);
        EXPECT_FALSE(w.isEnabled());
        EXPECT_TRUE(s.isEnabled() && s.ui().cmdCancel->isEnabled());
        // Typing into a box of the disabled main window must not change it, so "300" must survive
        // the "99" keystrokes.
        QTest::keyClicks(w.ui().cmbVideoRate, "99");
        EXPECT_EQ(w.ui().cmbVideoRate->currentText(), "300");
        QTest::mouseClick(s.ui().cmdCancel, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isEnabled());
    }
}

TEST_F(PresetsWindow, SaveAppendsANewPresetAfterTheNoDefaultsLineAndCloses) {
    // A file holding only "---" lists no presets, and slot 0 is the only slot used.
    frmSetting& s = open({"---"});
    EXPECT_EQ(s.ui().lstName->count(), 0);
    EXPECT_EQ(s.tables().presetCount, 1);
    setPanel("64", "600", "320", "240");
    s.ui().txtName->setText("My Preset");
    QTest::mouseClick(s.ui().cmdSave, Qt::LeftButton);
    // A preset is written as typed ("64", not " 64 "). The same-folder flag is 0 because setPanel
    // unchecks it, so "/out dir" follows, then the same-name and 4:3 flags.
    EXPECT_EQ(fileLines(),
              (QStringList{"---", "My Preset", "64", "600", "320", "240", "0", "/out dir", "0", "0"}));
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(f.window->isEnabled());
}

TEST_F(PresetsWindow, MissingFileGetsTheNoDefaultsLineBeforeTheFirstPreset) {
    frmPaint& w = f.open();
    // The file is removed after the main window has read it, so the save below finds no file. It
    // must then write the "---" line ahead of the new preset.
    ASSERT_TRUE(QFile::remove(f.app.path("video.ini")));
    w.showPresetsWindow();
    frmSetting& s = *w.conversion().settingWindow();
    setPanel("128", "300", "352", "288");
    // SaveSetting(name, false) saves under that name; with true it deletes that name, as the
    // delete tests show.
    EXPECT_TRUE(s.SaveSetting("a", false));
    EXPECT_EQ(fileLines().mid(0, 2), (QStringList{"---", "a"}));
}

TEST_F(PresetsWindow, ReplaceAsksAndOkMovesThePresetLastWithThePanelsValues) {
    // Record 0 carries stored defaults with same-folder 1, so it has seven lines before p1 to p3.
    frmSetting& s = open(QStringList{"64", "100", "160", "120", "1", "0", "0"} + manyPresets(3).mid(1));
    setPanel("128", "50", "80", "80");
    // One OK is queued for the question about replacing a preset that already exists.
    f.dialogs.msgAnswers = {dlg::OK};
    s.ui().txtName->setText("p2");
    QTest::mouseClick(s.ui().cmdSave, Qt::LeftButton);
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].text, f.window->getPrompt(2));
    EXPECT_EQ(f.dialogs.calls[0].style, int(dlg::OKCancel));
    EXPECT_EQ(f.dialogs.calls[0].title, "Orvane");
    // Replacing removes p2 from its place and appends it last with the panel's values. Record 0
    // comes back in number form, while p1 and p3 are written unchanged.
    const QStringList expected = QStringList{" 64 ", " 100 ", " 160 ", " 120 ", "1", "0", "0"} +
                                 presetLines("p1", "2") + presetLines("p3", "6") +
                                 QStringList{"p2", "128", "50", "80", "80", "0", "/out dir", "0", "0"};
    EXPECT_EQ(fileLines(), expected);
    EXPECT_FALSE(s.isVisible());
}

TEST_F(PresetsWindow, ReplaceCancelledWritesNothingAndStaysOpen) {
    const QStringList before = manyPresets(3);
    frmSetting& s = open(before);
    // Cancel at the replace question stops the save before any write, so the main window stays
    // disabled behind the open presets window.
    f.dialogs.msgAnswers = {dlg::Cancel};
    s.ui().txtName->setText("p1");
    QTest::mouseClick(s.ui().cmdSave, Qt::LeftButton);
    EXPECT_EQ(fileLines(), before);
    EXPECT_TRUE(s.isVisible());
    EXPECT_FALSE(f.window->isEnabled());
}

// A full disk at each write of the window (a new preset appended, one replaced, one deleted): the file
// stays whole as it was, nothing lies beside it, the user is told which file, and the window stays open
// with its list.
TEST(PresetsWindowFullDisk, KeepsTheFileWholeAndSaysSo) {
    const struct {
        const char* label;
        const char* name;
        bool deleteIt;
    } cases[] = {{"append", "new", false}, {"replace", "p2", false}, {"delete", "p2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WindowFixture f;
        const QStringList before = manyPresets(3);
        frmSetting& s = openPresets(f, before);
        const QStringList files = QDir(f.app.dir()).entryList(QDir::Files);
        // Two OKs are queued: a replace asks first, then the error box needs one. Append and
        // delete show only the error box.
        f.dialogs.msgAnswers = {dlg::OK, dlg::OK};
        bool saved = true;
        {
            // The size limit holds only inside this block and is released before the file is read
            // back, so the checks below see the disk as it was left.
            const testenv::FileSizeLimit fullDisk(16);
            saved = s.SaveSetting(c.name, c.deleteIt);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(testenv::readFile(f.app.path("video.ini")), fileBytes(before));
        // The same file names as before the save, so no temporary or partial file is left in the
        // folder.
        EXPECT_EQ(QDir(f.app.dir()).entryList(QDir::Files), files);
        ASSERT_FALSE(f.dialogs.calls.empty());
        // The message is error 16's text, a blank line, then the settings file path in native
        // separators.
        EXPECT_EQ(f.dialogs.calls.back().text,
                  f.window->getErrorMsg(16) + "\n\n" + QDir::toNativeSeparators(f.window->settingsFile()));
        EXPECT_EQ(f.dialogs.calls.back().style, dlg::OKOnly + dlg::Exclamation);
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(s.ui().lstName->count(), 3);
    }
}

TEST_F(PresetsWindow, EmptyNameIsRefusedWithError25) {
    const QStringList before = manyPresets(1);
    frmSetting& s = open(before);
    QTest::mouseClick(s.ui().cmdSave, Qt::LeftButton);
    EXPECT_EQ(f.dialogs.messages(), QStringList{f.window->getErrorMsg(25)});
    EXPECT_EQ(f.dialogs.calls[0].style, dlg::OKOnly + dlg::Exclamation);
    EXPECT_EQ(fileLines(), before);
    EXPECT_TRUE(s.isVisible());
}

TEST(PresetsWindowFull, FullListRefusesEvenAnExistingName) {
    // The limit counts presets, not names. With 48 presets (presetCount 49), a new one is
    // accepted. From 49 presets on, every save gets error 24, even a replacement of the existing
    // p3; with 52, presetCount is 51.
    const struct {
        int presets;
        const char* name;
        bool refused;
    } cases[] = {
        {48, "new", false}, {49, "new", true}, {49, "p3", true}, {50, "p3", true}, {52, "new", true}};
    for (const auto& c : cases) {
        WindowFixture f;
        const QStringList before = manyPresets(c.presets);
        frmSetting& s = openPresets(f, before);
        // One OK is queued for the error box; the accepted save of "new" shows no dialog.
        f.dialogs.msgAnswers = {dlg::OK};
        EXPECT_EQ(s.SaveSetting(c.name, false), !c.refused) << c.presets << " " << c.name;
        if (c.refused) {
            EXPECT_EQ(f.dialogs.messages(), QStringList{f.window->getErrorMsg(24)});
            EXPECT_EQ(settingsLines(f), before);
        }
    }
}

TEST_F(PresetsWindow, DeleteRewritesWithoutThePresetAndStaysOpen) {
    // Record 0 with same-folder 1 and same-name 1 has no folder line, so the rewrite must keep its
    // flags in those positions.
    frmSetting& s = open(QStringList{"128", "300", "352", "288", "1", "1", "0"} + manyPresets(3).mid(1));
    select(s, "p2");
    EXPECT_EQ(s.ui().txtName->text(), "p2") << "a click on the list names the preset";
    QTest::mouseClick(s.ui().cmdDelete, Qt::LeftButton);
    EXPECT_EQ(fileLines(), QStringList({" 128 ", " 300 ", " 352 ", " 288 ", "1", "1", "0"}) +
                               presetLines("p1", "2") + presetLines("p3", "6"));
    EXPECT_EQ(s.ui().lstName->count(), 2);
    EXPECT_TRUE(s.ui().lstName->findItems("p2", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(f.dialogs.calls.size(), 0u) << "no confirmation";
    // presetCount stays at 4, slot 0 plus three, after the delete. The freed slot is only given
    // back when the file is read again.
    EXPECT_EQ(s.tables().presetCount, 4) << "a delete frees no slot while the window is open";
}

TEST_F(PresetsWindow, DeleteKeepsThePresetsBeyondTheFiftieth) {
    // 53 presets fill the 50 listed slots; p51 to p53 stay unread.
    frmSetting& s = open(manyPresets(53));
    EXPECT_EQ(s.ui().lstName->count(), 50);
    EXPECT_TRUE(s.SaveSetting("p7", true));
    s.close();
    const QStringList after = fileLines();
    // After the delete: the "---" line, 49 listed presets and the 3 unread ones, each 8 lines, so
    // 1 + 52 * 8.
    EXPECT_EQ(after.size(), 1 + 52 * 8);
    EXPECT_EQ(after.mid(after.size() - 24),
              presetLines("p51", "102") + presetLines("p52", "104") + presetLines("p53", "106"));
    // Reopening reads the rewritten file. p51 now fits into the freed slot and is listed 50th, at
    // row 49.
    f.window->showPresetsWindow();
    EXPECT_EQ(f.window->conversion().settingWindow()->ui().lstName->item(49)->text(), "p51");
}

TEST_F(PresetsWindow, LoadSetsTheFourBoxesAndUnchecksFourToThree) {
    // The preset "odd" has width 321 and same-folder 0, so its folder line "/films/out" is
    // present. The checks below show that Load leaves the folder settings alone.
    frmSetting& s = open(QStringList{"---"} + presetLines("odd", "321", false));
    frmPaint& w = *f.window;
    w.ui().chkSameFolder->setChecked(true);
    w.ui().txtOutput->setText("/kept");
    w.ui().chkAspectRatio->setChecked(true);
    select(s, "odd");
    QTest::mouseClick(s.ui().cmdLoad, Qt::LeftButton);
    EXPECT_EQ(w.ui().cmbAudioRate->currentText(), "128");
    EXPECT_EQ(w.ui().cmbVideoRate->currentText(), "300");
    // The preset's width is 321, but the box shows 322 because Load unchecks 4:3 and that evens
    // the size.
    EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), "322") << "unchecking 4:3 evens the size";
    EXPECT_EQ(w.ui().cmbOutputHeight->currentText(), "240");
    EXPECT_FALSE(w.ui().chkAspectRatio->isChecked());
    EXPECT_TRUE(w.ui().chkSameFolder->isChecked());
    EXPECT_EQ(w.ui().txtOutput->text(), "/kept");
    EXPECT_FALSE(s.isVisible());
}

TEST_F(PresetsWindow, LoadOfAnUnknownNameOrOfNoStoredDefaultsChangesNothing) {
    // The empty name is what Load passes with nothing selected: it finds record 0.
    for (const char* name : {"A", ""}) {
        SCOPED_TRACE(name);
        frmSetting& s = open(QStringList{"---"} + presetLines("a", "80"));
        frmPaint& w = *f.window;
        w.ui().cmbAudioRate->setEditText("128");
        w.ui().cmbOutputWidth->setEditText("160");
        // LoadSetting is called directly, so no list selection is involved.
        s.LoadSetting(name);
        EXPECT_EQ(w.ui().cmbAudioRate->currentText(), "128");
        EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), "160");
        // The window is closed so the next pass can open a fresh one on the same fixture. open
        // writes video.ini again first.
        s.close();
    }
}

TEST_F(PresetsWindow, LoadWithNothingSelectedTakesTheStoredDefaults) {
    // Record 0 stores real defaults here: audio 96 and width 320.
    frmSetting& s = open(QStringList{"96", "300", "320", "240", "1", "0", "0"} + presetLines("a", "80"));
    frmPaint& w = *f.window;
    w.ui().cmbAudioRate->setEditText("128");
    w.ui().cmbOutputWidth->setEditText("80");
    // With no item selected, Load passes the empty name, which finds record 0, so the panel takes
    // 96 and 320.
    QTest::mouseClick(s.ui().cmdLoad, Qt::LeftButton);
    EXPECT_EQ(w.ui().cmbAudioRate->currentText(), "96");
    EXPECT_EQ(w.ui().cmbOutputWidth->currentText(), "320");
}

// ---- a damaged video.ini ----

// A file cut short, with a value where a flag belongs, with an endless line or far too large is reported
// at start and again when the window opens, naming the file; the presets before the damage are listed,
// and neither Save nor Delete writes.
TEST(PresetsWindowDamagedFile, IsReportedListedUpToTheDamageAndNeverWritten) {
    const QStringList record0{"64", "300", "320", "240", "1", "0", "0"};
    const struct {
        const char* label;
        QByteArray bytes;
        QStringList listed;
    } cases[] = {
        {"record 0 cut short", fileBytes({"64", "300", "320", "240"}), {}},
        {"record 0 with a word for a flag", fileBytes(record0.mid(0, 4) + QStringList{"yes", "0", "0"}), {}},
        {"last preset cut short", fileBytes(manyPresets(2) + QStringList{"p3", "128", "300"}), {"p1", "p2"}},
        {"a preset without its folder line",
         fileBytes(record0 + presetLines("p1", "2") +
                   QStringList{"p2", "128", "300", "4", "240", "0", "0", "0"}),
         {"p1"}},
        {"a name longer than any line of the file",
         fileBytes(manyPresets(1) + presetLines(QString(5000, 'n'), "4")),
         {"p1"}},
        {"one line of ten megabytes", QByteArray(10 * 1024 * 1024, 'x'), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WindowFixture f;
        ASSERT_TRUE(testenv::writeFile(f.app.path("video.ini"), c.bytes));
        frmPaint& w = f.open();
        QTest::mouseClick(w.ui().cmdSetting, Qt::LeftButton);
        ASSERT_TRUE(w.conversion().settingWindow());
        frmSetting& s = *w.conversion().settingWindow();
        // The message is error 15's text, a blank line and the file's path in native separators.
        const QString damaged = w.getErrorMsg(15) + "\n\n" + QDir::toNativeSeparators(w.settingsFile());
        // The damage is reported twice: once when the main window starts and once when the presets
        // window opens.
        EXPECT_EQ(f.dialogs.messages(), QStringList(2, damaged));
        QStringList listed;
        for (int i = 0; i < s.ui().lstName->count(); ++i) listed << s.ui().lstName->item(i)->text();
        EXPECT_EQ(listed, c.listed);

        s.ui().txtName->setText("new");
        QTest::mouseClick(s.ui().cmdSave, Qt::LeftButton);
        // Delete is tried only when a preset was listed; row 0 is selected so the delete has a
        // name.
        if (!c.listed.isEmpty()) {
            s.ui().lstName->setCurrentRow(0);
            QTest::mouseClick(s.ui().cmdDelete, Qt::LeftButton);
        }
        // Save, and Delete when tried, each bring one more damage report instead of writing.
        EXPECT_EQ(f.dialogs.messages(), QStringList(c.listed.isEmpty() ? 3 : 4, damaged));
        EXPECT_TRUE(s.isVisible());
        // The bytes are compared with the original because a write in the file's own format could
        // still differ from damaged input.
        EXPECT_TRUE(testenv::readFile(f.app.path("video.ini")) == c.bytes) << "the file was written";
    }
}

TEST(PresetsWindowDamagedFile, SoundFilesAreNotReported) {
    // Accepted files: the marker alone, an empty file, three plain presets, record 0 with a folder
    // line before a preset with its own folder, and trailing empty or blank lines after the last
    // preset.
    const QList<QStringList> files{
        {"---"},
        {},
        manyPresets(3),
        QStringList{"64", "300", "320", "240", "0", "/out", "1", "1"} + presetLines("a", "8", false),
        manyPresets(1) + QStringList{"", "  "}};
    for (const QStringList& lines : files) {
        // The file's lines joined by '|' label each case in failure output.
        SCOPED_TRACE(lines.join('|').toStdString());
        WindowFixture f;
        openPresets(f, lines);
        EXPECT_TRUE(f.dialogs.messages().isEmpty());
    }
}
