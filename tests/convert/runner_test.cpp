// The tool runner and the progress window: slices, Cancel and the process group, logs, captions, the bar,
// and the window's load, unload and reload rules.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "../workspace/window_fixture.h"
#include "moviedit/convert/ShellAndWait.h"
#include "moviedit/convert/StepCaptions.h"
#include "moviedit/convert/frmConverting.h"
#include "testenv.h"

namespace {

// Counts how often the runner lets the window thread handle its events.
struct EventTurns {
    // A zero-interval QTimer times out each time the event loop processes its queued events, so
    // count rises once per turn the runner hands back to the event loop. Build it just before the
    // run being measured, because the timer starts counting from its construction.
    EventTurns() {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start();
    }
    QTimer timer;
    int count = 0;
};

// Only the folder, the slice length and the command line are set. Every other field (logs, kill
// marks, results) keeps whatever it held, so a record reused across runs keeps its runLogFile and
// logFile settings.
void prepare(ShellProcessRecord& r, const QString& folder, const QString& command, int sliceMs = 100) {
    r.workingFolder = folder;
    r.waitSliceMs = sliceMs;
    r.commandLine = shellCommandLine(command);
}

}  // namespace

// The run's return value only tells whether the process ran to its end. A relative path in the
// command lands in workingFolder, and elapsedMs must equal the span between startTime and endTime.
TEST(ShellAndWait, RunsTheCommandInTheWorkingFolderUnderTheInterpreter) {
    QTemporaryDir dir;
    ShellProcessRecord r;
    prepare(r, dir.path(), "echo made > 'out file.txt'; exit 3");
    // The command is appended as it stands after "/bin/sh -c", quotes and semicolons included,
    // with no extra quoting added.
    EXPECT_EQ(r.commandLine, "/bin/sh -c echo made > 'out file.txt'; exit 3");
    EXPECT_TRUE(ShellAndWait(r));  // a failing tool is judged by its files, not here
    EXPECT_FALSE(r.running);
    EXPECT_FALSE(r.killed);
    EXPECT_EQ(testenv::readFile(dir.filePath("out file.txt")), "made\n");
    EXPECT_TRUE(r.startTime.isValid());
    EXPECT_GE(r.endTime, r.startTime);
    EXPECT_EQ(r.elapsedMs, r.startTime.msecsTo(r.endTime));
}

// With a 1.2 s sleep and 100 ms slices, 1200 / 100 = 12 slices. The bounds 8 to 14 leave slack for
// start-up and scheduling.
TEST(ShellAndWait, WaitsInSlicesAndServesEventsBetweenThem) {
    QTemporaryDir dir;
    struct Case {
        int sliceMs;
        int minTurns, maxTurns;
    };
    // A 1.2 s run: 100 ms slices give about a dozen turns; 0 and below mean 1000 ms slices.
    for (const Case c : {Case{100, 8, 14}, Case{0, 1, 2}, Case{-5, 1, 2}}) {
        // Each case gets a fresh record so no state from the previous run carries over.
        ShellProcessRecord r;
        prepare(r, dir.path(), "sleep 1.2", c.sliceMs);
        // Created after prepare and right before the run, so only the turns taken during this run
        // are counted.
        EventTurns turns;
        EXPECT_TRUE(ShellAndWait(r));
        EXPECT_GE(turns.count, c.minTurns) << c.sliceMs;
        EXPECT_LE(turns.count, c.maxTurns) << c.sliceMs;
    }
}

// Two start failures: an interpreter that does not exist and a working folder that does not exist.
// Neither is marked killed, and endTime is still set, so the record tells when the attempt ended.
TEST(ShellAndWait, FailsToStartWithoutAProgramOrFolder) {
    QTemporaryDir dir;
    ShellProcessRecord missingProgram;
    missingProgram.workingFolder = dir.path();
    // Built by hand instead of with shellCommandLine so that the first word names a program that
    // is missing.
    missingProgram.commandLine = dir.filePath("no-such-interpreter") + " -c true";
    ShellProcessRecord missingFolder;
    prepare(missingFolder, dir.filePath("gone"), "true");
    for (ShellProcessRecord* r : {&missingProgram, &missingFolder}) {
        EXPECT_FALSE(ShellAndWait(*r));
        EXPECT_FALSE(r->killed);
        EXPECT_FALSE(r->running);
        EXPECT_TRUE(r->endTime.isValid());
    }
}

