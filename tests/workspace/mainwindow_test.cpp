// The main window's start-up, language handling, minimum size, closing and error reports.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest/QTest>

#include "moviedit/TextIds.h"
#include "moviedit/convert/frmConverting.h"
#include "moviedit/convert/frmSetting.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/frmAbout.h"
#include "platform/picturebox.h"
#include "platform/twips.h"
#include "shared/language.h"
#include "window_fixture.h"

namespace {

// Gives the prefix followed by each index from 0 to count-1, so count 3 gives S0, S1, S2 and every
// caption shows which item it came from.
QStringList numberedStrings(int count, const QString& prefix = "S") {
    QStringList s;
    for (int i = 0; i < count; ++i) s << QString("%1%2").arg(prefix).arg(i);
    return s;
}

// Language file content: sections 0..3 with the given interface strings in 3.2, and prompts and error
// messages as far as the window reads them.
QByteArray languageFile(const QStringList& interfaceStrings) {
    // A NUL ends each item, two backslashes and a NUL end each subsection, and "..\" with a NUL
    // ends each section. The last section holds prompts, errors and interface strings, which puts
    // the interface strings in subsection 2 of section 3.
    const QString nul(QChar(0));
    // Six prompts: a readable prompt 0, then P1 to P5.
    const QStringList prompts = QStringList({"Save the frame?"}) + numberedStrings(6, "P").mid(1);
    const QStringList errors = numberedStrings(kErrorConvertedDamaged + 1, "E");
    auto sub = [&](const QStringList& items) {
        QString s;
        for (const QString& i : items) s += i + nul;
        return s + "\\\\" + nul;
    };
    QString text;
    text += sub({"Test"}) + "..\\" + nul;
    text += sub({}) + "..\\" + nul;
    text += sub({}) + sub({}) + sub({"t0", "t1", "t2", "Save?"}) + "..\\" + nul;
    text += sub(prompts) + sub(errors) + sub(interfaceStrings) + "..\\" + nul;
    return text.toUtf8();
}

}  // namespace

// A fresh start uses the built-in texts. The app title stays fixed, the window title is interface
// item 23, drawing tool 4 is chosen, and saving stays off until frames exist. The canvas is 5000
// by 4000 twips converted to pixels, and the dialog flags are compared as raw values.
TEST(MainWindowStartup, StartsInEnglishWithTheDefaultsSet) {
    WindowFixture f;
    frmPaint& w = f.open();
    EXPECT_EQ(w.appTitle(), "Orvane");
    EXPECT_FALSE(w.getInterfaceStr(23).isEmpty());
    EXPECT_EQ(w.windowTitle(), w.getInterfaceStr(23));
    EXPECT_EQ(w.ui().mnuFile->title(), w.getInterfaceStr(0));
    EXPECT_EQ(w.paint().currentTool(), 4);
    EXPECT_TRUE(w.ui().optTools[4]->isChecked());
    EXPECT_FALSE(w.conversion().framesReady());
    EXPECT_FALSE(w.ui().mnuFileSaveFrameAs->isEnabled());
    EXPECT_FALSE(w.ui().cmdSaveFrame->isEnabled());
    EXPECT_TRUE(w.ui().cmdConvert->isEnabled());
    EXPECT_EQ(w.frames().saveDialog().flags, 0x806u);
    EXPECT_EQ(w.paint().fontDialog().flags, 0x10103u);
    EXPECT_EQ(w.ui().picPaint->width(), toPixels(5000));
    EXPECT_EQ(w.ui().picPaint->height(), toPixels(4000));
    EXPECT_EQ(w.conversion().sourceCopyName(), "vfsrc");
    EXPECT_EQ(w.conversion().extractStepTotal(), 3);
    EXPECT_EQ(w.conversion().convertStepTotal(), 8);
    EXPECT_EQ(w.conversion().stepCounter(), 0);
    EXPECT_TRUE(QFileInfo(f.app.path("tmp")).isDir());
    EXPECT_EQ(f.dialogs.calls.size(), 0u);
}

