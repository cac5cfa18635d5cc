// Frame extraction end to end with the real tools of an application copy and movies made by ffmpeg:
// frame counts, sizes and pictures against ffmpeg's own decode, hostile names, Cancel in every run,
// damaged input, and the questions and refusals before any work starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>
#include <optional>

#include "../workspace/window_fixture.h"
#include "moviedit/TextIds.h"
#include "moviedit/convert/frmConverting.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/StripRules.h"
#include "platform/picturebox.h"

namespace {

// Movies shared by every test of this file, made once.
class Movies {
public:
    Movies() {
        ok = make("sys.mpg", "176x142", "1", true,
                  {"-c:v", "mpeg1video", "-q:v", "2", "-c:a", "mp2", "-f", "mpeg"}) &&
             make("ps2.mpg", "176x143", "1.2", false, {"-c:v", "mpeg2video", "-q:v", "2", "-f", "vob"}) &&
             make("clip.avi", "160x120", "1", true, {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "pcm_s16le"});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    bool ok = false;

private:
    bool make(const QString& name, const QString& size, const QString& seconds, bool sound,
              const QStringList& codec) {
        QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25"};
        if (sound)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "sine=frequency=440:sample_rate=44100";
        args << "-t" << seconds << codec << path(name);
        return testenv::runProgram("ffmpeg", args) == 0;
    }
};

const Movies& movies() {
    static Movies m;
    return m;
}

int probeFrameCount(const QString& movie) {
    QByteArray out;
    testenv::runProgram("ffprobe",
                        {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                         "stream=nb_read_frames", "-of", "csv=p=0", movie},
                        QString(), &out);
    return out.trimmed().split(',').value(0).toInt();  // some streams print a trailing comma
}

double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size()) return 0;
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            const int d[3] = {qRed(p[c]) - qRed(q[c]), qGreen(p[c]) - qGreen(q[c]),
                              qBlue(p[c]) - qBlue(q[c])};
            for (int v : d) sum += v * v;
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(testenv::readFile(path), QCryptographicHash::Sha256);
}

// A main window over an application folder at the given place (a fresh copy by default).
struct Editor {
    explicit Editor(const QString& appDir = QString())
        : registry(regDir.filePath("registry.ini")),
          window(std::make_unique<frmPaint>(
              Services{paths::AppPaths(appDir.isEmpty() ? app.dir() : appDir), registry, dialogs})) {}

    frmPaint& w() { return *window; }
    QString work(const QString& name = QString()) const {
        return window->services().paths.workDir() + (name.isEmpty() ? "" : "/" + name);
    }
    // Fills the source and target and answers Yes to the start question.
    void extract(const QString& source, const QString& outFolder = "/tmp", const QString& outName = "out") {
        window->ui().txtSourceFile->setText(source);
        window->ui().txtOutput->setText(outFolder);
        window->ui().txtOutputName->setText(outName);
        dialogs.msgAnswers.push_back(dlg::Yes);
        window->cmdExtractFrames_Click();
    }
    QStringList leftovers() const {
        QStringList found;
        for (const char* p : {"*.bmp", "*.tga", "*.mpg"}) found += paths::matchingFiles(work(), p);
        return found;
    }

    testenv::AppCopy app;
    QTemporaryDir regDir;
    reg::Registry registry;
    dlg::ScriptedDialogs dialogs;
    std::unique_ptr<frmPaint> window;
};

// The frame store against ffmpeg's decode of the given movie: same count, size and pictures.
void expectFramesMatch(Editor& e, const QString& decodeFrom, int expectedCount, QSize size) {
    frmPaint& w = e.w();
    EXPECT_EQ(w.frames().count(), expectedCount);
    QTemporaryDir ref;
    ASSERT_EQ(testenv::runProgram("ffmpeg", {"-v", "error", "-i", decodeFrom, "-fps_mode", "passthrough",
                                             "-start_number", "0", ref.filePath("r%d.png")}),
              0);
    for (int n = 0; n < w.frames().count(); ++n) {
        const QImage ours(w.frameFile(n));
        ASSERT_EQ(ours.size(), size) << n;
        EXPECT_GT(psnr(ours, QImage(ref.filePath(QString("r%1.png").arg(n)))), 40.0) << "frame " << n;
    }
    EXPECT_FALSE(QFile::exists(w.frameFile(w.frames().count())));
    EXPECT_FALSE(QFile::exists(ref.filePath(QString("r%1.png").arg(w.frames().count()))));
}

