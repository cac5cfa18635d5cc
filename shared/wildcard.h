// "*" and "?" matching of file names as the Windows shell does it: every other character stands for
// itself. Header-only and free of Qt, so that the window programs and the conversion tools share it.
#pragma once

#include <cstddef>

namespace wildcard {

// True when name[0, nameSize) matches pattern[0, patternSize); same(a, b) compares one pattern character
// with one name character (a caller that ignores case folds there).
template <typename Char, typename Same>
bool match(const Char* pattern, size_t patternSize, const Char* name, size_t nameSize, Same same) {
    // Iterative, with one backtrack point at the last star: linear in practice, no recursion to exhaust.
    constexpr size_t kNoStar = static_cast<size_t>(-1);
    const Char star = Char(u'*'), any = Char(u'?');
    size_t p = 0, n = 0, lastStar = kNoStar, mark = 0;
    while (n < nameSize) {
        if (p < patternSize && (pattern[p] == any || (pattern[p] != star && same(pattern[p], name[n])))) {
            ++p;
            ++n;
        } else if (p < patternSize && pattern[p] == star) {
            lastStar = p++;
            mark = n;
        } else if (lastStar != kNoStar) {
            p = lastStar + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < patternSize && pattern[p] == star) ++p;
    return p == patternSize;
}

}  // namespace wildcard
