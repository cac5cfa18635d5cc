// Path rules, the per-user settings store and the dialog filter conversion.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "testenv.h"

TEST(Wildcards, MatchIgnoringCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.bmp", "f0.bmp", true},        {"*.bmp", "F12.BMP", true},    {"*.y", "f0.Y", true},
        {"*.y", "f0.yy", false},          {"f*.tga", "f10.tga", true},   {"f*.tga", "g1.tga", false},
        {"f?.bmp", "f1.bmp", true},       {"f?.bmp", "f10.bmp", false},  {"*", "", true},
        {"vfsrc.mpg", "VFSRC.MPG", true}, {"*.m1v", "a.m1v.bak", false}, {"[a].txt", "[a].txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Paths, ResolveFindsExistingNamesWhateverTheirCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(testenv::writeFile(dir.filePath("Sub Folder/English.lng"), "x"));
    EXPECT_EQ(paths::resolve(dir.path() + "/sub folder/english.LNG"), dir.path() + "/Sub Folder/English.lng");
    EXPECT_TRUE(paths::fileExists(dir.path() + "/SUB FOLDER/english.lng"));
    EXPECT_FALSE(paths::fileExists(dir.path() + "/sub folder"));  // a folder is not a file
    // A missing name keeps the case given, so a new file is created as named.
    EXPECT_EQ(paths::resolve(dir.path() + "/sub folder/New.txt"), dir.path() + "/Sub Folder/New.txt");
    EXPECT_EQ(paths::matchingFiles(dir.path() + "/sub folder", "*.LNG"), QStringList{"English.lng"});
}

TEST(Paths, DriveCMapsIntoThePerUserFolder) {
    const QString c = paths::driveC();
    EXPECT_TRUE(c.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_TRUE(QDir(c).exists());
    EXPECT_EQ(paths::fromWindowsPath("C:\\temp.wav"), c + "/temp.wav");
    EXPECT_EQ(paths::fromWindowsPath("c:\\temp\\concat.wav"), c + "/temp/concat.wav");
    EXPECT_EQ(paths::fromWindowsPath("/home/x.wav"), "/home/x.wav");
}

TEST(Paths, ShortPathAndShellQuoting) {
    QTemporaryDir dir;
    EXPECT_EQ(paths::shortPath(dir.filePath("missing")), "");
    EXPECT_EQ(paths::shortPath(dir.path()), dir.path());
    // Whatever a name holds, the shell sees it as one literal word.
    const QString nasty = "it's $(touch pwned); `x` \"q\" ü";
    QByteArray out;
    ASSERT_EQ(
        testenv::runProgram("/bin/sh", {"-c", "printf %s " + paths::shellQuote(nasty)}, dir.path(), &out), 0);
    EXPECT_EQ(QString::fromUtf8(out), nasty);
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(SettingsStore, StoresByApplicationSectionAndKey) {
    EXPECT_EQ(settings::GetSetting("AudioRecorder", "StartUp", "Rate", "22050"), "22050");
    ASSERT_TRUE(settings::SaveSetting("AudioRecorder", "StartUp", "Rate", "44100"));
    EXPECT_EQ(settings::GetSetting("AudioRecorder", "StartUp", "Rate", "22050"), "44100");
    EXPECT_EQ(settings::GetSetting("Orvane AudioRecorder", "StartUp", "Rate", "8000"), "8000");
    EXPECT_TRUE(settings::settingsFile("AudioRecorder").startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

TEST(Dialogs, FiltersAndScriptedAnswers) {
    EXPECT_EQ(dlg::qtFilters("Bitmaps (*.bmp)|*.bmp|JPEG Images (*.jpg)|*.jpg"),
              (QStringList{"Bitmaps (*.bmp)", "JPEG Images (*.jpg)"}));
    EXPECT_EQ(dlg::qtFilters("Movies|*.mpg;*.mpeg"), QStringList{"Movies (*.mpg *.mpeg)"});

    dlg::ScriptedDialogs d;
    d.msgAnswers.push_back(dlg::Yes);
    EXPECT_EQ(d.msgBox(nullptr, "Save?", dlg::YesNoCancel + dlg::Question, "T"), dlg::Yes);
    // An unscripted question is counted and answered with its cancel.
    EXPECT_EQ(d.msgBox(nullptr, "Again?", dlg::YesNoCancel, "T"), dlg::Cancel);
    EXPECT_EQ(d.unexpected, 1);
    dlg::CommonDialogState state;
    state.fileName = "old.bmp";
    d.fileAnswers.push_back({false, {}, 0});
    EXPECT_FALSE(d.showSave(nullptr, state));
    EXPECT_EQ(state.fileName, "old.bmp");
    d.fileAnswers.push_back({true, "/x/new.jpg", 2});
    EXPECT_TRUE(d.showSave(nullptr, state));
    EXPECT_EQ(state.fileTitle, "new.jpg");
    EXPECT_EQ(state.filterIndex, 2);
    EXPECT_EQ(d.messages(), (QStringList{"Save?", "Again?"}));
}