void expectFinishedWell(Editor& e) {
    frmPaint& w = e.w();
    EXPECT_EQ(e.dialogs.messages(), QStringList{w.getPrompt(4)});
    EXPECT_TRUE(w.conversion().framesReady());
    EXPECT_FALSE(w.conversion().isGettingFrames());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.conversion().stepCounter(), 0);
    EXPECT_EQ(w.frames().current(), 0);
    EXPECT_EQ(w.conversion().workBaseName(), "vfsrc");
    EXPECT_EQ(w.windowTitle(), w.getInterfaceStr(23));
    EXPECT_EQ(w.ui().LightTab1->ActiveTab(), 1);
    EXPECT_TRUE(w.ui().cmdSaveFrame->isEnabled());
    EXPECT_TRUE(w.ui().mnuFileSaveFrameAs->isEnabled());
    EXPECT_FALSE(w.conversion().progressForm() && w.conversion().progressForm()->isVisible());
    EXPECT_EQ(w.ui().picPaint->surface().picture().convertToFormat(QImage::Format_RGB32),
              QImage(w.frameFile(0)).convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(QFile::exists(e.work("vfsrc.mpg")));
}

class Extraction : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testenv::haveProgram("ffmpeg") || !testenv::haveProgram("ffprobe")) GTEST_SKIP() << "no ffmpeg";
        ASSERT_TRUE(movies().ok);
    }
};

}  // namespace

TEST_F(Extraction, MpegMoviesBecomeTheFrameStoreFrameByFrame) {
    struct Case {
        const char* movie;
        QSize size;
    };
    for (const Case c : {Case{"sys.mpg", {176, 142}}, Case{"ps2.mpg", {176, 143}}}) {
        SCOPED_TRACE(c.movie);
        QTemporaryDir src;
        const QString source =
            src.filePath(QString("Clip.%1").arg(c.movie).toUpper().replace(".MPG", ".Mpeg"));
        ASSERT_TRUE(QFile::copy(movies().path(c.movie), source));
        const QByteArray before = digest(source);
        Editor e;
        e.extract(source);
        expectFinishedWell(e);
        expectFramesMatch(e, source, probeFrameCount(source), c.size);
        EXPECT_EQ(digest(e.work("vfsrc.mpg")), before);
        EXPECT_EQ(digest(source), before);
    }
}

// The conversion writes straight into the work folder: a movie of the converted name beside the AVI is the
// user's, stays as it was and does not stop the extraction.
TEST_F(Extraction, AnAviIsConvertedIntoTheWorkFolderNeverBesideIt) {
    const struct {
        const char* name;
        QByteArray besideIt;  // a clip.mpg of the user's in the AVI's folder, when not empty
    } cases[] = {
        {"alone", {}},
        {"beside a movie of the converted name", "the user's own movie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir src;
        const QString source = src.filePath("clip.AVI");
        ASSERT_TRUE(QFile::copy(movies().path("clip.avi"), source));
        if (!c.besideIt.isEmpty()) {
            ASSERT_TRUE(testenv::writeFile(src.filePath("clip.mpg"), c.besideIt));
        }
        const QStringList before = QDir(src.path()).entryList(QDir::Files);
        const QByteArray sourceDigest = digest(source);
        Editor e;
        e.extract(source);
        expectFinishedWell(e);
        expectFramesMatch(e, e.work("vfsrc.mpg"), probeFrameCount(source), {160, 120});
        EXPECT_EQ(digest(source), sourceDigest);
        EXPECT_EQ(QDir(src.path()).entryList(QDir::Files).join('|'), before.join('|'));
        if (!c.besideIt.isEmpty()) {
            EXPECT_EQ(testenv::readFile(src.filePath("clip.mpg")), c.besideIt);
        }
    }
}

TEST_F(Extraction, HostileNamesAreOnlyNames) {
    QTemporaryDir root;
    const QString hostile = QString::fromUtf8("it's $(touch pwned1) `touch pwned2`; ü \"q\"");
    const QString appDir = root.filePath("app " + hostile);
    const QString srcDir = root.filePath("src " + hostile);
    ASSERT_TRUE(QDir().mkpath(srcDir));
    testenv::AppCopy app;
    ASSERT_EQ(testenv::runProgram("cp", {"-a", app.dir(), appDir}), 0);
    const QString source = srcDir + "/" + QString::fromUtf8("clip $(touch pwned3);'x' ü.avi");
    ASSERT_TRUE(QFile::copy(movies().path("clip.avi"), source));

    Editor e(appDir);
    e.extract(source, root.filePath("out " + hostile), "$(touch pwned4)");
    expectFinishedWell(e);
    EXPECT_EQ(e.w().frames().count(), probeFrameCount(source));

    QStringList ran;
    for (const QString& place : {root.path(), QDir::currentPath()}) {
        QDirIterator it(place, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (QFileInfo(it.next()).fileName().startsWith("pwned")) ran << it.filePath();
    }
    EXPECT_TRUE(ran.isEmpty()) << qPrintable(ran.join(", "));
}

TEST_F(Extraction, CancelInEveryRunEndsTheToolAndCleansUp) {
    struct Case {
        const char* tool;  // replaced by a slow stand-in with a child of its own
        const char* movie;
    };
    for (const Case c : {Case{"convkit/aviconv", "clip.avi"}, Case{"convkit/mpvdecode", "sys.mpg"},
                         Case{"tmp/imgconvert", "sys.mpg"}}) {
        SCOPED_TRACE(c.tool);
        Editor e;
        const QString tool = e.app.path(c.tool);
        QFile::remove(tool);
        ASSERT_TRUE(testenv::writeFile(tool, "#!/bin/sh\nsleep 60 &\nwait\n"));
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QTemporaryDir src;
        const QString source = src.filePath(QFileInfo(c.movie).fileName());
        ASSERT_TRUE(QFile::copy(movies().path(c.movie), source));

        pid_t group = -1;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            frmPaint& w = e.w();
            if (group > 0 || !w.conversion().processRecord().running ||
                !w.conversion().processRecord().commandLine.contains(QFileInfo(c.tool).fileName()))
                return;
            group = w.conversion().processRecord().process.pid();
            ASSERT_TRUE(w.conversion().progressForm() && w.conversion().progressForm()->isVisible());
            QTest::mouseClick(w.conversion().progressForm()->ui().cmdCCancel, Qt::LeftButton);
        });
        watch.start();
        QElapsedTimer clock;
        clock.start();
        e.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
        e.extract(source);
        EXPECT_LT(clock.elapsed(), 20000);
        ASSERT_GT(group, 0);
        EXPECT_FALSE(proc::groupAlive(group));
        frmPaint& w = e.w();
        EXPECT_EQ(e.dialogs.messages().value(1), w.getErrorMsg(11));
        EXPECT_EQ(e.dialogs.calls.back().style, dlg::OKOnly + dlg::Critical);
        EXPECT_TRUE(e.leftovers().isEmpty()) << qPrintable(e.leftovers().join(' '));
        EXPECT_FALSE(w.conversion().progressForm() && w.conversion().progressForm()->isVisible());
        EXPECT_FALSE(w.conversion().isGettingFrames());
        EXPECT_TRUE(w.isEnabled());
        EXPECT_EQ(w.conversion().stepCounter(), 0);
        EXPECT_FALSE(w.conversion().framesReady());
        EXPECT_FALSE(w.ui().cmdSaveFrame->isEnabled());
        EXPECT_EQ(digest(source), digest(movies().path(c.movie)));
    }
}

