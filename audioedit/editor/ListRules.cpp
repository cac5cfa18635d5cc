// Segment list rules.
#include "audioedit/editor/ListRules.h"

#include <QFile>

namespace soundloft {

namespace {

// The longest file name, in bytes of the file system's encoding, that a folder entry holds.
constexpr int kLongestFileName = 255;

}  // namespace

NameCheck checkSegmentName(const QString& answer, const QStringList& names, const QStringList& reserved) {
    if (answer.contains(' ')) return NameCheck::HasBlank;
    if (answer.isEmpty()) return NameCheck::Empty;
    // File names match without regard to case, so "CONCAT" is the same file as "concat".
    if (reserved.contains(answer, Qt::CaseInsensitive)) return NameCheck::Reserved;
    if (!isPlainFileName(answer)) return NameCheck::NotAFileName;
    if (QFile::encodeName(answer + ".wav").size() > kLongestFileName) return NameCheck::TooLong;
    if (names.contains(answer, Qt::CaseInsensitive)) return NameCheck::Duplicate;
    return NameCheck::Accept;
}

int moveItemUp(QStringList* names, int index) {
    if (index <= 0 || index >= names->size()) return index;
    names->move(index, index - 1);
    return index - 1;
}

int moveItemDown(QStringList* names, int index) {
    if (index < 0 || index >= names->size() - 1) return index;
    names->move(index, index + 1);
    return index + 1;
}

ListButtonStates listButtonStates(int count, int selected) {
    ListButtonStates s;
    s.join = count > 1;
    s.playOrDelete = count >= 1;
    s.up = selected > 0;
    s.down = count != selected + 1;
    return s;
}

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
           !name.contains(QChar(0));
}

QString listFilePath(const QString& listFolder, const QString& name) {
    if (!isPlainFileName(name)) return QString();
    return listFolder + "/" + name + ".wav";
}

}  // namespace soundloft
