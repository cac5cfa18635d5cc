// Start-up of the audio editor: library checks, initial control states, recorder state, language texts
// and the language menu, rollover pictures, and the endings.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>

#include "audioedit/editor/ButtonPictures.h"
#include "audioedit/editor/Frmwait.h"
#include "audioedit/editor/HelpWindow.h"
#include "audioedit/editor/frmAbout.h"
#include "editor_fixture.h"
#include "platform/audio/audiolibrary.h"
#include "platform/settings.h"
#include "tests/mci/mcitestkit.h"

using soundloft::frmWriteWave;

namespace {

// Sends the move synchronously, so the widget's handlers have run before this returns. The local
// point (3,3) and its global mapping name the same spot, so a handler reading either coordinate
// sees a point inside the widget.
void moveOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// A button never touched has no "rollover" property, and an unset property converts to false, so
// it counts as not showing the picture.
bool showsRollover(QPushButton* b) {
    return b->property("rollover").toBool();
}

}  // namespace

// Right after a start that succeeded without any dialog, every control that needs a loaded file or
// a list item starts disabled, and the time boxes, bit rate and list start empty or at their first
// values.
TEST(StartupTest, ControlsAfterStartUp) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    ASSERT_FALSE(w.startupFailed());
    EXPECT_TRUE(f.dialogs.calls.empty());
    // Each control's objectName goes into the failure message, so a failing run names the control
    // that was still enabled.
    for (QWidget* b : {static_cast<QWidget*>(w.ui().cmdPlay), static_cast<QWidget*>(w.ui().CmdBack),
                       static_cast<QWidget*>(w.ui().cmdStop), static_cast<QWidget*>(w.ui().CmdPause),
                       static_cast<QWidget*>(w.ui().CmdStep), static_cast<QWidget*>(w.ui().CmdSetin),
                       static_cast<QWidget*>(w.ui().CmdOut), static_cast<QWidget*>(w.ui().CmdSetNew),
                       static_cast<QWidget*>(w.ui().CmdPlayTemp), static_cast<QWidget*>(w.ui().CmdStopTemp),
                       static_cast<QWidget*>(w.ui().CmdSaveas), static_cast<QWidget*>(w.ui().Command3),
                       static_cast<QWidget*>(w.ui().CmdaddList), static_cast<QWidget*>(w.ui().CmdGoto)}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(w.ui().CmdStopList->isHidden());
    // The hour box holds 13 entries and the minute box 60. The seconds box's last entry at index
    // 59 reads "59", so the entries are two-digit texts counted up from "00".
    EXPECT_EQ(w.ui().cmbHH->count(), 13);
    EXPECT_EQ(w.ui().CmbMM->count(), 60);
    EXPECT_EQ(w.ui().CmbSS->itemText(59), "59");
    EXPECT_EQ(w.ui().cmbHH->currentText(), "00");
    EXPECT_EQ(w.segment().bitrate(), 128);
    EXPECT_TRUE(w.ui().Option3->isChecked());
    EXPECT_EQ(w.ui().List1->count(), 0);
    // The list folder must already exist at start, since list items are written there as files.
    EXPECT_TRUE(QFileInfo(w.files().ListFolder).isDir());
    // The private sound server has a mixer: the knob starts at 65, the recorder state is set.
    if (!mcitest::haveSoundServer()) GTEST_SKIP() << "no sound server";
    EXPECT_EQ(w.ui().Knob1->value(), 65);
    EXPECT_EQ(w.recorderState().RecordRate, 44100);
    EXPECT_EQ(w.recorderState().RecordChannels, 1);
    EXPECT_EQ(w.recorderState().RecordBits, 8);
    EXPECT_EQ(w.recorderState().AutoSaveFileName, "C:\\Radio.wav");
    EXPECT_TRUE(w.recorderState().AutoSave);
    EXPECT_FALSE(w.recorderState().CapturePlaying);
}