TEST(MainWindowStartup, SpeedSliderStartsAt30WithinOneTo200) {
    WindowFixture f;
    frmPaint& w = f.open();
    // The slider clamps to its range, so 0 becomes 1 and 500 becomes 200.
    EXPECT_EQ(w.ui().sldTimerSpeed->value(), 30);
    w.ui().sldTimerSpeed->setValue(0);
    EXPECT_EQ(w.ui().sldTimerSpeed->value(), 1);
    w.ui().sldTimerSpeed->setValue(500);
    EXPECT_EQ(w.ui().sldTimerSpeed->value(), 200);
    // The preview height is kept in twips, converted from the preview widget's pixel height.
    EXPECT_EQ(w.frames().previewHeight(), twips(w.ui().picPreviewOutput->height()));
}

TEST(MainWindowTexts, SharedItemsAndComposedCaptions) {
    WindowFixture f;
    ASSERT_TRUE(testenv::writeFile(f.app.path("English.lng"), languageFile(numberedStrings(86))));
    frmPaint& w = f.open();
    // With 86 numbered strings each caption names its item. Both browse buttons share item 37, the
    // Help menu and its About entry share 22, and the border styles are items 14 to 18. Composed
    // captions wrap items in fixed text, as in "< S40" or "S56 (S57)".
    EXPECT_EQ(w.ui().cmdBrowseSource->text(), "S37");
    EXPECT_EQ(w.ui().cmdBrowseOutput->text(), "S37");
    EXPECT_EQ(w.ui().mnuHelp->title(), "S22");
    EXPECT_EQ(w.ui().mnuHelpAbout->text(), "S22");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.ui().mnuBorderStyleItem[i]->text(), QString("S%1").arg(14 + i));
    EXPECT_EQ(w.ui().cmdJumpBack->text(), "< S40");
    EXPECT_EQ(w.ui().cmdJumpForward->text(), "S40 >");
    EXPECT_EQ(w.ui().fraBitRate->title(), "S53 (kbps)");
    EXPECT_EQ(w.ui().fraOutputSize->title(), "S56 (S57)");
    EXPECT_EQ(w.ui().chkAspectRatio->text(), "4:3 S60");
    EXPECT_EQ(w.ui().optTools[12]->toolTip(), "S71");
    EXPECT_EQ(w.ui().cmdSaveFrame->toolTip(), "S4");
    EXPECT_EQ(w.windowTitle(), "S23");
}

// A whole file whose interface strings stop at item 50 keeps them, and the captions past them take the
// built-in English texts, without a word: a translation made before texts were added keeps its language.
TEST(MainWindowTexts, StringsStoppingAtItem50KeepTheirLanguageAndTheRestIsEnglish) {
    WindowFixture f;
    // numberedStrings(51) gives S0 to S50, so item 50 is the last one the file holds. Items up to
    // 50 show the file's text and later captions the English defaults; error messages still come
    // from the file and no dialog complains.
    ASSERT_TRUE(testenv::writeFile(f.app.path("English.lng"), languageFile(numberedStrings(51))));
    frmPaint& w = f.open();
    EXPECT_EQ(w.windowTitle(), "S23");
    EXPECT_EQ(w.ui().cmbPreviewOutput->text(), "S50");
    EXPECT_EQ(w.ui().fraConvert->title(), "Convert Movie");
    EXPECT_EQ(w.ui().cmdConvert->text(), "Convert");
    EXPECT_EQ(w.ui().fraBitRate->title(), "Bit Rate (kbps)");
    EXPECT_EQ(w.getErrorMsg(0), "E0");
    EXPECT_EQ(f.dialogs.calls.size(), 0u) << f.dialogs.messages().join('|').toStdString();
}