// Closing the main window while a tool runs ends that tool and keeps the window, which then cleans up
// as after Cancel: no tool outlives the window.
TEST_F(Extraction, ClosingTheWindowDuringARunEndsTheToolFirst) {
    Editor e;
    const QString tool = e.app.path("convkit/mpvdecode");
    QFile::remove(tool);
    ASSERT_TRUE(testenv::writeFile(tool, "#!/bin/sh\nsleep 60 &\nwait\n"));
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QTemporaryDir src;
    const QString source = src.filePath("sys.mpg");
    ASSERT_TRUE(QFile::copy(movies().path("sys.mpg"), source));

    pid_t group = -1;
    bool closed = true;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        frmPaint& w = e.w();
        if (group > 0 || !w.conversion().processRecord().running ||
            !w.conversion().processRecord().commandLine.contains("mpvdecode"))
            return;
        group = w.conversion().processRecord().process.pid();
        closed = w.close();
    });
    watch.start();
    e.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
    e.extract(source);
    ASSERT_GT(group, 0);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(proc::groupAlive(group));
    EXPECT_EQ(e.dialogs.messages().value(1), e.w().getErrorMsg(11));
    EXPECT_FALSE(e.w().conversion().isGettingFrames());
    EXPECT_TRUE(e.w().isEnabled());
}

TEST_F(Extraction, DamagedOrForeignInputEndsInErrorElevenWithTheSourceUntouched) {
    const QByteArray mpeg = testenv::readFile(movies().path("sys.mpg"));
    // Cut just before the first picture: a cut inside a picture still decodes it, concealed.
    const int firstPicture = mpeg.indexOf(QByteArray("\0\0\1\0", 4));
    ASSERT_GT(firstPicture, 0);
    const QByteArray avi = testenv::readFile(movies().path("clip.avi"));
    QByteArray noise(40000, 0);
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) ^ (i >> 3));
    // The message names the step and the tool that failed, and gives the tool's own reason.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString failedStep;
    };
    const Case cases[] = {
        {"empty.mpg", QByteArray(), "Extracting frames (2/3), mpvdecode:\nmpvdecode: "},
        {"text.mpg", "not a movie at all\n", "Extracting frames (2/3), mpvdecode:\nmpvdecode: "},
        {"noise.mpg", noise, "Extracting frames (2/3), mpvdecode:\nmpvdecode: "},
        {"cut.mpg", mpeg.left(firstPicture), "Extracting frames (2/3), mpvdecode:\nmpvdecode: "},
        {"cut.avi", avi.left(3000), "Extracting frames (1/3), aviconv:\naviconv: "},
        {"noise.avi", noise, "Extracting frames (1/3), aviconv:\naviconv: "}};
    for (const auto& [name, bytes, failedStep] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir src;
        const QString source = src.filePath(name);
        ASSERT_TRUE(testenv::writeFile(source, bytes));
        Editor e;
        e.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
        e.extract(source);
        const QStringList messages = e.dialogs.messages();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[0], e.w().getPrompt(4));
        EXPECT_TRUE(messages[1].startsWith(e.w().getErrorMsg(11) + "\n\n" + failedStep))
            << messages[1].toStdString();
        EXPECT_EQ(testenv::readFile(source), bytes);
        EXPECT_EQ(QDir(src.path()).entryList(QDir::Files), QStringList{name});
        EXPECT_TRUE(e.leftovers().isEmpty());
        EXPECT_EQ(e.w().frames().count(), 0);
        EXPECT_TRUE(e.w().isEnabled());
    }
}

