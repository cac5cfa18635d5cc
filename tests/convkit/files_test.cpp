// What lies around the tools' files: a user's own files beside every target, an output named as one of
// the inputs, a full disk, inputs that are no files (a FIFO, a link to a device, a folder, a huge sparse
// file) and numbers out of range in the control and parameter files. Every tool keeps what is not its
// own, says what went wrong, never blocks and never reads without a bound.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLockFile>
#include <QRegularExpression>

#include "convkit_testkit.h"

using namespace convkit_test;

namespace {

// Bounds a run that would otherwise wait for ever: the tool is killed after this many seconds.
const QString kTimeLimit = "timeout -s KILL 20 ";

QString lngpack() {
    return quoted(testenv::builtAppDir() + "/../tools/lngpack");
}

// Small media of odd sizes and rates, and what the tools make of them. Every case runs in a process of its
// own, so they are made once for all of them, in the build folder, under a name that changes with the tools
// and the fixtures' recipe, and put in place whole by a rename; a lock keeps two first cases from making
// them at once.
class Fixtures {
public:
    static const QString& dir() {
        static Fixtures f;
        return f.m_path;
    }

private:
    Fixtures() {
        QCryptographicHash key(QCryptographicHash::Sha1);
        key.addData(QByteArray(kRecipe));
        for (const char* name : {"mpvdecode", "framescale"}) {
            const QFileInfo built(testenv::builtAppDir() + "/convkit/" + QString::fromLatin1(name));
            key.addData(QByteArray::number(built.lastModified().toMSecsSinceEpoch()));
            key.addData(QByteArray::number(built.size()));
        }
        const QString root = testenv::builtAppDir() + "/../test-cache";
        QDir().mkpath(root);
        m_path = root + "/convkit-files-" + key.result().toHex().left(16);
        QLockFile lock(root + "/convkit-files.lock");
        lock.setStaleLockTime(0);
        EXPECT_TRUE(lock.lock());
        if (QFileInfo(m_path + "/done").exists()) return;
        QTemporaryDir made(root + "/convkit-files-XXXXXX");
        made.setAutoRemove(true);
        EXPECT_TRUE(make(made.path()));
        QDir(m_path).removeRecursively();
        if (QDir().rename(made.path(), m_path)) made.setAutoRemove(false);
        EXPECT_TRUE(QFileInfo(m_path + "/done").exists()) << m_path.toStdString();
    }

    // What the fixtures are made of: any change here makes them again.
    static constexpr const char* kRecipe = "movie.mpg movie.avi v.m1v a.mp2 temp.dec q%d.bmp f%d W 2";

    static bool make(const QString& path) {
        bool ok = true;
        auto media = [&](const QString& name, const QStringList& args) {
            const bool made = makeMedia(path + "/" + name, args);
            EXPECT_TRUE(made) << name.toStdString();
            ok = ok && made;
        };
        media("movie.mpg", {"-f", "lavfi", "-i", "testsrc=size=98x70:rate=25", "-f", "lavfi", "-i",
                            "sine=frequency=300:sample_rate=48000", "-t", "0.52", "-c:v", "mpeg1video",
                            "-c:a", "mp2", "-f", "mpeg"});
        media("movie.avi", {"-f", "lavfi", "-i", "testsrc=size=66x50:rate=15", "-f", "lavfi", "-i",
                            "sine=frequency=500:sample_rate=11025", "-t", "0.413", "-c:v", "mpeg4", "-c:a",
                            "pcm_u8", "-ac", "1"});
        media("v.m1v", {"-f", "lavfi", "-i", "testsrc=size=98x70:rate=25", "-t", "0.52", "-c:v", "mpeg1video",
                        "-f", "mpeg1video"});
        media("a.mp2", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050", "-t", "0.52", "-c:a",
                        "mp2", "-f", "mp2"});
        media("temp.dec", {"-f", "lavfi", "-i", "sine=frequency=600:sample_rate=8000", "-t", "0.3037", "-c:a",
                           "pcm_s16le", "-f", "wav"});
        // Rows of a multiple of four bytes: imgconvert copies these pixels file to file.
        media("q%d.bmp", {"-f", "lavfi", "-i", "testsrc=size=96x72:rate=25", "-frames:v", "2", "-pix_fmt",
                          "bgr24", "-start_number", "0"});
        ok = ok && QFile::copy(testenv::builtAppDir() + "/tmp/ipb.ctl", path + "/ipb.ctl");
        ok = ok && QFile::copy(QString(ORVANE_TEST_SOURCE_DIR) + "/../lang/English.txt", path + "/English.txt");
        const RunResult r =
            shell(tool("mpvdecode") + " -b movie.mpg -f -o2 'f%d' && " + tool("mpvdecode") +
                      " -b movie.mpg -f -o0 'f%d' && " + tool("framescale") + " 'f%d' W 96 72 300 128",
                  path);
        EXPECT_EQ(r.code, 0) << r.output.toStdString();
        return ok && r.code == 0 && testenv::writeFile(path + "/done", "");
    }

