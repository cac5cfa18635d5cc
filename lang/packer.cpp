// lngpack: packs a readable language source (lang/<Language>.txt) into the .lng container the programs read.
//
// Source form, one construct per line (blank lines and lines starting with '#' are ignored):
//   [section N] label          opens section N; sections are numbered 0, 1, 2, ... in order
//   [sub-section N.M] label    opens sub-section M of the open section N; numbered 0, 1, 2, ... in order
//   K: text                    item K of the open sub-section; numbered 0, 1, 2, ... in order
// The strict numbering lets a reviewer read every item's index off the source and stops an insertion from
// silently moving the items behind it. Escapes in a text: \n a line break, \s a blank (needed at either end
// of a text, where a blank alone is refused because editors strip it), \\ one backslash.
//
// Container written: every item followed by NUL, an item "\\" closing each sub-section and an item "..\"
// closing each section; UTF-8 without a byte-order mark. An item holding NUL or ending in "\\" or "..\"
// would be read as a separator, so it is refused with "packer: file:line: reason" and nothing is written.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ckstage.h"

namespace {

const std::string kSubSectionCloser = "\\\\";
const std::string kSectionCloser = "..\\";
const std::string kUtf8Bom = "\xEF\xBB\xBF";

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool startsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// Strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Reads a decimal index; false when there is none or it has a leading zero (which would hide a typo).
bool readIndex(const std::string& s, size_t* pos, int* value) {
    const size_t start = *pos;
    long v = 0;
    while (*pos < s.size() && s[*pos] >= '0' && s[*pos] <= '9' && v < 1000000)
        v = v * 10 + (s[(*pos)++] - '0');
    const size_t digits = *pos - start;
    if (digits == 0 || (digits > 1 && s[start] == '0') || v >= 1000000) return false;
    *value = static_cast<int>(v);
    return true;
}

bool unescape(const std::string& raw, std::string* text, std::string* reason) {
    text->clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            *text += raw[i];
            continue;
        }
        if (i + 1 == raw.size()) {
            *reason = "lone backslash at the end of the line (write \\\\ for a backslash)";
            return false;
        }
        const char e = raw[++i];
        if (e == 'n') {
            *text += '\n';
        } else if (e == 's') {
            *text += ' ';
        } else if (e == '\\') {
            *text += '\\';
        } else {
            *reason = std::string("unknown escape \\") + e + " (known: \\n, \\s, \\\\)";
            return false;
        }
    }
    return true;
}

// The checks that keep an item from being read back as a separator.
bool checkItem(const std::string& text, std::string* reason) {
    if (text.find('\0') != std::string::npos) {
        *reason = "item contains a NUL character, which separates items";
        return false;
    }
    if (endsWith(text, kSubSectionCloser)) {
        *reason = "item ends in two backslashes, which would close its sub-section";
        return false;
    }
    if (endsWith(text, kSectionCloser)) {
        *reason = "item ends in \"..\\\", which would close its section";
        return false;
    }
    return true;
}

class Packer {
public:
    // Consumes one source line; false with a reason when the line is refused.
    bool addLine(std::string line, std::string* reason);
    // Closes what is open; the finished container.
    std::string finish();

private:
    bool openSection(const std::string& rest, std::string* reason);
    bool openSubSection(const std::string& rest, std::string* reason);
    bool addItem(const std::string& line, std::string* reason);
    void closeSubSection();
    void closeSection();

    std::string m_out;
    int m_sections = 0;     // sections opened so far
    int m_subSections = 0;  // sub-sections opened in the open section
    int m_items = 0;        // items in the open sub-section
    bool m_inSection = false;
    bool m_inSubSection = false;
};

void Packer::closeSubSection() {
    if (!m_inSubSection) return;
    m_out += kSubSectionCloser;
    m_out += '\0';
    m_inSubSection = false;
}

void Packer::closeSection() {
    closeSubSection();
    if (!m_inSection) return;
    m_out += kSectionCloser;
    m_out += '\0';
    m_inSection = false;
}

bool Packer::openSection(const std::string& rest, std::string* reason) {
    size_t pos = 0;
    int n = -1;
    if (!readIndex(rest, &pos, &n) || pos >= rest.size() || rest[pos] != ']') {
        *reason = "expected \"[section N] label\"";
        return false;
    }
    if (n != m_sections) {
        *reason =
            "section " + std::to_string(n) + " where section " + std::to_string(m_sections) + " comes next";
        return false;
    }
    closeSection();
    ++m_sections;
    m_inSection = true;
    m_subSections = 0;
    return true;
}

