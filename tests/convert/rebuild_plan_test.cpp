// The rebuild's plan without running a tool: which runs each path makes, in which folders, with which
// words on their command lines (whatever the paths hold), what each must leave and how a failure ends.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <optional>

#include "moviedit/convert/RebuildPlan.h"

// Readable failures.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The words /bin/sh makes of a command. None when a word holds a character the shell would act on
// outside quotes (so a path that is not quoted whole shows); the redirection ">>" is the one allowed.
std::optional<QStringList> shellWords(const QString& command) {
    static const QString active = QStringLiteral("\"$`;&|<>(){}*?[]~#!\n");
    QStringList words;
    QString word;
    bool inWord = false, quoted = false, special = false, escaped = false;
    for (const QChar c : command) {
        if (escaped) {
            word += c;
            escaped = false;
        } else if (quoted) {
            if (c == '\'')
                quoted = false;
            else
                word += c;
        } else if (c == '\'') {
            quoted = inWord = true;
        } else if (c == '\\') {
            escaped = inWord = true;
        } else if (c == ' ') {
            if (inWord && special && word != QLatin1String(">>")) return std::nullopt;
            if (inWord) words << word;
            word.clear();
            inWord = special = false;
        } else {
            special = special || active.contains(c);
            word += c;
            inWord = true;
        }
    }
    if (quoted || escaped || (inWord && special && word != QLatin1String(">>"))) return std::nullopt;
    if (inWord) words << word;
    return words;
}

QString toolOf(const RebuildStep& step) {
    const std::optional<QStringList> words = shellWords(step.command);
    return words && !words->isEmpty() ? QFileInfo(words->first()).fileName() : QString("?");
}

// The runs made when the sound split did or did not give sound.
QVector<RebuildStep> runs(const RebuildPlan& plan, bool sound) {
    QVector<RebuildStep> made;
    for (const RebuildStep& s : plan.steps)
        if (s.only == RebuildStep::Sound::Either || (s.only == RebuildStep::Sound::With) == sound) made << s;
    return made;
}

RebuildInputs inputs() {
    RebuildInputs in;
    in.sourceFile = "/home/u/clip.mpg";
    in.openedSource = true;
    in.sourceCopyName = "vfsrc";
    in.appDir = "/opt/cinemill";
    in.workDir = in.shortWorkDir = "/opt/cinemill/tmp";
    in.toolsDir = "/opt/cinemill/convkit";
    in.width = "352";
    in.height = "288";
    in.videoRate = "1150";
    in.audioRate = "224";
    in.outputFolder = "/home/u/out";
    in.outputName = "movie";
    in.stepLabel = "Converting movie";
    in.stepTotal = 8;
    return in;
}

}  // namespace

