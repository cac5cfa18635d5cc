// The Convert button end to end with the real tools: both video paths, with and without sound, a typed
// source, the refusals, the replace question, Cancel during each tool run, and awkward path names.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "../workspace/window_fixture.h"
#include "moviedit/convert/SettingsRules.h"
#include "moviedit/convert/VideoStreamRate.h"
#include "moviedit/convert/frmConverting.h"
#include "moviedit/workspace/LightTab.h"
#include "platform/mediaplayer.h"

namespace {

constexpr int kEditedFrame = 5;

QJsonObject probe(const QString& path, bool countFrames = false) {
    QStringList args{"-v", "error", "-print_format", "json", "-show_streams", "-show_format"};
    if (countFrames) args << "-count_frames";
    QByteArray out;
    testenv::runProgram("ffprobe", args << path, QString(), &out);
    return QJsonDocument::fromJson(out).object();
}

QJsonObject stream(const QJsonObject& info, const QString& type) {
    for (const auto& s : info["streams"].toArray())
        if (s.toObject()["codec_type"].toString() == type) return s.toObject();
    return {};
}

double rateOf(const QJsonObject& video) {
    const QStringList p = video["r_frame_rate"].toString().split('/');
    return p.size() == 2 && p[1].toDouble() > 0 ? p[0].toDouble() / p[1].toDouble() : 0;
}

// Bytes of the video stream's packets, for the bit rate actually spent.
qint64 videoBytes(const QString& path) {
    QByteArray out;
    testenv::runProgram(
        "ffprobe",
        {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size", "-of", "csv=p=0", path},
        QString(), &out);
    qint64 sum = 0;
    for (const QByteArray& line : out.split('\n')) sum += line.trimmed().toLongLong();
    return sum;
}

// Mean grey level of frames first..first+count-1 of a movie.
QList<double> frameMeans(const QString& movie, int first, int count, int width, int height) {
    QByteArray out;
    testenv::runProgram("ffmpeg",
                        {"-v", "error", "-i", movie, "-vf",
                         QString("select='between(n,%1,%2)'").arg(first).arg(first + count - 1), "-vsync",
                         "0", "-f", "rawvideo", "-pix_fmt", "gray", "-"},
                        QString(), &out);
    QList<double> means;
    const int plane = width * height;
    for (int k = 0; k < count && (k + 1) * plane <= out.size(); ++k) {
        double sum = 0;
        for (int i = 0; i < plane; ++i) sum += uint8_t(out[k * plane + i]);
        means << sum / plane;
    }
    return means;
}

QString q(const QString& s) {
    return paths::shellQuote(s);
}

struct Source {
    double seconds;
    bool sound;
    QString size = "96x72";
    QString busy = QString();  // an ffmpeg filter source for the pictures instead of the plain test pattern
};

// A main window over a fresh application folder, a source movie made by ffmpeg and the frames an
// extraction leaves (one of them then painted white, as an edit saved into the store would).
class Rebuild : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testenv::haveProgram("ffmpeg") || !testenv::haveProgram("ffprobe"))
            GTEST_SKIP() << "ffmpeg and ffprobe make and check the movies";
    }

    QString sourceDir() const { return m_files.path() + "/" + m_sourceFolder; }
    QString outDir() const { return m_files.path() + "/" + m_outFolder; }
    QString target() const { return outDir() + "/" + m_name + ".mpg"; }

    frmPaint& start(const Source& s) {
        EXPECT_TRUE(QDir().mkpath(sourceDir()) && QDir().mkpath(outDir()));
        m_source = sourceDir() + "/" + m_sourceName;
        QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                         s.busy.isEmpty() ? "testsrc=size=" + s.size + ":rate=25" : s.busy};
        if (s.sound)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "sine=frequency=440:sample_rate=44100";
        // A busy source keeps its detail: a fixed fine quantiser instead of a rate that would smooth it.
        args << "-t" << QString::number(s.seconds) << "-c:v"
             << "mpeg1video" << (s.busy.isEmpty() ? "-b:v" : "-q:v") << (s.busy.isEmpty() ? "800k" : "2");
        if (s.sound)
            args << "-c:a"
                 << "mp2"
                 << "-b:a"
                 << "128k";
        args << "-f"
             << "mpeg" << m_source;
        EXPECT_EQ(testenv::runProgram("ffmpeg", args), 0);
        const QJsonObject sourceInfo = probe(m_source, true), v = stream(sourceInfo, "video");
        m_sourceAudioFrames = stream(sourceInfo, "audio")["nb_read_frames"].toString().toInt();
        m_sourceFrames = v["nb_read_frames"].toString().toInt();
        m_sourceRate = rateOf(v);

        frmPaint& w = f.open();
        extractFrames();
        w.frames().newSequence(m_frames);
        w.ui().txtSourceFile->setText(m_source);
        w.conversion().setSourceKind("open");
        w.ui().txtOutput->setText(outDir());
        w.ui().txtOutputName->setText(m_name);
        setSettings(96, 72, 300, 64);
        return w;
    }

    void setSettings(int width, int height, int videoKbps, int audioKbps) {
        m_width = width;
        m_height = height;
        m_videoKbps = videoKbps;
        m_audioKbps = audioKbps;
        f.window->ui().cmbOutputWidth->setEditText(QString::number(width));
        f.window->ui().cmbOutputHeight->setEditText(QString::number(height));
        f.window->ui().cmbVideoRate->setEditText(QString::number(videoKbps));
        f.window->ui().cmbAudioRate->setEditText(QString::number(audioKbps));
    }

    // What an extraction leaves: the source copy, the frames as BMP files; then frame 5 is edited.
    void extractFrames() {
        const QString work = f.app.path("tmp");
        for (const QString& name : QDir(work).entryList({"f*.bmp", "f*.tga", "vfsrc.mpg"}, QDir::Files))
            ASSERT_TRUE(QFile::remove(work + "/" + name));
        ASSERT_TRUE(QFile::copy(m_source, work + "/vfsrc.mpg"));
        QByteArray out;
        ASSERT_EQ(
            testenv::runProgram("/bin/sh",
                                {"-c", q(f.app.path("convkit/mpvdecode")) + " -b vfsrc.mpg -f -o2 'f%d' && " +
                                           q(f.app.path("tmp/imgconvert")) + " -Q -w 'f*.tga'"},
                                work, &out),
            0)
            << out.toStdString();
        m_frames = 0;
        while (QFile::exists(work + QString("/f%1.bmp").arg(m_frames))) ++m_frames;
        QImage frame(f.workFile("f0.bmp"));
        frame.fill(Qt::white);
        ASSERT_TRUE(frame.save(f.workFile(QString("f%1.bmp").arg(kEditedFrame)), "BMP"));
    }

    // Runs the conversion answering Yes to every question.
    void convert(int yesAnswers = 1) {
        for (int i = 0; i < yesAnswers; ++i) f.dialogs.msgAnswers.push_back(dlg::Yes);
        QTest::mouseClick(f.window->ui().cmdConvert, Qt::LeftButton);
    }

    // The target is a finished movie of the chosen size and rates with the source's frames and length;
    // the edited frame shows exactly when the video came from the frames.
    void expectMovie(bool sound, bool fromFrames) {
        expectMovieFile(sound);
        if (::testing::Test::HasFatalFailure()) return;
        const QList<double> means = frameMeans(target(), kEditedFrame - 1, 3, m_width, m_height);
        ASSERT_EQ(means.size(), 3);
        EXPECT_LT(means[0], 200);
        EXPECT_LT(means[2], 200);
        if (fromFrames)
            EXPECT_GT(means[1], 230) << "the edited frame is missing";
        else
            EXPECT_LT(means[1], 200) << "an unedited rebuild reads no frame files";
        EXPECT_EQ(f.window->ui().outputMediaPlayer->fileName(), paths::resolve(target()));
        EXPECT_EQ(f.window->ui().fraOutputMediaPlayer->title(), "Output - " + m_name + ".mpg");
        expectWindowBack();
    }

    // The target is an MPEG-1 movie of the chosen size with the source's pictures, rate and sound.
    void expectMovieFile(bool sound) {
        ASSERT_TRUE(QFile::exists(target())) << f.dialogs.messages().join("\n").toStdString();
        const QJsonObject info = probe(target(), true);
        EXPECT_EQ(info["format"].toObject()["format_name"].toString(), "mpeg");
        const QJsonObject v = stream(info, "video"), a = stream(info, "audio");
        EXPECT_EQ(v["codec_name"].toString(), "mpeg1video");
        EXPECT_EQ(v["width"].toInt(), m_width);
        EXPECT_EQ(v["height"].toInt(), m_height);
        const int frames = v["nb_read_frames"].toString().toInt();
        EXPECT_EQ(frames, m_sourceFrames);
        EXPECT_NEAR(rateOf(v), m_sourceRate, 1e-6);
        // Same frames at the same rate: the same length, which ffprobe reads from the time stamp of the
        // picture shown last.
        EXPECT_NEAR(v["duration"].toString().toDouble(), frames / rateOf(v), 0.001);
        EXPECT_EQ(!a.isEmpty(), sound);
        if (sound) {
            EXPECT_EQ(a["codec_name"].toString(), "mp2");
            EXPECT_EQ(a["bit_rate"].toString().toInt(), m_audioKbps * 1000);
            // Layer II frames hold 1152 samples at both ends: the sound keeps its length to within one.
            EXPECT_NEAR(a["nb_read_frames"].toString().toInt(), m_sourceAudioFrames, 1);
        }
    }

    void expectWindowBack() {
        EXPECT_TRUE(f.window->isEnabled());
        EXPECT_EQ(f.window->conversion().stepCounter(), 0);
        EXPECT_EQ(f.window->windowTitle(), f.window->getInterfaceStr(23));
        EXPECT_FALSE(f.window->conversion().progressForm() &&
                     f.window->conversion().progressForm()->isVisible());
    }

    // None of the intermediate files a failed or cancelled conversion removes.
    void expectCleanedUp() {
        for (const char* pattern :
             {"*.m1v", "*.txt", "*.y", "*.u", "*.v", "*.mp2", "*.out", "output.mpg", "*.dec"})
            EXPECT_TRUE(paths::matchingFiles(f.app.path("tmp"), pattern).isEmpty()) << pattern;
        for (const QString& dir : {f.app.path("tmp"), f.window->services().paths.toolsWorkDir()})
            EXPECT_TRUE(paths::matchingFiles(dir, "*.part").isEmpty())
                << "unfinished output in " << dir.toStdString();
        EXPECT_TRUE(QFile::exists(f.workFile("vfsrc.mpg")));
        EXPECT_TRUE(f.window->ui().outputMediaPlayer->fileName().isEmpty());
        EXPECT_EQ(f.window->ui().fraOutputMediaPlayer->title(), "Output");
        expectWindowBack();
    }

    WindowFixture f;
    QTemporaryDir m_files;
    QString m_sourceFolder = "src";
    QString m_sourceName = "clip.mpg";
    QString m_outFolder = "out";
    QString m_name = "movie";
    QString m_source;
    int m_frames = 0;
    int m_sourceFrames = 0;
    int m_sourceAudioFrames = 0;
    double m_sourceRate = 0;
    int m_width = 0, m_height = 0, m_videoKbps = 0, m_audioKbps = 0;
};

