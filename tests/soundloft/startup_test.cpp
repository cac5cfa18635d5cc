// Start-up of the audio editor: library checks, initial control states, recorder state, language texts
// and the language menu, rollover pictures, and the endings.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "audioedit/editor/ButtonPictures.h"
#include "audioedit/editor/Frmwait.h"
#include "audioedit/editor/HelpWindow.h"
#include "audioedit/editor/frmAbout.h"
#include "editor_fixture.h"
#include "platform/audio/audiolibrary.h"
#include "platform/settings.h"

using soundloft::frmWriteWave;

namespace {

void moveOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

bool showsRollover(QPushButton* b) {
    return b->property("rollover").toBool();
}

}  // namespace

TEST(StartupTest, ControlsAfterStartUp) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    ASSERT_FALSE(w.startupFailed());
    EXPECT_TRUE(f.dialogs.calls.empty());
    for (QWidget* b : {static_cast<QWidget*>(w.cmdPlay), static_cast<QWidget*>(w.CmdBack),
                       static_cast<QWidget*>(w.cmdStop), static_cast<QWidget*>(w.CmdPause),
                       static_cast<QWidget*>(w.CmdStep), static_cast<QWidget*>(w.CmdSetin),
                       static_cast<QWidget*>(w.CmdOut), static_cast<QWidget*>(w.CmdSetNew),
                       static_cast<QWidget*>(w.CmdPlayTemp), static_cast<QWidget*>(w.CmdStopTemp),
                       static_cast<QWidget*>(w.CmdSaveas), static_cast<QWidget*>(w.Command3),
                       static_cast<QWidget*>(w.CmdaddList), static_cast<QWidget*>(w.CmdGoto)}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(w.CmdStopList->isHidden());
    EXPECT_EQ(w.cmbHH->count(), 13);
    EXPECT_EQ(w.CmbMM->count(), 60);
    EXPECT_EQ(w.CmbSS->itemText(59), "59");
    EXPECT_EQ(w.cmbHH->currentText(), "00");
    EXPECT_EQ(w.Mp3Bitrate, 128);
    EXPECT_TRUE(w.Option3->isChecked());
    EXPECT_EQ(w.List1->count(), 0);
    EXPECT_TRUE(QFileInfo(w.files().ListFolder).isDir());
    // The private sound server has a mixer: the knob starts at 65, the recorder state is set.
    EXPECT_EQ(w.Knob1->value(), 65);
    EXPECT_EQ(w.recorderState().RecordRate, 44100);
    EXPECT_EQ(w.recorderState().RecordChannels, 1);
    EXPECT_EQ(w.recorderState().RecordBits, 8);
    EXPECT_EQ(w.recorderState().AutoSaveFileName, "C:\\Radio.wav");
    EXPECT_TRUE(w.recorderState().AutoSave);
    EXPECT_FALSE(w.recorderState().CapturePlaying);
}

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

TEST(StartupTest, LibraryThatDoesNotLoadCountsAsTheWrongVersion) {
    EditorFixture f;
    ASSERT_TRUE(testenv::writeFile(f.app.path(AudioLibrary::fileName()), "not a library"));
    frmWriteWave& w = f.open();
    EXPECT_TRUE(w.startupFailed());
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].text, AudioLibrary::fileName() + " version 2.2 was not loaded");
    EXPECT_EQ(f.dialogs.calls[0].title, "Incorrect " + AudioLibrary::fileName());
}

