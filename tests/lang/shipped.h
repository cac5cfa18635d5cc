// The languages the build ships, and the registry codes that start each program in one of them, found
// through the programs' own code-to-file rules.
#pragma once

#include <QString>
#include <QStringList>

#include "audioedit/editor/LanguageRules.h"
#include "lang/shipped_languages.h"
#include "shared/language.h"

namespace shipped {

inline QStringList languages() {
    QStringList names;
    for (const char* name : lang::kShippedLanguages) names << QString::fromUtf8(name);
    return names;
}

// Every code either program knows, in the order their code tables give them.
inline const QStringList kKnownCodes = {"en", "fra", "ger", "it", "sch", "tch", "spa", "ru", "ro"};

inline QString cinemillFile(const QString& code) {
    QString file = lang::languageFileName(lang::languageNumber(code));
    return file.left(file.size() - 4);  // without ".lng"
}

inline QString soundloftFile(const QString& code) {
    return soundloft::languageBaseName(code);
}

// A code that makes the program read the language's file, or "" when the program cannot show it.
template <typename FileOfCode>
QString codeFor(const QString& language, FileOfCode fileOfCode) {
    for (const QString& code : kKnownCodes)
        if (fileOfCode(code).compare(language, Qt::CaseInsensitive) == 0) return code;
    return QString();
}

inline QString cinemillCode(const QString& language) {
    return codeFor(language, cinemillFile);
}
inline QString soundloftCode(const QString& language) {
    return codeFor(language, soundloftFile);
}

}  // namespace shipped