// The note a damaged movie's extraction ends with: the message, then the step and tool that met the damage
// with the tool's own words.
void expectDamageNote(Editor& e, const QString& failedStep) {
    const QStringList messages = e.dialogs.messages();
    ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
    EXPECT_EQ(messages[0], e.w().getPrompt(4));
    EXPECT_TRUE(messages[1].startsWith(e.w().getErrorMsg(33) + "\n\n" + failedStep))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[1].endsWith("kept what could")) << messages[1].toStdString();
    EXPECT_EQ(e.dialogs.calls.back().style, dlg::OKOnly + dlg::Exclamation);
    EXPECT_TRUE(e.w().conversion().framesReady());
    EXPECT_FALSE(e.w().conversion().isGettingFrames());
    EXPECT_TRUE(e.w().isEnabled());
    EXPECT_EQ(e.w().conversion().stepCounter(), 0);
    EXPECT_EQ(e.w().windowTitle(), e.w().getInterfaceStr(23));
    EXPECT_TRUE(e.w().ui().cmdSaveFrame->isEnabled());
    EXPECT_FALSE(e.w().conversion().progressForm() && e.w().conversion().progressForm()->isVisible());
    EXPECT_TRUE(paths::matchingFiles(e.work(), "*.part").isEmpty());
}

// A real AVI cut off after its first 100000 bytes: the pictures before the cut become the frames, and the
// extraction ends saying the movie was damaged, with the tool's words. The source stays as it was.
TEST_F(Extraction, ACutOffAviGivesThePicturesBeforeTheCut) {
    QTemporaryDir made;
    const QStringList args = QString(
                                 "-v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i "
                                 "sine=frequency=440:sample_rate=48000 -t 2 -c:v mpeg4 -q:v 2 -c:a pcm_s16le")
                                 .split(' ');
    ASSERT_EQ(testenv::runProgram("ffmpeg", args + QStringList{made.filePath("whole.avi")}), 0);
    const QByteArray cut = testenv::readFile(made.filePath("whole.avi")).left(100000);
    QTemporaryDir src;
    const QString source = src.filePath("cut.avi");
    ASSERT_TRUE(testenv::writeFile(source, cut));
    Editor e;
    e.extract(source);
    expectDamageNote(e, "Extracting frames (1/3), aviconv:\naviconv: ");
    EXPECT_GE(e.w().frames().count(), 3);
    expectFramesMatch(e, e.work("vfsrc.mpg"), probeFrameCount(e.work("vfsrc.mpg")), {720, 576});
    EXPECT_EQ(testenv::readFile(source), cut);
    EXPECT_EQ(QDir(src.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"cut.avi"});
}

