// Reading and writing video.ini records.
#include "moviedit/convert/VideoIni.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace videoini {

namespace {

QByteArray joined(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines) bytes += l.toUtf8() + "\r\n";
    return bytes;
}

}  // namespace

bool isNoDefaults(const QString& line) {
    return line.trimmed() == QLatin1String(kNoDefaults);
}

bool hasFolderLine(const QString& sameFolder) {
    return sameFolder.trimmed() == QLatin1String("0");
}

QString LineReader::next() {
    return atEnd() ? QString() : m_lines.at(m_pos++).trimmed();
}

Record readRecord(LineReader& in) {
    Record r;
    r.audioRate = in.next();
    r.videoRate = in.next();
    r.width = in.next();
    r.height = in.next();
    r.sameFolder = in.next();
    if (hasFolderLine(r.sameFolder)) r.outputFolder = in.next();
    r.sameName = in.next();
    r.aspect = in.next();
    return r;
}

Record readRecord0(LineReader& in) {
    if (!in.atEnd() && isNoDefaults(in.peek())) {
        in.next();
        Record none;
        none.audioRate = QLatin1String(kNoDefaults);
        none.sameFolder.clear();
        none.sameName.clear();
        none.aspect.clear();
        return none;
    }
    return readRecord(in);
}

QStringList recordLines(const Record& r) {
    QStringList lines{r.audioRate, r.videoRate, r.width, r.height, r.sameFolder};
    if (hasFolderLine(r.sameFolder)) lines << r.outputFolder;
    return lines << r.sameName << r.aspect;
}

bool readLines(const QString& path, QStringList* lines) {
    lines->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes) return false;
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) return false;  // grew while it was read
    if (f.error() != QFileDevice::NoError) return false;
    if (bytes.isEmpty()) return true;
    QStringList out = QString::fromUtf8(bytes).split('\n');
    if (out.last().isEmpty()) out.removeLast();  // the last line's end is not a further line
    for (QString& l : out)
        if (l.endsWith('\r')) l.chop(1);
    *lines = out;
    return true;
}

bool writeLines(const QString& path, const QStringList& lines) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = joined(lines);
    return f.write(bytes) == bytes.size() && f.commit();
}

bool appendLines(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const QByteArray bytes = joined(lines);
    return f.write(bytes) == bytes.size() && f.flush();
}

int soundLineCount(const QStringList& lines) {
    const auto isFlag = [](const QString& line) {
        const QString v = line.trimmed();
        return v == QLatin1String("0") || v == QLatin1String("1");
    };
    int end = lines.size();
    while (end > 0 && lines.at(end - 1).trimmed().isEmpty()) --end;
    // Moves past one record starting at pos; false when it is cut short or its flags are not flags.
    const auto record = [&](int& pos) {
        if (pos + 5 > end || !isFlag(lines.at(pos + 4))) return false;
        const int flags = pos + 5 + (hasFolderLine(lines.at(pos + 4)) ? 1 : 0);
        if (flags + 2 > end || !isFlag(lines.at(flags)) || !isFlag(lines.at(flags + 1))) return false;
        for (int i = pos; i < flags + 2; ++i)
            if (lines.at(i).size() > kMaxLineChars) return false;
        pos = flags + 2;
        return true;
    };
    int sound = 0;
    if (end > 0 && isNoDefaults(lines.at(0))) {
        sound = 1;
    } else if (end > 0 && !record(sound)) {
        return 0;
    }
    for (;;) {
        if (sound >= end) return lines.size();
        int next = sound + 1;  // the preset's name
        if (lines.at(sound).size() > kMaxLineChars || !record(next)) return sound;
        sound = next;
    }
}

FileContents readFile(const QString& path) {
    using State = FileContents::State;
    FileContents c;
    const QFileInfo info(path);
    if (!info.exists()) return c;
    if (!readLines(path, &c.lines)) {
        c.state = info.isFile() && info.size() > kMaxFileBytes ? State::Damaged : State::Unreadable;
        return c;
    }
    c.soundLines = soundLineCount(c.lines);
    c.state = c.soundLines < c.lines.size() ? State::Damaged : State::Sound;
    return c;
}

QStringList replaceRecord0(const QStringList& fileLines, const Record& newDefaults) {
    LineReader in(fileLines);
    readRecord0(in);
    QStringList out = recordLines(newDefaults);
    while (!in.atEnd()) out << in.next();
    return out;
}

}  // namespace videoini