// The settings are saved before open(), so start-up reads them. The saved rate 22050 is ignored
// and the rate stays 44100, while the file name is taken exactly as written.
TEST(StartupTest, RecorderStateReadsTheSettingsButKeepsTheFixedFormat) {
    EditorFixture f;
    ASSERT_TRUE(settings::SaveSetting("AudioRecorder", "StartUp", "Rate", "22050"));
    ASSERT_TRUE(settings::SaveSetting("AudioRecorder", "StartUp", "WaveFileName", "/tmp/x.wav"));
    ASSERT_TRUE(settings::SaveSetting("AudioRecorder", "StartUp", "WaveAutomaticSave", "maybe"));
    frmWriteWave& w = f.open();
    EXPECT_EQ(w.recorderState().RecordRate, 44100);
    EXPECT_EQ(w.recorderState().AutoSaveFileName, "/tmp/x.wav");
    EXPECT_TRUE(w.recorderState().AutoSave);  // not a truth value: its default
}

// The fixture's application folder is a copy, so removing the library affects only this test.
// Start-up then fails and shows exactly one critical message.
TEST(StartupTest, MissingLibraryShowsOnlyItsMessage) {
    EditorFixture f;
    ASSERT_TRUE(QFile::remove(f.app.path(AudioLibrary::fileName())));
    frmWriteWave& w = f.open();
    EXPECT_TRUE(w.startupFailed());
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].text, AudioLibrary::fileName() + " does not exists");
    EXPECT_EQ(f.dialogs.calls[0].title, AudioLibrary::fileName());
    EXPECT_EQ(f.dialogs.calls[0].style, dlg::OKOnly + dlg::Critical);
}

// Here the file exists but cannot load. This gives the version message and the "Incorrect" title
// instead of the "does not exists" message for a missing file.
TEST(StartupTest, LibraryThatDoesNotLoadCountsAsTheWrongVersion) {
    EditorFixture f;
    ASSERT_TRUE(testenv::writeFile(f.app.path(AudioLibrary::fileName()), "not a library"));
    frmWriteWave& w = f.open();
    EXPECT_TRUE(w.startupFailed());
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].text, AudioLibrary::fileName() + " version 2.2 was not loaded");
    EXPECT_EQ(f.dialogs.calls[0].title, "Incorrect " + AudioLibrary::fileName());
}

// No language is set before open(), so start-up uses the English texts and no language item is
// checked.
TEST(LanguageTest, StartUpAppliesTheEnglishTexts) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor");
    EXPECT_EQ(w.ui().File->title(), "&File");
    EXPECT_EQ(w.ui().Fopen->title(), "Open");
    EXPECT_EQ(w.ui().Open1->text(), "Open(mp3)");
    EXPECT_EQ(w.ui().aiff->text(), "Open(aiff)");
    EXPECT_EQ(w.ui().lblTime->text(), "Time :");
    EXPECT_EQ(w.ui().Frame1->title(), "        MP3 bit rate");
    EXPECT_EQ(w.ui().Frame5->title(), "       Position");
    EXPECT_EQ(w.ui().Command3->toolTip(), "Save as wav");
    EXPECT_EQ(w.ui().CmdCreate->toolTip(), "Save as MP3");
    EXPECT_EQ(w.ui().CmdStep->toolTip(), "->");
    EXPECT_EQ(w.ui().languageItems[4]->text(), "S. Chinese");
    EXPECT_EQ(w.ui().languageItems[5]->text(), "T. Chinese");
    EXPECT_EQ(w.ui().languageItems[6]->text(), "Spanish");
    EXPECT_EQ(soundloft::recorderCaption(w.texts()), "Orvane Audio Recorder");
    for (QAction* item : w.ui().languageItems)
        EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
}