// A movie with one byte in 200 changed still decodes, and the tool says what it could not: the pictures it
// kept become the frames, the AVI as the MPEG, and the extraction says the movie was damaged. Nothing of
// ours is left beside the source, and a second try meets the same, not a file of the first try standing in
// its way.
TEST_F(Extraction, ScratchedMovieGivesWhatCouldBeDecodedEveryTime) {
    const auto scratched = [](const QString& movie) {
        QByteArray bytes = testenv::readFile(movie);
        for (int i = bytes.size() / 3; i < bytes.size(); i += 200) bytes[i] = char(bytes[i] ^ 0x5a);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QString failedStep;
    } cases[] = {
        {"damaged.avi", scratched(movies().path("clip.avi")), "Extracting frames (1/3), aviconv:\naviconv: "},
        {"damaged.mpg", scratched(movies().path("sys.mpg")),
         "Extracting frames (2/3), mpvdecode:\nmpvdecode: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir src;
        const QString source = src.filePath(c.name);
        ASSERT_TRUE(testenv::writeFile(source, c.bytes));
        Editor e;
        int firstCount = 0;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            e.dialogs.calls.clear();
            // The second try discards the first one's frames and replaces its pictures.
            e.dialogs.msgAnswers = attempt == 1 ? std::deque<int>{dlg::Yes, dlg::OK}
                                                : std::deque<int>{dlg::Yes, dlg::Yes, dlg::OK};
            e.extract(source);
            QStringList messages = e.dialogs.messages();
            if (attempt == 2) {
                ASSERT_EQ(messages.value(1), e.w().getPrompt(1));
                e.dialogs.calls.erase(e.dialogs.calls.begin() + 1);
            }
            expectDamageNote(e, c.failedStep);
            EXPECT_GT(e.w().frames().count(), 0);
            if (attempt == 1) firstCount = e.w().frames().count();
            EXPECT_EQ(e.w().frames().count(), firstCount);
            EXPECT_EQ(
                QDir(src.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join('|'),
                c.name);
            EXPECT_EQ(testenv::readFile(source), c.bytes);
        }
    }
}

// Only a tool's own word that it met damage and kept what it could makes a damaged movie. A tool that fails
// for any other reason, whatever files it left (a full disk leaves the first pictures and some of later
// ones), fails the extraction: error 11 with the step, the tool and its reason, and no frames kept. Here
// something that is no file stands where the tool must write, as a full disk would stop it there.
TEST_F(Extraction, AToolFailureThatIsNoDamageFailsWithTheToolsReason) {
    const struct {
        const char* inTheWay;  // a folder of this name in the work folder
        QString failedStep;
    } cases[] = {
        // The decoder writes every picture, then cannot record them.
        {"frames.inf", "Extracting frames (2/3), mpvdecode:\nmpvdecode: frames.inf: "},
        // The decoder stops at picture 4, its workers having written some after it.
        {"f4.tga", "Extracting frames (2/3), mpvdecode:\nmpvdecode: f4.tga: "},
        // The converter stops at frame 2.
        {"f2.bmp", "Extracting frames (3/3), imgconvert:\nimgconvert: f2.bmp: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inTheWay);
        QTemporaryDir src;
        ASSERT_TRUE(QFile::copy(movies().path("sys.mpg"), src.filePath("a.mpg")));
        Editor e;
        ASSERT_TRUE(QDir(e.work()).mkdir(c.inTheWay));
        e.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
        e.extract(src.filePath("a.mpg"));
        const QStringList messages = e.dialogs.messages();
        ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[1].startsWith(e.w().getErrorMsg(11) + "\n\n" + c.failedStep))
            << messages[1].toStdString();
        EXPECT_EQ(e.dialogs.calls.back().style, dlg::OKOnly + dlg::Critical);
        EXPECT_EQ(e.w().frames().count(), 0);
        EXPECT_FALSE(e.w().conversion().framesReady());
        EXPECT_FALSE(e.w().ui().cmdSaveFrame->isEnabled());
        EXPECT_TRUE(e.leftovers().isEmpty()) << e.leftovers().join(' ').toStdString();
        EXPECT_FALSE(e.w().conversion().isGettingFrames());
        EXPECT_TRUE(e.w().isEnabled());
        EXPECT_EQ(e.w().conversion().stepCounter(), 0);
    }
}

// The frames kept from a damaged movie are what Convert rebuilds from, edited or not: the damage that the
// extraction passed over must not fail the conversion at its first tool.
TEST_F(Extraction, TheFramesKeptFromADamagedMovieConvert) {
    QTemporaryDir made;
    ASSERT_EQ(testenv::runProgram("ffmpeg", QString("-v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi "
                                                    "-i sine=sample_rate=48000 -t 2 -c:v mpeg4 -q:v 2 -c:a pcm_s16le")
                                                    .split(' ') +
                                                QStringList{made.filePath("whole.avi")}),
              0);
    QByteArray scratched = testenv::readFile(movies().path("sys.mpg"));
    for (int i = scratched.size() / 3; i < scratched.size(); i += 200) scratched[i] = char(scratched[i] ^ 0x5a);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* failedStep;
    } cases[] = {
        {"cut.avi", testenv::readFile(made.filePath("whole.avi")).left(100000),
         "Extracting frames (1/3), aviconv:\naviconv: "},
        {"scratched.mpg", scratched, "Extracting frames (2/3), mpvdecode:\nmpvdecode: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir src, out;
        const QString source = src.filePath(c.name);
        ASSERT_TRUE(testenv::writeFile(source, c.bytes));
        Editor e;
        e.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
        e.w().conversion().setSourceKind("open");  // chosen in the open dialog, as a user does
        e.extract(source, out.path(), "kept");
        expectDamageNote(e, c.failedStep);
        const int frames = e.w().frames().count();
        ASSERT_GT(frames, 0);

        e.dialogs.calls.clear();
        e.dialogs.msgAnswers = {dlg::Yes};
        frmPaint& w = e.w();
        w.ui().cmbOutputWidth->setEditText("160");
        w.ui().cmbOutputHeight->setEditText("120");
        w.ui().cmbVideoRate->setEditText("300");
        w.ui().cmbAudioRate->setEditText("64");
        QTest::mouseClick(w.ui().cmdConvert, Qt::LeftButton);
        const QString movie = out.filePath("kept.mpg");
        ASSERT_TRUE(QFileInfo(movie).isFile()) << e.dialogs.messages().join('|').toStdString();
        QByteArray probed;
        testenv::runProgram("ffprobe",
                            {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                             "stream=codec_name,width,height,nb_read_frames", "-of", "default=nw=1:nk=1", movie},
                            QString(), &probed);
        EXPECT_EQ(QString::fromUtf8(probed).split('\n', Qt::SkipEmptyParts),
                  (QStringList{"mpeg1video", "160", "120", QString::number(frames)}));
        const QStringList messages = e.dialogs.messages();
        ASSERT_GE(messages.size(), 1);
        EXPECT_EQ(messages[0], w.getPrompt(4));
        // Where the conversion decoded the damage again, it says so in a conversion's words (a movie this short
        // may also be told the rate its video reached).
        for (const QString& note : messages.mid(1))
            EXPECT_TRUE((note.startsWith(w.getErrorMsg(36) + "\n\n") && note.endsWith("kept what could")) ||
                        note.startsWith(w.getErrorMsg(34) + "\n\n"))
                << note.toStdString();
    }
}

// A 12 KB movie of three pictures at one every 100000 seconds: named .avi or .mpg, the tool that meets it
// refuses the rate, and the message says so instead of the disk filling with copies of three pictures.
TEST_F(Extraction, AbsurdPictureRateIsRefusedWithTheToolsReason) {
    QTemporaryDir made;
    ASSERT_EQ(testenv::runProgram(
                  "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=1/100000",
                             "-frames:v", "3", "-c:v", "mjpeg", made.filePath("slow.avi")}),
              0);
    const QByteArray bytes = testenv::readFile(made.filePath("slow.avi"));
    const struct {
        const char* name;
        QString failedStep;
    } cases[] = {{"slow.avi", "Extracting frames (1/3), aviconv:\naviconv: "},
                 {"slow.mpg", "Extracting frames (2/3), mpvdecode:\nmpvdecode: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir src;
        const QString source = src.filePath(c.name);
        ASSERT_TRUE(testenv::writeFile(source, bytes));
        Editor e;
        e.dialogs.msgAnswers = {dlg::Yes, dlg::OK};
        e.extract(source);
        const QString message = e.dialogs.messages().value(1);
        EXPECT_TRUE(message.startsWith(e.w().getErrorMsg(11) + "\n\n" + c.failedStep))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith("picture rate 1/100000 per second is outside 1/10 to 1000"))
            << message.toStdString();
        EXPECT_TRUE(e.leftovers().isEmpty()) << e.leftovers().join(' ').toStdString();
        EXPECT_EQ(QDir(src.path()).entryList(QDir::Files), QStringList{c.name});
        EXPECT_EQ(e.w().frames().count(), 0);
        EXPECT_TRUE(e.w().isEnabled());
    }
}