    QString m_path;
};

// Copies every fixture into the work folder.
void copyFixtures(const Workspace& ws) {
    QDirIterator it(Fixtures::dir(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() != "done") QFile::copy(it.filePath(), ws.at(it.fileName()));
    }
}

QStringList partFiles(const QString& dir) {
    return QDir(dir).entryList({"*.part"}, QDir::Files | QDir::System | QDir::Hidden);
}

// One run of a tool that writes files: its command (in the work folder with the fixtures) and the files
// it creates or replaces.
struct ToolRun {
    const char* label;
    QString command;
    QStringList targets;
    bool replaces = true;  // false: refuses a target that is there
};

void PrintTo(const ToolRun& c, std::ostream* os) {
    *os << c.label;
}

const ToolRun kToolRuns[] = {
    {"aviconv", tool("aviconv") + " movie.avi out.mpg", {"out.mpg"}, false},
    {"mpvdecodePictures", tool("mpvdecode") + " -b movie.mpg -f -o2 'g%d'", {"g0.tga", "frames.inf"}},
    {"mpvdecodePlanes", tool("mpvdecode") + " -b movie.mpg -f -o0 'g%d'", {"g0.Y", "g1.V", "frames.inf"}},
    {"tgaencode", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' out.m1v", {"out.m1v"}},
    {"streamsplit", tool("streamsplit") + " movie.mpg 0xe0 out.m1v", {"out.m1v"}},
    {"framescale", tool("framescale") + " 'f%d' X 96 72 300 128", {"X.txt"}},
    {"mpvencode", tool("mpvencode") + " W.txt out.m1v", {"out.m1v"}},
    {"mp2decode", tool("mp2decode") + " -A movie.mpg out.dec", {"out.dec"}},
    {"mp2encode", tool("mp2encode") + " -l 2 -b 128 temp.dec out.mp2", {"out.mp2"}},
    {"sysmux", tool("sysmux") + " a.mp2 v.m1v out.mpg", {"out.mpg"}},
    {"sysmuxSilent", tool("sysmux") + " v.m1v out.mpg", {"out.mpg"}},
    {"imgconvert", imgconvert() + " -Q -w 'f*.tga' -o", {"f0.bmp"}},
    {"imgconvertPlain", imgconvert() + " -Q -a 'q*.bmp' -o", {"q0.tga"}},
    {"lngpack", lngpack() + " English.txt out.lng", {"out.lng"}},
};

class ConvkitUserFiles : public ::testing::TestWithParam<ToolRun> {};

// The tools stage under names of their own: a "<target>.part" or any "<target>.<word>" of the user's
// stays as it was, and nothing of the tool's staging is left.
TEST_P(ConvkitUserFiles, BesideTheTargetAreKept) {
    if (!haveFfmpeg()) {
        GTEST_SKIP();
    }
    const ToolRun& c = GetParam();
    Workspace ws;
    copyFixtures(ws);
    QStringList mine;
    for (const QString& target : c.targets)
        for (const char* tail : {".part", ".bak", ".1.part"}) {
            ASSERT_TRUE(testenv::writeFile(ws.at(target + tail), ("the user's " + target + tail).toUtf8()));
            mine << target + tail;
        }
    const RunResult r = shell(c.command, ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    for (const QString& name : mine)
        EXPECT_EQ(testenv::readFile(ws.at(name)), ("the user's " + name).toUtf8()) << name.toStdString();
    for (const QString& target : c.targets) EXPECT_TRUE(ws.exists(target)) << target.toStdString();
    QStringList left = partFiles(ws.work());
    for (const QString& name : mine) left.removeAll(name);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tools, ConvkitUserFiles, ::testing::ValuesIn(kToolRuns),
                         [](const auto& info) { return std::string(info.param.label); });

class ConvkitFullDisk : public ::testing::TestWithParam<ToolRun> {};

// A write that does not reach the disk fails the tool with "tool: file: reason", leaves no staging file,
// keeps a file it was to replace, and leaves no picture cut short among the numbered ones.
TEST_P(ConvkitFullDisk, LeavesNoStagingFileAndSaysSo) {
    if (!haveFfmpeg()) {
        GTEST_SKIP();
    }
    const ToolRun& c = GetParam();
    Workspace ws;
    copyFixtures(ws);
    const QByteArray old = "the file as it was before";
    for (const QString& target : c.targets)
        if (!ws.exists(target) && c.replaces) {
            ASSERT_TRUE(testenv::writeFile(ws.at(target), old));
        }
    QMap<QString, QByteArray> before;
    for (const QString& target : c.targets) before[target] = testenv::readFile(ws.at(target));
    RunResult r;
    {
        // The limit ignores the signal it raises, and children inherit that: the tool starts with the signal
        // as a user's shell leaves it, so that it must ignore it itself.
        const testenv::FileSizeLimit limit(64);
        r = shell("env --default-signal=XFSZ " + c.command, ws.work());
    }
    EXPECT_TRUE(r.code == 1 || r.code == 2) << "exit " << r.code << ": " << r.output.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.output).contains(QRegularExpression(": File too large($|\n)")))
        << r.output.toStdString();
    EXPECT_TRUE(partFiles(ws.work()).isEmpty()) << partFiles(ws.work()).join(' ').toStdString();
    for (const QString& target : c.targets) {
        // A numbered picture is written in place: it is either whole or gone.
        if (target.startsWith('g') || target == "f0.bmp" || target == "q0.tga") continue;
        EXPECT_EQ(testenv::readFile(ws.at(target)), before[target]) << target.toStdString();
    }
    QDirIterator pictures(ws.work(), {"g*.tga", "f*.bmp", "q*.tga"}, QDir::Files);
    while (pictures.hasNext()) {
        const QString path = pictures.next();
        if (testenv::readFile(path) == old) continue;
        convkit::Image img;
        EXPECT_EQ(convkit::readImage(path.toStdString(), img), "") << path.toStdString();
    }
    QDirIterator planes(ws.work(), {"g*.Y"}, QDir::Files);
    while (planes.hasNext()) {
        const QString path = planes.next();
        if (testenv::readFile(path) != old) {
            EXPECT_EQ(QFileInfo(path).size(), 98 * 70) << path.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ConvkitFullDisk, ::testing::ValuesIn(kToolRuns),
                         [](const auto& info) { return std::string(info.param.label); });

class ConvkitTargetCannotBeReplaced : public ::testing::TestWithParam<ToolRun> {};

// A target that cannot be replaced (a folder holding a file of the user's) fails the tool with a message;
// the folder and its file stay, and nothing of the tool's staging is left.
TEST_P(ConvkitTargetCannotBeReplaced, FailsAndLeavesNoStagingFile) {
    if (!haveFfmpeg()) {
        GTEST_SKIP();
    }
    const ToolRun& c = GetParam();
    Workspace ws;
    copyFixtures(ws);
    const QString target = c.targets.last();
    QFile::remove(ws.at(target));
    ASSERT_TRUE(testenv::writeFile(ws.at(target + "/kept"), "the user's"));
    const RunResult r = shell(c.command, ws.work());
    EXPECT_TRUE(r.code == 1 || r.code == 2) << "exit " << r.code << ": " << r.output.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.output).contains(QRegularExpression("(^|\n)[a-z0-9]+: [^\n]+: [^\n]+")))
        << r.output.toStdString();
    EXPECT_EQ(testenv::readFile(ws.at(target + "/kept")), "the user's");
    EXPECT_TRUE(partFiles(ws.work()).isEmpty()) << partFiles(ws.work()).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tools, ConvkitTargetCannotBeReplaced, ::testing::ValuesIn(kToolRuns),
                         [](const auto& info) { return std::string(info.param.label); });

