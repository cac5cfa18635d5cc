// Reading and writing video.ini records.
#include "moviedit/convert/VideoIni.h"

#include "platform/fileio.h"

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

namespace {

// The file's bytes, read only from a regular file of a size a sound file can have (opened without
// blocking, so a FIFO in its place never holds the program).
fileio::ReadError readBytes(const QString& path, QByteArray* bytes) {
    return fileio::readRegular(path, kMaxFileBytes, bytes);
}

QStringList linesOf(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    QStringList out = QString::fromUtf8(bytes).split('\n');
    if (out.last().isEmpty()) out.removeLast();  // the last line's end is not a further line
    for (QString& l : out)
        if (l.endsWith('\r')) l.chop(1);
    return out;
}

bool written(const QString& path, const QByteArray& bytes) {
    QString why;
    if (fileio::writeWhole(path, bytes, &why)) return true;
    qWarning("cinemill: %s", qUtf8Printable(why));
    return false;
}

}  // namespace

bool readLines(const QString& path, QStringList* lines) {
    lines->clear();
    QByteArray bytes;
    if (readBytes(path, &bytes) != fileio::ReadError::None) return false;
    *lines = linesOf(bytes);
    return true;
}

bool writeLines(const QString& path, const QStringList& lines) {
    return written(path, joined(lines));
}

bool appendLines(const QString& path, const QStringList& lines) {
    // The whole file is written anew with the lines after it, so a write cut short leaves the old file
    // whole instead of a last record cut in the middle.
    QByteArray bytes;
    const fileio::ReadError read = readBytes(path, &bytes);
    if (read != fileio::ReadError::None && read != fileio::ReadError::Missing) return false;
    return written(path, bytes + joined(lines));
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
    QByteArray bytes;
    switch (readBytes(path, &bytes)) {
        case fileio::ReadError::None:
            break;
        case fileio::ReadError::Missing:
            return c;
        case fileio::ReadError::NotRegular:  // a FIFO, a device, a folder: nothing a settings file can be
        case fileio::ReadError::TooLarge:
            c.state = State::Damaged;
            return c;
        case fileio::ReadError::Unreadable:
            c.state = State::Unreadable;
            return c;
    }
    c.lines = linesOf(bytes);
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