// Each case opens a fresh fixture, so the stored language and the menu checks from one case never
// carry into the next.
TEST(LanguageTest, ChoosingALanguageWritesTheRegistryAndChecksOnlyThatItem) {
    struct Case {
        int item;
        const char* code;
        bool checked;
    };
    // Each case gives the menu item, the code it must store, and whether that item ends up
    // checked. For item 8 the code "ro" is stored, yet no item is expected checked.
    const Case cases[] = {{7, "ru", true}, {8, "ro", false}, {2, "ger", true}, {0, "en", true}};
    for (const Case& c : cases) {
        EditorFixture f;
        frmWriteWave& w = f.open();
        // Another language's file, so the reload shows which file was read.
        QFile::copy(f.app.path("English.lng"), f.app.path("russian.lng"));
        w.ui().languageItems[c.item]->trigger();
        EXPECT_EQ(f.languageValue(), c.code);
        // Exactly one item may be checked, and only when the case says so. For {2, "ger", true},
        // item 2 must be checked and every other index up to kLanguageItemCount must not be.
        for (int i = 0; i < soundloft::kLanguageItemCount; ++i) {
            EXPECT_EQ(w.ui().languageItems[i]->isChecked(), c.checked && i == c.item) << c.code << " " << i;
        }
    }
}

// A missing or damaged language file, at start or chosen in the menu, shows the built-in English texts and
// names the file.
TEST(LanguageTest, MissingOrDamagedLanguageFileShowsEnglishAndNamesIt) {
    EditorFixture f;
    // Russian ships: take its file away from this copy of the application folder.
    ASSERT_TRUE(QFile::remove(f.app.path("Russian.lng")));
    const QByteArray german = testenv::readFile(f.app.path("German.lng"));
    // German.lng keeps its size but holds only zero bytes, so it exists yet cannot be read. This
    // gives the "damaged" message rather than "missing".
    ASSERT_TRUE(testenv::writeFile(f.app.path("German.lng"), QByteArray(german.size(), '\0')));
    // The language is set before open(), so start-up itself tries the removed Russian file.
    f.setLanguage("ru");
    frmWriteWave& w = f.open();
    EXPECT_FALSE(w.startupFailed());
    EXPECT_EQ(w.ui().File->title(), "&File");
    EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor");
    // Choosing German from the menu reaches the zeroed file, and the English texts stay in place.
    w.ui().languageItems[2]->trigger();  // German
    EXPECT_EQ(w.ui().File->title(), "&File");
    const struct {
        const char* file;
        const char* problem;
    } expected[] = {{"russian.lng", "missing"}, {"German.lng", "damaged"}};  // a file there as it is named
    // There are exactly two warnings, in order: the Russian file at start, then German from the
    // menu.
    ASSERT_EQ(f.dialogs.calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(f.dialogs.calls[i].style, dlg::OKOnly + dlg::Exclamation);
        // QList::value returns an empty string for an index out of range, so a missing message
        // fails the contains checks instead of reading past the list.
        const QString message = f.dialogs.messages().value(int(i));
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(f.app.path(expected[i].file))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(expected[i].problem)) << message.toStdString();
    }
    // English, whole, is read without a word.
    w.ui().languageItems[0]->trigger();
    EXPECT_EQ(w.ui().File->title(), "&File");
    // The dialog count is unchanged, so reading the intact English file added no warning.
    EXPECT_EQ(f.dialogs.calls.size(), std::size(expected));
}

TEST(LanguageTest, FrenchDoesNothing) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    // The French item is disabled in the menu, and calling its handler directly still stores no
    // language value.
    EXPECT_FALSE(w.ui().languageItems[1]->isEnabled());
    w.languageItem_Click(1);
    EXPECT_EQ(f.languageValue(), "");
}

// Each hover clears the previous button's rollover. A move over the frame clears it too, and
// CmdGoto never takes one, so CmdStep stays cleared after both.
TEST(RolloverTest, OnlyTheLastButtonTouchedShowsItsRolloverPicture) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    moveOver(w.ui().cmdPlay);
    EXPECT_TRUE(showsRollover(w.ui().cmdPlay));
    moveOver(w.ui().CmdStep);
    EXPECT_TRUE(showsRollover(w.ui().CmdStep));
    EXPECT_FALSE(showsRollover(w.ui().cmdPlay));
    moveOver(w.ui().Frame10);
    EXPECT_FALSE(showsRollover(w.ui().CmdStep));
    moveOver(w.ui().CmdGoto);  // keeps its own picture
    EXPECT_FALSE(showsRollover(w.ui().CmdStep));
}