// What a run leaves for its caller: the exit status, the last lines of the tool's error output (its own
// words before the media libraries' notes), and a reason made of them or of what the runner saw.
TEST(ShellAndWait, KeepsTheExitStatusAndTheLastLinesOfTheErrorOutput) {
    // exitSignal is non-zero only when the tool died by a signal; in that case exitCode is -1, as
    // in the crash case.
    struct Case {
        const char* label;
        QString command;
        int exitCode, exitSignal;
        QString errorOutput, reason;
    };
    // endlessChatter writes 3,000,000 bytes of error output, yet only the last four lines survive.
    // Lines shaped "[name @ address]" are skipped when other lines exist and kept when they are
    // all there is.
    const Case cases[] = {
        {"success", "echo 'said on standard output'", 0, 0, "", "ended with exit status 0"},
        {"ownWords", "echo 'tool: f.mpg: first' >&2; echo 'tool: f.mpg: second' >&2; exit 3", 3, 0,
         "tool: f.mpg: first\ntool: f.mpg: second", "tool: f.mpg: first\ntool: f.mpg: second"},
        {"onlyTheLastFour", "for i in 1 2 3 4 5 6 7; do echo \"line $i\" >&2; done; exit 1", 1, 0,
         "line 4\nline 5\nline 6\nline 7", "line 4\nline 5\nline 6\nline 7"},
        {"libraryNotesPassedOver",
         "echo '[mpeg @ 0x55d0a1] buffer underflow' >&2; echo 'tool: x: real reason' >&2; "
         "echo '[mp3float @ 0x7f00] Header missing' >&2; exit 1",
         1, 0, "tool: x: real reason", "tool: x: real reason"},
        {"onlyLibraryNotes", "echo '[avi @ 0x1] broken index' >&2; exit 1", 1, 0, "[avi @ 0x1] broken index",
         "[avi @ 0x1] broken index"},
        {"silentFailure", "exit 4", 4, 0, "", "ended with exit status 4"},
        {"crash", "kill -SEGV $$", -1, 11, "", "ended by signal 11"},
        {"endlessChatter", "yes 'tool: x: again and again' | head -c 3000000 >&2; exit 2", 2, 0,
         "tool: x: again and again\ntool: x: again and again\ntool: x: again and again\ntool: x: again and "
         "again",
         "tool: x: again and again\ntool: x: again and again\ntool: x: again and again\ntool: x: again and "
         "again"},
    };
    // One record serves every case. Because silentFailure follows a case with error output and
    // still expects "", each run must clear exitCode, exitSignal and errorOutput left by the run
    // before.
    QTemporaryDir dir;
    ShellProcessRecord r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        prepare(r, dir.path(), c.command);
        // The return value is ignored here; the outcome is judged from the record alone.
        ShellAndWait(r);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.exitSignal, c.exitSignal);
        EXPECT_EQ(r.errorOutput, c.errorOutput);
        // toolSucceeded follows exitCode == 0 in every case, so the crash with exitCode -1 counts
        // as a failure.
        EXPECT_EQ(toolSucceeded(r), c.exitCode == 0);
        // With no error output the reason falls back to the status: "exit 4" gives "ended with
        // exit status 4", and the crash gives "ended by signal 11".
        if (c.exitCode != 0) {
            EXPECT_EQ(toolFailureReason(r), c.reason);
        }
    }

    // No working folder is set. Only the prefix of the reason is fixed; the rest after "could not
    // be started: " is not pinned down.
    ShellProcessRecord missing;
    missing.commandLine = dir.filePath("no-such-interpreter") + " -c true";
    ShellAndWait(missing);
    EXPECT_FALSE(toolSucceeded(missing));
    EXPECT_TRUE(toolFailureReason(missing).startsWith("could not be started: "))
        << toolFailureReason(missing).toStdString();
}

