// Language code table, registry writer and the audio editor's text tables.
#include "audioedit/editor/LanguageRules.h"

#include <QVariant>

#include "shared/language.h"

namespace soundloft {

// Menu order; positions here index languageItems and the inOrder table in ApplyLanguage. The code
// is what gets stored. "en" is not in languageBaseName's table and so falls to its default,
// "english", as does any other unlisted code.
const std::array<LanguageItem, kLanguageItemCount> kLanguageItems = {{
    {"english", "English", "en"},
    {"french", "French", ""},
    {"german", "German", "ger"},
    {"italian", "Italian", "it"},
    {"schinese", "S. Chinese", "sch"},
    {"tchinese", "T.Chinese", "tch"},
    {"spanish", "Spanish", "spa"},
    {"russian", "Russian", "ru"},
    {"Romanian", "Romanian", "ro"},
}};

// The type chooses the Registry setter, and the setter's status is returned. A kDword value is
// converted with QVariant::toUInt.
long SetValueEx(reg::Registry& registry, reg::Key key, const QString& valueName, reg::ValueType type,
                const QVariant& value) {
    switch (type) {
        case reg::kSz:
            return registry.setString(key, valueName, value.toString());
        case reg::kDword:
            return registry.setDword(key, valueName, value.toUInt());
        default:
            return 0;
    }
}

// key stays 0 unless createKey succeeds. A failed createKey returns its status without closing
// anything. Once the key is open, it is closed even when the write fails, and the write's status
// is returned.
long SetKeyValue(reg::Registry& registry, const QString& keyName, const QString& valueName,
                 const QVariant& value, reg::ValueType type) {
    reg::Key key = 0;
    long status = registry.createKey(reg::Root::LocalMachine, keyName, &key);
    if (status != reg::kSuccess) return status;
    status = SetValueEx(registry, key, valueName, type, value);
    registry.closeKey(key);
    return status;
}

QString languageBaseName(const QString& code) {
    static const std::array<std::pair<const char*, const char*>, 8> table = {{
        {"it", "italian"},
        {"sch", "SimplifiedChinese"},
        {"tch", "TraditionalChinese"},
        {"ru", "russian"},
        {"spa", "spanish"},
        {"ger", "german"},
        {"fra", "french"},
        {"ro", "Romanian"},
    }};
    // A linear search; the first exact match wins.
    for (const auto& [c, name] : table) {
        if (code == QLatin1String(c)) return QString::fromLatin1(name);
    }
    // Covers "en", an empty or unset value, and any other unlisted code.
    return QStringLiteral("english");
}

QString AudioTexts::at(const QStringList& table, int index) {
    return lang::item(table, index);
}

namespace {

// The first count items of a sub-section in a table of kSharedTableSize entries.
QStringList sharedTable(const QStringList& source, int count) {
    QStringList table;
    table.reserve(kSharedTableSize);
    // Positions from count up to 100 are empty. For promptStrings, items 0..11 come from the file
    // and items 12..100 read as "".
    for (int i = 0; i < kSharedTableSize; ++i) table << (i < count ? lang::item(source, i) : QString());
    return table;
}

}  // namespace

// Each table is file.items(section, subsection), following the numbers beside the AudioTexts
// fields. The prompt and caption tables are cut to their first 12 and 28 items and padded to 101.
AudioTexts readAudioTexts(const QString& languageFile) {
    const lang::LoadedFile file = lang::loadLanguageFile(languageFile);
    AudioTexts t;
    t.problem = file.problem;
    t.messageTableA = file.items(1, 1);
    t.menuTextTable = file.items(1, 2);
    t.titleTable = file.items(2, 2);
    t.messageTableB = file.items(6, 1);
    t.promptStrings = sharedTable(file.items(6, 0), 12);
    t.captionStrings = sharedTable(file.items(6, 2), 28);
    return t;
}

}  // namespace soundloft
