// Reading and writing video.ini records.
#include "moviedit/convert/VideoIni.h"

#include <QFile>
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
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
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

QStringList replaceRecord0(const QStringList& fileLines, const Record& newDefaults) {
    LineReader in(fileLines);
    readRecord0(in);
    QStringList out = recordLines(newDefaults);
    while (!in.atEnd()) out << in.next();
    return out;
}

}  // namespace videoini