// The first shell word is unquoted, including the '\'' form for an embedded quote, and the part
// after its last slash is kept. So "'/a/it'\''s/tmp/imgconvert'" becomes /a/it's/tmp/imgconvert,
// which yields imgconvert.
TEST(ShellAndWait, ToolNamesComeFromTheCommandsFirstWord) {
    EXPECT_EQ(toolNameOf("'/opt/app dir/convkit/mpvdecode' -b 'vfsrc.mpg' -f -o2 f%d"), "mpvdecode");
    EXPECT_EQ(toolNameOf("'/a/it'\\''s/tmp/imgconvert'  -a 'f*.bmp' -o"), "imgconvert");
    EXPECT_EQ(toolNameOf("/usr/bin/true"), "true");
}

// Every run goes to the run log with its status and what the tool said; a log past its size becomes the
// one older generation kept beside it.
TEST(ShellAndWait, RunLogKeepsEachRunAndOneOlderGeneration) {
    QTemporaryDir dir;
    ShellProcessRecord r;
    r.runLogFile = dir.filePath("tools.log");
    prepare(r, dir.path(), "echo 'tool: a.mpg: bad header' >&2; exit 1");
    ShellAndWait(r);
    prepare(r, dir.path(), "true");
    ShellAndWait(r);
    // Two runs give four pieces: a header per run ending "[exit N] in folder: command", each error
    // line indented by four spaces, and an empty last piece from the final newline. The successful
    // run adds no error lines.
    const QStringList lines = QString::fromUtf8(testenv::readFile(r.runLogFile)).split('\n');
    ASSERT_EQ(lines.size(), 4);
    // endsWith is used because each header begins with text that varies from run to run.
    EXPECT_TRUE(lines[0].endsWith("[exit 1] in " + dir.path() +
                                  ": /bin/sh -c echo 'tool: a.mpg: bad header' "
                                  ">&2; exit 1"))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "    tool: a.mpg: bad header");
    EXPECT_TRUE(lines[2].endsWith("[exit 0] in " + dir.path() + ": /bin/sh -c true"))
        << lines[2].toStdString();

    // A log of 1048577 bytes is one byte past 1 MiB. The next run moves it whole to tools.log.1
    // and starts tools.log afresh, so the new log ends with this run's header alone.
    ASSERT_TRUE(testenv::writeFile(r.runLogFile, QByteArray((1 << 20) + 1, 'x')));
    ShellAndWait(r);
    EXPECT_EQ(QFileInfo(r.runLogFile + ".1").size(), (1 << 20) + 1);
    EXPECT_TRUE(testenv::readFile(r.runLogFile).endsWith(": /bin/sh -c true\n"));
}

// A log that is not a file (a FIFO nobody reads, a device, a folder) is left alone: the run neither waits
// on it nor writes into it. A huge one is moved aside or trimmed as any other.
TEST(ShellAndWait, LogsThatAreNotFilesAreLeftAlone) {
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        SCOPED_TRACE(testenv::toString(kind));
        QTemporaryDir dir;
        ShellProcessRecord r;
        r.runLogFile = dir.filePath("tools.log");
        r.logEnabled = true;
        r.logFile = dir.filePath("runs.log");
        // Both logs are made the same kind of non-file, so neither the run log nor the logFile
        // path may block or take the write.
        ASSERT_TRUE(testenv::makeNotAFile(r.runLogFile, kind));
        ASSERT_TRUE(testenv::makeNotAFile(r.logFile, kind));
        prepare(r, dir.path(), "echo 'tool: said something' >&2; exit 1");
        // The run must finish and report exit 1 even though a FIFO with no reader would block a
        // plain open for writing.
        EXPECT_TRUE(ShellAndWait(r));
        EXPECT_EQ(r.exitCode, 1);
        for (const QString& log : {r.runLogFile, r.logFile}) {
            const QFileInfo info(log);
            // Huge is a real file that is far too large: afterwards a fresh log under 4096 bytes
            // stands in its place. Every other kind must still not be a plain regular file.
            if (kind == testenv::NotAFile::Huge) {
                EXPECT_LT(info.size(), 4096) << "a fresh log";
            } else {
                EXPECT_FALSE(info.isFile() && !info.isSymLink()) << log.toStdString();
            }
        }
    }
}