TEST(LanguageTest, StartUpAppliesTheEnglishTexts) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    EXPECT_EQ(w.windowTitle(), "Orvane MP3 Editor");
    EXPECT_EQ(w.File->title(), "&File");
    EXPECT_EQ(w.Fopen->title(), "Open");
    EXPECT_EQ(w.Open1->text(), "Open(mp3)");
    EXPECT_EQ(w.aiff->text(), "Open(aiff)");
    EXPECT_EQ(w.lblTime->text(), "Time :");
    EXPECT_EQ(w.Frame1->title(), "        MP3 bit rate");
    EXPECT_EQ(w.Frame5->title(), "       Position");
    EXPECT_EQ(w.Command3->toolTip(), "Save as wav");
    EXPECT_EQ(w.CmdCreate->toolTip(), "Save as MP3");
    EXPECT_EQ(w.CmdStep->toolTip(), "->");
    EXPECT_EQ(w.languageItems[4]->text(), "S. Chinese");
    EXPECT_EQ(w.languageItems[5]->text(), "T. Chinese");
    EXPECT_EQ(w.languageItems[6]->text(), "Spanish");
    EXPECT_EQ(soundloft::recorderCaption(w.texts()), "Orvane Audio Recorder");
    for (QAction* item : w.languageItems) EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
}

TEST(LanguageTest, ChoosingALanguageWritesTheRegistryAndChecksOnlyThatItem) {
    struct Case {
        int item;
        const char* code;
        bool checked;
    };
    const Case cases[] = {{7, "ru", true}, {8, "ro", false}, {2, "ger", true}, {0, "en", true}};
    for (const Case& c : cases) {
        EditorFixture f;
        frmWriteWave& w = f.open();
        // Another language's file, so the reload shows which file was read.
        QFile::copy(f.app.path("English.lng"), f.app.path("russian.lng"));
        w.languageItems[c.item]->trigger();
        EXPECT_EQ(f.languageValue(), c.code);
        for (int i = 0; i < soundloft::kLanguageItemCount; ++i) {
            EXPECT_EQ(w.languageItems[i]->isChecked(), c.checked && i == c.item) << c.code << " " << i;
        }
    }
}

TEST(LanguageTest, MissingLanguageFileLeavesEmptyTextsWithoutAMessage) {
    EditorFixture f;
    // Russian ships: take its file away from this copy of the application folder.
    ASSERT_TRUE(QFile::remove(f.app.path("Russian.lng")));
    f.setLanguage("ru");
    frmWriteWave& w = f.open();
    EXPECT_FALSE(w.startupFailed());
    EXPECT_EQ(w.File->title(), "");
    EXPECT_EQ(w.windowTitle(), "Orvane ");
    EXPECT_TRUE(f.dialogs.calls.empty());
    // Choosing English again brings the texts back at once.
    w.languageItems[0]->trigger();
    EXPECT_EQ(w.File->title(), "&File");
}

TEST(LanguageTest, FrenchDoesNothing) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    EXPECT_FALSE(w.languageItems[1]->isEnabled());
    w.languageItem_Click(1);
    EXPECT_EQ(f.languageValue(), "");
}

TEST(RolloverTest, OnlyTheLastButtonTouchedShowsItsRolloverPicture) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    moveOver(w.cmdPlay);
    EXPECT_TRUE(showsRollover(w.cmdPlay));
    moveOver(w.CmdStep);
    EXPECT_TRUE(showsRollover(w.CmdStep));
    EXPECT_FALSE(showsRollover(w.cmdPlay));
    moveOver(w.Frame10);
    EXPECT_FALSE(showsRollover(w.CmdStep));
    moveOver(w.CmdGoto);  // keeps its own picture
    EXPECT_FALSE(showsRollover(w.CmdStep));
}

TEST(RolloverTest, DisabledPictureButtonsLookGreyedAlsoUnderTheMouse) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    w.show();
    // Pixels of the normal plate's colour in the button as it is drawn on the screen.
    const auto plateColoured = [](QPushButton* b) {
        const QImage shot = b->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += QColor(shot.pixel(x, y)) == QColor(70, 80, 120);
        return n;
    };
    ASSERT_TRUE(w.CdmEnd->isEnabled());
    EXPECT_GT(plateColoured(w.CdmEnd), 50);
    for (QPushButton* b : {w.cmdPlay, w.CmdSaveas, w.Command3, w.CmdSetNew}) {
        ASSERT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(plateColoured(b), 0) << b->objectName().toStdString();
        moveOver(b);
        const QImage disabled = b->icon().pixmap(32, QIcon::Disabled).toImage();
        for (int y = 0; y < disabled.height(); ++y) {
            for (int x = 0; x < disabled.width(); ++x) {
                const QRgb px = disabled.pixel(x, y);
                if (qAlpha(px) == 0) continue;
                ASSERT_TRUE(qRed(px) == qGreen(px) && qGreen(px) == qBlue(px))
                    << b->objectName().toStdString() << " at " << x << "," << y;
            }
        }
    }
}