TEST_F(Extraction, RefusalsBeforeTheWorkChangeNothing) {
    Editor e;
    frmPaint& w = e.w();
    QTemporaryDir src;
    ASSERT_TRUE(testenv::writeFile(e.work("f0.bmp"), "old frame"));
    ASSERT_TRUE(testenv::writeFile(src.filePath("clip"), "no extension"));
    ASSERT_TRUE(QFile::copy(movies().path("clip.avi"), src.filePath("mine.avi")));
    ASSERT_TRUE(testenv::writeFile(src.filePath("mine.mpg"), "the user's own movie"));
    ASSERT_TRUE(QFile::copy(movies().path("sys.mpg"), src.filePath("ok.mpg")));

    struct Case {
        QString source, folder, name;
        int answer;  // to the start question, when it is asked
        QStringList messages;
        dlg::Icon icon;
    };
    const Case cases[] = {
        {src.filePath("missing.mpg"), "/tmp", "out", 0, {w.getErrorMsg(1)}, dlg::Exclamation},
        {src.filePath("ok.mpg"), "", "out", 0, {w.getErrorMsg(2)}, dlg::Exclamation},
        {src.filePath("ok.mpg"), "/tmp", "", 0, {w.getErrorMsg(2)}, dlg::Exclamation},
        {src.filePath("ok.mpg"), "/tmp", "out", dlg::No, {w.getPrompt(4)}, dlg::NoIcon},
        {src.filePath("clip"), "/tmp", "out", dlg::Yes, {w.getPrompt(4), w.getErrorMsg(11)}, dlg::Critical},
        // Old frames: No to the discard question keeps them.
        {src.filePath("ok.mpg"), "/tmp", "out", dlg::Yes, {w.getPrompt(4), w.getPrompt(1)}, dlg::NoIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.messages.join('|')));
        e.dialogs.calls.clear();
        e.dialogs.msgAnswers = {dlg::No};
        if (c.answer) e.dialogs.msgAnswers.push_front(c.answer);
        w.ui().txtSourceFile->setText(c.source);
        w.ui().txtOutput->setText(c.folder);
        w.ui().txtOutputName->setText(c.name);
        w.cmdExtractFrames_Click();
        EXPECT_EQ(e.dialogs.messages(), c.messages);
        if (c.icon != dlg::NoIcon) {
            EXPECT_EQ(e.dialogs.calls.back().style, dlg::OKOnly + c.icon);
        }
        EXPECT_FALSE(w.conversion().isGettingFrames());
        EXPECT_TRUE(w.isEnabled());
        EXPECT_EQ(testenv::readFile(e.work("f0.bmp")), "old frame");
        EXPECT_EQ(testenv::readFile(src.filePath("mine.mpg")), "the user's own movie");
        EXPECT_EQ(w.conversion().stepCounter(), 0);
    }
    EXPECT_EQ(e.dialogs.unexpected, 0);
}

