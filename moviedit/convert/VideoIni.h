// video.ini, the output settings file in the application folder: record 0 (the stored defaults, or the
// single line "---") followed by named presets, one value per line, lines ended by CR LF. A record is the
// four panel numbers, the same-folder flag, the output folder (only when that flag is "0"), the same-name
// flag and the 4:3 flag.
#pragma once

#include <QString>
#include <QStringList>

#include "moviedit/convert/SettingsRules.h"

namespace videoini {

inline constexpr char kFileName[] = "video.ini";
inline constexpr char kNoDefaults[] = "---";

using settings::isNumeric;

struct Record {
    QString audioRate;
    QString videoRate;
    QString width;
    QString height;
    QString sameFolder = QStringLiteral("0");  // "1" or "0"
    QString outputFolder;                      // stored only when sameFolder is "0"
    QString sameName = QStringLiteral("0");
    QString aspect = QStringLiteral("0");
};

// True for record 0's "no defaults stored" line.
bool isNoDefaults(const QString& line);
// True when a record with this same-folder value carries an output-folder line.
bool hasFolderLine(const QString& sameFolder);

// Hands out a file's lines one value at a time, blanks at both ends removed; past the end it gives "".
class LineReader {
public:
    explicit LineReader(QStringList lines) : m_lines(std::move(lines)) {}
    bool atEnd() const { return m_pos >= m_lines.size(); }
    QString next();
    QString peek() const { return atEnd() ? QString() : m_lines.at(m_pos).trimmed(); }
    int position() const { return m_pos; }

private:
    QStringList m_lines;
    int m_pos = 0;
};

// One record from the reader (7 or 8 lines); missing lines read as empty values.
Record readRecord(LineReader& in);
// Record 0: its audioRate is "---" (and nothing more is read) when no defaults are stored.
Record readRecord0(LineReader& in);
// The record's lines in file order.
QStringList recordLines(const Record& r);

// The longest line and the largest file a sound video.ini holds: 51 records of at most 10 lines, each at
// most a folder path long. Anything larger is damage, and is neither read nor extended.
inline constexpr int kMaxLineChars = 4096;
inline constexpr qint64 kMaxFileBytes = 51 * 10 * (kMaxLineChars + 2);

// The file's lines without their line ends; false (and no lines) when it cannot be read or is larger than
// a sound file can be.
bool readLines(const QString& path, QStringList* lines);

// How many of the file's first lines form whole records: record 0 ("---" or 7 or 8 lines), then presets of
// a name and 7 or 8 lines, every flag "0" or "1" and no line longer than kMaxLineChars. Blank lines at the
// end count as sound. Less than the line count means the file is damaged from there on.
int soundLineCount(const QStringList& lines);
// The file as a reader meets it. A damaged file is never written: what lies past the damage could not be
// told apart from what a rewrite would put there.
struct FileContents {
    enum class State {
        Missing,
        Sound,
        Damaged,     // larger than a sound file can be, not a regular file (a FIFO, a device, a folder),
                     // or its lines run past its whole records
        Unreadable,  // a regular file that cannot be read (no permission)
    };
    State state = State::Missing;
    QStringList lines;   // every line read; none when the file is missing, unreadable or too large
    int soundLines = 0;  // how many of the first lines form whole records
};
FileContents readFile(const QString& path);

// Writes the file anew, every line ended by CR LF; the old file stays whole if writing fails.
bool writeLines(const QString& path, const QStringList& lines);
// Appends lines, each ended by CR LF.
bool appendLines(const QString& path, const QStringList& lines);

// The file with a new record 0 and every line after the old record 0 kept, each without blanks.
QStringList replaceRecord0(const QStringList& fileLines, const Record& newDefaults);

}  // namespace videoini
