// Path rules, the per-user settings store and the dialog filter conversion.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "convkit/common/ckfiles.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/registry.h"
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
        {"*a*b", "xaab", true},           {"*a*b", "xaba", false},       {"**", "f0.bmp", true},
        {"*.txt", ".txt", true},          {"a*", "b*", false},           {"f*", "f*x", true},
    };
    // The window programs and the conversion tools name the same files: they match by one rule.
    for (const auto& c : cases) {
        EXPECT_EQ(paths::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
        EXPECT_EQ(convkit::matchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
    // Case is folded beyond ASCII on the window side.
    EXPECT_TRUE(paths::wildcardMatch(QString::fromUtf8("Ü*.WAV"), QString::fromUtf8("über.wav")));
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

// Sets environment variables for one scope and puts the old values back.
class EnvironmentGuard {
public:
    void set(const char* name, const QByteArray& value) {
        m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentGuard() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> m_saved;
};

TEST(UserFolders, FollowTheDesktopFoldersAndTheirDefaults) {
    QTemporaryDir home;
    const struct {
        const char* name;
        paths::UserFolder kind;
        QByteArray configHome, dataHome;
        QString expected;  // "~" stands for the home folder
    } cases[] = {
        {"settings named by the desktop", paths::UserFolder::Config, "/x/conf", "/x/data", "/x/conf/Orvane"},
        {"data named by the desktop", paths::UserFolder::Data, "/x/conf", "/x/data", "/x/data/Orvane"},
        {"settings by default", paths::UserFolder::Config, QByteArray(), QByteArray(), "~/.config/Orvane"},
        {"data by default", paths::UserFolder::Data, QByteArray(), QByteArray(), "~/.local/share/Orvane"},
    };
    for (const auto& c : cases) {
        EnvironmentGuard env;
        env.set("HOME", home.path().toUtf8());
        env.set("XDG_CONFIG_HOME", c.configHome);
        env.set("XDG_DATA_HOME", c.dataHome);
        QString expected = c.expected;
        expected.replace("~", home.path());
        EXPECT_EQ(paths::userFolder(c.kind, "Orvane"), expected) << c.name;
    }
    // Every per-user file of the suite lies in those folders.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME"),
                  data = qEnvironmentVariable("XDG_DATA_HOME");
    EXPECT_EQ(reg::Registry::defaultPath(), config + "/Orvane/registry.ini");
    EXPECT_EQ(settings::settingsFile("AudioRecorder"), config + "/Orvane/AudioRecorder.ini");
    EXPECT_EQ(paths::driveC(), data + "/orvane/drive_c");
}

// What a program writes goes beside it while this process can write there, else to the user's data
// folder; root can write in a folder without write permission, so the check runs again as "nobody".
TEST(AppFolder, WrittenFilesMoveToTheUsersDataOnlyWhenTheFolderCannotBeWritten) {
    const bool root = geteuid() == 0;
    const struct {
        const char* name;
        QFile::Permissions app;
        QFile::Permissions work;  // empty: no work folder yet
        bool movesForUser;        // for a user other than root
    } cases[] = {
        {"writable folder without a work folder", QFile::Permissions(0x7755), {}, false},
        {"writable folder and work folder", QFile::Permissions(0x7755), QFile::Permissions(0x7755), false},
        {"read-only folder", QFile::Permissions(0x5555), {}, true},
        {"read-only folder and work folder", QFile::Permissions(0x5555), QFile::Permissions(0x5555), true},
        {"read-only work folder in a writable folder", QFile::Permissions(0x7755), QFile::Permissions(0x5555),
         true},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString app = dir.filePath("suite");
        ASSERT_TRUE(QDir().mkpath(app));
        if (c.work) {
            ASSERT_TRUE(QDir().mkpath(app + "/tmp"));
            QFile::setPermissions(app + "/tmp", c.work);
        }
        QFile::setPermissions(app, c.app);

        const paths::AppPaths p(app + "/");
        const bool moved = c.movesForUser && !root;
        const QString data = moved ? paths::userFolder(paths::UserFolder::Data, "orvane/app") : app;
        EXPECT_EQ(p.appDir(), app) << c.name;
        EXPECT_EQ(p.inUserData(), moved) << c.name;
        EXPECT_EQ(p.dataDir(), data) << c.name;
        EXPECT_EQ(p.workDir(), data + "/tmp") << c.name;
        EXPECT_EQ(p.toolsWorkDir(), data + "/convkit") << c.name;
        EXPECT_EQ(p.dataFile("video.ini"), data + "/video.ini") << c.name;
        // What ships with the suite is always read from beside the program.
        EXPECT_EQ(p.toolsDir(), app + "/convkit") << c.name;
        EXPECT_EQ(p.file("English.lng"), app + "/English.lng") << c.name;

        QFile::setPermissions(app, QFile::Permissions(0x7755));
        if (c.work) QFile::setPermissions(app + "/tmp", QFile::Permissions(0x7755));
    }
    if (root) {
        QByteArray out;
        EXPECT_EQ(testenv::runTestsAsNobody("AppFolder.*", &out), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
    }
}

// The checks run again as "nobody" even when root keeps the build and the sanitizers' suppression files
// where that user cannot enter (a clone inside a private folder): the child reads every suppression file
// its sanitizer options name, with the content root gave it.
TEST(RunAsNobody, ReadsTheSuppressionFilesInAPrivateFolder) {
    constexpr char kExpected[] = "ORVANE_TEST_SUPPRESSIONS";
    if (geteuid() == 0 && !qEnvironmentVariableIsSet(kExpected)) {
        // The real list, so that a sanitized child still passes over the leaks it names.
        const QByteArray list = testenv::readFile(QString(ORVANE_TEST_SOURCE_DIR) + "/sanitizer/lsan.supp");
        ASSERT_FALSE(list.isEmpty());
        QTemporaryDir closed;  // only its owner may enter
        const QString file = closed.filePath("clone/tests/sanitizer/lsan.supp");
        ASSERT_TRUE(testenv::writeFile(file, list));
        QByteArray out;
        EXPECT_EQ(testenv::runTestsAsNobody("RunAsNobody.*", &out,
                                            {"LSAN_OPTIONS=suppressions=" + file + ":print_suppressions=0",
                                             QString(kExpected) + "=" + QString::fromLatin1(list.toHex())}),
                  0)
            << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
        EXPECT_EQ(testenv::readFile(file), list);
        return;
    }
    if (!qEnvironmentVariableIsSet(kExpected)) GTEST_SKIP() << "the run as root starts this check as nobody";
    const QStringList options = qEnvironmentVariable("LSAN_OPTIONS").split(':');
    const auto named = std::find_if(options.begin(), options.end(),
                                    [](const QString& o) { return o.startsWith("suppressions="); });
    ASSERT_NE(named, options.end());
    EXPECT_EQ(testenv::readFile(named->section('=', 1)).toHex(), qgetenv(kExpected));
    EXPECT_TRUE(options.contains("print_suppressions=0")) << "the other options stay";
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
