// Language files: the registry read of the language code, the UTF-8 decoding and the container format
// (sections split at "..\" NUL, sub-sections at "\\" NUL, items at NUL), and the movie editor's tables.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/registry.h"

// Where both window programs keep the interface language: HKEY_LOCAL_MACHINE\SOFTWARE\Orvane, "Language".
inline constexpr char kLanguageKey[] = "SOFTWARE\\Orvane";
inline constexpr char kLanguageValue[] = "Language";

// Reads a value under HKEY_LOCAL_MACHINE\keyPath as text ("" when missing or of another type).
QString RegReadString(reg::Registry& registry, const QString& keyPath, const QString& valueName);

// Reads an open key's value: text for REG_SZ (without its NUL), the number for REG_DWORD.
// Returns 0 on success, -1 for any other type, else the failing call's status.
long RegReadValue(reg::Registry& registry, reg::Key key, const QString& valueName, QVariant* value);

// Decodes a whole byte array from a code page (65001 is UTF-8); invalid sequences become U+FFFD.
QString BytesToString(const QByteArray& bytes, int codePage);

namespace lang {

constexpr int kUtf8CodePage = 65001;
inline const QString kSectionSeparator = QStringLiteral("..\\") + QChar(0);
inline const QString kSubSectionSeparator = QStringLiteral("\\\\") + QChar(0);
inline const QChar kItemSeparator = QChar(0);

// Plain left-to-right splitting, keeping empty pieces (also the trailing one).
QStringList splitSections(const QString& text);
QStringList splitSubSections(const QString& section);
QStringList splitItems(const QString& subSection);

// Items of section.subSection of a decoded file (empty when either is missing).
QStringList items(const QStringList& sections, int section, int subSection);

// The largest language file read. The shipped ones hold some 10 to 15 KB; anything near this is no
// language file, and reading it whole would only cost the memory.
constexpr qint64 kMaxLanguageFileBytes = 1 << 20;

// Reads a whole file and decodes it; "" for a file that is missing, unreadable, not a regular file or
// larger than kMaxLanguageFileBytes.
QString readLanguageText(const QString& path);

// Whether a decoded file is whole in the container format. A writer ends a file with the separator that
// closes its last section, so a file cut short anywhere but at the end of a section, or one that is not
// in the format at all (no separators, another encoding), lacks it.
bool isWhole(const QString& text);

// A language file split into sections, as a program uses it.
struct LoadedFile {
    QStringList sections;  // the file's, or the built-in English file's when the file is not used
    QString problem;       // "" when the file is used; else what is wrong with it, naming it

    // The items of section.subSection: the file's own, and for each item past its last one the built-in
    // English text of that item, so a file made before a text was added keeps its language and shows
    // only the added text in English.
    QStringList items(int section, int subSection) const;
};

// Reads a language file. A file that cannot be read (missing, not a regular file, larger than
// kMaxLanguageFileBytes) or is not whole (empty, cut short, not in the container format) would leave the
// program with blank or cut words: the English texts built into the program stand in for all of it, and
// problem says so. A whole file is used as it is, however few items it holds. The file is opened without
// waiting, so a FIFO or a device in its place is refused at once.
LoadedFile loadLanguageFile(const QString& path);

// The English language file built into the programs, split into sections.
const QStringList& builtInEnglishSections();

// The movie editor's language number of a registry code (exact, case-sensitive) and its file name.
int languageNumber(const QString& code);
QString languageFileName(int number);

// The movie editor's four text tables.
struct Tables {
    QStringList prompts;
    QStringList errorMessages;
    QStringList interfaceStrings;
    QStringList titles;
};

// Item i of a table, or "" when the table has no such item.
QString item(const QStringList& table, int index);

// The Qt locale name whose own texts match a language file ("German.lng" gives "de"); "" for English or
// a file that Qt has no texts for. The file name's case does not matter.
QString qtLocaleOfLanguageFile(const QString& fileName);

// Puts Qt's own texts (the buttons of message boxes and dialogs) in the language of the file in use,
// replacing the ones an earlier call installed; English when Qt has none for it.
void useQtTextsFor(const QString& languageFileName);

}  // namespace lang

// Reads the language file that the number selects from the application folder into the four tables; the
// built-in English texts when the file is missing or damaged. Returns what is wrong with the file ("" when
// nothing is).
QString LoadLanguageStrings(const QString& appDir, int languageNumber, lang::Tables* tables);
