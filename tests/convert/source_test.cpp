// The source movie and output target: path cuts, the open dialog, a typed source, the two "same as
// source" options, the source player and the output folder browser.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include "../workspace/window_fixture.h"
#include "moviedit/convert/SourcePaths.h"
#include "platform/mediaplayer.h"

namespace {

void leave(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
}

}  // namespace

TEST(SourcePaths, FolderBaseNameAndExtension) {
    struct Case {
        const char* path;
        std::optional<QString> folder, base, ext;
    };
    const Case cases[] = {
        {"/clip.mpg", QString("/"), QString("clip"), QString("mpg")},
        {"/films/my.clip.MPEG", QString("/films"), QString("my.clip"), QString("mpeg")},
        {"/my.films/clip", QString("/my.films"), std::nullopt, QString("films/clip")},
        {"clip.mpg", std::nullopt, std::nullopt, QString("mpg")},
        {"/films/noext", QString("/films"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sourcepath::folderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(sourcepath::baseNameOf(c.path), c.base) << c.path;
        EXPECT_EQ(sourcepath::extensionOf(c.path), c.ext) << c.path;
    }
}

TEST(SourceBrowse, APickedSourceSetsTheTargetAndEnablesTheWork) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.ui().cmdExtractFrames->setEnabled(false);
    w.ui().txtOutput->setText("/old");
    w.ui().txtOutputName->setText("old");
    f.dialogs.fileAnswers.push_back({true, "/films/my.clip.mpg", 0});
    w.cmdBrowseSource_Click();
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].kind, "open");
    EXPECT_EQ(f.dialogs.calls[0].title, w.getInterfaceStr(85));
    EXPECT_EQ(f.dialogs.calls[0].filter, "MPEG (*.mpg,*.mpeg)|*.mpg;*.mpeg;*.MPG;*.MPEG");
    EXPECT_EQ(w.ui().txtSourceFile->text(), "/films/my.clip.mpg");
    EXPECT_EQ(w.ui().txtOutput->text(), "");  // both options off: the target is emptied
    EXPECT_EQ(w.ui().txtOutputName->text(), "");
    EXPECT_TRUE(w.ui().cmdExtractFrames->isEnabled());
    EXPECT_TRUE(w.ui().cmdConvert->isEnabled());
    EXPECT_FALSE(w.ui().cmdSaveFrame->isEnabled());
    EXPECT_EQ(w.conversion().sourceKind(), "open");

    // Both options on; a file in the root gives "/" as its folder.
    w.ui().chkSameFolder->setChecked(true);
    w.ui().chkSameName->setChecked(true);
    f.dialogs.fileAnswers.push_back({true, "/clip.mpeg", 0});
    w.cmdBrowseSource_Click();
    EXPECT_EQ(f.dialogs.calls[1].fileName, "/films/my.clip.mpg");  // the dialog kept its last name
    EXPECT_EQ(w.ui().txtOutput->text(), "/");
    EXPECT_EQ(w.ui().txtOutputName->text(), "clip");

    // Cancel changes nothing.
    f.dialogs.fileAnswers.push_back({false, QString(), 0});
    w.cmdBrowseSource_Click();
    EXPECT_EQ(w.ui().txtSourceFile->text(), "/clip.mpeg");
    EXPECT_EQ(w.ui().txtOutput->text(), "/");
}

TEST(SourceBrowse, ANameWithoutExtensionFallsBackWithoutChangingTheKind) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.ui().chkSameName->setChecked(true);
    w.frames().newSequence(3);
    w.ui().cmdExtractFrames->setEnabled(false);
    f.dialogs.fileAnswers.push_back({true, "/films/clip", 0});
    w.cmdBrowseSource_Click();
    EXPECT_EQ(w.ui().txtSourceFile->text(), "/films/clip");
    EXPECT_TRUE(w.ui().cmdExtractFrames->isEnabled());
    EXPECT_FALSE(w.ui().cmdSaveFrame->isEnabled());
    EXPECT_EQ(w.conversion().sourceKind(), "");
}

TEST(SourceTyped, AMissingFileIsReportedAndAnExistingOneDerivesTheTarget) {
    WindowFixture f;
    frmPaint& w = f.open();
    const QString movie = f.app.path("films dir/it's.mpg");
    ASSERT_TRUE(testenv::writeFile(movie, "movie"));
    w.ui().chkSameFolder->setChecked(true);
    w.ui().chkSameName->setChecked(true);
    w.ui().chkPlayerEnable->setChecked(true);

    w.ui().txtSourceFile->setText(movie);
    leave(w.ui().txtSourceFile);
    EXPECT_EQ(w.ui().txtOutput->text(), f.app.path("films dir"));
    EXPECT_EQ(w.ui().txtOutputName->text(), "it's");
    EXPECT_EQ(w.ui().MediaPlayer->fileName(), movie);
    EXPECT_EQ(w.conversion().sourceKind(), "open");  // the rebuild takes its sound as for a chosen one
    EXPECT_TRUE(f.dialogs.calls.empty());

    f.dialogs.msgAnswers.push_back(dlg::OK);
    w.ui().txtSourceFile->setText(movie + ".gone");
    leave(w.ui().txtSourceFile);
    EXPECT_EQ(f.dialogs.messages(), QStringList{w.getErrorMsg(14)});
    EXPECT_EQ(f.dialogs.calls[0].style, dlg::OKOnly + dlg::Critical);
    EXPECT_EQ(w.ui().txtSourceFile->text(), movie + ".gone");
    EXPECT_EQ(w.ui().txtOutput->text(), "");
    EXPECT_EQ(w.ui().txtOutputName->text(), "");
    EXPECT_EQ(w.ui().MediaPlayer->fileName(), "");

    w.ui().txtSourceFile->clear();
    leave(w.ui().txtSourceFile);
    EXPECT_EQ(f.dialogs.calls.size(), 1u);
}