// The language file may be missing, empty, cut short or not text at all: the window still starts, shows
// the English texts built into it (the shipped English file's) and says which file is wrong.
TEST(MainWindowTexts, StartsInBuiltInEnglishWithAnyBrokenLanguageFileAndNamesIt) {
    // The shipped English file is the reference every broken case must show. It needs at least 24
    // interface strings so item 23 can be read.
    const QByteArray shipped = testenv::readFile(testenv::builtAppDir() + "/English.lng");
    const QStringList english = lang::items(lang::splitSections(QString::fromUtf8(shipped)), 3, 2);
    ASSERT_GT(english.size(), 23);
    // The UTF-16 case writes the text's raw 16-bit code units, two bytes each, in place of UTF-8.
    const QString utf16 = QString::fromUtf8(shipped);
    const struct {
        const char* name;
        const char* code;  // the registry's language
        const char* file;  // the file it chooses
        bool present;
        QByteArray content;
        const char* problem;
    } cases[] = {
        {"missing", "", "English.lng", false, {}, "missing"},
        {"empty", "", "English.lng", true, {}, "damaged"},
        {"two sections only", "", "English.lng", true, QByteArray("a\0\\\\\0..\\\0b\0", 12), "damaged"},
        {"binary garbage", "", "English.lng", true, QByteArray("\xff\xfe\x00\x01\x80\x81\xc3", 7), "damaged"},
        {"zeroed", "", "English.lng", true, QByteArray(shipped.size(), '\0'), "damaged"},
        {"cut short", "", "English.lng", true, shipped.left(shipped.size() / 4), "damaged"},
        {"saved as UTF-16", "", "English.lng", true,
         QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2), "damaged"},
        {"a million empty sections", "", "English.lng", true, QByteArray("..\\\0", 4).repeated(1 << 20),
         "damaged"},
        {"huge without separators", "", "English.lng", true, QByteArray(32 << 20, '\\'), "damaged"},
        {"chosen language missing", "ger", "German.lng", false, {}, "missing"},
    };
    // The oversized cases are 1<<20 repeats of a four-byte empty section, 4 MiB in all, and 32 MiB
    // of backslashes with no separator. Each must still start and be reported as damaged; an
    // absent file, including German.lng chosen by code ger, is reported as missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        const QString path = f.app.path(c.file);
        // The file is removed first, so whether it exists depends only on the case.
        QFile::remove(path);
        if (c.present) {
            ASSERT_TRUE(testenv::writeFile(path, c.content));
        }
        f.setLanguage(c.code);
        frmPaint& w = f.open();
        EXPECT_EQ(w.appTitle(), "Orvane");
        EXPECT_EQ(w.windowTitle(), english[23]);
        EXPECT_EQ(w.ui().cmdJumpBack->text(), "< " + english[kTextJump]);
        EXPECT_EQ(w.ui().LightTab1->Caption(0), english[kTextFirstTab]);
        // The strip's own captions, read while the window is built, come from the same texts.
        EXPECT_TRUE(w.ui().LightTab1->defaultCaption().contains(english[kTextFirstTab + 2]));
        EXPECT_EQ(w.ui().sldTimerSpeed->value(), 30);  // the last start-up steps ran
        EXPECT_EQ(w.conversion().convertStepTotal(), 8);
        // Exactly one warning names the file. continue skips the checks below when no dialog was
        // shown, since they read the first call.
        EXPECT_EQ(f.dialogs.calls.size(), 1u);
        if (f.dialogs.calls.empty()) continue;
        EXPECT_EQ(f.dialogs.calls[0].style, dlg::OKOnly + dlg::Exclamation);
        const QString message = f.dialogs.messages().value(0);
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.problem)) << message.toStdString();
    }
}

// Only the exact code sch picks SimplifiedChinese.lng. The match is case-sensitive, so Sch, an
// unknown code and an empty one all read English.lng. The two files differ only in item 23, the
// window title.
TEST(MainWindowTexts, RegistryCodeChoosesTheFile) {
    const struct {
        const char* code;
        const char* expectedTitle;
    } cases[] = {{"sch", "Chinese"}, {"Sch", "English"}, {"fra", "English"}, {"", "English"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        WindowFixture f;
        QStringList english = numberedStrings(86), chinese = numberedStrings(86);
        english[23] = "English";
        chinese[23] = "Chinese";
        ASSERT_TRUE(testenv::writeFile(f.app.path("English.lng"), languageFile(english)));
        ASSERT_TRUE(testenv::writeFile(f.app.path("SimplifiedChinese.lng"), languageFile(chinese)));
        f.setLanguage(c.code);
        EXPECT_EQ(f.open().windowTitle(), c.expectedTitle);
    }
}

TEST(MainWindowSize, SnapsBackToTheMinimum) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.show();
    // Width snaps back to at least 7000 twips and height to at least 2800. A height of 600 pixels
    // is above the minimum and is kept exactly, while the width is still raised.
    w.resize(100, 100);
    EXPECT_GE(twips(w.width()), 7000);
    EXPECT_GE(twips(w.height()), 2800);
    w.resize(100, 600);
    EXPECT_GE(twips(w.width()), 7000);
    EXPECT_EQ(w.height(), 600);
}

