// The tool runner. The wait blocks at most one slice at a time and then lets the window thread handle
// its events, which is where a Cancel click reaches TerminateShellProcess.
#include "moviedit/convert/ShellAndWait.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <vector>

#include "filesafe/filesafe.h"
#include "platform/fileio.h"

namespace {

constexpr int kDefaultSliceMs = 1000;
constexpr int kDefaultLogMaxBytes = 20480;
// The last lines of a tool's error output are its reason; a chatty tool is read from its end only.
constexpr int kErrorLinesKept = 4;
constexpr qint64 kErrorTailBytes = 16384;
constexpr int kErrorLineMaxChars = 400;
// The run log keeps one older generation beside it once it has grown past this.
constexpr qint64 kRunLogMaxBytes = 1 << 20;

// Appends bytes to a log, which must be a regular file or none: it is opened through the file layer, judged
// on the descriptor, so a FIFO or a device of that name never holds the run. Failures are of no
// concern to the run.
void appendToLog(const QString& path, const QByteArray& bytes) {
    const int fd = filesafe::openWritable(QFile::encodeName(path).toStdString(), O_APPEND, nullptr);
    if (fd < 0) return;
    std::vector<iovec> all{iovec{const_cast<char*>(bytes.constData()), size_t(bytes.size())}};
    filesafe::writeVectors(fd, all);
    ::close(fd);
}

// Appends one line to the log.
void appendLog(const QString& path, const QString& line) {
    appendToLog(path, (line + "\r\n").toLocal8Bit());
}

// The locale's long time form without a time zone, which a run's log has no use for.
QString longTimeFormat() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString lastLines(const QString& path) {
    // Opened once as a regular file and read no further than its tail: a FIFO or a device in its place
    // never holds the window, and a file that still grows is not followed.
    QFile file;
    if (fileio::openRegular(file, path) != fileio::ReadError::None) return QString();
    if (file.size() > kErrorTailBytes) file.seek(file.size() - kErrorTailBytes);
    // "[mpeg @ 0x55d0...] ..." lines are the media libraries' notes; the tool's own words come without.
    static const QRegularExpression libraryNote(QStringLiteral("^\\[[^\\]]* @ 0x[0-9a-f]+\\]"));
    QStringList own, notes;
    for (const QString& line : QString::fromUtf8(file.read(kErrorTailBytes)).split('\n')) {
        const QString text = line.trimmed().left(kErrorLineMaxChars);
        if (!text.isEmpty()) (libraryNote.match(text).hasMatch() ? notes : own) << text;
    }
    const QStringList& lines = own.isEmpty() ? notes : own;
    return lines.mid(std::max(0, static_cast<int>(lines.size()) - kErrorLinesKept)).join('\n');
}

void appendRunLog(const ShellProcessRecord& record) {
    const QFileInfo log(record.runLogFile);
    QDir().mkpath(log.absolutePath());
    if (log.size() > kRunLogMaxBytes) {
        QFile::remove(record.runLogFile + ".1");
        QFile::rename(record.runLogFile, record.runLogFile + ".1");
    }
    appendToLog(record.runLogFile, runReport(record).toUtf8());
}

}  // namespace

bool toolSucceeded(const ShellProcessRecord& record) {
    return !record.killed && record.exitCode == 0;
}

QString toolFailureReason(const ShellProcessRecord& record) {
    if (record.killed) return QStringLiteral("cancelled");
    if (!record.startError.isEmpty()) return QStringLiteral("could not be started: ") + record.startError;
    if (!record.errorOutput.isEmpty()) return record.errorOutput;
    if (record.exitSignal > 0) return QStringLiteral("ended by signal %1").arg(record.exitSignal);
    return QStringLiteral("ended with exit status %1").arg(record.exitCode);
}

QString toolNameOf(const QString& toolCommand) {
    // The first word as the shell reads it: single quotes and backslashes taken off.
    QString word;
    const QString text = toolCommand.trimmed();
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '\'')
                quoted = false;
            else
                word += c;
        } else if (c == '\'') {
            quoted = true;
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else if (c == ' ') {
            break;
        } else {
            word += c;
        }
    }
    return QFileInfo(word).fileName();
}

QString runReport(const ShellProcessRecord& record) {
    QString status;
    if (record.killed)
        status = QStringLiteral("cancelled");
    else if (!record.startError.isEmpty())
        status = QStringLiteral("not started: ") + record.startError;
    else if (record.exitSignal > 0)
        status = QStringLiteral("signal %1").arg(record.exitSignal);
    else
        status = QStringLiteral("exit %1").arg(record.exitCode);
    QString text = record.startTime.toString(Qt::ISODate) + " [" + status + "] in " + record.workingFolder +
                   ": " + record.commandLine + "\n";
    for (const QString& line : record.errorOutput.split('\n', Qt::SkipEmptyParts))
        text += "    " + line + "\n";
    return text;
}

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
    record.exitCode = -1;
    record.exitSignal = 0;
    record.errorOutput.clear();
    record.startError.clear();

    bool result = false;
    QString program;
    QStringList args;
    QTemporaryFile errors(QDir::tempPath() + "/cinemill-tool-XXXXXX.err");
    const bool capture = errors.open();
    if (capture) errors.close();  // the tool writes it; read back once it has ended
    if (!proc::Process::splitCommandLine(record.commandLine, &program, &args)) {
        record.startError = QStringLiteral("empty command");
    } else if (record.process.start(program, args, record.workingFolder, &record.startError,
                                    capture ? errors.fileName() : QString())) {
        for (;;) {
            const proc::Process::Wait w = record.process.wait(slice);
            if (w != proc::Process::Wait::TimedOut) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (record.killed) break;
        }
        // Ending by itself reaps the process here; a Cancel already reaped it.
        result = !record.killed && !record.process.running();
        if (result) {
            record.exitCode = record.process.exitCode();
            record.exitSignal = record.process.exitSignal();
        }
        if (capture) record.errorOutput = lastLines(errors.fileName());
    }

    record.running = false;
    record.endTime = QDateTime::currentDateTime();
    record.elapsedMs = record.startTime.msecsTo(record.endTime);
    if (record.logEnabled) {
        TrimShellLog(record);
        appendLog(record.logFile, runLogLine(record));
    }
    if (!record.runLogFile.isEmpty()) appendRunLog(record);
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