// A source that is no file of a movie (a FIFO, a device, a folder) never reaches the player, which would
// wait on it for good: typed, it is reported as no movie; chosen in the dialog or loaded by the player box,
// it leaves the player empty.
TEST(SourceTyped, WhatIsNotAMovieFileNeverReachesThePlayer) {
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        if (kind == testenv::NotAFile::Huge) continue;  // a regular file, the player's own to judge
        SCOPED_TRACE(testenv::toString(kind));
        WindowFixture f;
        frmPaint& w = f.open();
        const QString odd = f.app.path("films/odd.mpg");
        ASSERT_TRUE(testenv::makeNotAFile(odd, kind));
        w.ui().chkPlayerEnable->setChecked(true);
        f.dialogs.msgAnswers.push_back(dlg::OK);
        w.ui().txtSourceFile->setText(odd);
        leave(w.ui().txtSourceFile);
        EXPECT_EQ(f.dialogs.messages(), QStringList{w.getErrorMsg(14)});
        EXPECT_EQ(w.ui().MediaPlayer->fileName(), "");

        f.dialogs.fileAnswers.push_back({true, odd, 0});
        EXPECT_TRUE(w.cmdBrowseSource_Click());
        EXPECT_EQ(w.ui().txtSourceFile->text(), odd);
        EXPECT_EQ(w.ui().MediaPlayer->fileName(), "");
        w.ui().chkPlayerEnable->setChecked(false);
        w.ui().chkPlayerEnable->setChecked(true);
        EXPECT_EQ(w.ui().MediaPlayer->fileName(), "");
        EXPECT_EQ(f.dialogs.calls.size(), 2u);  // the message and the dialog
    }
}

TEST(SourceOptions, SameFolderAndPlayerBoxes) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.ui().txtOutput->setText("/typed");
    w.ui().chkSameFolder->setChecked(true);  // no source: emptied and locked
    EXPECT_EQ(w.ui().txtOutput->text(), "");
    EXPECT_FALSE(w.ui().txtOutput->isEnabled());
    w.ui().txtOutput->setText("/kept");
    w.ui().chkSameFolder->setChecked(false);
    EXPECT_TRUE(w.ui().txtOutput->isEnabled());
    EXPECT_EQ(w.ui().txtOutput->text(), "/kept");

    const QString movie = f.app.path("src/clip.mpg");
    ASSERT_TRUE(testenv::writeFile(movie, "movie"));
    w.ui().txtSourceFile->setText(movie);
    w.ui().chkSameFolder->setChecked(true);
    EXPECT_EQ(w.ui().txtOutput->text(), f.app.path("src"));

    // The player box off: a browse leaves the player alone; on: it takes the current source.
    f.dialogs.fileAnswers.push_back({true, movie, 0});
    w.cmdBrowseSource_Click();
    EXPECT_EQ(w.ui().MediaPlayer->fileName(), "");
    w.ui().chkPlayerEnable->setChecked(true);
    EXPECT_TRUE(w.ui().MediaPlayer->isEnabled());
    EXPECT_EQ(w.ui().MediaPlayer->fileName(), movie);
    w.ui().chkPlayerEnable->setChecked(false);
    EXPECT_FALSE(w.ui().MediaPlayer->isEnabled());
    EXPECT_EQ(w.ui().MediaPlayer->fileName(), "");
}

TEST(OutputFolderBrowse, AChosenFolderIsTakenAndCancelEmptiesTheBox) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.ui().chkSameFolder->setChecked(true);  // the button works while the box is locked
    f.dialogs.folderAnswers.push_back({true, "/films/out"});
    w.ui().cmdBrowseOutput->click();
    EXPECT_EQ(w.ui().txtOutput->text(), "/films/out");
    EXPECT_EQ(f.dialogs.calls.back().kind, "folder");
    EXPECT_EQ(f.dialogs.calls.back().title, w.getInterfaceStr(84));
    f.dialogs.folderAnswers.push_back({false, QString()});
    w.ui().cmdBrowseOutput->click();
    EXPECT_EQ(w.ui().txtOutput->text(), "");
}