TEST(RolloverTest, DisabledPictureButtonsLookGreyedAlsoUnderTheMouse) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    // The window must be shown for grab() to draw the buttons as they appear on screen.
    w.show();
    // Pixels of the normal plate's colour in the button as it is drawn on the screen.
    const auto plateColoured = [](QPushButton* b) {
        const QImage shot = b->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += QColor(shot.pixel(x, y)) == QColor(70, 80, 120);
        return n;
    };
    ASSERT_TRUE(w.ui().CdmEnd->isEnabled());
    // The enabled end button must show more than 50 such pixels. This shows the count finds the
    // plate when it is drawn, so the zero counts below mean something.
    EXPECT_GT(plateColoured(w.ui().CdmEnd), 50);
    for (QPushButton* b : {w.ui().cmdPlay, w.ui().CmdSaveas, w.ui().Command3, w.ui().CmdSetNew}) {
        ASSERT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(plateColoured(b), 0) << b->objectName().toStdString();
        moveOver(b);
        // After the hover, the icon's Disabled-mode pixmap is checked: every pixel that is not
        // fully transparent must have equal red, green and blue.
        const QImage disabled = b->icon().pixmap(32, QIcon::Disabled).toImage();
        for (int y = 0; y < disabled.height(); ++y) {
            for (int x = 0; x < disabled.width(); ++x) {
                const QRgb px = disabled.pixel(x, y);
                if (qAlpha(px) == 0) continue;
                // ASSERT stops at the first coloured pixel instead of reporting every pixel of the
                // icon.
                ASSERT_TRUE(qRed(px) == qGreen(px) && qGreen(px) == qBlue(px))
                    << b->objectName().toStdString() << " at " << x << "," << y;
            }
        }
    }
}

// Timer1_Timer is called directly rather than waiting for the timer. With one selected item,
// play-list and Command5 enable, while create, Up and Down stay disabled. A second item enables
// create and Down.
TEST(ListTimerTest, ButtonStatesFollowTheList) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    w.ui().List1->addItem("a");
    w.ui().List1->setCurrentRow(0);
    w.Timer1_Timer();
    EXPECT_FALSE(w.ui().CmdCreate->isEnabled());
    EXPECT_FALSE(w.ui().Command2->isEnabled());
    EXPECT_FALSE(w.ui().Command4->isEnabled());
    EXPECT_TRUE(w.ui().CmdPlayList->isEnabled());
    EXPECT_TRUE(w.ui().Command5->isEnabled());
    EXPECT_FALSE(w.ui().CmdUp->isEnabled());
    EXPECT_FALSE(w.ui().CmdDown->isEnabled());
    w.ui().List1->addItem("b");
    w.Timer1_Timer();
    EXPECT_TRUE(w.ui().CmdCreate->isEnabled());
    EXPECT_TRUE(w.ui().CmdDown->isEnabled());
    // Down moves the selected row 0 below its neighbour: the names become b, a and the selection
    // follows to row 1.
    w.CmdDown_Click();
    EXPECT_EQ(w.listNames(), QStringList({"b", "a"}));
    EXPECT_EQ(w.ui().List1->currentRow(), 1);
}