// Each path's runs in order, "tool:progress step@folder" (w work, t tools).
TEST(RebuildPlan, EachPathRunsItsToolsInOrderInTheirFoldersOverEightSteps) {
    const struct {
        const char* label;
        bool opened, edited, sound;
        const char* runs;
    } cases[] = {
        {"opened, unedited, with sound", true, false, true,
         "streamsplit:1@w mpvdecode:2@w framescale:3@w mpvencode:4@w streamsplit:5@w mp2decode:6@t "
         "mp2encode:7@t sysmux:8@w"},
        {"opened, unedited, silent", true, false, false,
         "streamsplit:1@w mpvdecode:2@w framescale:3@w mpvencode:4@w streamsplit:5@w sysmux:8@w"},
        {"opened, edited, with sound", true, true, true,
         "imgconvert:1@w tgaencode:1@w mpvdecode:2@w framescale:3@w mpvencode:4@w streamsplit:5@w "
         "mp2decode:6@t mp2encode:7@t sysmux:8@w"},
        {"opened, edited, silent", true, true, false,
         "imgconvert:1@w tgaencode:1@w mpvdecode:2@w framescale:3@w mpvencode:4@w streamsplit:5@w "
         "sysmux:8@w"},
        // Without a source chosen or found, the video comes from the frames whatever the flag says, and
        // never with sound.
        {"no source, unedited", false, false, false,
         "imgconvert:1@w tgaencode:1@w mpvdecode:2@w framescale:3@w mpvencode:4@w streamsplit:5@w "
         "sysmux:8@w"},
        {"no source, edited", false, true, false,
         "imgconvert:1@w tgaencode:1@w mpvdecode:2@w framescale:3@w mpvencode:4@w streamsplit:5@w "
         "sysmux:8@w"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RebuildInputs in = inputs();
        in.openedSource = c.opened;
        in.edited = c.edited;
        in.toolsDir = "/data/orvane/convkit";  // apart from the application folder, as when installed
        const RebuildPlan plan = planRebuild(in);
        EXPECT_EQ(plan.fromFrames, c.edited || !c.opened);
        EXPECT_EQ(plan.baseName, c.opened ? "vfsrc" : "nothing");
        EXPECT_EQ(plan.soundFile, c.opened ? "/opt/cinemill/tmp/vfsrc.mp2" : "");
        if (!c.opened) {
            for (const RebuildStep& s : plan.steps)
                EXPECT_NE(s.only, RebuildStep::Sound::With) << s.command.toStdString();
        }
        QStringList made;
        for (const RebuildStep& s : runs(plan, c.sound)) {
            const QString folder = s.folder == in.workDir ? "w" : s.folder == in.toolsDir ? "t" : s.folder;
            made << QString("%1:%2@%3").arg(toolOf(s)).arg(s.progressStep).arg(folder);
            EXPECT_EQ(s.caption, QString("Converting movie (%1/8)...").arg(s.progressStep));
        }
        EXPECT_EQ(made.join(' '), c.runs);
    }
}

// The command lines' words, as the shell splits them: every path and number is one word of its own and
// the same as given, whatever it holds; nothing but the redirections is left for the shell to act on.
TEST(RebuildPlan, CommandLinesGiveTheToolsTheirWordsWhateverThePathsAndNumbersHold) {
    const struct {
        const char* label;
        const char* app;
        const char* work;
        const char* width;
        const char* height;
        const char* videoRate;
        const char* audioRate;
    } cases[] = {
        {"plain folders, CIF", "/opt/cinemill", "/opt/cinemill/tmp", "352", "288", "1150", "224"},
        {"blanks, odd and smallest size", "/home/a b/my app", "/home/a b/my app/tmp", "2", "2", "16", "8"},
        {"quotes", "/it's/\"app\"", "/u/it's \"w\"/tmp", "98", "74", "300", "64"},
        {"shell words and non-ASCII", "/x/$(touch p) `id`;rm", "/d/\xc3\xa9t\xc3\xa9 *|&>/tmp", "4094",
         "4094", "104000", "448"},
        {"16:9 at an odd rate", "/opt/c", "/var/w", "854", "480", "1234", "56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RebuildInputs in = inputs();
        in.appDir = c.app;
        in.workDir = in.shortWorkDir = c.work;
        in.width = c.width;
        in.height = c.height;
        in.videoRate = c.videoRate;
        in.audioRate = c.audioRate;
        const QString A = c.app, w = c.work;
        const QString k = A + "/convkit/";
        const QList<QStringList> expected{
            {A + "/tmp/imgconvert", "-a", "f*.bmp", "-o"},
            {k + "tgaencode", "-v1", "-t0", "ipb.ctl", "f%d.tga", "vfsrc.m1v"},
            {k + "streamsplit", w + "/vfsrc.mpg", "0xe0", "vfsrc.m1v"},
            {k + "mpvdecode", "-b", "vfsrc.m1v", "-f", "-o0", "f%d", ">>", "debug.txt"},
            {k + "framescale", "f%d", "vfsrc", c.width, c.height, c.videoRate, c.audioRate},
            {k + "mpvencode", "vfsrc.txt", "output.m1v"},
            {k + "streamsplit", w + "/vfsrc.mpg", "0xc0", "vfsrc.mp2", ">>", "debug.txt"},
            {k + "mp2decode", "-A", w + "/vfsrc.mp2", "temp.dec"},
            {k + "mp2encode", "-l", "2", "-b", c.audioRate, "temp.dec", "output.mp2"},
            {k + "sysmux", "output.mp2", "output.m1v", "output.mpg"},
            {k + "sysmux", "output.m1v", "output.mpg"},
        };
        // The edited plan holds the runs from the frames, the unedited one the run from the source.
        QList<QStringList> words;
        in.edited = true;
        for (const RebuildStep& s : planRebuild(in).steps)
            words << shellWords(s.command).value_or(QStringList{"?"});
        in.edited = false;
        words.insert(2, shellWords(planRebuild(in).steps.value(0).command).value_or(QStringList{"?"}));
        ASSERT_EQ(words.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(words[i], expected[i]) << "run " << i + 1;
    }
}

TEST(RebuildPlan, SourceKindsDecideTheWorkCopyAndTheTargetFollowsTheBoxes) {
    const struct {
        const char* label;
        const char* source;
        bool opened;
        const char* folder;
        const char* name;
        bool copied;
        const char* target;
    } cases[] = {
        {"MPEG-1, other folder", "/m/clip.mpg", true, "/out", "movie", true, "/out/movie.mpg"},
        {"MPEG-2 program stream, same folder", "/m/ps2.MPEG", true, "/m", "ps2", true, "/m/ps2.mpg"},
        {"AVI: the extraction's copy", "/m/clip.avi", true, "/m", "clip", false, "/m/clip.mpg"},
        {"AVI in capitals, no source accepted", "/m/CLIP.AVI", false, "/o", "x", false, "/o/x.mpg"},
        {"an AVI name that is not one", "/m/clip.avi.mpg", true, "/o", "a b 'c'", true, "/o/a b 'c'.mpg"},
        {"folder with a closing separator", "/m/c.mpg", true, "/o/", "n", true, "/o//n.mpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RebuildInputs in = inputs();
        in.sourceFile = c.source;
        in.openedSource = c.opened;
        in.outputFolder = c.folder;
        in.outputName = c.name;
        const RebuildPlan plan = planRebuild(in);
        EXPECT_EQ(plan.copySource, c.copied);
        EXPECT_EQ(plan.workCopy, "/opt/cinemill/tmp/vfsrc.mpg") << "the copy keeps its name for every source";
        EXPECT_EQ(plan.target, c.target);
    }
}

// What each run must leave, and how the conversion ends when it fails or leaves nothing: the runs the
// video needs end it quietly when their stream or frames are missing; the encoder's missing output is
// error 5 with an exclamation; every other failure is the error of its part, critical.
TEST(RebuildPlan, EachRunIsJudgedByItsStatusAndItsOutputs) {
    const struct {
        int run;  // in the edited plan with sound, then the unedited plan's first run
        const char* outputs;
        int failed, missing, missingIcon;
        bool statusJudged;
    } cases[] = {
        {0, "f0.tga", 4, 4, dlg::Critical, true},        {1, "vfsrc.m1v", 4, -1, dlg::NoIcon, true},
        {2, "f0.Y f0.U f0.V", 4, -1, dlg::NoIcon, true}, {3, "vfsrc.txt", 4, 4, dlg::Critical, true},
        {4, "output.m1v", 5, 5, dlg::Exclamation, true}, {5, "", -1, -1, dlg::NoIcon, false},
        {6, "temp.dec", 6, 6, dlg::Critical, true},      {7, "output.mp2", 6, 6, dlg::Critical, true},
        {8, "output.mpg", 6, 6, dlg::Critical, true},    {9, "output.mpg", 6, 6, dlg::Critical, true},
        {10, "vfsrc.m1v", 4, -1, dlg::NoIcon, true},
    };
    RebuildInputs in = inputs();
    in.edited = true;
    QVector<RebuildStep> steps = planRebuild(in).steps;
    in.edited = false;
    steps << planRebuild(in).steps.value(0);
    ASSERT_EQ(steps.size(), 11);
    for (const auto& c : cases) {
        const RebuildStep& s = steps[c.run];
        SCOPED_TRACE(s.command.toStdString());
        EXPECT_EQ(s.outputs.join(' '), c.outputs);
        EXPECT_EQ(s.statusJudged, c.statusJudged);
        EXPECT_EQ(s.failed.message, c.failed);
        EXPECT_EQ(s.failed.icon, c.failed >= 0 ? dlg::Critical : dlg::NoIcon);
        EXPECT_EQ(s.missing.message, c.missing);
        EXPECT_EQ(s.missing.icon, c.missingIcon);
    }
    // The re-encoded sound joins the video in the work folder; the decoded sound does not stay.
    EXPECT_EQ(steps[7].movedToWork, QStringList{"output.mp2"});
    EXPECT_EQ(steps[7].removedAfter, QStringList{"temp.dec"});
    for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10})
        EXPECT_TRUE(steps[i].movedToWork.isEmpty() && steps[i].removedAfter.isEmpty()) << i;
}
