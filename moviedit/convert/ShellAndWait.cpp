// The tool runner. The wait blocks at most one slice at a time and then lets the window thread handle
// its events, which is where a Cancel click reaches TerminateShellProcess.
#include "moviedit/convert/ShellAndWait.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

constexpr int kDefaultSliceMs = 1000;
constexpr int kDefaultLogMaxBytes = 20480;

// Appends one line to the log; failures are of no concern to the run.
void appendLog(const QString& path, const QString& line) {
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    log.write((line + "\r\n").toLocal8Bit());
}

// The locale's long time form without a time zone, which a run's log has no use for.
QString longTimeFormat() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

}  // namespace

QString shellCommandLine(const QString& toolCommand) {
    return QString::fromLatin1(kShellInterpreter) + QString::fromLatin1(kShellCommandSwitch) + toolCommand;
}

QString generalDate(const QDateTime& value) {
    const QLocale locale = QLocale::system();
    if (!value.isValid()) return locale.toString(QTime(0, 0), longTimeFormat());
    if (value.time() == QTime(0, 0)) return locale.toString(value.date(), QLocale::ShortFormat);
    return locale.toString(value.date(), QLocale::ShortFormat) + " " +
           locale.toString(value.time(), longTimeFormat());
}

QString elapsedText(qint64 elapsedMs) {
    const qint64 seconds = (elapsedMs / 1000) % (24 * 3600);
    return QStringLiteral("%1.%2.%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString runLogLine(const ShellProcessRecord& record) {
    return generalDate(record.startTime) + ", " + generalDate(record.endTime) + ", " +
           elapsedText(record.elapsedMs) + " " + record.commandLine;
}

QString killLogLine(const QDateTime& killTime, int endColumn) {
    return QString(endColumn, QLatin1Char(' ')) + generalDate(killTime) + ", Forced Termination";
}

bool TrimShellLog(ShellProcessRecord& record) {
    if (!record.logEnabled) return false;
    const qint64 limit = record.logMaxBytes == 0 ? kDefaultLogMaxBytes : record.logMaxBytes;
    const QFileInfo log(record.logFile);
    if (record.logFile.isEmpty() || !log.isFile()) return false;
    return log.size() > limit && QFile::remove(record.logFile);
}

bool ShellAndWait(ShellProcessRecord& record) {
    record.startTime = QDateTime::currentDateTime();
    record.killed = false;
    record.killTime = QDateTime();
    const int slice = record.waitSliceMs > 0 ? record.waitSliceMs : kDefaultSliceMs;
    record.running = true;

    bool result = false;
    QString program;
    QStringList args;
    if (proc::Process::splitCommandLine(record.commandLine, &program, &args) &&
        record.process.start(program, args, record.workingFolder)) {
        for (;;) {
            const proc::Process::Wait w = record.process.wait(slice);
            if (w != proc::Process::Wait::TimedOut) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (record.killed) break;
        }
        // Ending by itself reaps the process here; a Cancel already reaped it.
        result = !record.killed && !record.process.running();
    }

    record.running = false;
    record.endTime = QDateTime::currentDateTime();
    record.elapsedMs = record.startTime.msecsTo(record.endTime);
    if (record.logEnabled) {
        TrimShellLog(record);
        appendLog(record.logFile, runLogLine(record));
    }
    return result;
}

bool TerminateShellProcess(ShellProcessRecord& record) {
    const int endColumn = static_cast<int>(generalDate(QDateTime::currentDateTime()).size()) + 2;
    if (!record.running || !record.process.terminate()) return false;
    record.killed = true;
    record.killTime = QDateTime::currentDateTime();
    if (record.logEnabled) {
        TrimShellLog(record);
        appendLog(record.logFile, killLogLine(record.killTime, endColumn));
    }
    return true;
}
