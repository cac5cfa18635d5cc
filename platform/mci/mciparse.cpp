// Command-string reading for the command layer. Keywords are case-insensitive; the first word is the verb,
// the second the device; what follows depends on the verb.
#include "platform/mci/mciparse.h"

#include "platform/mci/mcierror.h"

namespace mci {

namespace {

// Multi-word items are stored with one space and in lower case. parseStatus lowers each word and
// joins them with one space, so "status w TIME   FORMAT" matches "time format".
const QStringList& statusItems() {
    static const QStringList items{"mode",          "length",        "position",    "channels",
                                   "bitspersample", "samplespersec", "bytespersec", "alignment",
                                   "time format",   "ready",         "format tag"};
    return items;
}

// Reads the words of a command one at a time, with the checks every verb shares.
class Reader {
public:
    // The position only moves forward. take returns an empty string at the end, so a caller that
    // needs a value checks atEnd first rather than testing for emptiness.
    explicit Reader(QStringList words) : m_words(std::move(words)) {}
    bool atEnd() const { return m_pos >= m_words.size(); }
    QString peekLower() const { return atEnd() ? QString() : m_words[m_pos].toLower(); }
    QString take() { return atEnd() ? QString() : m_words[m_pos++]; }

    // The next word as a non-negative whole number.
    int number(int64_t* out) {
        // The word is consumed even when it is bad. "-1", "abc" and "3000000000" all give
        // BadInteger, because the range is 0 to INT32_MAX. A number too long for 64 bits fails
        // toLongLong and gives BadInteger too.
        if (atEnd()) return MissingParameter;
        bool ok = false;
        const qlonglong v = take().toLongLong(&ok);
        if (!ok || v < 0 || v > INT32_MAX) return BadInteger;
        *out = v;
        return NoError;
    }