TEST(ListTimerTest, ButtonStatesFollowTheList) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    w.List1->addItem("a");
    w.List1->setCurrentRow(0);
    w.Timer1_Timer();
    EXPECT_FALSE(w.CmdCreate->isEnabled());
    EXPECT_FALSE(w.Command2->isEnabled());
    EXPECT_FALSE(w.Command4->isEnabled());
    EXPECT_TRUE(w.CmdPlayList->isEnabled());
    EXPECT_TRUE(w.Command5->isEnabled());
    EXPECT_FALSE(w.CmdUp->isEnabled());
    EXPECT_FALSE(w.CmdDown->isEnabled());
    w.List1->addItem("b");
    w.Timer1_Timer();
    EXPECT_TRUE(w.CmdCreate->isEnabled());
    EXPECT_TRUE(w.CmdDown->isEnabled());
    w.CmdDown_Click();
    EXPECT_EQ(w.listNames(), QStringList({"b", "a"}));
    EXPECT_EQ(w.List1->currentRow(), 1);
}

TEST(EndingTest, EndButtonWithOneItemKeepsItsFileWithTwoRemovesBoth) {
    for (int items : {1, 2}) {
        EditorFixture f;
        frmWriteWave& w = f.open();
        QStringList files;
        for (int i = 0; i < items; ++i) {
            const QString name = QString("take%1").arg(i);
            files << soundloft::listFilePath(w.files().ListFolder, name);
            ASSERT_TRUE(testenv::writeFile(files.last(), QByteArray(50, 'x')));
            w.List1->addItem(name);
        }
        ASSERT_TRUE(testenv::writeFile(w.files().WorkingWave, "w"));
        f.dialogs.msgAnswers = {dlg::OK};
        w.CdmEnd_Click();
        EXPECT_EQ(f.ends, 1);
        EXPECT_EQ(f.dialogs.calls[0].text, "Do you want to end the program?");
        EXPECT_EQ(f.dialogs.calls[0].title, "Orvane MP3 Editor");
        EXPECT_FALSE(QFile::exists(w.files().WorkingWave));
        for (const QString& file : files) EXPECT_EQ(QFile::exists(file), items == 1) << items;
    }
}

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
    w.about->trigger();
    EXPECT_TRUE(w.aboutWindow()->isVisible());
    EXPECT_EQ(w.aboutWindow()->windowTitle(), "About Orvane MP3 Editor");
    EXPECT_EQ(w.aboutWindow()->lblVersion->text(), "Version 2.8.1");
    w.helpfile->trigger();
    EXPECT_TRUE(w.helpWindow()->isVisible());
    EXPECT_TRUE(w.helpWindow()->toPlainText().contains("Mark In"));
    EXPECT_TRUE(w.waitWindow()->movie()->isValid());
    EXPECT_GT(w.waitWindow()->movie()->frameCount(), 1);
    EXPECT_EQ(w.waitWindow()->Label1->text(), "Loading............");
}

TEST(WindowsTest, MissingHelpFileReportsNothing) {
    EditorFixture f;
    frmWriteWave& w = f.open();
    ASSERT_TRUE(QFile::remove(f.app.path("english.html")));
    w.helpfile->trigger();
    EXPECT_FALSE(w.helpWindow()->isVisible());
    EXPECT_TRUE(f.dialogs.calls.empty());
}