// Each code shows its message, a described failure none; a description given always reaches stderr, so a
// maintainer sees what the window kept to itself.
TEST(MainWindowErrors, ShowErrorCodeTable) {
    const struct {
        int code;
        const char* description;
        int message;         // -1: nothing shown
        const char* logged;  // "": nothing
    } cases[] = {
        {0, "the tool chain stopped: out of memory", -1, "cinemill: the tool chain stopped: out of memory"},
        {0, "", -1, "cinemill: a failure without a description"},
        {1, "f0.bmp: disk full", 21, "cinemill: f0.bmp: disk full"},
        {1, "", 21, ""},
        {2, "unknown code", -1, "cinemill: unknown code"},
        {3, "", 22, ""},
        {4, "bad_alloc", 23, "cinemill: bad_alloc"},
        {5, "", -1, ""}};
    // Codes 1, 3 and 4 show error messages 21, 22 and 23, and codes 0, 2 and 5 show nothing. A
    // given description is logged with the "cinemill: " prefix. Without one, code 0 logs a fixed
    // text and codes 1, 3 and 5 log nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.description);
        WindowFixture f;
        frmPaint& w = f.open();
        testenv::MessageLog log;
        w.ShowErrorCode(c.code, QString::fromUtf8(c.description));
        if (*c.logged) {
            EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.logged)});
        } else {
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
        }
        if (c.message < 0) {
            EXPECT_TRUE(f.dialogs.calls.empty());
            continue;
        }
        ASSERT_EQ(f.dialogs.calls.size(), 1u);
        EXPECT_EQ(f.dialogs.calls[0].text, w.getErrorMsg(c.message));
        EXPECT_FALSE(f.dialogs.calls[0].text.isEmpty());
        EXPECT_EQ(f.dialogs.calls[0].style, dlg::OKOnly + dlg::Critical);
        EXPECT_EQ(f.dialogs.calls[0].title, "Orvane");
    }
}

TEST(MainWindowHelpers, FindLastChar) {
    const struct {
        const char* text;
        const char* ch;
        int expected;
    } cases[] = {{"ab\\def\\gh", "\\", 7}, {"nodot", ".", -1}, {"", ".", -1},
                 {"my.clip.mpg", ".", 8},  {"a.b", "..", -1},  {"Aa", "a", 2}};
    // Positions count from 1, and -1 means not found. In "ab\def\gh" the last backslash is the
    // seventh character, so 7, and "my.clip.mpg" gives 8. The search is case-sensitive, so "Aa"
    // finds a at 2, and ".." does not occur in "a.b".
    for (const auto& c : cases) EXPECT_EQ(frmPaint::FindLastChar(c.text, c.ch), c.expected) << c.text;
}

TEST(MainWindowHelpers, GetShortPathOfMissingFileIsEmpty) {
    WindowFixture f;
    frmPaint& w = f.open();
    // A missing file gives an empty string and an existing folder its absolute path. ChooseValue
    // returns its second argument when the condition is false, for ints and strings alike.
    EXPECT_EQ(w.GetShortPath(f.app.path("no such file.mpg")), "");
    EXPECT_EQ(w.GetShortPath(f.app.path("tmp")), QFileInfo(f.app.path("tmp")).absoluteFilePath());
    EXPECT_EQ(frmPaint::ChooseValue(true, 1, 2), 1);
    EXPECT_EQ(frmPaint::ChooseValue(false, QString("a"), QString("b")), "b");
}

