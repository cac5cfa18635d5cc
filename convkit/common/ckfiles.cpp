// File-level helpers of the conversion tools.
#include "ckfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <system_error>

#include "cklimits.h"
#include "ckstage.h"
#include "shared/wildcard.h"

namespace convkit {

std::string toLower(std::string s) {
    // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values,
    // which it does not accept.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool matchWildcard(const std::string& pattern, const std::string& name) {
    // Case is folded inside the comparer handed to wildcard::match, so neither string is copied or
    // lowered first.
    return wildcard::match(pattern.data(), pattern.size(), name.data(), name.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

namespace {

struct DirCloser {
    // The deleter lets the unique_ptr close the directory stream on every way out of forEachFile.
    void operator()(DIR* d) const { closedir(d); }
};

template <typename F>
void forEachFile(const std::string& folder, F f) {
    // An empty folder means the current directory; a folder that cannot be opened yields no names
    // at all rather than an error.
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return;
    while (dirent* e = readdir(dir.get())) {
        const std::string name = e->d_name;
        // readdir returns names in no fixed order and includes the two dot entries, so these are
        // skipped here and callers sort.
        if (name == "." || name == "..") continue;
        f(name);
    }
}

// Natural order: digit runs compare by value, so f9 comes before f10.
bool naturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            // Both digit runs are scanned to their ends, and the index pair then jumps past them
            // together.
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            std::string da = a.substr(i, ie - i), db = b.substr(j, je - j);
            // Leading zeros are stripped so "007" and "7" compare as the same value; an all-zero
            // run becomes empty because find_first_not_of gives npos, which min clamps to the
            // size.
            da.erase(0, std::min(da.find_first_not_of('0'), da.size()));
            db.erase(0, std::min(db.find_first_not_of('0'), db.size()));
            // Without leading zeros, the longer run is the larger number, whatever its length,
            // with no conversion that could overflow: "f9" against "f10" compares sizes 1 and 2,
            // so f9 comes first.
            if (da.size() != db.size()) return da.size() < db.size();
            // At equal length the text order is the numeric order; equal values move on to the
            // rest of the names.
            if (da != db) return da < db;
            i = ie;
            j = je;
        } else {
            // Other characters compare case-insensitively, one against one.
            const int ca = std::tolower(static_cast<unsigned char>(a[i]));
            const int cb = std::tolower(static_cast<unsigned char>(b[j]));
            if (ca != cb) return ca < cb;
            ++i;
            ++j;
        }
    }
    // When one name runs out, the one with less left sorts first: "f1" before "f1a". Names
    // differing only in leading zeros ("f007", "f7") end up equivalent, so their order relative to
    // each other is not fixed.
    return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<std::string> matchEntries(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> out;
    forEachFile(folder, [&](const std::string& name) {
        if (matchWildcard(pattern, name)) out.push_back(name);
    });
    // Sorting happens once, after filtering, so only the matching names are compared.
    std::sort(out.begin(), out.end(), naturalLess);
    return out;
}

std::vector<std::string> matchFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> out;
    for (const std::string& name : matchEntries(folder, pattern)) {
        struct stat st {};
        const std::string path = folder.empty() ? name : folder + "/" + name;
        // stat follows links, so a link to a regular file is kept, while a folder, a FIFO or a
        // link to nothing is dropped.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(name);
    }
    return out;
}

FolderIndex::FolderIndex(const std::string& folder) {
    // emplace does not overwrite, so of two names differing only in case, the one readdir returns
    // first is kept.
    forEachFile(folder, [&](const std::string& name) { m_byLower.emplace(toLower(name), name); });
}

std::string FolderIndex::resolve(const std::string& name) const {
    auto it = m_byLower.find(toLower(name));
    // An empty string stands for "absent", which is what contains tests.
    return it == m_byLower.end() ? std::string() : it->second;
}

long long FolderIndex::highestFrame(const std::string& pattern, const std::string& extension) const {
    // Starting at -1 makes a folder with no matching entry return -1, since frameNumberOf gives -1
    // for every other name.
    long long highest = -1;
    for (const auto& entry : m_byLower)
        highest = std::max(highest, frameNumberOf(pattern, extension, entry.first));
    return highest;
}

namespace {

// Finds the single number field; returns its position and length, or false.
bool findNumberField(const std::string& pattern, size_t& pos, size_t& len, int& width) {
    int fields = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        // "%%" is a literal percent sign and is stepped over, so it never starts a field.
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        int w = 0;
        // A width is only read after a '0' flag: "%5d" fails at the 'd' check below and rejects
        // the whole pattern.
        if (j < pattern.size() && pattern[j] == '0') {
            ++j;
            // Digits stop being taken once the width reaches 100 or more, so "%0123d" gives 123,
            // while "%01234d" leaves '4' where 'd' must be and is refused.
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && w < 100)
                w = w * 10 + (pattern[j++] - '0');
        }
        // Any other conversion, or a '%' at the very end, makes the pattern invalid at once.
        if (j >= pattern.size() || pattern[j] != 'd') return false;
        pos = i;
        len = j + 1 - i;
        width = w;
        ++fields;
        i = j;
    }
    // Exactly one field is required: "f%d_%d" counts two and "frame" none, and both give false.
    return fields == 1;
}

