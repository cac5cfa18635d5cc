// The suite as a user installs it: `cmake --install` into a prefix, the prefix made read-only, and the
// programs used from there by a user who is not root (root could write into it anyway): cinemill extracts
// and converts, soundloft cuts and saves, and what they write goes to the user's data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <memory>

#include "audioedit/editor/frmWriteWave.h"
#include "moviedit/workspace/StripRules.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/picturebox.h"
#include "platform/twips.h"
#include "testenv.h"

namespace {

// Set in the run as "nobody": the prefix the run as root installed.
constexpr char kPrefixVariable[] = "ORVANE_TEST_INSTALL_PREFIX";
constexpr char kAppFolder[] = "lib/orvane";

QString buildDir() {
    return QFileInfo(testenv::builtAppDir() + "/..").canonicalFilePath();
}

// Every file and folder under a folder with its size, to see that nothing was written there.
QStringList listing(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        out << fi.filePath() + " " + QString::number(fi.isDir() ? 0 : fi.size());
    }
    out.sort();
    return out;
}

// One installation per test binary, read-only for everyone, removed at the end.
class InstalledSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const QString given = qEnvironmentVariable(kPrefixVariable);
        if (!given.isEmpty()) {
            s_prefix = given;
            return;
        }
        s_dir = std::make_unique<QTemporaryDir>();
        s_prefix = s_dir->filePath("orvane prefix");  // a blank in the path, as users have
        QByteArray out;
        s_installed = testenv::runProgram("cmake", {"--install", buildDir(), "--prefix", s_prefix}, QString(),
                                          &out) == 0;
        s_installLog = QString::fromUtf8(out);
        // Everyone may read and enter it (the run as "nobody" must), nobody may write.
        QFile::setPermissions(s_dir->path(), QFile::Permissions(0x7755));
        testenv::runProgram("chmod", {"-R", "a+rX,a-w", s_prefix});
    }
    static void TearDownTestSuite() {
        if (!s_dir) return;
        testenv::runProgram("chmod", {"-R", "u+w", s_dir->path()});
        s_dir.reset();
    }
    void SetUp() override { ASSERT_TRUE(s_installed || s_dir == nullptr) << s_installLog.toStdString(); }

    static QString app(const QString& relative = QString()) {
        return s_prefix + "/" + kAppFolder + (relative.isEmpty() ? QString() : "/" + relative);
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QString s_prefix;
    static QString s_installLog;
    static bool s_installed;
};

std::unique_ptr<QTemporaryDir> InstalledSuite::s_dir;
QString InstalledSuite::s_prefix;
QString InstalledSuite::s_installLog;
bool InstalledSuite::s_installed = false;

}  // namespace

TEST_F(InstalledSuite, KeepsTheApplicationFolderLayout) {
    const char* const files[] = {"cinemill",           "soundloft",          "vexel",
                                 "libaudiolib.so",     "English.lng",        "loading.gif",
                                 "english.html",       "Cursors/pencil.cur", "Cursors/eraser.cur",
                                 "Cursors/text.cur",   "Cursors/cross.cur",  "convkit/aviconv",
                                 "convkit/mpvdecode",  "convkit/tgaencode",  "convkit/streamsplit",
                                 "convkit/framescale", "convkit/mpvencode",  "convkit/mp2decode",
                                 "convkit/mp2encode",  "convkit/sysmux",     "tmp/imgconvert",
                                 "tmp/ipb.ctl"};
    for (const char* file : files) EXPECT_TRUE(QFileInfo(app(file)).isFile()) << file;
    for (const char* program : {"cinemill", "soundloft", "vexel", "convkit/sysmux", "tmp/imgconvert"})
        EXPECT_TRUE(QFileInfo(app(program)).isExecutable()) << program;
    // Every language the build packs ships.
    const QStringList languages = QDir(testenv::builtAppDir()).entryList({"*.lng"}, QDir::Files);
    EXPECT_FALSE(languages.isEmpty());
    for (const QString& file : languages) EXPECT_TRUE(QFileInfo(app(file)).isFile()) << file.toStdString();
}

// The programs on the PATH are links into the application folder, where each finds its files.
TEST_F(InstalledSuite, BinLinksLeadIntoTheApplicationFolder) {
    for (const char* program : {"cinemill", "soundloft", "vexel"}) {
        const QFileInfo link(s_prefix + "/bin/" + program);
        EXPECT_TRUE(link.isSymLink()) << program;
        EXPECT_EQ(link.canonicalFilePath(), QFileInfo(app(program)).canonicalFilePath()) << program;
    }
}