    int optionalNumber(std::optional<int64_t>* slot) {
        // A keyword given twice is refused before its second value is read: "from 1 from 2" gives
        // DuplicateFlags.
        if (slot->has_value()) return DuplicateFlags;
        int64_t v = 0;
        if (const int e = number(&v)) return e;
        *slot = v;
        return NoError;
    }

private:
    QStringList m_words;
    int m_pos = 0;
};

// Lets a bare keyword appear only once. A repeat such as "notify notify" gives DuplicateFlags.
int setFlag(bool* flag) {
    if (*flag) return DuplicateFlags;
    *flag = true;
    return NoError;
}

// Keywords may come in any order. The type is lower-cased to match the interpreter's names, while
// the alias keeps its case so that notifications echo it as typed. A keyword without its value,
// such as a trailing "alias", gives MissingParameter.
int parseOpen(Reader& r, Command& c) {
    while (!r.atEnd()) {
        const QString w = r.peekLower();
        r.take();
        if (w == "type") {
            if (!c.type.isEmpty()) return DuplicateFlags;
            if (r.atEnd()) return MissingParameter;
            c.type = r.take().toLower();
        } else if (w == "alias") {
            if (!c.alias.isEmpty()) return DuplicateFlags;
            if (r.atEnd()) return MissingParameter;
            c.alias = r.take();
        } else if (w == "shareable") {
            if (const int e = setFlag(&c.shareable)) return e;
        } else if (w == "notify") {
            if (const int e = setFlag(&c.notify)) return e;
        } else {
            return UnrecognizedKeyword;
        }
    }
    return NoError;
}

// play, record, delete: "from n", "to n", "notify".
int parseRange(Reader& r, Command& c, bool allowInsert) {
    // allowInsert is true only for record. "insert" is then accepted once and changes nothing,
    // since recording inserts anyway. The parser does not compare from with to, so "from 500 to
    // 100" parses.
    bool insert = false;
    while (!r.atEnd()) {
        const QString w = r.peekLower();
        r.take();
        int e = NoError;
        if (w == "from") {
            e = r.optionalNumber(&c.from);
        } else if (w == "to") {
            e = r.optionalNumber(&c.to);
        } else if (w == "notify") {
            e = setFlag(&c.notify);
        } else if (allowInsert && (w == "insert" || w == "overwrite")) {
            // Recording always inserts at the position; "overwrite" is refused rather than ignored.
            if (w == "overwrite") return UnsupportedFunction;
            e = setFlag(&insert);
        } else {
            e = UnrecognizedKeyword;
        }
        if (e) return e;
    }
    return NoError;
}

int parseSet(Reader& r, Command& c) {
    // any records whether at least one setting was given. The two-word keywords "time format" and
    // "format tag" must be followed by their second word, or the result is UnrecognizedKeyword.
    bool any = false;
    while (!r.atEnd()) {
        const QString w = r.peekLower();
        r.take();
        int e = NoError;
        if (w == "time") {
            // peekLower gives an empty string at the end, so "set w time" fails here as
            // UnrecognizedKeyword rather than as a missing value.
            if (r.peekLower() != "format") return UnrecognizedKeyword;
            r.take();
            if (c.timeFormat) return DuplicateFlags;
            if (r.atEnd()) return MissingParameter;
            const QString f = r.take().toLower();
            if (f == "ms" || f == "milliseconds") {
                c.timeFormat = TimeFormat::Milliseconds;
            } else if (f == "bytes") {
                c.timeFormat = TimeFormat::Bytes;
            } else if (f == "samples") {
                c.timeFormat = TimeFormat::Samples;
            } else {
                return BadTimeFormat;
            }
        } else if (w == "alignment") {
            e = r.optionalNumber(&c.alignment);
        } else if (w == "bitspersample") {
            e = r.optionalNumber(&c.bitsPerSample);
        } else if (w == "samplespersec") {
            e = r.optionalNumber(&c.samplesPerSec);
        } else if (w == "channels") {
            e = r.optionalNumber(&c.channels);
        } else if (w == "bytespersec") {
            e = r.optionalNumber(&c.bytesPerSec);
        } else if (w == "format") {
            if (r.peekLower() != "tag") return UnrecognizedKeyword;
            r.take();
            // "pcm" stands for tag 1. A numeric tag goes through optionalNumber, so both forms
            // share the duplicate check.
            if (r.peekLower() == "pcm") {
                r.take();
                if (c.formatTag) return DuplicateFlags;
                c.formatTag = 1;
            } else {
                e = r.optionalNumber(&c.formatTag);
            }
        } else if (w == "notify") {
            // Not a setting: a "set" of nothing but notify still lacks its value.
            if (const int f = setFlag(&c.notify)) return f;
            continue;
        } else {
            return UnrecognizedKeyword;
        }
        if (e) return e;
        any = true;
    }
    // "set w" alone and "set w notify" both end with any false and give MissingParameter.
    return any ? NoError : MissingParameter;
}

// notify may stand anywhere among the words. The remaining words must together form one known
// item, so "status w length notify" asks for "length" and "status w size" gives
// UnrecognizedKeyword.
int parseStatus(Reader& r, Command& c) {
    QStringList words;
    while (!r.atEnd()) {
        const QString w = r.take().toLower();
        if (w == "notify") {
            if (const int e = setFlag(&c.notify)) return e;
        } else {
            words << w;
        }
    }
    if (words.isEmpty()) return MissingParameter;
    c.item = words.join(' ');
    return isStatusItem(c.item) ? NoError : UnrecognizedKeyword;
}

// "seek w to 500" yields Position with seekTo 500. "to start" and "to end" need no number. A
// second "to" is refused, and "seek w" or "seek w notify" alone gives MissingParameter.
int parseSeek(Reader& r, Command& c) {
    while (!r.atEnd()) {
        const QString w = r.peekLower();
        r.take();
        if (w == "to") {
            if (c.seek != SeekTarget::None) return DuplicateFlags;
            const QString t = r.peekLower();
            if (t == "start") {
                r.take();
                c.seek = SeekTarget::Start;
            } else if (t == "end") {
                r.take();
                c.seek = SeekTarget::End;
            } else {
                if (const int e = r.number(&c.seekTo)) return e;
                c.seek = SeekTarget::Position;
            }
        } else if (w == "notify") {
            if (const int e = setFlag(&c.notify)) return e;
        } else {
            return UnrecognizedKeyword;
        }
    }
    return c.seek == SeekTarget::None ? MissingParameter : NoError;
}

// The first word that is not notify becomes the file name, kept as typed because local names are
// case-sensitive. A name with blanks arrives as one word when quoted. A second name gives
// ExtraCharacters, and no name leaves fileName empty for the device's own file.
int parseSave(Reader& r, Command& c) {
    while (!r.atEnd()) {
        const QString raw = r.take();
        if (raw.compare(QLatin1String("notify"), Qt::CaseInsensitive) == 0) {
            if (const int e = setFlag(&c.notify)) return e;
        } else if (c.fileName.isEmpty()) {
            c.fileName = raw;
        } else {
            return ExtraCharacters;
        }
    }
    return NoError;
}

// Used by close, stop, pause and resume, which take nothing but notify. Any other word gives
// UnrecognizedKeyword.
int parseFlagsOnly(Reader& r, Command& c) {
    while (!r.atEnd()) {
        if (r.peekLower() != "notify") return UnrecognizedKeyword;
        r.take();
        if (const int e = setFlag(&c.notify)) return e;
    }
    return NoError;
}

}  // namespace

// Words are separated by runs of spaces, tabs, CRs and LFs, which never produce empty words. A
// quote may open inside a word and joins across blanks: a"b c"d is the single word "ab cd". The
// quote marks themselves are dropped. Because a quote sets inWord, "" yields one empty word. An
// unclosed quote makes the whole text fail.
bool tokenize(const QString& text, QStringList* words) {
    words->clear();
    QString current;
    bool inWord = false;
    bool quoted = false;
    for (const QChar ch : text) {
        if (quoted) {
            if (ch == '"') {
                quoted = false;
            } else {
                current += ch;
            }
        } else if (ch == '"') {
            quoted = true;
            inWord = true;
        } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
            if (inWord) *words << current;
            current.clear();
            inWord = false;
        } else {
            current += ch;
            inWord = true;
        }
    }
    if (quoted) return false;
    if (inWord) *words << current;
    return true;
}

