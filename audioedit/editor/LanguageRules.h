// The audio editor's language choice: the registry writer under it, the code-to-file table and the
// text tables read from the shared language file.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "platform/registry.h"
#include "shared/language.h"

namespace soundloft {

// Writes one value of an open key: text or 32-bit number; any other type writes nothing and gives 0.
long SetValueEx(reg::Registry& registry, reg::Key key, const QString& valueName, reg::ValueType type,
                const QVariant& value);
// Creates or opens a key under HKEY_LOCAL_MACHINE, writes one value and closes the key; results are ignored
// by the callers, as a missing right must not stop a language change.
long SetKeyValue(reg::Registry& registry, const QString& keyName, const QString& valueName,
                 const QVariant& value, reg::ValueType type);

// Base name of the language file for a stored code (exact, case-sensitive; anything else is English).
QString languageBaseName(const QString& code);

// The language menu's items in menu order with the codes they store ("" for the item that does nothing).
struct LanguageItem {
    const char* name;
    const char* caption;
    const char* code;
};
constexpr int kLanguageItemCount = 9;
extern const std::array<LanguageItem, kLanguageItemCount> kLanguageItems;

// Size of the program-wide text tables shared with the recorder window.
constexpr int kSharedTableSize = 101;

// Text tables of one load; an item that neither the file nor the built-in English texts hold reads as "".
struct AudioTexts {
    QStringList messageTableA;   // 1.1
    QStringList menuTextTable;   // 1.2
    QStringList titleTable;      // 2.2
    QStringList messageTableB;   // 6.1
    QStringList promptStrings;   // 6.0 items 0..11 in a table of 101
    QStringList captionStrings;  // 6.2 items 0..27 in a table of 101
    QString problem;             // what is wrong with the file read; "" when nothing is

    static QString at(const QStringList& table, int index);
    QString A(int i) const { return at(messageTableA, i); }
    QString M(int i) const { return at(menuTextTable, i); }
    QString T(int i) const { return at(titleTable, i); }
    QString B(int i) const { return at(messageTableB, i); }
    QString P(int i) const { return at(promptStrings, i); }
    QString C(int i) const { return at(captionStrings, i); }
};

// Reads a language file; one that cannot be read, or is not whole, gives the built-in English texts and
// says so in problem. Each item a whole file lacks is the built-in English one.
AudioTexts readAudioTexts(const QString& languageFile);

}  // namespace soundloft