// ---- finished movies ----

TEST_F(Rebuild, UneditedOpenedSourceKeepsItsSoundAndIgnoresTheFrames) {
    start({1, true});
    convert();
    expectMovie(true, false);
    EXPECT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].text, f.window->getPrompt(4));
    EXPECT_EQ(f.window->ui().LightTab1->ActiveTab(), 1);
    EXPECT_FALSE(f.window->frames().edited());
    for (const char* kept : {"vfsrc.m1v", "vfsrc.txt", "output.m1v", "vfsrc.mp2", "output.mp2", "output.mpg"})
        EXPECT_TRUE(QFile::exists(f.workFile(kept))) << kept;
    EXPECT_FALSE(QFile::exists(f.app.path("convkit/temp.dec")));
}

TEST_F(Rebuild, EditedSourceWithoutSoundInAwkwardPathsRunsNothingFromTheNames) {
    m_sourceFolder = "src 'q' $(touch pwned) \xc3\xa9t\xc3\xa9";
    m_sourceName = "a \"b\" `touch pwned`.mpg";
    m_outFolder = "out $(touch pwned) 'x' \xc3\xbc";
    m_name = "f\xc3\xbc r \"$(touch pwned)\" 'n'";
    frmPaint& w = start({1.2, false});
    w.SetEdit(true);
    setSettings(80, 64, 200, 128);
    convert();
    expectMovie(false, true);
    for (const QString& dir :
         {f.app.path("tmp"), f.app.path("convkit"), QDir::currentPath(), sourceDir(), outDir()})
        EXPECT_FALSE(QFile::exists(dir + "/pwned")) << dir.toStdString();
}

// A source box that was never left after typing, and so holds no accepted source, still gives a movie:
// from the frames, as nothing says the work copy is that source's.
TEST_F(Rebuild, SourceNeverAcceptedIsRebuiltFromTheFramesWithoutSound) {
    frmPaint& w = start({1, true});
    w.conversion().setSourceKind(QString());
    convert();
    expectMovie(false, true);
    EXPECT_TRUE(w.frames().edited());
    EXPECT_EQ(w.conversion().workBaseName(), "nothing");
}