// A source that is no movie file (a FIFO, a device, a folder) is refused at once, before anything is asked
// or copied, as no source at all; one whose copy cannot be written (here past the file-size limit the
// program runs with) is refused at once too, saying so and naming the work folder.
TEST_F(Extraction, ASourceThatIsNotAFileIsRefusedAtOnce) {
    Editor e;
    frmPaint& w = e.w();
    QTemporaryDir src;
    for (const char* name : {"odd.mpg", "odd.avi"}) {
        for (const testenv::NotAFile kind : testenv::kNotAFile) {
            const bool huge = kind == testenv::NotAFile::Huge;
            if (huge && QByteArray(name).endsWith("avi")) continue;  // converted first, to a size not known
            SCOPED_TRACE(std::string(name) + " as " + testenv::toString(kind));
            ASSERT_TRUE(testenv::writeFile(e.work("f0.bmp"), "old frame"));
            ASSERT_TRUE(testenv::makeNotAFile(src.filePath(name), kind));
            e.dialogs.calls.clear();
            e.dialogs.msgAnswers = {dlg::Yes, dlg::Yes};
            {
                const testenv::FileSizeLimit fullDisk(16 << 20);
                e.extract(src.filePath(name));
            }
            // The disk has room for it: the file-size limit is what it does not fit.
            const QString expected =
                huge ? w.getErrorMsg(kErrorOverFileSizeLimit) + "\n\n" + QDir::toNativeSeparators(e.work())
                     : w.getErrorMsg(1);
            EXPECT_EQ(e.dialogs.messages(), QStringList{expected});
            EXPECT_EQ(e.dialogs.calls.back().style, dlg::OKOnly + dlg::Exclamation);
            EXPECT_EQ(testenv::readFile(e.work("f0.bmp")), "old frame");
            EXPECT_EQ(QDir(e.work()).entryList({"*.mpg*", "*.part"}, QDir::Files), QStringList());
            EXPECT_FALSE(w.conversion().isGettingFrames());
            EXPECT_TRUE(w.isEnabled());
            EXPECT_EQ(w.conversion().stepCounter(), 0);
        }
    }
}

// A movie whose copy cannot fit is refused for the cause that holds: the free space of the work folder's
// disk, or the file-size limit the program runs with while that disk has plenty.
TEST_F(Extraction, AMovieThatCannotFitIsRefusedForTheCauseThatHolds) {
    QTemporaryDir src;
    const QString movie = src.filePath("big.mpg");
    const struct {
        const char* name;
        qint64 bytesPastFreeSpace;  // the movie's size beyond the disk's free space; below 0: under it
        qint64 fileSizeLimit;       // 0: none
        int message;
    } cases[] = {
        {"larger than the disk's free space", qint64(1) << 30, 0, 13},
        {"over the file-size limit", -(qint64(1) << 30), 16 << 20, kErrorOverFileSizeLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        const qint64 free = QStorageInfo(e.work()).bytesAvailable();
        ASSERT_GT(free + c.bytesPastFreeSpace, qint64(16 << 20))
            << "too little room to tell the causes apart";
        QFile sparse(movie);
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(free + c.bytesPastFreeSpace));
        sparse.close();
        {
            std::optional<testenv::FileSizeLimit> limit;
            if (c.fileSizeLimit > 0) limit.emplace(c.fileSizeLimit);
            e.extract(movie);
        }
        EXPECT_EQ(e.dialogs.messages(),
                  QStringList{e.w().getErrorMsg(c.message) + "\n\n" + QDir::toNativeSeparators(e.work())});
        EXPECT_EQ(e.dialogs.calls.back().style, dlg::OKOnly + dlg::Exclamation);
        EXPECT_EQ(QDir(e.work()).entryList({"*.mpg*", "*.part"}, QDir::Files), QStringList());
        EXPECT_FALSE(e.w().conversion().isGettingFrames());
        EXPECT_TRUE(e.w().isEnabled());
        ASSERT_TRUE(QFile::remove(movie));
    }
}

