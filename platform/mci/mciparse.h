// Pure rules of the command layer: splitting a command string into words, reading it into a command
// record, and converting positions between milliseconds, bytes and samples. No device is touched here.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace mci {

enum class TimeFormat { Milliseconds, Bytes, Samples };

// What a "set" or "status" may name, and what "seek ... to" may target.
enum class SeekTarget { None, Start, End, Position };

// One command string, read but not yet carried out. Words are matched ignoring case; names and file names
// keep the case given.
struct Command {
    QString
        verb;  // lower case: open, close, play, record, stop, pause, resume, seek, set, status, delete, save
    QString device;    // alias, file name, "new" or "all" as written
    QString type;      // open: device type, lower case
    QString alias;     // open: alias as written
    QString fileName;  // save: target file
    std::optional<int64_t> from;
    std::optional<int64_t> to;
    bool notify = false;
    bool shareable = false;
    // set
    std::optional<TimeFormat> timeFormat;
    std::optional<int64_t> alignment, bitsPerSample, samplesPerSec, channels, bytesPerSec, formatTag;
    // status: the item named, lower case, words joined by one blank ("time format")
    QString item;
    // seek
    SeekTarget seek = SeekTarget::None;
    int64_t seekTo = 0;
};

struct ParseResult {
    int error = 0;  // an mci::Error code; 0 when cmd holds the command
    Command cmd;
};

// Splits at blanks and tabs; a double-quoted stretch is one word (quotes removed). Fails on an open quote.
bool tokenize(const QString& text, QStringList* words);

ParseResult parseCommand(const QString& text);

// Status items a device may be asked for.
bool isStatusItem(const QString& item);

// The PCM layout conversions rest on.
struct PcmLayout {
    int64_t bytesPerSec = 0;
    int64_t blockAlign = 1;
    int64_t samplesPerSec = 0;
};

// A position in the given format to a byte offset (whole blocks, rounded down).
int64_t toBytes(int64_t value, TimeFormat format, const PcmLayout& layout);
// A byte offset to the given format (rounded down).
int64_t fromBytes(int64_t bytes, TimeFormat format, const PcmLayout& layout);

// The reply word of a time format ("milliseconds", "bytes", "samples").
QString timeFormatName(TimeFormat format);

}  // namespace mci