// The output frame's caption names the movie it plays, and only while it plays one, in the language the
// window started in; a new extraction empties the player and its caption, and the movie made before stays.
TEST_F(Rebuild, ANewExtractionLeavesNoOutputLabelOverTheEmptyPlayer) {
    const struct {
        const char* code;
        const char* caption;
    } cases[] = {{"", "Output"}, {"ger", "Ausgabe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        f.window.reset();
        f.dialogs = {};
        f.setLanguage(c.code);
        QFile::remove(target());
        frmPaint& w = start({0.6, true, "90x66"});
        ASSERT_EQ(w.ui().fraOutputMediaPlayer->title(), c.caption);
        convert();
        ASSERT_EQ(w.ui().fraOutputMediaPlayer->title(), QString(c.caption) + " - " + m_name + ".mpg");
        ASSERT_FALSE(w.ui().fraOutputMediaPlayer->toolTip().isEmpty());
        f.dialogs = {};
        f.dialogs.msgAnswers = {dlg::Yes, dlg::Yes};  // the long operation; the earlier frames go
        w.cmdExtractFrames_Click();
        ASSERT_GT(w.frames().count(), 0) << f.dialogs.messages().join("\n").toStdString();
        EXPECT_TRUE(w.ui().outputMediaPlayer->fileName().isEmpty());
        EXPECT_EQ(w.ui().fraOutputMediaPlayer->title(), c.caption);
        EXPECT_TRUE(w.ui().fraOutputMediaPlayer->toolTip().isEmpty());
        EXPECT_TRUE(QFile::exists(target()));
    }
}

// A source damaged further on converts as far as it decodes: the movie is made, and the note says so in a
// conversion's words, with the decoder's own below, not in the words told after an extraction.
TEST_F(Rebuild, ADamagedSourceConvertsAsFarAsItDecodesAndTheNoteSaysSo) {
    start({2, false, "176x144"});
    QByteArray scratched = testenv::readFile(m_source);
    for (int i = scratched.size() / 3; i < scratched.size(); i += 200)
        scratched[i] = char(scratched[i] ^ 0x5a);
    ASSERT_TRUE(testenv::writeFile(m_source, scratched));
    convert();
    ASSERT_TRUE(QFile::exists(target())) << f.dialogs.messages().join('|').toStdString();
    const QStringList messages = f.dialogs.messages();
    ASSERT_GE(messages.size(), 2) << messages.join('|').toStdString();
    EXPECT_EQ(messages[0], f.window->getPrompt(4));
    const QString converted = f.window->getErrorMsg(36);
    EXPECT_NE(converted, f.window->getErrorMsg(33));
    EXPECT_TRUE(messages[1].startsWith(converted + "\n\nConverting movie (") &&
                messages[1].endsWith("kept what could"))
        << messages[1].toStdString();
    EXPECT_EQ(f.dialogs.calls[1].style, dlg::OKOnly + dlg::Exclamation);
    expectWindowBack();
}

TEST_F(Rebuild, TenSecondsKeepRateLengthAndTheChosenVideoBitRate) {
    start({10, true, "320x240"});
    setSettings(320, 240, 600, 128);
    convert();
    expectMovie(true, false);
    const double seconds = m_sourceFrames / m_sourceRate;
    EXPECT_NEAR(videoBytes(target()) * 8.0 / seconds / 1000.0, m_videoKbps, m_videoKbps * 0.15);
}

// Movies of a few pictures are converted and played to their end in the output player; the program
// lives on (a player that cannot take them takes the whole test binary down).
TEST_F(Rebuild, MoviesOfOneTwoAndThreePicturesAreConvertedAndPlayed) {
    const struct {
        const char* label;
        double seconds;
        bool sound;
        const char* size;
    } cases[] = {{"one picture", 0.04, false, "96x72"},
                 {"one picture with sound", 0.04, true, "80x60"},
                 {"two pictures", 0.08, true, "96x72"},
                 {"three pictures", 0.12, false, "98x54"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        f.window.reset();
        f.dialogs = {};
        frmPaint& w = start({c.seconds, c.sound, c.size});
        ASSERT_EQ(m_sourceFrames, qRound(c.seconds * 25));
        convert(QFile::exists(target()) ? 2 : 1);
        expectMovieFile(c.sound);
        QMediaPlayer* player = w.ui().outputMediaPlayer->player();
        EXPECT_TRUE(w.ui().outputMediaPlayer->isPlaying() ||
                    player->mediaStatus() == QMediaPlayer::EndOfMedia);
        QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::EndOfMedia, 60000);
        EXPECT_NE(player->error(), QMediaPlayer::FormatError) << player->errorString().toStdString();
        // The player lets go of the movie: a second conversion may replace it.
        w.ui().outputMediaPlayer->setFileName(QString());
    }
}

// A calm movie: a still picture like a photograph (soft colour gradients over a blurred fractal's edge,
// with a fine grain that stays put) panned slowly across the frame. Every source of it is drawn the same
// way at every run, so the rates a test reads off it are the same too.
const char kCalmMovie[] =
    "mandelbrot=size=640x480:rate=25:start_scale=0.05:end_scale=0.05:start_x=-0.7436:start_y=-0.1318:"
    "maxiter=300,format=yuv420p,gblur=sigma=1[m];"
    "color=size=640x480:rate=25,format=gbrp,geq=r='128+90*sin(X/150)*cos(Y/110)':"
    "g='128+80*cos(X/90+Y/200)':b='128+70*sin((X+Y)/170)',format=yuv420p[g];"
    "[g][m]blend=all_mode=softlight,noise=c0s=4:c0f=u,crop=352:288:x='t*9':y='t*6'[out0]";

// The rate a finished movie's video reached, as ffprobe counts its packets.
double reachedKbps(const QString& movie, int pictures, double picturesPerSecond) {
    return videoBytes(movie) * 8.0 / (pictures / picturesPerSecond) / 1000.0;
}

// Every listed video rate at every listed size, on the calm movie: each is taken and the movie made. From
// 100 kbit/s on, the movie's video keeps the rate to within 15 %, without a word; below, where what every
// picture costs whatever the rate can take more (about 12 kbit/s at 80x80, 60 at 352x288), it does so or
// the end of the conversion tells the rate reached.
struct SizeCase {
    int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class RebuildRate : public Rebuild, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RebuildRate, EveryListedRateIsTakenAndHeldOrTheRateReachedIsTold) {
    const SizeCase& c = GetParam();
    ASSERT_TRUE(settings::outputWidths().contains(QString::number(c.width)));
    ASSERT_TRUE(settings::outputHeights().contains(QString::number(c.height)));
    start({10, false, QString(), kCalmMovie});
    for (const QString& rate : settings::videoRates()) {
        SCOPED_TRACE(rate.toStdString() + " kbps");
        f.dialogs = {};
        QFile::remove(target());
        setSettings(c.width, c.height, rate.toInt(), 64);
        convert();
        expectMovieFile(false);
        const double reached = reachedKbps(target(), m_sourceFrames, m_sourceRate);
        const bool held = reached <= rate.toDouble() * 1.15;
        if (rate.toInt() >= 100) {
            EXPECT_TRUE(held) << reached;
        }
        const QStringList messages = f.dialogs.messages();
        if (held) {
            EXPECT_EQ(messages, QStringList{f.window->getPrompt(4)}) << messages.join('|').toStdString();
        } else {
            EXPECT_EQ(messages.value(1).toStdString(),
                      (f.window->getErrorMsg(34) + QString("\n\n%1 kbps").arg(std::lround(reached))).toStdString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ListedSizes, RebuildRate,
    ::testing::Values(SizeCase{80, 80}, SizeCase{160, 120}, SizeCase{240, 180}, SizeCase{320, 240},
                      SizeCase{352, 288}),
    [](const auto& info) {
        return QString("%1x%2").arg(info.param.width).arg(info.param.height).toStdString();
    });

// Movies the encoder cannot hold to a low rate, because they have few pictures or are very busy: the
// movie is made and kept, and the end of the conversion says which rate its video reached.
struct OvershootCase {
    const char* label;
    const char* pattern;  // ffmpeg filter source
    double seconds;
    int width, height, kbps;
};

void PrintTo(const OvershootCase& c, std::ostream* os) {
    *os << c.label;
}

class RebuildOvershoot : public Rebuild, public ::testing::WithParamInterface<OvershootCase> {};

TEST_P(RebuildOvershoot, IsKeptAndTheRateReachedIsTold) {
    const OvershootCase& c = GetParam();
    start({c.seconds, false, QString(), c.pattern});
    setSettings(c.width, c.height, c.kbps, 64);
    convert();
    expectMovieFile(false);
    expectWindowBack();
    const double reached = reachedKbps(target(), m_sourceFrames, m_sourceRate);
    EXPECT_GT(reached, c.kbps * 1.15);
    const QStringList messages = f.dialogs.messages();
    ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
    EXPECT_EQ(messages[0], f.window->getPrompt(4));
    const QString note = f.window->getErrorMsg(34) + "\n\n";
    ASSERT_TRUE(messages[1].startsWith(note) && messages[1].endsWith(" kbps")) << messages[1].toStdString();
    EXPECT_NEAR(messages[1].mid(note.size()).chopped(5).toDouble(), reached, reached * 0.02 + 1);
    EXPECT_EQ(f.dialogs.calls.back().style, dlg::OKOnly + dlg::Information);
    EXPECT_EQ(f.window->ui().outputMediaPlayer->fileName(), paths::resolve(target()));
}

INSTANTIATE_TEST_SUITE_P(
    ShortOrBusy, RebuildOvershoot,
    ::testing::Values(OvershootCase{"sixteenPictures", kCalmMovie, 0.64, 160, 120, 30},
                      OvershootCase{"threePictures", kCalmMovie, 0.12, 80, 80, 10},
                      OvershootCase{"heavyNoise", "testsrc2=size=320x240:rate=25,noise=alls=30:allf=t+u", 10,
                                    320, 240, 100}),
    [](const auto& info) { return std::string(info.param.label); });

// The rate reached, measured on a movie's video stream: the bytes of its video packets, as ffprobe counts
// them, over its pictures at the rate of its sequence header, whatever that rate and whether the packets
// are MPEG-1's or MPEG-2's; start codes split between packets or between the blocks the file is read in
// are found all the same. What holds no such stream, or is not a file, measures nothing, at once.
QByteArray packet(unsigned char id, const QByteArray& data) {
    const QByteArray body = QByteArray(1, '\x0f') + data;  // MPEG-1: no time stamps
    return QByteArray("\0\0\1", 3) + char(id) + char(body.size() >> 8) + char(body.size() & 0xff) + body;
}

TEST(VideoStreamRate, IsTheVideoPacketsSizeOverTheMoviesLength) {
    if (!testenv::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg makes the movies";
    QTemporaryDir dir;
    const struct {
        const char* rate;
        double perSecond;
        int pictures;
        const char* size;
        const char* format;
    } made[] = {{"24000/1001", 24000.0 / 1001, 7, "90x66", "mpeg"},
                {"25", 25, 40, "352x288", "mpeg"},
                {"60", 60, 1, "16x16", "mpeg"},
                {"30", 30, 90, "720x576", "vob"}};
    for (const auto& m : made) {
        SCOPED_TRACE(m.rate);
        const QString path = dir.filePath("v.mpg");
        const QString pictures = QString("testsrc2=size=%1:rate=%2").arg(m.size, m.rate);
        const QStringList args = QString("-v error -y -f lavfi -i %1 -f lavfi -i sine -frames:v %2 -c:v mpeg1video "
                                         "-q:v 1 -c:a mp2 -f %3")
                                     .arg(pictures).arg(m.pictures).arg(m.format).split(' ');
        ASSERT_EQ(testenv::runProgram("ffmpeg", args + QStringList{path}), 0);
        const std::optional<streamrate::VideoStream> v = streamrate::measureMovie(path);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->bytes, videoBytes(path));
        EXPECT_EQ(v->pictures, m.pictures);
        EXPECT_DOUBLE_EQ(v->picturesPerSecond, m.perSecond);
        EXPECT_DOUBLE_EQ(v->kbps(), videoBytes(path) * 8.0 / (m.pictures / m.perSecond) / 1000);
    }

    const QByteArray pack("\0\0\1\xba\x21\0\1\0\1\x80\x1b\x83", 12);
    const QByteArray header("\0\0\1\xB3\x05\x80\x40\x25\xff\xff\xe0\x18", 12);  // 88x64 at 30 a second
    const QByteArray picture("\0\0\1\0\0\x0f\xff\xf8", 8);
    const QByteArray stream = header + picture + picture;
    // The video cut in two packets at each byte of its second picture's start code, with a sound packet
    // between them that holds a picture's start code of its own.
    for (int split = header.size() + picture.size(); split <= header.size() + picture.size() + 4; ++split) {
        const QByteArray movie = pack + packet(0xe0, stream.left(split)) + packet(0xc0, picture) +
                                 packet(0xe0, stream.mid(split)) + QByteArray("\0\0\1\xb9", 4);
        ASSERT_TRUE(testenv::writeFile(dir.filePath("s.mpg"), movie));
        const std::optional<streamrate::VideoStream> v = streamrate::measureMovie(dir.filePath("s.mpg"));
        ASSERT_TRUE(v) << split;
        EXPECT_EQ(v->pictures, 2) << split;
        EXPECT_EQ(v->bytes, stream.size());
        EXPECT_DOUBLE_EQ(v->picturesPerSecond, 30);
    }
    // A start code across the blocks of a megabyte the file is read in, at each of its bytes.
    for (int shift = 0; shift < 8; ++shift) {
        const QByteArray filler = packet(0xbe, QByteArray((1 << 20) - pack.size() - 7 - 6 - shift, '\xff'));
        const QByteArray movie = pack + filler + packet(0xe0, stream);
        ASSERT_TRUE(testenv::writeFile(dir.filePath("b.mpg"), movie));
        const std::optional<streamrate::VideoStream> v = streamrate::measureMovie(dir.filePath("b.mpg"));
        ASSERT_TRUE(v) << shift;
        EXPECT_EQ(v->pictures, 2) << shift;
        EXPECT_EQ(v->bytes, stream.size()) << shift;
    }

    const struct {
        const char* label;
        QByteArray bytes;
    } none[] = {{"empty", QByteArray()},
                {"text", "not a movie"},
                {"a video stream without packets", stream},
                {"pictures without a header", pack + packet(0xe0, picture + picture)},
                {"a header without pictures", pack + packet(0xe0, header)},
                {"a header naming no picture rate",
                 pack + packet(0xe0, QByteArray(header).replace(7, 1, "\x20") + picture)},
                {"only sound", pack + packet(0xc0, stream)},
                {"cut inside its only packet", (pack + packet(0xe0, stream)).chopped(3)}};
    for (const auto& n : none) {
        SCOPED_TRACE(n.label);
        ASSERT_TRUE(testenv::writeFile(dir.filePath("n.mpg"), n.bytes));
        EXPECT_FALSE(streamrate::measureMovie(dir.filePath("n.mpg")));
    }
    // (A 3 GB file of zeros is a regular file: it is read to its end like any long movie.)
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        if (kind == testenv::NotAFile::Huge) continue;
        SCOPED_TRACE(testenv::toString(kind));
        const QString path = dir.filePath("odd.mpg");
        ASSERT_TRUE(testenv::makeNotAFile(path, kind));
        EXPECT_FALSE(streamrate::measureMovie(path));
        QFile::remove(path);
        QDir(path).removeRecursively();
    }
}

// The movie made is measured off the window thread, as the last step of the conversion: a long movie is
// read while the window goes on handling its events, and a Cancel in the progress window or a close of the
// main window stops the reading (the window stays open, as while a tool runs). The movie here is two
// pictures and then half a gigabyte of nothing, which a reading that is not stopped goes through to its end
// and then measures.
TEST(VideoStreamRate, ALongMovieIsMeasuredWhileTheWindowHandlesEventsThatStopIt) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("long.mpg");
    const QByteArray pack("\0\0\1\xba\x21\0\1\0\1\x80\x1b\x83", 12);
    const QByteArray header("\0\0\1\xB3\x05\x80\x40\x25\xff\xff\xe0\x18", 12);
    const QByteArray picture("\0\0\1\0\0\x0f\xff\xf8", 8);
    ASSERT_TRUE(testenv::writeFile(movie, pack + packet(0xe0, header + picture + picture)));
    ASSERT_TRUE(QFile::resize(movie, qint64(1) << 29));

    WindowFixture f;
    frmPaint& w = f.open();
    w.show();
    const struct {
        const char* name;
        std::function<void()> stop;
        bool stopped;
        bool progressShown;  // afterwards
    } cases[] = {
        {"nothing stops it", [] {}, false, true},
        {"Cancel in the progress window",
         [&w] { QTest::mouseClick(w.conversion().progressForm()->ui().cmdCCancel, Qt::LeftButton); }, true,
         false},
        {"closing the main window", [&w] { EXPECT_FALSE(w.close()); }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.showProgressWindow();
        bool handled = false;
        QTimer::singleShot(0, &w, [&] {
            handled = true;
            EXPECT_TRUE(w.conversion().measuring());
            c.stop();
        });
        const std::optional<streamrate::VideoStream> v = w.conversion().measureMovie(movie);
        EXPECT_TRUE(handled) << "the window handled no event while the movie was read";
        EXPECT_FALSE(w.conversion().measuring());
        EXPECT_EQ(v.has_value(), !c.stopped);
        if (v) {
            EXPECT_EQ(v->pictures, 2);
        }
        EXPECT_EQ(w.conversion().progressForm() && w.conversion().progressForm()->isVisible(),
                  c.progressShown);
        w.conversion().closeProgressWindow();
    }
}

// Values from the boxes, presets or video.ini reach the tools as whole numbers within the tools' ranges;
// anything else is refused, naming the box and its range, before a question is asked or a file deleted.
TEST_F(Rebuild, SettingsOutsideTheToolsRangesAreRefusedWithTheRange) {
    const struct {
        const char* label;
        int box;  // 0 audio, 1 video, 2 width, 3 height
        const char* text;
        const char* range;
    } refused[] = {{"no video rate", 1, "0", "Video: 1 - 104000 kbps"},
                   {"zero width", 2, "0", "Width: 2 - 4094 pixels"},
                   {"too high", 3, "5000", "Height: 2 - 4094 pixels"},
                   {"audio from a preset", 0, "1000", "Audio: 8 - 448 kbps"},
                   {"video rate beyond MPEG-1", 1, "2E5", "Video: 1 - 104000 kbps"}};
    start({0.5, false});
    for (const auto& c : refused) {
        SCOPED_TRACE(c.label);
        setSettings(96, 72, 300, 64);
        QComboBox* boxes[] = {f.window->ui().cmbAudioRate, f.window->ui().cmbVideoRate,
                              f.window->ui().cmbOutputWidth, f.window->ui().cmbOutputHeight};
        boxes[c.box]->setEditText(c.text);
        f.dialogs = {};
        f.window->cmdConvert_Click();
        EXPECT_EQ(f.dialogs.messages(), QStringList{f.window->getErrorMsg(31) + "\n\n" + c.range});
        EXPECT_FALSE(QFile::exists(target()));
        EXPECT_TRUE(f.window->isEnabled());
    }
    // Typed forms the tools would not take as they stand become plain whole numbers.
    setSettings(96, 72, 300, 64);
    f.window->ui().cmbVideoRate->setEditText(" 3.004E2 ");
    f.window->ui().cmbOutputWidth->setEditText("96.4");
    f.window->conversion().enableLog(m_files.path() + "/runs.log");
    convert();
    expectMovieFile(false);
    EXPECT_TRUE(testenv::readFile(f.window->conversion().processRecord().logFile)
                    .contains("'vfsrc' '96' '72' '300' '64'"));
}

// ---- refusals and the replace question ----

TEST_F(Rebuild, OutputNamesOfTheWorkFolderFailWithError6) {
    for (const char* name : {"output", "vfsrc", "VFSRC"}) {
        SCOPED_TRACE(name);
        f.dialogs = {};
        if (!f.window) start({0.5, false});
        f.window->ui().txtOutputName->setText(name);
        convert();
        EXPECT_EQ(f.dialogs.messages().value(1), f.window->getErrorMsg(6));
        ASSERT_GE(f.dialogs.calls.size(), 2u);
        EXPECT_EQ(f.dialogs.calls[1].style, dlg::OKOnly + dlg::Critical);
        EXPECT_FALSE(QFile::exists(outDir() + "/" + name + ".mpg"));
        expectCleanedUp();
    }
}

TEST_F(Rebuild, ExistingTargetIsReplacedOnYesAndUntouchedOnNo) {
    start({0.5, false});
    ASSERT_TRUE(testenv::writeFile(target(), "old movie"));
    f.dialogs.msgAnswers = {dlg::Yes, dlg::No};
    f.window->cmdConvert_Click();
    EXPECT_EQ(f.dialogs.messages().value(1), f.window->getPrompt(5));
    EXPECT_EQ(testenv::readFile(target()), "old movie");
    EXPECT_FALSE(QFile::exists(f.workFile("output.mpg"))) << "no tool ran";
    EXPECT_TRUE(f.window->isEnabled());

    convert(2);
    expectMovie(false, false);
}

TEST_F(Rebuild, MissingSourceIsRefused) {
    start({0.5, false});
    f.window->ui().txtSourceFile->setText(m_source + ".gone");
    convert();
    // The cause follows, naming the movie that is not there.
    EXPECT_EQ(f.dialogs.messages().value(1),
              f.window->getErrorMsg(6) + "\n\n" + m_source + ".gone: No such file or directory")
        << f.dialogs.messages().value(1).toStdString();
    ASSERT_GE(f.dialogs.calls.size(), 2u);
    EXPECT_EQ(f.dialogs.calls[1].style, dlg::OKOnly + dlg::Critical);
    EXPECT_FALSE(QFile::exists(target()));
    expectWindowBack();
}

// An empty setting is reported before the long operation is offered, so nothing is asked in vain and
// an existing movie under the target name is not deleted for a conversion that cannot run.
TEST_F(Rebuild, EmptySettingIsReportedBeforeAnythingIsAskedOrDeleted) {
    start({0.5, false});
    ASSERT_TRUE(testenv::writeFile(target(), "old movie"));
    QComboBox* const boxes[] = {f.window->ui().cmbOutputWidth, f.window->ui().cmbOutputHeight,
                                f.window->ui().cmbVideoRate, f.window->ui().cmbAudioRate};
    for (QComboBox* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        setSettings(96, 72, 300, 64);
        box->setEditText("");
        f.dialogs = {};
        convert(2);
        ASSERT_EQ(f.dialogs.calls.size(), 1u);
        EXPECT_EQ(f.dialogs.messages().value(0), f.window->getErrorMsg(3));
        EXPECT_EQ(f.dialogs.calls[0].style, dlg::OKOnly + dlg::Exclamation);
        EXPECT_EQ(testenv::readFile(target()), "old movie");
        EXPECT_TRUE(paths::matchingFiles(f.app.path("tmp"), "*.m1v").isEmpty()) << "no tool ran";
        EXPECT_TRUE(f.window->isEnabled());
        EXPECT_EQ(f.window->conversion().stepCounter(), 0);
    }
}

// The settings are typed or read from video.ini: whatever they hold, they reach the tools as one word
// each and run nothing.
TEST_F(Rebuild, SettingsTextRunsNothing) {
    start({0.5, true});
    f.window->ui().cmbOutputWidth->setEditText("96;touch pwned");
    f.window->ui().cmbAudioRate->setEditText("64$(touch pwned)");
    convert();
    EXPECT_FALSE(QFile::exists(target()));
    for (const QString& dir : {f.app.path("tmp"), f.app.path("convkit"), QDir::currentPath()})
        EXPECT_FALSE(QFile::exists(dir + "/pwned")) << dir.toStdString();
    expectCleanedUp();
}

TEST_F(Rebuild, TargetThatIsTheSourceIsReplacedByTheResult) {
    m_outFolder = m_sourceFolder;
    m_name = "clip";
    start({0.5, true});
    convert(2);
    expectMovie(true, false);
}

TEST_F(Rebuild, ClosingSeparatorOfTheOutputFolderIsRemoved) {
    start({0.5, false});
    f.window->ui().txtOutput->setText(outDir() + "/");
    convert();
    ASSERT_TRUE(QFile::exists(target()));
    EXPECT_EQ(f.window->ui().txtOutput->text(), outDir());
}

// ---- Cancel during each run ----

struct CancelCase {
    const char* run;
    const char* tool;   // under the application folder
    const char* match;  // a word of this run's arguments that the other run of the same tool lacks
    bool edited;
    bool sound;
    int step;            // the progress step the run belongs to
    const char* folder;  // current folder, under the application folder
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.run;
}

class RebuildCancel : public Rebuild, public ::testing::WithParamInterface<CancelCase> {};

// The tool is replaced by a script that starts an output and waits, when this run reaches it, until the
// test presses Cancel; the waiting script is then killed with the interpreter that started it.
TEST_P(RebuildCancel, LeavesNoToolNoIntermediateFilesAndAnEmptyPlayer) {
    const CancelCase& c = GetParam();
    frmPaint& w = start({0.5, c.sound});
    w.SetEdit(c.edited);
    const QString tool = f.app.path(c.tool);
    ASSERT_TRUE(QFile::rename(tool, tool + ".real"));
    ASSERT_TRUE(testenv::writeFile(
        tool, QString("#!/bin/sh\ncase \"$*\" in *%1*) echo unfinished > half.part; sleep 60;; "
                      "esac\nexec %2 \"$@\"\n")
                  .arg(c.match, q(tool + ".real"))
                  .toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    w.ui().outputMediaPlayer->setFileName(m_source);

    QString commandLine, folder;
    int step = 0;
    pid_t group = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmConverting* progress = w.conversion().progressForm();
        if (!w.conversion().processRecord().running || !progress || !progress->isVisible() || group > 0)
            return;
        if (!w.conversion().processRecord().commandLine.contains(c.match) ||
            !w.conversion().processRecord().commandLine.contains(c.tool))
            return;
        commandLine = w.conversion().processRecord().commandLine;
        folder = w.conversion().processRecord().workingFolder;
        step = w.conversion().stepCounter();
        group = w.conversion().processRecord().process.pid();
        QTest::mouseClick(progress->ui().cmdCCancel, Qt::LeftButton);
    });
    poll.start(20);
    convert();
    poll.stop();

    ASSERT_GT(group, 0) << "the run was never seen";
    EXPECT_FALSE(proc::groupAlive(group));
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(folder, f.app.path(c.folder));
    EXPECT_TRUE(commandLine.startsWith("/bin/sh -c " + q(f.app.path(c.tool)))) << commandLine.toStdString();
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_EQ(f.dialogs.messages(), QStringList{w.getPrompt(4)}) << "a Cancel shows no message";
    expectCleanedUp();
}

INSTANTIATE_TEST_SUITE_P(
    EachRun, RebuildCancel,
    ::testing::Values(CancelCase{"C1", "tmp/imgconvert", "-a", true, true, 1, "tmp"},
                      CancelCase{"C2", "convkit/tgaencode", "ipb.ctl", true, true, 1, "tmp"},
                      CancelCase{"C3", "convkit/streamsplit", "0xe0", false, true, 1, "tmp"},
                      CancelCase{"C4", "convkit/mpvdecode", "-o0", false, true, 2, "tmp"},
                      CancelCase{"C5", "convkit/framescale", "f%d", false, true, 3, "tmp"},
                      CancelCase{"C6", "convkit/mpvencode", "output.m1v", false, true, 4, "tmp"},
                      CancelCase{"C7", "convkit/streamsplit", "0xc0", false, true, 5, "tmp"},
                      CancelCase{"C8", "convkit/mp2decode", "-A", false, true, 6, "convkit"},
                      CancelCase{"C9", "convkit/mp2encode", "temp.dec", false, true, 7, "convkit"},
                      CancelCase{"C10", "convkit/sysmux", "output.mp2", false, true, 8, "tmp"},
                      CancelCase{"C10silent", "convkit/sysmux", "output.m1v", false, false, 8, "tmp"}),
    [](const auto& info) { return std::string(info.param.run); });

// ---- a tool that fails ----

struct FailCase {
    CancelCase run;
    int error;  // the message the conversion ends with
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.run.run;
}

class RebuildToolFailure : public Rebuild, public ::testing::WithParamInterface<FailCase> {};

// The tool is replaced by a script that, at this run, says why it fails on its error output and exits with
// status 3, leaving its usual output in place where it had one: only the status tells.
TEST_P(RebuildToolFailure, NamesTheStepAndTheToolsReasonAndCleansUp) {
    const CancelCase& c = GetParam().run;
    frmPaint& w = start({0.5, c.sound});
    w.SetEdit(c.edited);
    const QString tool = f.app.path(c.tool);
    const QString name = QFileInfo(tool).fileName();
    ASSERT_TRUE(QFile::rename(tool, tool + ".real"));
    ASSERT_TRUE(testenv::writeFile(tool, QString("#!/bin/sh\n%2 \"$@\" || exit\ncase \"$*\" in *%1*)\n"
                                                 "  echo '[mpeg @ 0x5a5a] library chatter' >&2\n"
                                                 "  echo \"%3: $1: broken on purpose\" >&2; exit 3;;\nesac\n")
                                             .arg(c.match, q(tool + ".real"), name)
                                             .toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    convert();

    const QStringList messages = f.dialogs.messages();
    ASSERT_EQ(messages.size(), 2) << messages.join("\n").toStdString();
    const QString step = QString("Converting movie (%1/8), %2:\n%2: ").arg(c.step).arg(name);
    EXPECT_TRUE(messages[1].startsWith(w.getErrorMsg(GetParam().error) + "\n\n" + step))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[1].endsWith(": broken on purpose")) << messages[1].toStdString();
    EXPECT_EQ(f.dialogs.calls[1].style, dlg::OKOnly + dlg::Critical);
    EXPECT_FALSE(QFile::exists(target()));
    expectCleanedUp();
    // The run log the user can read keeps the command, its status and what the tool said.
    const QString log = QString::fromUtf8(
        testenv::readFile(paths::userFolder(paths::UserFolder::Data, "orvane/cinemill-tools.log")));
    EXPECT_TRUE(log.contains("[exit 3] in " + f.app.path(c.folder) + ": /bin/sh -c " + q(tool)))
        << log.toStdString();
    EXPECT_TRUE(log.contains("    " + name + ": ")) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachRun, RebuildToolFailure,
    ::testing::Values(FailCase{{"C1", "tmp/imgconvert", "-a", true, true, 1, "tmp"}, 4},
                      FailCase{{"C2", "convkit/tgaencode", "ipb.ctl", true, true, 1, "tmp"}, 4},
                      FailCase{{"C3", "convkit/streamsplit", "0xe0", false, true, 1, "tmp"}, 4},
                      FailCase{{"C4", "convkit/mpvdecode", "-o0", false, false, 2, "tmp"}, 4},
                      FailCase{{"C5", "convkit/framescale", "f%d", false, true, 3, "tmp"}, 4},
                      FailCase{{"C6", "convkit/mpvencode", "output.m1v", false, true, 4, "tmp"}, 5},
                      FailCase{{"C8", "convkit/mp2decode", "-A", false, true, 6, "convkit"}, 6},
                      FailCase{{"C9", "convkit/mp2encode", "temp.dec", false, true, 7, "convkit"}, 6},
                      FailCase{{"C10", "convkit/sysmux", "output.mp2", false, true, 8, "tmp"}, 6},
                      FailCase{{"C10silent", "convkit/sysmux", "output.m1v", false, false, 8, "tmp"}, 6}),
    [](const auto& info) { return std::string(info.param.run.run); });

// ---- a tool that ends well but leaves nothing ----

struct EmptyOutputCase {
    CancelCase run;
    const char* output;  // the output the run leaves empty, in its folder
    int error;           // the message the conversion ends with; -1: none
    int icon;
};

void PrintTo(const EmptyOutputCase& c, std::ostream* os) {
    *os << c.run.run << " " << c.output;
}

class RebuildEmptyOutput : public Rebuild, public ::testing::WithParamInterface<EmptyOutputCase> {};

// The tool is replaced by a script that runs it and, at this run, then empties the output it made and still
// exits with status 0: the conversion ends at that run, with the message of its part or none, and nothing
// after it runs.
TEST_P(RebuildEmptyOutput, EndsAtThatRunAndCleansUp) {
    const EmptyOutputCase& c = GetParam();
    frmPaint& w = start({0.5, c.run.sound});
    w.SetEdit(c.run.edited);
    const QString tool = f.app.path(c.run.tool);
    ASSERT_TRUE(QFile::rename(tool, tool + ".real"));
    ASSERT_TRUE(
        testenv::writeFile(tool, QString("#!/bin/sh\n%2 \"$@\" || exit\ncase \"$*\" in *%1*) : > %3;; esac\n")
                                     .arg(c.run.match, q(tool + ".real"), q(c.output))
                                     .toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    w.conversion().enableLog(m_files.path() + "/runs.log");
    convert();

    QStringList expected{w.getPrompt(4)};
    if (c.error >= 0) expected << w.getErrorMsg(c.error);
    EXPECT_EQ(f.dialogs.messages(), expected);
    ASSERT_FALSE(f.dialogs.calls.empty());
    EXPECT_EQ(f.dialogs.calls.back().style, c.error >= 0 ? dlg::OKOnly + c.icon : int(dlg::YesNo));
    const QStringList runs = QString::fromUtf8(testenv::readFile(w.conversion().processRecord().logFile))
                                 .split("\r\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_TRUE(runs.last().contains(c.run.tool) && runs.last().contains(c.run.match))
        << "a later run was made";
    EXPECT_FALSE(QFile::exists(target()));
    expectCleanedUp();
}

INSTANTIATE_TEST_SUITE_P(
    EachRun, RebuildEmptyOutput,
    ::testing::Values(
        EmptyOutputCase{{"C1", "tmp/imgconvert", "-a", true, false, 1, "tmp"}, "f0.tga", 4, dlg::Critical},
        EmptyOutputCase{{"C3", "convkit/streamsplit", "0xe0", false, true, 1, "tmp"}, "vfsrc.m1v", -1, 0},
        EmptyOutputCase{{"C4", "convkit/mpvdecode", "-o0", false, false, 2, "tmp"}, "f0.U", -1, 0},
        EmptyOutputCase{
            {"C5", "convkit/framescale", "f%d", false, true, 3, "tmp"}, "vfsrc.txt", 4, dlg::Critical},
        EmptyOutputCase{{"C6", "convkit/mpvencode", "output.m1v", false, true, 4, "tmp"},
                        "output.m1v",
                        5,
                        dlg::Exclamation},
        EmptyOutputCase{{"C9", "convkit/mp2encode", "temp.dec", false, true, 7, "convkit"},
                        "output.mp2",
                        6,
                        dlg::Critical},
        EmptyOutputCase{{"C10silent", "convkit/sysmux", "output.m1v", false, false, 8, "tmp"},
                        "output.mpg",
                        6,
                        dlg::Critical}),
    [](const auto& info) { return std::string(info.param.run.run); });

// A source copy that cannot be made ends the conversion with error 6 and its cause before any tool runs: here
// a folder stands where the copy goes, and neither a half copy nor the tools get to it.
TEST_F(Rebuild, SourceCopyThatFailsEndsWithError6) {
    start({0.5, false});
    ASSERT_TRUE(QFile::remove(f.workFile("vfsrc.mpg")));
    ASSERT_TRUE(QDir().mkpath(f.workFile("vfsrc.mpg/kept")));
    convert();
    // The cause follows, naming the copy that could not be made.
    EXPECT_TRUE(f.dialogs.messages().value(1).startsWith(f.window->getErrorMsg(6) + "\n\n" +
                                                         f.workFile("vfsrc.mpg") + ": "))
        << f.dialogs.messages().value(1).toStdString();
    ASSERT_GE(f.dialogs.calls.size(), 2u);
    EXPECT_EQ(f.dialogs.calls[1].style, dlg::OKOnly + dlg::Critical);
    EXPECT_FALSE(f.window->conversion().processRecord().startTime.isValid()) << "no tool ran";
    EXPECT_TRUE(QFileInfo(f.workFile("vfsrc.mpg/kept")).isDir());
    EXPECT_FALSE(QFile::exists(f.workFile("vfsrc.mpg.part")));
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(f.window->isEnabled());
}

// ---- an existing movie under the target name ----

// The user's own file named like the output movie's would-be staging file stays as it is, whether the
// target is new or replaced.
TEST_F(Rebuild, AFileBesideTheTargetIsNeverTakenForTheCopy) {
    start({0.5, false});
    const QString beside = target() + ".part";
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        ASSERT_TRUE(testenv::writeFile(beside, "the user's own file"));
        if (existing) {
            ASSERT_TRUE(testenv::writeFile(target(), "old movie"));
        }
        f.dialogs = {};
        convert(existing ? 2 : 1);
        expectMovieFile(false);
        EXPECT_EQ(testenv::readFile(beside), "the user's own file");
        EXPECT_EQ(QDir(outDir()).entryList(QDir::Files),
                  QStringList({m_name + ".mpg", m_name + ".mpg.part"}));
    }
}

// The disk fills up while the finished movie is copied over the old one: the old one stays whole, the copy
// leaves nothing beside it, and the conversion ends with error 6 and the cause below it.
TEST_F(Rebuild, AFullDiskAtTheCopyKeepsTheOldMovie) {
    frmPaint& w = start({0.5, false});
    ASSERT_TRUE(testenv::writeFile(target(), "old movie"));
    // The limit starts while the multiplexer runs (held a moment after its work so that the test sees
    // it): it was started without one, so only the copy meets it.
    const QString tool = f.app.path("convkit/sysmux");
    ASSERT_TRUE(QFile::rename(tool, tool + ".real"));
    ASSERT_TRUE(testenv::writeFile(
        tool, ("#!/bin/sh\n" + q(tool + ".real") + " \"$@\" || exit\nsleep 1\n").toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    std::optional<testenv::FileSizeLimit> fullDisk;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!fullDisk && w.conversion().processRecord().running &&
            w.conversion().processRecord().commandLine.contains("sysmux"))
            fullDisk.emplace(256);
    });
    poll.start(5);
    convert(2);
    poll.stop();
    ASSERT_TRUE(fullDisk) << "the multiplexer was never seen";
    fullDisk.reset();
    EXPECT_EQ(f.dialogs.messages(), QStringList({w.getPrompt(4), w.getPrompt(5),
                                                 w.getErrorMsg(6) + "\n\n" + target() + ": " +
                                                     QString::fromLocal8Bit(strerror(EFBIG))}));
    EXPECT_EQ(testenv::readFile(target()), "old movie");
    EXPECT_EQ(QDir(outDir()).entryList(QDir::Files), QStringList{m_name + ".mpg"});
    expectCleanedUp();
}

// A source that is no file of a movie (a FIFO, a device, a folder) is refused at once with error 6, and
// one too large for the disk fails its copy the same way, each with the cause below; the old movie stays.
TEST_F(Rebuild, ASourceThatIsNotAFileIsRefusedAndTheOldMovieStays) {
    frmPaint& w = start({0.5, false});
    ASSERT_TRUE(testenv::writeFile(target(), "old movie"));
    const QString source = m_files.path() + "/odd/clip.mpg";
    w.ui().txtSourceFile->setText(source);
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        SCOPED_TRACE(testenv::toString(kind));
        ASSERT_TRUE(testenv::makeNotAFile(source, kind));
        f.dialogs = {};
        {
            const testenv::FileSizeLimit fullDisk(16 << 20);
            convert(2);
        }
        // A folder is no source movie at all; a copy that fails names the file it could not read or write.
        if (kind == testenv::NotAFile::Folder) {
            EXPECT_EQ(f.dialogs.messages().value(2), w.getErrorMsg(6));
        } else {
            const QString named = kind == testenv::NotAFile::Huge ? f.workFile("vfsrc.mpg") : source;
            EXPECT_TRUE(f.dialogs.messages().value(2).startsWith(w.getErrorMsg(6) + "\n\n" + named + ": "))
                << f.dialogs.messages().value(2).toStdString();
        }
        EXPECT_EQ(testenv::readFile(target()), "old movie");
        EXPECT_FALSE(f.window->conversion().processRecord().startTime.isValid()) << "no tool ran";
        EXPECT_EQ(QDir(f.app.path("tmp")).entryList({"*.part", "*.mpg.*"}, QDir::Files), QStringList());
        expectWindowBack();
    }
}

struct KeepCase {
    CancelCase run;
    bool cancel;  // Cancel during the run; otherwise the tool fails at it
};

void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.run.run << (c.cancel ? " cancelled" : " failed");
}

class RebuildKeepsTheOldMovie : public Rebuild, public ::testing::WithParamInterface<KeepCase> {};

// Yes to replacing an existing movie, then a Cancel or a failing tool at any run: the old movie is still
// there as it was, and nothing of the conversion lies beside it.
TEST_P(RebuildKeepsTheOldMovie, ThroughACancelOrAFailureAtEveryRun) {
    const KeepCase& k = GetParam();
    const CancelCase& c = k.run;
    frmPaint& w = start({0.5, c.sound});
    w.SetEdit(c.edited);
    ASSERT_TRUE(testenv::writeFile(target(), "old movie"));
    const QString tool = f.app.path(c.tool);
    ASSERT_TRUE(QFile::rename(tool, tool + ".real"));
    const QString atThisRun = k.cancel ? "sleep 60" : "echo 'broken on purpose' >&2; exit 3";
    ASSERT_TRUE(
        testenv::writeFile(tool, QString("#!/bin/sh\n%2 \"$@\" || exit\ncase \"$*\" in *%1*) %3;; esac\n")
                                     .arg(c.match, q(tool + ".real"), atThisRun)
                                     .toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmConverting* progress = w.conversion().progressForm();
        const ShellProcessRecord& record = w.conversion().processRecord();
        if (!k.cancel || cancelled || !record.running || !progress || !progress->isVisible() ||
            !record.commandLine.contains(c.match) || !record.commandLine.contains(c.tool))
            return;
        cancelled = true;
        QTest::mouseClick(progress->ui().cmdCCancel, Qt::LeftButton);
    });
    poll.start(20);
    convert(2);
    poll.stop();

    EXPECT_EQ(cancelled, k.cancel);
    const QStringList messages = f.dialogs.messages();
    ASSERT_EQ(messages.size(), k.cancel ? 2 : 3) << messages.join("\n").toStdString();
    EXPECT_EQ(messages[1], w.getPrompt(5));
    EXPECT_EQ(testenv::readFile(target()), "old movie");
    EXPECT_EQ(QDir(outDir()).entryList(QDir::Files), QStringList{m_name + ".mpg"});
    expectCleanedUp();
}

const CancelCase kEveryRun[] = {{"C1", "tmp/imgconvert", "-a", true, true, 1, "tmp"},
                                {"C2", "convkit/tgaencode", "ipb.ctl", true, true, 1, "tmp"},
                                {"C3", "convkit/streamsplit", "0xe0", false, true, 1, "tmp"},
                                {"C4", "convkit/mpvdecode", "-o0", false, true, 2, "tmp"},
                                {"C5", "convkit/framescale", "f%d", false, true, 3, "tmp"},
                                {"C6", "convkit/mpvencode", "output.m1v", false, true, 4, "tmp"},
                                {"C7", "convkit/streamsplit", "0xc0", false, true, 5, "tmp"},
                                {"C8", "convkit/mp2decode", "-A", false, true, 6, "convkit"},
                                {"C9", "convkit/mp2encode", "temp.dec", false, true, 7, "convkit"},
                                {"C10", "convkit/sysmux", "output.mp2", false, true, 8, "tmp"},
                                {"C10silent", "convkit/sysmux", "output.m1v", false, false, 8, "tmp"}};

std::vector<KeepCase> keepCases() {
    std::vector<KeepCase> cases;
    for (const CancelCase& c : kEveryRun) {
        cases.push_back({c, true});
        // The sound split's status is not judged: its failure shows only as a movie without sound.
        if (QByteArray(c.run) != "C7") cases.push_back({c, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachRun, RebuildKeepsTheOldMovie, ::testing::ValuesIn(keepCases()),
                         [](const auto& info) {
                             return std::string(info.param.run.run) +
                                    (info.param.cancel ? "Cancel" : "Fails");
                         });

// ---- the exact command lines ----

TEST_F(Rebuild, RunsTheTenCommandLinesInTheirFolders) {
    frmPaint& w = start({0.5, true});
    w.conversion().enableLog(m_files.path() + "/runs.log");
    convert();
    w.SetEdit(true);
    convert(2);  // the first movie is there now
    const QString S = f.app.dir();
    auto tool = [&](const char* name) { return q(S + "/convkit/" + name) + " "; };
    const QString sh = "/bin/sh -c ";
    const QStringList expected{
        sh + tool("streamsplit") + q(S + "/tmp/vfsrc.mpg") + " 0xe0  'vfsrc.m1v'",
        sh + tool("mpvdecode") + "-b 'vfsrc.m1v' -f -o0 'f%d' >> debug.txt",
        sh + tool("framescale") + "'f%d' 'vfsrc' '96' '72' '300' '64'",
        sh + tool("mpvencode") + "'vfsrc.txt' 'output.m1v'",
        sh + tool("streamsplit") + q(S + "/tmp/vfsrc.mpg") + " 0xc0  'vfsrc.mp2' >> debug.txt",
        sh + tool("mp2decode") + "-A " + q(S + "/tmp/vfsrc.mp2") + " 'temp.dec'",
        sh + tool("mp2encode") + "-l 2 -b '64' 'temp.dec' 'output.mp2'",
        sh + tool("sysmux") + "'output.mp2' 'output.m1v' 'output.mpg'",
        sh + q(S + "/tmp/imgconvert") + "  -a 'f*.bmp' -o",
        sh + tool("tgaencode") + "-v1 -t0 'ipb.ctl' 'f%d.tga' 'vfsrc.m1v'",
    };
    QStringList logged;
    for (const QString& line :
         QString::fromUtf8(testenv::readFile(w.conversion().processRecord().logFile)).split("\r\n"))
        if (line.contains(sh)) logged << line.mid(line.indexOf(sh));
    ASSERT_EQ(logged.size(), 17);
    EXPECT_EQ(logged.mid(0, 8), expected.mid(0, 8));
    EXPECT_EQ(logged.mid(8, 2), expected.mid(8, 2));
    EXPECT_EQ(logged.mid(10), expected.mid(1, 7)) << "the rest of the chain is the same on both paths";
}

}  // namespace

namespace {

// ---- extraction, then the rebuild, through the buttons ----

struct ChainCase {
    const char* label;
    const char* file;
    QStringList codec;  // ffmpeg's codec and container options for the source; no audio codec: no sound
    const char* size;
    const char* rate;
    bool edited;
    bool typed;  // typed into the source box rather than picked in the open dialog
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.label;
}

const QStringList kProgramStream{"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"};
const QStringList kSilentProgramStream{"-c:v", "mpeg2video", "-an", "-f", "vob"};
const QStringList kSystemStream{"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"};
const QStringList kAviPcm{"-c:v", "mpeg4", "-c:a", "pcm_s16le"};
const QStringList kAviMp3{"-c:v", "mpeg4", "-c:a", "libmp3lame"};
const QStringList kAviMp2{"-c:v", "mpeg4", "-c:a", "mp2"};
const QStringList kAviSilent{"-c:v", "mpeg4", "-an"};

class ExtractThenRebuild : public ::testing::TestWithParam<ChainCase> {};

// The source goes in through the open dialog or is typed into the box, Extract Frames and Convert: the
// movie keeps the source's picture count, rate, length and sound either way.
TEST_P(ExtractThenRebuild, GivesTheSourcesFramesAndSound) {
    if (!testenv::haveProgram("ffmpeg") || !testenv::haveProgram("ffprobe")) GTEST_SKIP() << "no ffmpeg";
    const ChainCase& c = GetParam();
    const double seconds = 1.3;
    QTemporaryDir files;
    const QString source = files.filePath(c.file), target = files.filePath("out.mpg");
    const bool sound = !c.codec.contains("-an");
    QStringList make{
        "-v", "error", "-y", "-f", "lavfi", "-i", QString("testsrc=size=%1:rate=%2").arg(c.size, c.rate)};
    if (sound)
        make << "-f"
             << "lavfi"
             << "-i"
             << "sine=frequency=440:sample_rate=22050";
    make << "-t" << QString::number(seconds);
    ASSERT_EQ(testenv::runProgram("ffmpeg", make << c.codec << source), 0);
    const QJsonObject sourceVideo = stream(probe(source, true), "video");
    // An AVI counts its picture slots in its header, an empty slot repeating the picture before it.
    const int sourceFrames = sourceVideo.contains("nb_frames")
                                 ? sourceVideo["nb_frames"].toString().toInt()
                                 : sourceVideo["nb_read_frames"].toString().toInt();
    ASSERT_GT(sourceFrames, 0);

    WindowFixture f;
    frmPaint& w = f.open();
    if (c.typed) {
        // Typed into the box, which the focus then leaves for the buttons.
        w.ui().txtSourceFile->setFocus();
        QTest::keyClicks(w.ui().txtSourceFile, source);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w.ui().txtSourceFile, &leave);
        ASSERT_EQ(w.ui().txtSourceFile->text(), source);
    } else {
        f.dialogs.fileAnswers.push_back({true, source, 0});
        w.cmdBrowseSource_Click();
        ASSERT_EQ(w.conversion().sourceKind(), "open");
    }
    w.ui().txtOutput->setText(files.path());
    w.ui().txtOutputName->setText("out");
    for (auto [box, value] : {std::pair{w.ui().cmbOutputWidth, "96"},
                              {w.ui().cmbOutputHeight, "72"},
                              {w.ui().cmbVideoRate, "300"},
                              {w.ui().cmbAudioRate, "64"}})
        box->setEditText(value);
    f.dialogs.msgAnswers = {dlg::Yes};
    w.cmdExtractFrames_Click();
    ASSERT_EQ(f.dialogs.messages(), QStringList{w.getPrompt(4)});
    ASSERT_EQ(w.frames().count(), sourceFrames);
    EXPECT_FALSE(QFile::exists(files.filePath("clip.mpg"))) << "nothing is left beside the source";
    w.SetEdit(c.edited);
    f.dialogs = {};
    f.dialogs.msgAnswers = {dlg::Yes};
    w.cmdConvert_Click();
    ASSERT_TRUE(QFile::exists(target)) << f.dialogs.messages().join("\n").toStdString();
    EXPECT_EQ(f.dialogs.messages(), QStringList{w.getPrompt(4)});

    const QJsonObject info = probe(target, true), v = stream(info, "video"), a = stream(info, "audio");
    EXPECT_EQ(v["codec_name"].toString(), "mpeg1video");
    EXPECT_EQ(v["width"].toInt(), 96);
    EXPECT_EQ(v["height"].toInt(), 72);
    const int frames = v["nb_read_frames"].toString().toInt();
    EXPECT_EQ(frames, w.frames().count());
    EXPECT_NEAR(rateOf(v), rateOf(sourceVideo), 0.01);
    EXPECT_NEAR(frames / rateOf(v), sourceFrames / rateOf(sourceVideo), 1e-6);
    EXPECT_NEAR(frames / rateOf(v), seconds, 0.15);
    EXPECT_EQ(!a.isEmpty(), sound);
    if (!a.isEmpty()) {
        EXPECT_EQ(a["codec_name"].toString(), "mp2");
        EXPECT_EQ(a["bit_rate"].toString().toInt(), 64000);
        EXPECT_NEAR(a["duration"].toString().toDouble(), seconds, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ExtractThenRebuild,
    ::testing::Values(
        ChainCase{"Mpeg2ProgramStream", "ps2.mpg", kProgramStream, "128x96", "25", false, false},
        ChainCase{"Mpeg2ProgramStreamEdited", "ps2.mpg", kProgramStream, "128x96", "25", true, false},
        ChainCase{"AviWithPcm", "clip.avi", kAviPcm, "128x96", "25", false, false},
        ChainCase{"AviWithPcmEdited", "clip.AVI", kAviPcm, "160x90", "30000/1001", true, false},
        ChainCase{"AviWithoutSound", "clip.avi", kAviSilent, "128x96", "30000/1001", false, false},
        ChainCase{"AviWithoutSoundEdited", "clip.avi", kAviSilent, "98x74", "25", true, false},
        ChainCase{"AviWithMp3", "clip.avi", kAviMp3, "176x144", "25", false, false},
        ChainCase{"AviWithMp2Edited", "clip.avi", kAviMp2, "128x96", "24", true, false},
        ChainCase{"TypedAvi", "clip.avi", kAviPcm, "128x96", "25", true, true},
        ChainCase{"TypedMpeg1", "typed clip.mpg", kSystemStream, "98x74", "25", false, true},
        ChainCase{"TypedMpeg1Edited", "typed clip.mpg", kSystemStream, "98x74", "25", true, true},
        ChainCase{"TypedSilentProgramStream", "ps2.mpeg", kSilentProgramStream, "128x96", "25", false, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