TEST_F(InstalledSuite, DesktopEntriesNameTheInstalledProgramAndIcon) {
    for (const QString program : {"cinemill", "soundloft"}) {
        const QString entry = s_prefix + "/share/applications/orvane-" + program + ".desktop";
        const QString text = QString::fromUtf8(testenv::readFile(entry));
        ASSERT_FALSE(text.isEmpty()) << entry.toStdString();
        EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << program.toStdString();
        EXPECT_TRUE(text.contains("\nType=Application\n")) << program.toStdString();
        EXPECT_TRUE(text.contains("\nName=" + program + "\n")) << program.toStdString();
        // The prefix holds a blank: the program is one quoted argument.
        EXPECT_TRUE(text.contains("\nExec=\"" + app(program) + "\"\n")) << text.toStdString();
        const QString icon = s_prefix + "/share/icons/hicolor/scalable/apps/orvane-" + program + ".svg";
        EXPECT_TRUE(text.contains("\nIcon=" + icon + "\n")) << text.toStdString();
        EXPECT_TRUE(testenv::readFile(icon).contains("<svg")) << icon.toStdString();
        QByteArray out;
        EXPECT_EQ(testenv::runProgram("desktop-file-validate", {entry}, QString(), &out), 0)
            << out.toStdString();
        EXPECT_EQ(out, "") << "the entry is valid but draws hints";
    }
}

// vexel takes no option: its one argument is always the file to scramble, so "--help" scrambles the file
// of that name and prints nothing.
TEST_F(InstalledSuite, VexelTakesAnArgumentNamedLikeAnOptionForItsFile) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        QTemporaryDir cwd;
        ASSERT_TRUE(testenv::writeFile(cwd.filePath(option), "scramble me"));
        QByteArray out;
        EXPECT_EQ(testenv::runProgram(s_prefix + "/bin/vexel", {option}, cwd.path(), &out), 0);
        EXPECT_EQ(out, "");
        EXPECT_FALSE(QFileInfo::exists(cwd.filePath(option)));
        EXPECT_EQ(testenv::readFile(cwd.filePath("temp")).size(), QByteArray("scramble me").size());
    }
}