// The question comes only for an edited frame. The About, presets and progress windows close with the main
// window, also when a Yes whose save did not happen keeps the main window open; Cancel leaves them all.
TEST(MainWindowClosing, AsksOnlyWhenTheFrameIsDirty) {
    const struct {
        const char* name;
        bool dirty;
        int answer;
        bool canSave;  // the frame has a file to be saved to
        bool closes;
        bool othersClose;
    } cases[] = {{"clean", false, 0, false, true, true},
                 {"dirty, No", true, dlg::No, false, true, true},
                 {"dirty, Yes, saved", true, dlg::Yes, true, true, true},
                 {"dirty, Yes, nothing saved", true, dlg::Yes, false, false, true},
                 {"dirty, Cancel", true, dlg::Cancel, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        frmPaint& w = f.open();
        w.show();
        if (c.dirty) w.frames().markDirty();
        // outside the work folder, which the program's end clears
        if (c.canSave) w.frames().setFrameFileName(f.app.path("edited.bmp"));
        if (c.answer) f.dialogs.msgAnswers.push_back(c.answer);
        // The About window, the progress form after one step and the presets window are all
        // opened, so closing is checked against three secondary windows.
        frmAbout about(w, &w);
        about.show();
        w.setAboutWindow(&about);
        w.StepProgress();
        w.showProgressWindow();
        ASSERT_TRUE(w.conversion().progressForm());
        QWidget& progress = *w.conversion().progressForm();
        w.showPresetsWindow();
        ASSERT_TRUE(w.conversion().settingWindow());

        // Cancel, and a Yes whose save had no file to write, keep the window open; every other
        // case closes it.
        EXPECT_EQ(w.close(), c.closes);
        EXPECT_EQ(f.dialogs.calls.size(), c.dirty ? 1u : 0u);
        if (c.dirty) {
            EXPECT_EQ(f.dialogs.calls[0].text, w.getPrompt(0));
            EXPECT_EQ(f.dialogs.calls[0].style, dlg::YesNoCancel);
            EXPECT_EQ(f.dialogs.calls[0].title, "Orvane - " + w.title(3));
        }
        if (!c.closes) {
            EXPECT_TRUE(w.frames().dirty());
        }
        // Only a completed save clears the dirty mark. So "dirty, Yes, nothing saved" leaves the
        // frame dirty and the window open, while the other windows still close; edited.bmp exists
        // only where a save happened.
        EXPECT_EQ(w.frames().dirty(), c.dirty && !c.canSave);  // only a save clears it
        EXPECT_EQ(QFile::exists(f.app.path("edited.bmp")), c.canSave);
        EXPECT_EQ(about.isVisible(), !c.othersClose);
        EXPECT_EQ(progress.isVisible(), !c.othersClose);
        EXPECT_EQ(w.conversion().settingWindow() && w.conversion().settingWindow()->isVisible(),
                  !c.othersClose);
        // A presets window still open is closed by hand before the next case builds a new fixture.
        if (w.conversion().settingWindow()) w.conversion().settingWindow()->close();
    }
}

TEST(MainWindowClosing, ClosingDeletesTheWorkFiles) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.show();
    // The frame file and the source copy, named after sourceCopyName vfsrc, sit in the work folder
    // and must be gone once the window closes.
    ASSERT_TRUE(testenv::writeFile(f.workFile("f0.bmp"), "x"));
    ASSERT_TRUE(testenv::writeFile(f.workFile("vfsrc.MPG"), "x"));
    ASSERT_TRUE(w.close());
    EXPECT_FALSE(QFile::exists(f.workFile("f0.bmp")));
    EXPECT_FALSE(QFile::exists(f.workFile("vfsrc.MPG")));
}

TEST(AboutWindow, ShowsItsTextsAndClosesWithOk) {
    WindowFixture f;
    frmPaint& w = f.open();
    frmAbout about(w, &w);
    // Item 22 is shared with the menu: its access-key marker does not show in the title bar.
    EXPECT_EQ(w.getInterfaceStr(22), "&About");
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.ui().Label1->text(), w.getInterfaceStr(23));
    EXPECT_EQ(about.ui().Label2->text(), w.getInterfaceStr(73));
    // The third label is fixed text with a leading space, not a language item.
    EXPECT_EQ(about.ui().Label3->text(), " Thank you for using this program.");
    about.show();
    QTest::mouseClick(about.ui().cmdOK, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

// Activating the window puts the focus on the canvas, unless the activating click already chose a text box.
TEST(MainWindowFocus, ActivateFocusesTheCanvasButLeavesATextBoxAlone) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    // Activation with no earlier choice moves the focus to the canvas.
    EXPECT_EQ(w.focusWidget(), w.ui().picPaint);

    w.ui().txtOutput->setFocus();
    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(w.focusWidget(), w.ui().txtOutput);

    w.ui().cmdConvert->setFocus();
    QApplication::sendEvent(&w, &activate);
    // A button is not a text box, so activation takes the focus from it to the canvas.
    EXPECT_EQ(w.focusWidget(), w.ui().picPaint);
}