// This runs once with one list item and once with two. With OK, the program ends once and the
// working file goes. The list files survive only when items is 1.
TEST(EndingTest, EndButtonWithOneItemKeepsItsFileWithTwoRemovesBoth) {
    for (int items : {1, 2}) {
        EditorFixture f;
        frmWriteWave& w = f.open();
        QStringList files;
        for (int i = 0; i < items; ++i) {
            const QString name = QString("take%1").arg(i);
            // Each item's file is written at the path built from the list folder and the item
            // name, with 50 bytes, before the name is added to the list.
            files << soundloft::listFilePath(w.files().ListFolder, name);
            ASSERT_TRUE(testenv::writeFile(files.last(), QByteArray(50, 'x')));
            w.ui().List1->addItem(name);
        }
        ASSERT_TRUE(testenv::writeFile(w.files().WorkingWave, "w"));
        // This queues OK as the answer to the end question.
        f.dialogs.msgAnswers = {dlg::OK};
        w.CdmEnd_Click();
        EXPECT_EQ(f.ends, 1);
        EXPECT_EQ(f.dialogs.calls[0].text, "Do you want to end the program?");
        EXPECT_EQ(f.dialogs.calls[0].title, "Orvane MP3 Editor");
        EXPECT_FALSE(QFile::exists(w.files().WorkingWave));
        for (const QString& file : files) EXPECT_EQ(QFile::exists(file), items == 1) << items;
    }
}

// Cancel leaves the count of ends at 0 and the working file in place. Closing the window then ends
// once and removes both work files.
TEST(EndingTest, CancelledEndChangesNothingAndClosingRemovesTheWorkFiles) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    ASSERT_TRUE(testenv::writeFile(w.files().WorkingWave, "w"));
    ASSERT_TRUE(testenv::writeFile(w.files().SegmentWave, "s"));
    f.dialogs.msgAnswers = {dlg::Cancel};
    w.CdmEnd_Click();
    EXPECT_EQ(f.ends, 0);
    EXPECT_TRUE(QFile::exists(w.files().WorkingWave));
    w.close();
    EXPECT_EQ(f.ends, 1);
    EXPECT_FALSE(QFile::exists(w.files().WorkingWave));
    EXPECT_FALSE(QFile::exists(w.files().SegmentWave));
}

TEST(WindowsTest, AboutHelpAndWaitWindow) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    w.ui().about->trigger();
    EXPECT_TRUE(w.aboutWindow()->isVisible());
    EXPECT_EQ(w.aboutWindow()->windowTitle(), "About Orvane MP3 Editor");
    EXPECT_EQ(w.aboutWindow()->ui().lblVersion->text(), "Version 2.8.1");
    w.ui().helpfile->trigger();
    EXPECT_TRUE(w.helpWindow()->isVisible());
    EXPECT_TRUE(w.helpWindow()->toPlainText().contains("Mark In"));
    // The wait window's animation must load and have more than one frame.
    EXPECT_TRUE(w.waitWindow()->movie()->isValid());
    EXPECT_GT(w.waitWindow()->movie()->frameCount(), 1);
    EXPECT_EQ(w.waitWindow()->ui().Label1->text(), "Loading............");
}

// With the help file removed, the menu item opens no window and shows no dialog.
TEST(WindowsTest, MissingHelpFileReportsNothing) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    ASSERT_TRUE(QFile::remove(f.app.path("english.html")));
    w.ui().helpfile->trigger();
    EXPECT_FALSE(w.helpWindow()->isVisible());
    EXPECT_TRUE(f.dialogs.calls.empty());
}

// Keys typed into a go-to box and Tab: the box holds what was typed, never a listed time that merely starts
// with it.
TEST(StartupTest, GoToBoxesKeepWhatIsTyped) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    w.show();
    // The window must be exposed and active before focus and key events reach the boxes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    for (QComboBox* box : {w.ui().cmbHH, w.ui().CmbMM, w.ui().CmbSS}) {
        for (const char* keys : {"1", "5", "05", "3"}) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + keys);
            box->setFocus(Qt::TabFocusReason);
            // Focus changes pass through the window system, so the test waits until the box
            // actually has focus.
            ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
            // Selecting all first makes the typed keys replace the current text instead of adding
            // to it.
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), keys);
            // Tab leaves the box, which is when a listed entry could replace the text. The box
            // must keep exactly the keys typed, so in the hour box "1" must not become a listed
            // entry that starts with "1".
            QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
            EXPECT_EQ(box->currentText(), keys);
        }
    }
}