bool Packer::openSubSection(const std::string& rest, std::string* reason) {
    size_t pos = 0;
    int n = -1;
    int m = -1;
    if (!readIndex(rest, &pos, &n) || pos >= rest.size() || rest[pos++] != '.' ||
        !readIndex(rest, &pos, &m) || pos >= rest.size() || rest[pos] != ']') {
        *reason = "expected \"[sub-section N.M] label\"";
        return false;
    }
    if (!m_inSection || n != m_sections - 1) {
        *reason = "sub-section " + std::to_string(n) + "." + std::to_string(m) + " outside section " +
                  std::to_string(n);
        return false;
    }
    if (m != m_subSections) {
        *reason = "sub-section " + std::to_string(n) + "." + std::to_string(m) + " where " +
                  std::to_string(n) + "." + std::to_string(m_subSections) + " comes next";
        return false;
    }
    closeSubSection();
    ++m_subSections;
    m_inSubSection = true;
    m_items = 0;
    return true;
}

bool Packer::addItem(const std::string& line, std::string* reason) {
    size_t pos = 0;
    int k = -1;
    if (!readIndex(line, &pos, &k) || pos >= line.size() || line[pos] != ':') {
        *reason = "expected \"K: text\", a section or a sub-section";
        return false;
    }
    if (!m_inSubSection) {
        *reason = "item outside any sub-section";
        return false;
    }
    if (k != m_items) {
        *reason = "item " + std::to_string(k) + " where item " + std::to_string(m_items) + " comes next";
        return false;
    }
    ++pos;
    if (pos < line.size() && line[pos] == ' ') ++pos;
    const std::string raw = line.substr(pos);
    if (raw.empty()) {
        *reason = "empty text";
        return false;
    }
    if (raw.front() == ' ' || raw.front() == '\t' || raw.back() == ' ' || raw.back() == '\t') {
        *reason = "blank at the start or end of a text (write \\s for a blank that belongs to it)";
        return false;
    }
    std::string text;
    if (!unescape(raw, &text, reason) || !checkItem(text, reason)) return false;
    m_out += text;
    m_out += '\0';
    ++m_items;
    return true;
}

bool Packer::addLine(std::string line, std::string* reason) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!isValidUtf8(line)) {
        *reason = "not valid UTF-8";
        return false;
    }
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return true;
    if (first != 0) {
        *reason = "indented line (only comments may be indented)";
        return false;
    }
    if (startsWith(line, "[section ")) return openSection(line.substr(9), reason);
    if (startsWith(line, "[sub-section ")) return openSubSection(line.substr(13), reason);
    return addItem(line, reason);
}

std::string Packer::finish() {
    closeSection();
    return m_out;
}

// A language source is a few hundred kilobytes; anything past this is not one.
constexpr size_t kMaxSourceBytes = size_t(16) << 20;

bool readWhole(const std::string& path, std::string* bytes, std::string* reason) {
    std::vector<uint8_t> data;
    if (!convkit::readRegularFile(path, kMaxSourceBytes, data, *reason)) return false;
    bytes->assign(data.begin(), data.end());
    return true;
}

// Writes through a staged file beside the target, so a failed pack never leaves a half-written language
// file and never touches another file of the folder.
bool writeWhole(const std::string& path, const std::string& bytes, std::string* reason) {
    convkit::StagedFile file;
    if (!file.open(path) || !file.write(bytes.data(), bytes.size()) || !file.commit()) {
        *reason = file.error();
        return false;
    }
    return true;
}

int run(const std::string& source, const std::string& target) {
    std::string bytes, reason;
    if (!convkit::outputIsNotInput("packer", target, {source})) return 1;
    if (!readWhole(source, &bytes, &reason)) {
        std::cerr << "packer: " << source << ": " << reason << "\n";
        return 1;
    }
    if (startsWith(bytes, kUtf8Bom))
        bytes.erase(0, kUtf8Bom.size());  // editors add one; the container has none

    Packer packer;
    std::istringstream lines(bytes);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!packer.addLine(line, &reason)) {
            std::cerr << "packer: " << source << ":" << lineNumber << ": " << reason << "\n";
            return 1;
        }
    }
    if (!writeWhole(target, packer.finish(), &reason)) {
        std::cerr << "packer: " << target << ": " << reason << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lngpack SOURCE.txt TARGET.lng\n";
        return 2;
    }
    convkit::ignoreFileSizeSignal();
    return run(argv[1], argv[2]);
}