// A movie that fits is not refused by the room check: the same movie is extracted under a limit it fits.
TEST_F(Extraction, AMovieThatFitsTheDiskIsTaken) {
    Editor e;
    {
        const testenv::FileSizeLimit roomy(64 << 20);
        e.extract(movies().path("sys.mpg"));
    }
    expectFinishedWell(e);
}

TEST_F(Extraction, ASecondExtractionDiscardsTheEarlierFramesOnYes) {
    QTemporaryDir src;
    ASSERT_TRUE(QFile::copy(movies().path("sys.mpg"), src.filePath("a.mpg")));
    ASSERT_TRUE(QFile::copy(movies().path("ps2.mpg"), src.filePath("b.mpg")));
    Editor e;
    e.extract(src.filePath("a.mpg"));
    ASSERT_TRUE(e.w().conversion().framesReady());
    e.w().SetEdit(true);
    // The user works on frame 3 of the first movie.
    const QPointF third = strip::thumbRect(QImage(e.w().frameFile(0)).size(), 3).center();
    e.w().SelectFrameAt(1, 0, third.x(), third.y());
    ASSERT_EQ(e.w().frames().current(), 3);
    e.dialogs.calls.clear();
    e.dialogs.msgAnswers = {dlg::Yes, dlg::Yes};
    e.w().ui().txtSourceFile->setText(src.filePath("b.mpg"));
    e.w().cmdExtractFrames_Click();
    EXPECT_EQ(e.dialogs.messages(), QStringList({e.w().getPrompt(4), e.w().getPrompt(1)}));
    EXPECT_EQ(e.w().frames().count(), probeFrameCount(src.filePath("b.mpg")));
    EXPECT_EQ(QImage(e.w().frameFile(0)).size(), QSize(176, 143));
    EXPECT_TRUE(e.w().frames().edited());
    // The canvas shows frame 0 of the new movie, and its caption says so.
    EXPECT_EQ(e.w().frames().current(), 0);
    EXPECT_EQ(e.w().ui().fraFrameEdittor->title(),
              e.w().getInterfaceStr(29) + " - " + e.w().getInterfaceStr(30) + " 0");
}

// A work folder where no file can be made is named before anything is asked, and nothing is touched.
TEST_F(Extraction, AWorkFolderThatCannotBeWrittenIsNamed) {
    QTemporaryDir src;
    ASSERT_TRUE(QFile::copy(movies().path("sys.mpg"), src.filePath("a.mpg")));
    enum class Breakage { FileInItsPlace, LinkToAGoneFolder, NoWriteRights };
    const struct {
        const char* name;
        Breakage breakage;
    } cases[] = {{"a file in its place", Breakage::FileInItsPlace},
                 {"a link to a folder that is gone", Breakage::LinkToAGoneFolder},
                 {"no right to write", Breakage::NoWriteRights}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights do not bind root.
        if (c.breakage == Breakage::NoWriteRights && geteuid() == 0) continue;
        Editor e;
        const QString work = e.work();
        switch (c.breakage) {
            case Breakage::FileInItsPlace:
                ASSERT_TRUE(QDir(work).removeRecursively());
                ASSERT_TRUE(testenv::writeFile(work, "not a folder"));
                break;
            case Breakage::LinkToAGoneFolder:
                ASSERT_TRUE(QDir(work).removeRecursively());
                ASSERT_TRUE(QFile::link(src.filePath("gone"), work));
                break;
            case Breakage::NoWriteRights:
                ASSERT_TRUE(QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                break;
        }
        e.extract(src.filePath("a.mpg"));
        EXPECT_EQ(e.dialogs.messages(),
                  QStringList(e.w().getErrorMsg(30) + "\n\n" + QDir::toNativeSeparators(work)));
        EXPECT_EQ(e.dialogs.calls.back().style, dlg::OKOnly + dlg::Critical);
        EXPECT_FALSE(e.w().conversion().isGettingFrames());
        EXPECT_TRUE(e.w().isEnabled());
        EXPECT_FALSE(e.w().conversion().framesReady());
        EXPECT_EQ(digest(src.filePath("a.mpg")), digest(movies().path("sys.mpg")));
        if (c.breakage == Breakage::FileInItsPlace) {
            EXPECT_EQ(testenv::readFile(work), "not a folder");
        }
        QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}
