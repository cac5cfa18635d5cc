// Child processes for the outside tools: start a program in a given folder as the leader of its own
// process group, with no terminal input, wait for it with a time-out, and end the whole group on request.
// Nothing started here outlives its Process object: a running group is killed and reaped on destruction.
#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>

namespace proc {

class Process {
public:
    enum class Wait { Ended, TimedOut, Failed };

    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts program (a path, or a name looked up on PATH) with the arguments in folder. False when it
    // cannot be started (missing program or folder); *error then says why. With an errorFile, the
    // program's standard error goes to that file (created or emptied) instead of the caller's.
    bool start(const QString& program, const QStringList& args, const QString& folder,
               QString* error = nullptr, const QString& errorFile = QString());

    // Splits a command line into its first word (the program) and the rest: after " -c " the whole rest is
    // one argument, as an interpreter takes its command; otherwise the rest is split at blanks.
    static bool splitCommandLine(const QString& commandLine, QString* program, QStringList* args);

    // Waits up to timeoutMs for the program to end; an ended program is reaped here.
    Wait wait(int timeoutMs);

    // Kills every process of the group and reaps the program; false when nothing was running.
    bool terminate();

    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }  // also the process group id while running
    // Exit code of the last program that ended by itself; -1 after a signal or before any end.
    int exitCode() const { return m_exitCode; }
    // The signal that ended the last program, or 0 when it exited (or was killed by terminate()).
    int exitSignal() const { return m_exitSignal; }

private:
    void reaped(int status);

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_exitCode = -1;
    int m_exitSignal = 0;
};

// True while any process of the group is alive (zombies waiting for their parent do not count).
bool groupAlive(pid_t pgid);

}  // namespace proc