namespace {

// Starts a window program of a copy of the application folder, with its own data folder, and waits until it
// has set its window up, which each program shows by what it makes on the disk. True when it is running
// then; it is ended either way, and what it wrote to its standard output goes to *out.
bool startsItsWindow(const char* program, const QStringList& args,
                     const std::function<void(QProcess&)>& setUp, QByteArray* out) {
    // Each call works in its own copy of the application folder. video.ini is removed so that its
    // reappearance can mark that cinemill has started.
    testenv::AppCopy app;
    QFile::remove(app.path("video.ini"));
    QTemporaryDir data;
    const QString started =
        QString(program) == "cinemill" ? app.path("video.ini") : data.filePath("orvane/drive_c/temp");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing XDG_DATA_HOME at the temporary folder puts soundloft's marker there and keeps its
    // files out of the user's data.
    env.insert("XDG_DATA_HOME", data.path());
    p.setProcessEnvironment(env);
    // setUp runs after the environment is set, so it can read and extend that environment, as the
    // file-size test does.
    setUp(p);
    p.start(app.path(program), args);
    if (!p.waitForStarted()) return false;
    // This polls every 100 ms up to 600 times, about one minute. It stops early once the marker
    // appears or the process exits.
    for (int i = 0; i < 600 && !QFileInfo::exists(started) && p.state() == QProcess::Running; ++i)
        QTest::qWait(100);
    // The window counts as up only if the marker exists and the process is still running, so a
    // program that wrote its marker and then died fails.
    const bool running = QFileInfo::exists(started) && p.state() == QProcess::Running;
    // Waiting after kill reaps the process, so its standard output is complete before it is read.
    p.kill();
    p.waitForFinished();
    *out = p.readAllStandardOutput();
    return running;
}

}  // namespace

// The window programs take no option: started with one, each opens its window as it does without, and
// prints nothing.
TEST(ProgramStart, WindowProgramsTakeNoOption) {
    for (const char* program : {"soundloft", "cinemill"})
        for (const char* option : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(program) + " " + option);
            QByteArray out;
            EXPECT_TRUE(startsItsWindow(
                program, {option}, [](QProcess&) {}, &out));
            // Standard output must stay empty for every option.
            EXPECT_EQ(out, "");
        }
}

// The programs' first step makes a file-size limit a write error they can report, not a kill by SIGXFSZ:
// Qt's notes at start-up, written into an error output that the limit cuts short, leave the program going
// on to its window.
TEST(ProgramStart, AFileSizeLimitIsAWriteErrorNotAKill) {
    QTemporaryDir dir;
    for (const char* program : {"soundloft", "cinemill"}) {
        SCOPED_TRACE(program);
        const QString errors = dir.filePath(QString(program) + ".txt");
        QByteArray out;
        EXPECT_TRUE(startsItsWindow(
            program, {},
            [&errors](QProcess& p) {
                QProcessEnvironment env = p.processEnvironment();
                // Debug logging and plugin tracing make Qt write far more than 16 bytes to
                // standard error at start-up.
                env.insert("QT_LOGGING_RULES", "*.debug=true");
                env.insert("QT_DEBUG_PLUGINS", "1");
                p.setProcessEnvironment(env);
                // Standard error goes to a file, so its writes are subject to the file-size limit.
                p.setStandardErrorFile(errors);
                // In the program only, with the signal's default action, as a
                // user's shell starts it.
                p.setChildProcessModifier([] {
                    // The default action of SIGXFSZ ends the process, so the program must change
                    // it itself to survive the limit.
                    std::signal(SIGXFSZ, SIG_DFL);
                    struct rlimit limit {};
                    // The current limits are read first so the hard limit is kept. Only the soft
                    // limit drops to 16 bytes.
                    getrlimit(RLIMIT_FSIZE, &limit);
                    limit.rlim_cur = 16;
                    setrlimit(RLIMIT_FSIZE, &limit);
                });
            },
            &out));
        // The error file stops at exactly 16 bytes: writes past the limit were cut off, yet
        // startsItsWindow saw the program reach its window.
        EXPECT_EQ(QFileInfo(errors).size(), 16);
    }
}
