// The tool runner: one record per tool run, a wait in slices that keeps the window thread serving its
// events, forced termination on Cancel, and an optional size-limited log of runs.
#pragma once

#include <QDateTime>
#include <QString>

#include "platform/process.h"

// The interpreter every tool command runs under, and the switch that hands it the command.
inline constexpr char kShellInterpreter[] = "/bin/sh";
inline constexpr char kShellCommandSwitch[] = " -c ";

struct ShellProcessRecord {
    QString commandLine;  // interpreter, " -c ", then the tool's command
    bool running = false;
    bool waitForever = false;  // reserved; nothing depends on it
    int waitSliceMs = 0;       // zero or below waits in slices of 1000 ms
    bool logEnabled = false;
    QString logFile;
    int logMaxBytes = 0;  // zero means 20480
    QDateTime startTime;
    QDateTime endTime;
    qint64 elapsedMs = 0;  // endTime minus startTime
    bool killed = false;
    QDateTime killTime;  // null stands for the zero date-time
    proc::Process process;
    QString workingFolder;

    // What the last run leaves for its caller to judge and explain.
    int exitCode = -1;    // the tool's exit status; -1 when it did not end by itself
    int exitSignal = 0;   // the signal that ended it, when one did
    QString errorOutput;  // the last lines it wrote to its error output
    QString startError;   // why it could not be started, when it could not
    QString runLogFile;   // every run's command, status and error output are appended here; empty: none
};

// The record's command line for a tool command: the interpreter, " -c ", then the command.
QString shellCommandLine(const QString& toolCommand);

// Runs the record's command line and returns when it ended or was killed; true when it ended by itself.
// The tool's error output is kept apart from the program's: its last lines land in the record.
bool ShellAndWait(ShellProcessRecord& record);

// True when the last run ended by itself with exit status 0.
bool toolSucceeded(const ShellProcessRecord& record);
// The tool's own words on why the last run failed, else what the runner saw (status, signal, start).
QString toolFailureReason(const ShellProcessRecord& record);
// The program a tool command starts, by its file name ("mpvdecode").
QString toolNameOf(const QString& toolCommand);
// The lines the run log gets for the last run.
QString runReport(const ShellProcessRecord& record);
// Kills the run in progress (with everything it started); true when there was one to kill.
bool TerminateShellProcess(ShellProcessRecord& record);
// Deletes the log when it has grown past its limit; true when it deleted it.
bool TrimShellLog(ShellProcessRecord& record);

// Log line texts, public so their layout can be checked.
QString generalDate(const QDateTime& value);
QString elapsedText(qint64 elapsedMs);  // "HH.MM.SS" of the time of day the span stands for
QString runLogLine(const ShellProcessRecord& record);
QString killLogLine(const QDateTime& killTime, int endColumn);