std::string unescapePercent(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        // Only the first '%' of a "%%" pair is copied, so "a%%b" becomes "a%b"; a lone '%' passes
        // through.
        if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
    }
    return out;
}

}  // namespace

bool validFramePattern(const std::string& pattern) {
    size_t pos = 0, len = 0;
    int width = 0;
    return findNumberField(pattern, pos, len, width);
}

std::string frameName(const std::string& pattern, long long n) {
    size_t pos = 0, len = 0;
    int width = 0;
    if (!findNumberField(pattern, pos, len, width)) return {};
    char num[128];
    // The '*' takes the width from the pattern, and a width of 0 means no padding: "f%04d.tga"
    // with 12 gives "f0012.tga".
    std::snprintf(num, sizeof num, "%0*lld", width, n);
    // Prefix and suffix are unescaped separately, so a "%%" around the field comes out as one '%'.
    return unescapePercent(pattern.substr(0, pos)) + num + unescapePercent(pattern.substr(pos + len));
}

long long frameNumberOf(const std::string& pattern, const std::string& extension, const std::string& name) {
    size_t pos = 0, len = 0;
    int width = 0;
    if (!findNumberField(pattern, pos, len, width)) return -1;
    const std::string prefix = toLower(unescapePercent(pattern.substr(0, pos)));
    const std::string suffix = toLower(unescapePercent(pattern.substr(pos + len)) + extension);
    const std::string lower = toLower(name);
    // The name must be strictly longer than prefix plus suffix, so at least one digit lies between
    // them.
    if (lower.size() <= prefix.size() + suffix.size() || lower.compare(0, prefix.size(), prefix) != 0 ||
        lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits = lower.substr(prefix.size(), lower.size() - prefix.size() - suffix.size());
    long long n = 0;
    // Only plain digits pass, with no sign; parseNumber then bounds the text to 18 characters and
    // kMaxFrameNumber. With "f%04d" and ".tga", "F0012.TGA" gives 12, while "f12.tga" parses as 12
    // but rebuilds as "f0012.tga" and gives -1.
    if (digits.find_first_not_of("0123456789") != std::string::npos ||
        !parseNumber(digits, 0, kMaxFrameNumber, n))
        return -1;
    // "f007.tga" is no frame of "f%d.tga": only the name the pattern gives the number is.
    return toLower(frameName(pattern, n) + extension) == lower ? n : -1;
}

bool isFrameName(const std::string& pattern, const std::vector<std::string>& extensions,
                 const std::string& path) {
    size_t pos = 0, len = 0;
    int width = 0;
    if (!findNumberField(pattern, pos, len, width)) return false;
    // The search runs backwards from the field, so the prefix is only the part of the pattern's
    // last path component that comes before the number.
    const size_t slash = pattern.rfind('/', pos);
    const std::string prefix = unescapePercent(pattern.substr(
        slash == std::string::npos ? 0 : slash + 1, pos - (slash == std::string::npos ? 0 : slash + 1)));
    const std::string suffix = unescapePercent(pattern.substr(pos + len));
    const size_t nameAt = path.rfind('/');
    const std::string name = nameAt == std::string::npos ? path : path.substr(nameAt + 1);
    for (const std::string& ext : extensions) {
        const std::string tail = suffix + ext;
        // Unlike frameNumberOf, prefix and tail are compared here with their letter case kept.
        if (name.size() <= prefix.size() + tail.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - tail.size());
        long long n = 0;
        if (digits.find_first_not_of("0123456789") != std::string::npos ||
            !parseNumber(digits, 0, kMaxFrameNumber, n))
            continue;
        // Each extension is tried in turn; the number read from the name is turned back into a
        // full path by the pattern, and sameFile decides whether that path and `path` are the same
        // file.
        if (sameFile(frameName(pattern, n) + ext, path)) return true;
    }
    return false;
}

bool splitCommandLine(int argc, char** argv, const std::vector<std::string>& flags,
                      const std::vector<std::string>& withValue, CommandLine& out, std::string& unknown) {
    auto listed = [](const std::vector<std::string>& list, const std::string& a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    // argv[0], the program name, is skipped.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A value option takes the next word even if it starts with '-'. As the last word it has
        // no value, so unless it is also a flag it falls through to the unknown-option branch.
        if (listed(withValue, a) && i + 1 < argc) {
            // Map assignment makes the last of repeated options count.
            out.options[a] = argv[++i];
        } else if (listed(flags, a)) {
            out.options[a] = std::string();
        } else if (a.size() > 1 && a[0] == '-') {
            unknown = a;
            // Options and arguments read before the unknown word stay in `out`.
            return false;
        } else {
            out.arguments.push_back(a);
        }
    }
    return true;
}

bool parseNumber(const std::string& text, long long lo, long long hi, long long& out) {
    // At most 18 characters, sign included, always fits in a long long, so stoll below cannot go
    // out of range or throw.
    if (text.empty() || text.size() > 18) return false;
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // A bare sign has no digits and is refused.
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    const long long v = std::stoll(text);
    // `out` is written only on success, so a caller's default survives a refusal.
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

namespace {

std::string errnoText(const char* what) {
    // errno is read at once, so this must be called before any other call can change it.
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    // A close error here cannot be reported; close() is there for callers that need to see one.
    if (fd >= 0) ::close(fd);
}

bool FileDescriptor::close() {
    const int f = fd;
    // fd is cleared before closing, so the destructor never closes the number again, even when
    // ::close fails. Called a second time it passes -1, and ::close reports failure.
    fd = -1;
    return ::close(f) == 0;
}

bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& err) {
    return readRegularFile(path, maxBytes, data, err);
}

bool readExactly(const std::string& path, uint8_t* into, size_t size, std::string& err) {
    filesafe::InputFile in;
    // The comma expression stores the message and yields false in a single return.
    if (in.open(path, &err) != filesafe::ReadError::None) return err = "cannot open: " + err, false;
    // A size mismatch is refused before any byte is read, with both counts in the message.
    if (static_cast<unsigned long long>(in.size()) != size)
        return err = "holds " + std::to_string(in.size()) + " bytes, not the " + std::to_string(size) +
                     " expected",
               false;
    return in.readExactly(into, size, &err);
}

std::string writeRows(const std::string& path, const void* head, size_t headSize, const uint8_t* first,
                      ptrdiff_t stride, size_t rowBytes, long rows, size_t pad) {
    // The padding bytes all point at this array, which is why pad is capped at its four bytes
    // below.
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    std::vector<iovec> iov;
    auto add = [&](const void* p, size_t n) {
        // Empty pieces are left out, so a headSize of 0 or a pad of 0 adds no iovec.
        if (n) iov.push_back(iovec{const_cast<void*>(p), n});
    };
    add(head, headSize);
    // Rows that lie back to back with no padding go out as one piece: stride 300, rowBytes 300 and
    // 100 rows give a single 30000-byte iovec.
    if (stride == static_cast<ptrdiff_t>(rowBytes) && pad == 0) {
        add(first, rowBytes * static_cast<size_t>(rows));
    } else {
        // One iovec for the head plus a row and a padding piece per row, so the vector is never
        // reallocated in the loop.
        iov.reserve(static_cast<size_t>(rows) * 2 + 1);
        for (long k = 0; k < rows; ++k) {
            // A negative stride walks backwards from `first`, giving the bottom-up order.
            add(first + k * stride, rowBytes);
            add(zeros, std::min<size_t>(pad, sizeof zeros));
        }
    }
    // A file being replaced is written over in place and then cut to length: its pages and blocks are
    // reused, where truncating first would free them only to allocate them again. Only a regular file is
    // written (opened without blocking, so a FIFO of that name never waits for a reader), and one that
    // could not be written whole is removed: no picture is left cut short looking whole.
    std::string err;
    FileDescriptor f(filesafe::openWritable(path, 0, &err));
    if (f.fd < 0) return err;
    off_t length = 0;
    // The total of all pieces is the length the finished file must have.
    for (const iovec& v : iov) length += static_cast<off_t>(v.iov_len);
    struct stat st {};
    // ftruncate cuts off whatever remained of a longer old file after the new bytes.
    if (!filesafe::writeVectors(f.fd, iov) || ::ftruncate(f.fd, length) != 0)
        err = errnoText("write error");
    else if (::fstat(f.fd, &st) != 0 || st.st_size != length)
        err = "write error: the file holds " + std::to_string(st.st_size) + " bytes, not " +
              std::to_string(length);
    // A failed close is reported only when nothing failed earlier, so the first reason is the one
    // returned.
    if (!f.close() && err.empty()) err = errnoText("write error");
    if (!err.empty()) ::unlink(path.c_str());
    return err;
}

bool readKeyValues(const std::string& path, KeyValues& out, std::string& err) {
    std::vector<uint8_t> bytes;
    // Entries are added to what `out` already holds, and on an error the lines read before it stay
    // in it.
    if (!readRegularFile(path, kMaxKeyValueBytes, bytes, err)) return false;
    const std::string text(bytes.begin(), bytes.end());
    size_t at = 0;
    int lineNo = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Stepping one past the newline ends the loop at the text's end, so a file without a final
        // newline loses nothing.
        at = end + 1;
        // The count includes blank and comment lines, so a reported line number matches the line
        // in the file.
        ++lineNo;
        // The '\r' of a CRLF line ending is dropped before trimming.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        // The first '=' splits the line, so a value may itself contain '='.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return err = "line " + std::to_string(lineNo) + ": expected key=value", false;
        auto trim = [](std::string s) {
            const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        // Keys are trimmed and lowercased, values only trimmed; a key given twice keeps its later
        // value.
        out[toLower(trim(line.substr(0, eq)))] = trim(line.substr(eq + 1));
    }
    return true;
}

bool writeKeyValues(const std::string& path, const std::string& comment, const KeyValues& kv,
                    std::string& err) {
    // The comment goes out as a single '#' line; the map writes the keys in sorted order.
    std::string text = "# " + comment + "\n";
    for (const auto& [k, v] : kv) text += k + "=" + v + "\n";
    StagedFile file;
    // open, write and commit run in that order and stop at the first failure, whose reason the
    // staged file gives.
    if (!file.open(path) || !file.write(text.data(), text.size()) || !file.commit())
        return err = file.error(), false;
    return true;
}

bool numberIn(const KeyValues& kv, const std::string& key, long long lo, long long hi, long long& value,
              std::string& err) {
    const auto it = kv.find(key);
    const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
    if (it == kv.end()) {
        // A missing key is accepted only when the preset value is already in range: frames, preset
        // to 0, passes with range 0 up, while rate_num, preset to 0 with range 1 up, fails as
        // missing.
        if (value >= lo && value <= hi) return true;
        return err = key + " is missing (" + range + ")", false;
    }
    // parseNumber leaves `value` as it was on failure; the message quotes the text as written.
    if (!parseNumber(it->second, lo, hi, value))
        return err = key + "=" + it->second + " is out of range (" + range + ")", false;
    return true;
}

size_t yuv420FrameSize(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Chroma planes round up: 5x3 gives 15 luma bytes plus two planes of 3x2, 27 bytes in all.
    return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

bool readFrameInfo(const std::string& path, FrameInfo& info, std::string& err) {
    KeyValues kv;
    if (!readKeyValues(path, kv, err)) return false;
    // Checked in 64 bits before narrowing: a damaged file must not wrap into a plausible value.
    long long num = 0, den = 0, width = 0, height = 0, frames = 0;
    // Every value starts at 0, so rate, width and height, which require at least 1, must be
    // present, while a missing frame count reads as 0.
    if (!numberIn(kv, "rate_num", 1, kMaxRateTerm, num, err) ||
        !numberIn(kv, "rate_den", 1, kMaxRateTerm, den, err) ||
        !numberIn(kv, "width", 1, kMaxImageSide, width, err) ||
        !numberIn(kv, "height", 1, kMaxImageSide, height, err) ||
        !numberIn(kv, "frames", 0, kMaxNumber, frames, err))
        return err = "damaged frame information: " + err, false;
    // The count, kind and pattern are stored before the size and rate checks, so a record refused
    // below can still have changed them; kind and pattern keep their old values when absent.
    info.frames = frames;
    if (const auto kind = kv.find("kind"); kind != kv.end()) info.kind = kind->second;
    if (const auto pattern = kv.find("pattern"); pattern != kv.end()) info.pattern = pattern->second;
    if (!pictureSizeOk(width, height))
        return err = "damaged frame information: picture size " + std::to_string(width) + "x" +
                     std::to_string(height) + " is outside 1 to " + std::to_string(kMaxImageSide) +
                     " a side and " + std::to_string(kMaxImagePixels) + " pixels",
               false;
    if (!pictureRateOk(num, den))
        return err = "damaged frame information: " + pictureRateProblem(num, den), false;
    // The values are narrowed to int only after every range check has passed.
    info.rateNum = static_cast<int>(num);
    info.rateDen = static_cast<int>(den);
    info.width = static_cast<int>(width);
    info.height = static_cast<int>(height);
    return true;
}

std::string pictureRateProblem(long long num, long long den) {
    return "picture rate " + std::to_string(num) + "/" + std::to_string(den) +
           " per second is outside 1/10 to 1000";
}

std::string exceptionText(std::exception_ptr e) {
    try {
        // The exception is thrown again so the catch clauses can sort it; bad_alloc comes before
        // std::exception, from which it derives, or it would never be reached.
        std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& ex) {
        return std::string("internal error: ") + ex.what();
    } catch (...) {
        return "internal error";
    }
}

namespace {

// A job that throws counts as failed: nothing may leave a worker thread by an exception.
bool runJob(const std::function<bool(long long, int)>& job, long long index, int worker) {
    try {
        return job(index, worker);
    } catch (...) {
        // program_invocation_short_name is the glibc name of the running program, so the message
        // carries the tool's name without a Diag.
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                     exceptionText(std::current_exception()).c_str());
        return false;
    }
}

}  // namespace

bool FrameInfo::describes(const std::string& frameKind, const std::string& filePattern) const {
    // A record with no kind matches any frames.
    if (kind.empty()) return true;
    // Picture frames add ".tga" to the recorded pattern, planes compare as recorded: kind "tga"
    // with pattern "F%04d" describes "f%04d.tga".
    const std::string extension = frameKind == kPictureFrames ? ".tga" : "";
    return kind == frameKind && toLower(pattern + extension) == toLower(filePattern);
}

bool writeFrameInfo(const std::string& path, const FrameInfo& info, std::string& err) {
    // kind and pattern are always written, even when empty; read back as empty values, they make
    // describes accept any frames.
    return writeKeyValues(path, "frames written by mpvdecode: their kind, name, picture rate, size and count",
                          {{"rate_num", std::to_string(info.rateNum)},
                           {"rate_den", std::to_string(info.rateDen)},
                           {"width", std::to_string(info.width)},
                           {"height", std::to_string(info.height)},
                           {"frames", std::to_string(info.frames)},
                           {"kind", info.kind},
                           {"pattern", info.pattern}},
                          err);
}

bool runParallel(long long count, int workers, const std::function<bool(long long, int)>& job) {
    // The shared counter hands each index to exactly one thread.
    std::atomic<long long> next{0};
    std::atomic<bool> ok{true};
    auto loop = [&](int worker) {
        // A failing job does not stop the others: every index still runs, and only the result
        // turns false.
        for (long long i; (i = next++) < count;)
            if (!runJob(job, i, worker)) ok = false;
    };
    std::vector<std::thread> threads;
    // Threads are capped at the count and number at least one; a count of 0 or less starts none,
    // runs nothing and returns true.
    const int n = static_cast<int>(std::max(1LL, std::min<long long>(workers, count)));
    try {
        // The calling thread is worker 0, so only n - 1 threads are started.
        for (int t = 1; t < n; ++t) threads.emplace_back(loop, t);
    } catch (const std::system_error&) {
        // No room for another thread: the ones started and this one do the work.
    }
    // Had thread creation failed, this call still does all the remaining work.
    loop(0);
    // Every thread is joined before return, as the loop refers to locals of this frame.
    for (auto& t : threads) t.join();
    return ok;
}

// A capacity or worker count of 0 is raised to 1.
WorkQueue::WorkQueue(int workers, size_t capacity) : m_capacity(std::max<size_t>(capacity, 1)) {
    try {
        // Each worker starts waiting at once; every other member is already initialised when the
        // constructor body runs.
        for (int i = 0; i < std::max(workers, 1); ++i) m_threads.emplace_back([this, i] { work(i); });
    } catch (const std::system_error&) {
        // Fewer workers when no more threads can be made; none at all is the caller's error.
        if (m_threads.empty()) throw;
    }
}

WorkQueue::~WorkQueue() {
    // Calling finish here joins the workers even if the owner never did; the joinable test there
    // makes a second call harmless.
    finish();
}

bool WorkQueue::submit(std::function<bool(int)> job) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits for room; a failure wakes the waiting producer too, so it is not left blocked on a
    // queue no one empties.
    m_changed.wait(lock, [&] { return m_jobs.size() < m_capacity || m_failed; });
    if (m_failed) return false;
    m_jobs.push_back(std::move(job));
    // notify_all wakes the waiting workers, along with any other producers, which wait again.
    m_changed.notify_all();
    return true;
}

bool WorkQueue::finish() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Setting closing under the lock makes idle workers wake; they still empty the queue
        // before they stop.
        m_closing = true;
        m_changed.notify_all();
    }
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
    // m_failed is read after every join, so no worker can still be writing it.
    return !m_failed;
}

void WorkQueue::work(int worker) {
    for (;;) {
        std::function<bool(int)> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_jobs.empty() || m_closing; });
            // A worker returns only when the queue is empty and closing is set, so every queued
            // job runs first.
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Taking a job makes room, so producers blocked in submit are woken.
            m_changed.notify_all();
        }
        // The job runs outside the lock, so other workers and producers go on meanwhile; the
        // adapter fits it to runJob, whose index goes unused.
        const bool ok = runJob([&job](long long, int w) { return job(w); }, 0, worker);
        if (!ok) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A failure does not stop the workers; jobs already queued still run, and only further
            // submits are refused.
            m_failed = true;
            m_changed.notify_all();
        }
    }
}

}  // namespace convkit