// The work itself, from the read-only prefix, as a user who cannot write there.
TEST_F(InstalledSuite, ReadOnlyInstallationExtractsConvertsCutsAndSaves) {
    if (!testenv::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg makes the media";
    if (geteuid() == 0) {
        QByteArray out;
        EXPECT_EQ(testenv::runTestsAsNobody("InstalledSuite.ReadOnly*", &out,
                                            {QString(kPrefixVariable) + "=" + s_prefix}),
                  0)
            << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
        return;
    }
    const QStringList before = listing(s_prefix);
    const paths::AppPaths paths(app());
    ASSERT_TRUE(paths.inUserData());
    ASSERT_TRUE(paths.dataDir().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));

    QTemporaryDir files;
    const QString movie = files.filePath("beach walk.mpg");
    const QString movieArgs =
        "-v error -y -f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=44100 "
        "-t 0.6 -c:v mpeg1video -q:v 3 -c:a mp2 -f mpeg";
    ASSERT_EQ(testenv::runProgram("ffmpeg", movieArgs.split(' ') << movie), 0);
    const QString tone = files.filePath("tone.wav");
    ASSERT_EQ(testenv::runProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                             "sine=frequency=660:sample_rate=22050:duration=1.5", "-ac", "1",
                                             "-bitexact", tone}),
              0);

    {  // cinemill: extract, paint on frame 0 and save it, convert at another size.
        QTemporaryDir regDir;
        reg::Registry registry(regDir.filePath("registry.ini"));
        dlg::ScriptedDialogs dialogs;
        frmPaint w(Services{paths, registry, dialogs});
        w.show();
        EXPECT_TRUE(QFileInfo(paths.dataFile("video.ini")).isFile());
        EXPECT_TRUE(QFileInfo(paths.workDir() + "/ipb.ctl").isFile());

        dialogs.fileAnswers.push_back({true, movie, 0});
        QTest::mouseClick(w.ui().cmdBrowseSource, Qt::LeftButton);
        w.ui().txtOutput->setText(files.path());
        w.ui().txtOutputName->setText("edited");
        dialogs.msgAnswers = {dlg::Yes};
        QTest::mouseClick(w.ui().cmdExtractFrames, Qt::LeftButton);
        ASSERT_TRUE(w.conversion().framesReady()) << dialogs.messages().join("\n").toStdString();
        EXPECT_EQ(w.frames().count(), 15);
        EXPECT_TRUE(QFileInfo(paths.workDir() + "/f14.bmp").isFile());

        // A pencil stroke on the frame, saved into the sequence: the conversion re-encodes the frames.
        const QPoint origin = w.ui().picPaint->contentsRect().topLeft();
        QTest::mousePress(w.ui().picPaint, Qt::LeftButton, {}, origin + QPoint(20, 20));
        QMouseEvent drag(QEvent::MouseMove, origin + QPoint(80, 60),
                         w.ui().picPaint->mapToGlobal(origin + QPoint(80, 60)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(w.ui().picPaint, &drag);
        QTest::mouseRelease(w.ui().picPaint, Qt::LeftButton, {}, origin + QPoint(80, 60));
        ASSERT_TRUE(w.frames().dirty());
        QTest::mouseClick(w.ui().cmdSaveFrame, Qt::LeftButton);
        ASSERT_TRUE(w.frames().edited());

        w.ui().cmbAudioRate->setEditText("64");
        w.ui().cmbVideoRate->setEditText("300");
        w.ui().cmbOutputWidth->setEditText("160");
        w.ui().cmbOutputHeight->setEditText("120");
        QTest::mouseClick(w.ui().cmdSaveDefaults, Qt::LeftButton);
        EXPECT_TRUE(testenv::readFile(paths.dataFile("video.ini")).startsWith("64\r\n300\r\n160\r\n120\r\n"));
        dialogs.msgAnswers = {dlg::Yes};
        QTest::mouseClick(w.ui().cmdConvert, Qt::LeftButton);
        const QString result = files.filePath("edited.mpg");
        ASSERT_TRUE(QFile::exists(result)) << dialogs.messages().join("\n").toStdString();
        EXPECT_EQ(testenv::probe(result, "stream=codec_name").split('\n'),
                  (QStringList{"mpeg1video", "mp2"}));
        EXPECT_EQ(testenv::probe(result, "stream=width").section('\n', 0, 0), "160");
        EXPECT_EQ(dialogs.unexpected, 0);
    }

    {  // soundloft: open a WAV file, cut a segment, save it as WAV.
        QTemporaryDir regDir;
        reg::Registry registry(regDir.filePath("registry.ini"));
        dlg::ScriptedDialogs dialogs;
        soundloft::frmWriteWave w(Services{paths, registry, dialogs});
        ASSERT_FALSE(w.startupFailed()) << dialogs.messages().join("\n").toStdString();
        dialogs.fileAnswers = {{true, tone, 0}};
        w.cmdwav_Click();
        ASSERT_TRUE(QFileInfo(w.files().WorkingWave).isFile());
        w.segment().setIn(250);
        w.segment().setOut(1250);
        w.CmdSetNew_Click();
        ASSERT_TRUE(QFileInfo(w.files().SegmentWave).isFile()) << dialogs.messages().join("\n").toStdString();
        const QString piece = files.filePath("piece.wav");
        dialogs.fileAnswers = {{true, piece, 0}};
        w.Command3_Click();
        EXPECT_EQ(dialogs.messages().last(), "Done.");
        EXPECT_NEAR(testenv::probe(piece, "format=duration").toDouble(), 1.0, 0.01);
    }

    // The installed program itself starts from the read-only folder and makes its files in the user's.
    QTemporaryDir data;
    QProcess cinemill;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data.path());
    cinemill.setProcessEnvironment(env);
    cinemill.start(s_prefix + "/bin/cinemill", {});
    ASSERT_TRUE(cinemill.waitForStarted());
    const QString settings = data.path() + "/orvane/app/video.ini";
    for (int i = 0; i < 600 && !QFileInfo::exists(settings) && cinemill.state() == QProcess::Running; ++i)
        QTest::qWait(100);
    EXPECT_TRUE(QFileInfo::exists(settings)) << cinemill.readAll().toStdString();
    EXPECT_TRUE(QFileInfo(data.path() + "/orvane/app/tmp").isDir());
    cinemill.kill();
    cinemill.waitForFinished();

    EXPECT_EQ(listing(s_prefix), before) << "something was written into the installation";
}