// An output named as one of the inputs (or the same file under another name) is refused, and the input
// stays as it was.
struct SameFileCase {
    const char* label;
    QString command;  // in the work folder with the fixtures, after `setup`
    QString input;    // the input that must stay as it was
    QString setup = QString();
};

void PrintTo(const SameFileCase& c, std::ostream* os) {
    *os << c.label;
}

class ConvkitOutputIsInput : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(ConvkitOutputIsInput, IsRefused) {
    if (!haveFfmpeg()) {
        GTEST_SKIP();
    }
    const SameFileCase& c = GetParam();
    Workspace ws;
    copyFixtures(ws);
    if (!c.setup.isEmpty()) {
        ASSERT_EQ(shell(c.setup, ws.work()).code, 0);
    }
    const QByteArray before = testenv::readFile(ws.at(c.input));
    ASSERT_FALSE(before.isEmpty());
    const RunResult r = shell(c.command, ws.work());
    EXPECT_TRUE(r.code == 1 || r.code == 2) << "exit " << r.code << ": " << r.output.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.output).contains(QRegularExpression("not replaced|already named")))
        << r.output.toStdString();
    EXPECT_EQ(testenv::readFile(ws.at(c.input)), before);
    EXPECT_TRUE(partFiles(ws.work()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ConvkitOutputIsInput,
    ::testing::Values(
        SameFileCase{"aviconvMovie", tool("aviconv") + " movie.avi movie.avi", "movie.avi"},
        SameFileCase{"aviconvLinkToMovie", tool("aviconv") + " movie.avi same.mpg", "movie.avi",
                     "ln -s movie.avi same.mpg"},
        SameFileCase{"mpvdecodeMovieIsAPicture", tool("mpvdecode") + " -b f1.tga -f -o2 'f%d'", "f1.tga",
                     "cp movie.mpg f1.tga"},
        SameFileCase{"mpvdecodeMovieIsAPlane", tool("mpvdecode") + " -b f0.U -f -o0 'f%d'", "f0.U",
                     "cp movie.mpg f0.U"},
        SameFileCase{"mpvdecodeMovieIsTheFrameRecord", tool("mpvdecode") + " -b frames.inf -f -o2 'f%d'",
                     "frames.inf", "cp movie.mpg frames.inf"},
        SameFileCase{"tgaencodeControl", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' ipb.ctl", "ipb.ctl"},
        SameFileCase{"tgaencodePicture", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' f0.tga", "f0.tga"},
        SameFileCase{"tgaencodePictureNotYetThere", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' f99.tga",
                     "f0.tga"},
        SameFileCase{"tgaencodeFrameRecord", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' frames.inf",
                     "frames.inf"},
        SameFileCase{"streamsplitMovie", tool("streamsplit") + " movie.mpg 0xe0 movie.mpg", "movie.mpg"},
        SameFileCase{"streamsplitLinkToMovie", tool("streamsplit") + " movie.mpg 0xe0 ../tmp/./movie.mpg",
                     "movie.mpg"},
        SameFileCase{"framescaleFrameRecord", tool("framescale") + " 'f%d' X 96 72 300 128", "frames.inf",
                     "ln -s frames.inf X.txt"},
        SameFileCase{"mpvencodeParameters", tool("mpvencode") + " W.txt W.txt", "W.txt"},
        SameFileCase{"mpvencodePlane", tool("mpvencode") + " W.txt f1.Y", "f1.Y"},
        SameFileCase{"mpvencodeFrameFile", tool("mpvencode") + " P.txt W.out", "W.out",
                     "cat f0.Y f0.U f0.V > W.out; printf 'input=W.out\\nwidth=98\\nheight=70\\nrate_num=25\\n"
                     "rate_den=1\\nframes=1\\nvideo_kbps=300\\n' > P.txt"},
        SameFileCase{"mp2decodeInput", tool("mp2decode") + " -A movie.mpg movie.mpg", "movie.mpg"},
        SameFileCase{"mp2encodeInput", tool("mp2encode") + " -l 2 -b 128 temp.dec temp.dec", "temp.dec"},
        SameFileCase{"sysmuxAudio", tool("sysmux") + " a.mp2 v.m1v a.mp2", "a.mp2"},
        SameFileCase{"sysmuxVideo", tool("sysmux") + " a.mp2 v.m1v v.m1v", "v.m1v"},
        SameFileCase{"sysmuxSilentVideo", tool("sysmux") + " v.m1v v.m1v", "v.m1v"},
        SameFileCase{"imgconvertLinkedPicture", imgconvert() + " -Q -w 'f0.tga' -o", "f0.tga",
                     "rm -f f0.bmp; ln -s f0.tga f0.bmp"},
        SameFileCase{"lngpackSource", lngpack() + " English.txt English.txt", "English.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

// Every reader of every tool, against what is no regular file: the tool refuses it with a message, at
// once, within a memory limit.
struct ReaderCase {
    const char* label;
    QString command;  // in the work folder with the fixtures
    QString input;    // the file that is replaced by what is no file
    bool mustFail = true;
    QString setup = QString();
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.label;
}

const ReaderCase kReaders[] = {
    {"aviconvMovie", tool("aviconv") + " movie.avi out.mpg", "movie.avi"},
    {"mpvdecodeMovie", tool("mpvdecode") + " -b movie.mpg -f -o2 'g%d'", "movie.mpg"},
    {"tgaencodeControl", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' out.m1v", "ipb.ctl"},
    {"tgaencodeFrameRecord", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' out.m1v", "frames.inf"},
    {"tgaencodeFirstPicture", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' out.m1v", "f0.tga"},
    {"tgaencodeLaterPicture", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' out.m1v", "f7.tga"},
    {"tgaencodeMovieCopy", tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' out.m1v", "vfsrc.mpg", false,
     "rm frames.inf"},
    {"streamsplitMovie", tool("streamsplit") + " movie.mpg 0xe0 out.m1v", "movie.mpg"},
    {"framescaleFrameRecord", tool("framescale") + " 'f%d' X 96 72 300 128", "frames.inf"},
    {"framescalePlane", tool("framescale") + " 'f%d' X 96 72 300 128", "f4.U"},
    {"mpvencodeParameters", tool("mpvencode") + " W.txt out.m1v", "W.txt"},
    {"mpvencodePlane", tool("mpvencode") + " W.txt out.m1v", "f3.Y"},
    {"mpvencodeFrameFile", tool("mpvencode") + " P.txt out.m1v", "W.out", true,
     "printf 'input=W.out\\nwidth=98\\nheight=70\\nrate_num=25\\nrate_den=1\\nframes=1\\nvideo_kbps=300\\n' "
     "> "
     "P.txt"},
    {"mp2decodeInput", tool("mp2decode") + " -A movie.mpg out.dec", "movie.mpg"},
    {"mp2encodeInput", tool("mp2encode") + " -l 2 -b 128 temp.dec out.mp2", "temp.dec"},
    {"sysmuxAudio", tool("sysmux") + " a.mp2 v.m1v out.mpg", "a.mp2"},
    {"sysmuxVideo", tool("sysmux") + " a.mp2 v.m1v out.mpg", "v.m1v"},
    {"imgconvertPicture", imgconvert() + " -w 'f*.tga' -o", "f2.tga"},
    {"lngpackSource", lngpack() + " English.txt out.lng", "English.txt"},
};

class ConvkitNotAFile : public ::testing::TestWithParam<std::tuple<ReaderCase, testenv::NotAFile>> {};

TEST_P(ConvkitNotAFile, IsRefusedAtOnceWithinBounds) {
    if (!haveFfmpeg()) {
        GTEST_SKIP();
    }
    const auto& [c, kind] = GetParam();
    Workspace ws;
    copyFixtures(ws);
    if (!c.setup.isEmpty()) {
        ASSERT_EQ(shell(c.setup, ws.work()).code, 0);
    }
    ASSERT_TRUE(testenv::makeNotAFile(ws.at(c.input), kind));
    const RunResult r = shell(kMemoryLimit + kTimeLimit + c.command, ws.work(), 120000);
    // 137: killed by the time limit; above 128: killed by a signal (memory exhausted, ...).
    EXPECT_LT(r.code, 128) << r.output.toStdString();
    EXPECT_GE(r.code, 0) << r.output.toStdString();
    if (c.mustFail) {
        EXPECT_TRUE(r.code == 1 || r.code == 2) << "exit " << r.code << ": " << r.output.toStdString();
        EXPECT_TRUE(
            QString::fromUtf8(r.output).contains(QRegularExpression("(^|\n)[a-z0-9]+: [^\n]+: [^\n]+")))
            << r.output.toStdString();
    }
    const QString out = QString::fromUtf8(r.output);
    EXPECT_FALSE(out.contains("out of memory") || out.contains("Cannot allocate")) << r.output.toStdString();
    EXPECT_TRUE(partFiles(ws.work()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Readers, ConvkitNotAFile,
                         ::testing::Combine(::testing::ValuesIn(kReaders),
                                            ::testing::ValuesIn(testenv::kNotAFile)),
                         [](const auto& info) {
                             std::string kind = testenv::toString(std::get<1>(info.param));
                             for (char& ch : kind)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return std::string(std::get<0>(info.param).label) + "_" + kind;
                         });

// A numbered frame missing inside the count, or a match that is no picture, is refused with its name: the
// frames before it must never pass for the whole movie. The count is the one mpvdecode recorded in
// frames.inf for those frames; pictures it does not record are counted up to the highest number there.
struct GapCase {
    const char* label;
    QString setup;    // in the work folder with the fixtures: the frames of movie.mpg, 13 of each kind
    QString command;  // the tool run
    QString named;    // the file the refusal names
    QString output;   // what the tool must not leave
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.label;
}

const QString kScale = tool("framescale") + " 'f%d' X 96 72 300 128";
const QString kEncode = tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' out.m1v";
const QString kPicturesRecorded = tool("mpvdecode") + " -b movie.mpg -f -o2 'f%d' >/dev/null; ";
const QString kToBmp = imgconvert() + " -Q -w 'f*.tga'";

const GapCase kGaps[] = {
    {"framescalePlaneMissingInside", "rm f5.Y", kScale, "f5.Y", "X.txt"},
    {"framescaleLastPlaneMissing", "rm f12.V", kScale, "f12.V", "X.txt"},
    {"framescalePlaneThatIsAFolder", "rm f5.U; mkdir f5.U", kScale, "f5.U", "X.txt"},
    {"framescalePlaneLinkedToNothing", "rm f5.V; ln -s gone.V f5.V", kScale, "f5.V", "X.txt"},
    {"tgaencodePictureMissingInside", "rm f2.tga", kEncode, "f2.tga", "out.m1v"},
    {"tgaencodeRecordedLastPictureMissing", kPicturesRecorded + "rm f12.tga", kEncode, "f12.tga", "out.m1v"},
    {"tgaencodeRecordedPictureMissingInside", kPicturesRecorded + "rm f6.tga", kEncode, "f6.tga", "out.m1v"},
    {"imgconvertMatchThatIsAFolder", "rm f3.tga; mkdir f3.tga", kToBmp, "f3.tga", "f3.bmp"},
    {"imgconvertMatchLinkedToNothing", "rm f3.tga; ln -s gone.tga f3.tga", kToBmp, "f3.tga", "f3.bmp"},
    {"imgconvertMatchThatIsAFifo", "rm f3.tga; mkfifo f3.tga", kToBmp, "f3.tga", "f3.bmp"},
    {"imgconvertFolderInTheOutputsPlace", "mkdir f3.bmp", kToBmp, "f3.bmp", ""},
};

class ConvkitFrameGaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(ConvkitFrameGaps, AreRefusedNamingTheFile) {
    if (!haveFfmpeg()) {
        GTEST_SKIP();
    }
    const GapCase& c = GetParam();
    Workspace ws;
    copyFixtures(ws);
    const RunResult prepared = shell(c.setup, ws.work());
    ASSERT_EQ(prepared.code, 0) << prepared.output.toStdString();
    const RunResult r = shell(kTimeLimit + c.command, ws.work(), 120000);
    EXPECT_EQ(r.code, 1) << r.output.toStdString();
    const QString out = QString::fromUtf8(r.output);
    EXPECT_TRUE(
        out.contains(QRegularExpression("(^|\n)[a-z]+: " + QRegularExpression::escape(c.named) + ": ")))
        << "expected " << c.named.toStdString() << " named in " << r.output.toStdString();
    if (!c.output.isEmpty()) {
        EXPECT_TRUE(QFileInfo(ws.at(c.output)).isDir() || !ws.exists(c.output)) << c.output.toStdString();
    }
    EXPECT_TRUE(partFiles(ws.work()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, ConvkitFrameGaps, ::testing::ValuesIn(kGaps),
                         [](const auto& info) { return std::string(info.param.label); });

// The count and rate of frames.inf are taken only for the frames it records. Pictures of a source whose
// rate MPEG-1 cannot carry are encoded at the nearest rate it can, with pictures repeated; decoding that
// stream into planes records their count and rate, and the same pictures encoded again after it must come
// out as they did the first time, not shorter at the planes' rate or refused for the planes' count.
TEST(ConvkitFrameRecord, IsTakenOnlyForTheFramesItRecords) {
    if (!haveFfmpeg()) {
        GTEST_SKIP();
    }
    Workspace ws;
    ASSERT_TRUE(makeMedia(ws.at("vfsrc.mpg"), lavfiInputs("64x48", "15", 2, false) +
                                                  QStringList{"-c:v", "mpeg2video", "-f", "mpeg"}));
    ASSERT_TRUE(QFile::copy(testenv::builtAppDir() + "/tmp/ipb.ctl", ws.at("ipb.ctl")));
    const QString encode = tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' ";
    RunResult r = shell(tool("mpvdecode") + " -b vfsrc.mpg -f -o2 'f%d' && " + encode + "first.m1v && " +
                            tool("mpvdecode") + " -b first.m1v -f -o0 'f%d' && " + encode + "again.m1v",
                        ws.work());
    ASSERT_EQ(r.code, 0) << r.output.toStdString();
    const QJsonObject first = firstStream(probe(ws.at("first.m1v"), true), "video");
    const QJsonObject again = firstStream(probe(ws.at("again.m1v"), true), "video");
    EXPECT_EQ(first["nb_read_frames"].toString().toInt(), 48);  // 30 pictures at 24000/1001
    EXPECT_EQ(again["nb_read_frames"].toString(), first["nb_read_frames"].toString());
    EXPECT_EQ(again["r_frame_rate"].toString(), first["r_frame_rate"].toString());
}

// Numbers in the control and parameter files outside their range are refused with the key and the range,
// never replaced by a default.
struct NumberCase {
    const char* label;
    QString setup;
    QString command;
    QString reason;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.label;
}

class ConvkitNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ConvkitNumbers, OutOfRangeAreRefusedWithTheKeyAndRange) {
    if (!haveFfmpeg()) {
        GTEST_SKIP();
    }
    const NumberCase& c = GetParam();
    Workspace ws;
    copyFixtures(ws);
    ASSERT_EQ(shell(c.setup, ws.work()).code, 0);
    const RunResult r = shell(c.command, ws.work());
    EXPECT_EQ(r.code, 1) << r.output.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.output).contains(c.reason))
        << "expected \"" << c.reason.toStdString() << "\" in " << r.output.toStdString();
    EXPECT_FALSE(ws.exists("out.m1v"));
    EXPECT_FALSE(ws.exists("X.txt"));
}

QString control(const QString& line) {
    return "printf 'gop_size=12\\nb_frames=2\\n" + line + "\\n' > ipb.ctl";
}
QString params(const QString& key, const QString& value) {
    return "sed -i 's/^" + key + "=.*/" + key + "=" + value + "/' W.txt";
}
QString frameRecord(const QString& key, const QString& value) {
    return "sed -i 's/^" + key + "=.*/" + key + "=" + value + "/' frames.inf";
}
const QString kTgaencode = tool("tgaencode") + " -v1 -t0 ipb.ctl 'f%d.tga' out.m1v";
const QString kMpvencode = tool("mpvencode") + " W.txt out.m1v";
const QString kFramescale = tool("framescale") + " 'f%d' X 96 72 300 128";

INSTANTIATE_TEST_SUITE_P(
    Files, ConvkitNumbers,
    ::testing::Values(
        NumberCase{"controlQscaleHuge", control("qscale=999999999999999999999"), kTgaencode,
                   "qscale=999999999999999999999 is out of range (1 to 31)"},
        NumberCase{"controlQscaleZero", control("qscale=0"), kTgaencode,
                   "qscale=0 is out of range (1 to 31)"},
        NumberCase{"controlBitRateHuge", control("bit_rate=9223372036854775807"), kTgaencode,
                   "bit_rate=9223372036854775807 is out of range (0 to 104000)"},
        NumberCase{"controlBitRateNegative", control("bit_rate=-5"), kTgaencode,
                   "bit_rate=-5 is out of range (0 to 104000)"},
        NumberCase{"controlGopNotANumber", control("gop_size=twelve"), kTgaencode,
                   "gop_size=twelve is out of range (1 to 300)"},
        NumberCase{"controlBFramesHuge", control("b_frames=99999999999999999999"), kTgaencode,
                   "b_frames=99999999999999999999 is out of range (0 to 4)"},
        NumberCase{"parametersVideoRateTooLow", params("video_kbps", "0"), kMpvencode,
                   "video_kbps=0 is out of range (1 to 104000)"},
        NumberCase{"parametersVideoRateHuge", params("video_kbps", "9223372036854775807"), kMpvencode,
                   "video_kbps=9223372036854775807 is out of range (1 to 104000)"},
        NumberCase{"parametersWidthHuge", params("width", "99999999999999999999"), kMpvencode,
                   "width=99999999999999999999 is out of range (1 to 16384)"},
        NumberCase{"parametersFramesZero", params("frames", "0"), kMpvencode, "frames=0 is out of range"},
        NumberCase{"parametersSourceWidthHuge", params("source_width", "18446744073709551616"), kMpvencode,
                   "source_width=18446744073709551616 is out of range (1 to 16384)"},
        NumberCase{"frameRecordRateHuge", frameRecord("rate_num", "99999999999999999999"), kFramescale,
                   "rate_num=99999999999999999999 is out of range"},
        NumberCase{"frameRecordRateForTgaencode", frameRecord("rate_den", "-1"), kTgaencode,
                   "rate_den=-1 is out of range"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