// Errors come in a fixed order: an unclosed quote, no words at all, an unknown verb, then a
// missing device. Only then are the verb's own words read. The verb is lower-cased, while the
// device word keeps its case because it may be a file name or an alias.
ParseResult parseCommand(const QString& text) {
    ParseResult result;
    QStringList words;
    if (!tokenize(text, &words)) {
        result.error = NoClosingQuote;
        return result;
    }
    if (words.isEmpty()) {
        result.error = MissingCommandString;
        return result;
    }
    Command& c = result.cmd;
    c.verb = words.takeFirst().toLower();
    static const QStringList verbs{"open",   "close", "play", "record", "stop",   "pause",
                                   "resume", "seek",  "set",  "status", "delete", "save"};
    if (!verbs.contains(c.verb)) {
        result.error = UnrecognizedCommand;
        return result;
    }
    // An empty quoted device, as in play "", counts as no device at all.
    if (words.isEmpty() || words.first().isEmpty()) {
        result.error = MissingDeviceName;
        return result;
    }
    c.device = words.takeFirst();
    Reader r(words);
    if (c.verb == "open") {
        result.error = parseOpen(r, c);
    } else if (c.verb == "play" || c.verb == "delete") {
        result.error = parseRange(r, c, false);
    } else if (c.verb == "record") {
        result.error = parseRange(r, c, true);
    } else if (c.verb == "set") {
        result.error = parseSet(r, c);
    } else if (c.verb == "status") {
        result.error = parseStatus(r, c);
    } else if (c.verb == "seek") {
        result.error = parseSeek(r, c);
    } else if (c.verb == "save") {
        result.error = parseSave(r, c);
    } else {
        // The remaining verbs are close, stop, pause and resume.
        result.error = parseFlagsOnly(r, c);
    }
    return result;
}

bool isStatusItem(const QString& item) {
    return statusItems().contains(item);
}

// Converts a position to bytes, then rounds down to a whole block. With 16-bit stereo (blockAlign
// 4, bytesPerSec 176400), 1 ms gives 176400/1000 = 176 bytes, already whole. As bytes, 1003 rounds
// to 1000, and 3 samples become 12. A blockAlign of zero or less counts as 1, so there is no
// division by zero. Values stay within INT32_MAX from the parser, so the products fit in 64 bits
// for ordinary rates.
int64_t toBytes(int64_t value, TimeFormat format, const PcmLayout& layout) {
    const int64_t align = layout.blockAlign > 0 ? layout.blockAlign : 1;
    int64_t bytes = 0;
    switch (format) {
        case TimeFormat::Milliseconds:
            bytes = value * layout.bytesPerSec / 1000;
            break;
        case TimeFormat::Bytes:
            bytes = value;
            break;
        case TimeFormat::Samples:
            bytes = value * align;
            break;
    }
    return bytes / align * align;
}

// The inverse conversion truncates. At 176400 bytes per second, 1764 and 1767 bytes both read as
// 10 ms. A layout with no rate or no block size reads as 0 rather than dividing by zero.
int64_t fromBytes(int64_t bytes, TimeFormat format, const PcmLayout& layout) {
    switch (format) {
        case TimeFormat::Milliseconds:
            return layout.bytesPerSec > 0 ? bytes * 1000 / layout.bytesPerSec : 0;
        case TimeFormat::Bytes:
            return bytes;
        case TimeFormat::Samples:
            return layout.blockAlign > 0 ? bytes / layout.blockAlign : 0;
    }
    return 0;
}

// These are the words a status "time format" query can answer. A format set as "ms" is reported
// back as "milliseconds".
QString timeFormatName(TimeFormat format) {
    switch (format) {
        case TimeFormat::Milliseconds:
            return QStringLiteral("milliseconds");
        case TimeFormat::Bytes:
            return QStringLiteral("bytes");
        case TimeFormat::Samples:
            return QStringLiteral("samples");
    }
    return QString();
}

}  // namespace mci