TEST(ShellAndWait, CancelKillsTheWholeGroupAndTheNextRunStartsClean) {
    QTemporaryDir dir;
    // The interpreter starts two children of its own; both must end with it.
    ShellProcessRecord r;
    // The shell starts one sleep in the background and one in the foreground, and the echo would
    // run only after the foreground sleep ends.
    prepare(r, dir.path(), "sleep 30 & sleep 30; echo late > late.txt");
    pid_t group = -1;
    bool killedAnswer = false;
    // This fires from inside ShellAndWait's event turns after 300 ms. The child's pid is read
    // before termination and then checked as a process group id.
    QTimer::singleShot(300, [&] {
        group = r.process.pid();
        killedAnswer = TerminateShellProcess(r);
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(ShellAndWait(r));
    // Under 5000 ms shows the wait ended long before either 30 s sleep could finish.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(killedAnswer);
    EXPECT_TRUE(r.killed);
    EXPECT_TRUE(r.killTime.isValid());
    ASSERT_GT(group, 0);
    // The whole group is gone, the background sleep included, and no late.txt means the shell
    // never went past the foreground sleep.
    EXPECT_FALSE(proc::groupAlive(group));
    EXPECT_FALSE(QFile::exists(dir.filePath("late.txt")));
    EXPECT_FALSE(toolSucceeded(r));
    EXPECT_EQ(toolFailureReason(r), "cancelled");

    // Nothing runs now: no kill, and the mark stays as it was.
    EXPECT_FALSE(TerminateShellProcess(r));
    EXPECT_TRUE(r.killed);
    // Starting the next run clears killed and killTime, so a cancelled run leaves no mark on the
    // one after it.
    r.commandLine = shellCommandLine("true");
    EXPECT_TRUE(ShellAndWait(r));
    EXPECT_FALSE(r.killed);
    EXPECT_FALSE(r.killTime.isValid());
    EXPECT_TRUE(toolSucceeded(r));
}

// logFile is a second log, separate from runLogFile; it is written with CRLF line ends and read
// back as local 8-bit text.
TEST(ShellAndWait, ALoggedRunAndAForcedTerminationLineUp) {
    QTemporaryDir dir;
    ShellProcessRecord r;
    prepare(r, dir.path(), "true");
    r.logEnabled = true;
    r.logFile = dir.filePath("runs.log");
    ASSERT_TRUE(ShellAndWait(r));
    // runLogLine gives the exact line written for the last run, so the file's first line can be
    // compared with it.
    const QString firstLine = runLogLine(r);
    r.commandLine = shellCommandLine("sleep 20");
    QTimer::singleShot(250, [&] { TerminateShellProcess(r); });
    EXPECT_FALSE(ShellAndWait(r));

    const QStringList lines = QString::fromLocal8Bit(testenv::readFile(r.logFile)).split("\r\n");
    ASSERT_EQ(lines.size(), 4) << qPrintable(
        lines.join('|'));  // run, kill, run, and the empty rest after the last end
    EXPECT_EQ(lines[0], firstLine);
    // A run that takes well under a second shows its elapsed time as 00.00.00.
    EXPECT_TRUE(lines[0].endsWith(", 00.00.00 /bin/sh -c true")) << qPrintable(lines[0]);
    // Only the length of the date text is used. The kill line is padded with spaces so its first
    // character sits two places past where that text would end.
    const int column = static_cast<int>(generalDate(QDateTime::currentDateTime()).size()) + 2;
    EXPECT_EQ(lines[1], killLogLine(r.killTime, column));
    EXPECT_EQ(lines[1].indexOf(QRegularExpression("\\S")), column);
    EXPECT_TRUE(lines[1].endsWith(", Forced Termination"));
    // The killed run's own line comes after its kill line: run, kill, then the killed run.
    EXPECT_TRUE(lines[2].endsWith(" /bin/sh -c sleep 20")) << qPrintable(lines[2]);
}

// A log is deleted only when logging is on and its size passes the limit. maxBytes 0 means 20480,
// so 20480 bytes is kept and 20481 is deleted. With a limit of 10, 10 is kept and 11 deleted. A
// missing file gives false.
TEST(ShellAndWait, TrimsTheLogOnlyPastItsLimit) {
    QTemporaryDir dir;
    struct Case {
        bool logEnabled;
        int maxBytes;
        int size;
        bool deleted;
    };
    const Case cases[] = {{true, 0, 20480, false},
                          {true, 0, 20481, true},
                          {true, 10, 11, true},
                          {true, 10, 10, false},
                          {false, 10, 11, false}};
    for (const Case& c : cases) {
        ShellProcessRecord r;
        r.logEnabled = c.logEnabled;
        r.logMaxBytes = c.maxBytes;
        r.logFile = dir.filePath("trim.log");
        ASSERT_TRUE(testenv::writeFile(r.logFile, QByteArray(c.size, 'x')));
        EXPECT_EQ(TrimShellLog(r), c.deleted) << c.maxBytes << " " << c.size;
        EXPECT_EQ(QFile::exists(r.logFile), !c.deleted);
    }
    ShellProcessRecord none;
    none.logEnabled = true;
    none.logFile = dir.filePath("missing.log");
    EXPECT_FALSE(TrimShellLog(none));
}

// Milliseconds are shown as hours.minutes.seconds, with leftover milliseconds dropped and whole
// days wrapped away. 3723999 ms is 1 h 2 min 3.999 s, giving "01.02.03"; 25 h 61 s is one day plus
// 1:01:01, giving "01.01.01".
TEST(ShellAndWait, ElapsedTimeShowsTheTimeOfDayItStandsFor) {
    EXPECT_EQ(elapsedText(0), "00.00.00");
    EXPECT_EQ(elapsedText(3723999), "01.02.03");
    EXPECT_EQ(elapsedText((25 * 3600 + 61) * 1000LL), "01.01.01");
}

// ---- progress window ----

TEST(ProgressCaptions, BothModesUseTheExtractionLabelInTheMainTitle) {
    // The flag picks both the label and the denominator: true uses "Ext" over 3, false uses "Conv"
    // over 8. The main title always carries the extraction label.
    EXPECT_EQ(captions::progressCaption(true, 1, 3, 8, "Ext", "Conv"), "Ext (1/3)...");
    EXPECT_EQ(captions::progressCaption(false, 8, 3, 8, "Ext", "Conv"), "Conv (8/8)...");
    EXPECT_EQ(captions::mainCaption(false, 8, 3, 8, "Title", "Ext"), "Title - Ext (8/8)...");
    // The step is added to the value; passing the maximum wraps to 0. So 100 + 10 gives 0, while
    // 90 + 10 lands exactly on 100 and is kept.
    EXPECT_EQ(captions::nextBarValue(100, 10, 100), 0);
    EXPECT_EQ(captions::nextBarValue(90, 10, 100), 100);
}

TEST(ProgressWindowTest, StepsWriteBothCaptionsAndLoadTheWindow) {
    WindowFixture f;
    frmPaint& w = f.open();
    // The interface strings are fetched once, so the expected titles are built from the same text
    // the window uses.
    const QString is23 = w.getInterfaceStr(23), is76 = w.getInterfaceStr(76), is77 = w.getInterfaceStr(77);
    w.conversion().beginOperation(true);
    w.StepProgress();
    ASSERT_NE(w.conversion().progressForm(), nullptr);
    frmConverting& p = *w.conversion().progressForm();
    // Calling progressForm again returns the same window; no second one is made.
    EXPECT_EQ(w.conversion().progressForm(), &p);
    EXPECT_EQ(p.windowTitle(), is76 + " (1/3)...");
    EXPECT_EQ(w.windowTitle(), is23 + " - " + is76 + " (1/3)...");
    EXPECT_TRUE(p.isLoaded());
    EXPECT_FALSE(p.isVisible());  // loading is not showing
    EXPECT_EQ(p.ui().pb->value(), 0);
    // Each tick of tmr every 200 ms adds 10, so a cycle from 0 to 100 takes ten ticks.
    EXPECT_EQ(p.progressStep(), 10);
    EXPECT_TRUE(p.ui().tmr->isActive());
    EXPECT_EQ(p.ui().tmr->interval(), 200);
    EXPECT_EQ(p.ui().cmdCCancel->text(), w.getInterfaceStr(78));

    // Leaving frame extraction and taking seven more steps from the start reaches step 8 of 8. The
    // form's title switches to is77, while the main title keeps is76.
    w.conversion().stopGettingFrames();
    w.conversion().resetSteps();
    for (int i = 0; i < 7; ++i) w.conversion().nextStep();
    w.StepProgress();
    EXPECT_EQ(p.windowTitle(), is77 + " (8/8)...");
    EXPECT_EQ(w.windowTitle(), is23 + " - " + is76 + " (8/8)...");

    // Unloading a window that was never shown puts the plain title back.
    p.close();
    EXPECT_FALSE(p.isLoaded());
    // Unloading also stops tmr, so no tick arrives after close.
    EXPECT_FALSE(p.ui().tmr->isActive());
    EXPECT_EQ(w.windowTitle(), is23);
}

TEST(ProgressWindowTest, BarCyclesAndAShownWindowClosesWithoutTouchingTheTitle) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.conversion().beginOperation(true);
    w.StepProgress();
    w.showProgressWindow();
    frmConverting& p = *w.conversion().progressForm();
    EXPECT_TRUE(p.isVisible());
    // Two calls to tmr_Timer from 90 go 90 → 100 → 0, the same wrap as nextBarValue.
    p.ui().pb->setValue(90);
    p.tmr_Timer();
    EXPECT_EQ(p.ui().pb->value(), 100);
    p.tmr_Timer();
    EXPECT_EQ(p.ui().pb->value(), 0);

    // The main window is disabled during a chain; Cancel must stay usable.
    w.setEnabled(false);
    EXPECT_TRUE(p.ui().cmdCCancel->isEnabled());
    const QString title = w.windowTitle();
    // Hiding a shown window leaves the main title alone, unlike unloading a window that was never
    // shown.
    w.conversion().closeProgressWindow();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(w.windowTitle(), title);

    // A later step loads it again with the bar back at 0.
    p.ui().pb->setValue(40);
    w.StepProgress();
    EXPECT_TRUE(p.isLoaded());
    EXPECT_EQ(p.ui().pb->value(), 0);
}

TEST(ProgressWindowTest, CancelEndsTheRunningToolAndClosesOnlyThen) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.conversion().beginOperation(true);
    w.StepProgress();
    w.showProgressWindow();
    frmConverting& p = *w.conversion().progressForm();

    QTest::mouseClick(p.ui().cmdCCancel, Qt::LeftButton);  // no tool runs
    EXPECT_TRUE(p.isVisible());

    bool visibleAfterCancel = true;
    // The second click comes 300 ms into the runTool call, while the sleep runs. It kills the
    // tool, and the window is already hidden when the click returns.
    QTimer::singleShot(300, [&] {
        QTest::mouseClick(p.ui().cmdCCancel, Qt::LeftButton);
        visibleAfterCancel = p.isVisible();
    });
    // runTool answers false for a run that was cancelled.
    EXPECT_FALSE(w.conversion().runTool("sleep 30"));
    EXPECT_TRUE(w.conversion().processRecord().killed);
    EXPECT_FALSE(visibleAfterCancel);
}

TEST(ProgressWindowTest, ADestroyedWindowComesBackOnlyWhileExtracting) {
    WindowFixture f;
    frmPaint& w = f.open();
    w.conversion().beginOperation(true);
    w.StepProgress();
    // While extracting, deleting the form makes progressForm bring back one that is loaded and
    // also shown.
    delete w.conversion().progressForm();
    ASSERT_NE(w.conversion().progressForm(), nullptr);
    EXPECT_TRUE(w.conversion().progressForm()->isLoaded());
    EXPECT_TRUE(w.conversion().progressForm()->isVisible());
    // Calling the accessor twice must give one pointer, so the window is remade once, not on every
    // call.
    EXPECT_EQ(w.conversion().progressForm(), w.conversion().progressForm());

    w.conversion().stopGettingFrames();
    // Once extraction has stopped, a deleted form stays gone and the accessor returns null on
    // every call.
    delete w.conversion().progressForm();
    EXPECT_EQ(w.conversion().progressForm(), nullptr);
    EXPECT_TRUE(w.conversion().progressForm() == nullptr);
}
