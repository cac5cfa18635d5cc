// Language-file reading shared by both window programs.
#include "shared/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringDecoder>
#include <QTranslator>
#include <QVariant>
#include <array>

#include "platform/fileio.h"
#include "platform/paths.h"

// Asks for the value's type and size first, then reads by that type. A status other than kSuccess
// from queryInfo, as for a key that never opened, is returned as it is and value is left
// untouched.
long RegReadValue(reg::Registry& registry, reg::Key key, const QString& valueName, QVariant* value) {
    reg::ValueType type = reg::kNone;
    uint32_t size = 0;
    const long status = registry.queryInfo(key, valueName, &type, &size);
    if (status != reg::kSuccess) return status;
    if (type == reg::kSz) {
        QString text;
        // The size from queryInfo bounds the string read. When that read fails, value becomes an
        // empty but valid string, so RegReadString gets "" from it.
        const long s2 = registry.queryString(key, valueName, size, &text);
        *value = s2 == reg::kSuccess ? QVariant(text) : QVariant(QString());
        return s2;
    }
    if (type == reg::kDword) {
        uint32_t number = 0;
        const long s2 = registry.queryDword(key, valueName, &number);
        // Stored as qlonglong, so the whole unsigned 32-bit range keeps its value: 0xFFFFFFFF
        // reads as 4294967295, not -1. A failed read leaves value as it was.
        if (s2 == reg::kSuccess) *value = QVariant(qlonglong(number));
        return s2;
    }
    return -1;
}

QString RegReadString(reg::Registry& registry, const QString& keyPath, const QString& valueName) {
    reg::Key key = 0;
    registry.openKey(reg::Root::LocalMachine, keyPath, reg::kQueryValue,
                     &key);  // a failure shows in the read
    QVariant value;
    RegReadValue(registry, key, valueName, &value);
    if (key) registry.closeKey(key);
    // A DWORD comes back as decimal text, so 7 gives "7". A value that was never set, from a
    // failed open or another type, gives "".
    return value.isValid() ? value.toString() : QString();
}

QString BytesToString(const QByteArray& bytes, int codePage) {
    // Every code page other than kUtf8CodePage is decoded with the system's local 8-bit encoding,
    // whatever its number.
    if (codePage != lang::kUtf8CodePage) return QString::fromLocal8Bit(bytes);
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringDecoder::Flag::ConvertInitialBom);  // a BOM stays a character
    return decode(bytes);
}

namespace lang {

// Empty pieces are kept so that section numbers stay in place: "A", two separators, then "B" gives
// "A", "" and "B". A text ending with a separator gives an empty last piece.
static QStringList splitPlain(const QString& text, const QString& separator) {
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QStringList splitSections(const QString& text) {
    return splitPlain(text, kSectionSeparator);
}
QStringList splitSubSections(const QString& section) {
    return splitPlain(section, kSubSectionSeparator);
}
QStringList splitItems(const QString& subSection) {
    return subSection.split(kItemSeparator, Qt::KeepEmptyParts);
}

// Each call splits the section again. An index out of range at either level gives an empty list.
QStringList items(const QStringList& sections, int section, int subSection) {
    if (section < 0 || section >= sections.size()) return {};
    const QStringList subs = splitSubSections(sections[section]);
    if (subSection < 0 || subSection >= subs.size()) return {};
    return splitItems(subs[subSection]);
}

QString readLanguageText(const QString& path) {
    QByteArray bytes;
    if (fileio::readRegular(paths::resolve(path), kMaxLanguageFileBytes, &bytes) != fileio::ReadError::None)
        return QString();
    return BytesToString(bytes, kUtf8CodePage);
}

bool isWhole(const QString& text) {
    return text.endsWith(kSectionSeparator);
}

const QStringList& builtInEnglishSections() {
    // A function-local static: the resource is read and split once, on the first call. If it
    // cannot be opened, the empty list is kept for the rest of the run.
    static const QStringList sections = [] {
        QFile f(QStringLiteral(":/lang/English.lng"));
        return f.open(QIODevice::ReadOnly) ? splitSections(BytesToString(f.readAll(), kUtf8CodePage))
                                           : QStringList();
    }();
    return sections;
}

QStringList LoadedFile::items(int section, int subSection) const {
    // Example: the file gives "A", "B", "" and English gives "a", "b", "c", "d". The trailing
    // empty piece goes, and the result is "A", "B", "c", "d". Empty items inside the list stay.
    QStringList own = lang::items(sections, section, subSection);
    // A writer ends every item with NUL: the empty piece after the last one is no item of the file.
    if (!own.isEmpty() && own.last().isEmpty()) own.removeLast();
    const QStringList english = lang::items(builtInEnglishSections(), section, subSection);
    // Starts at the file's own count, so English only fills positions the file lacks. A file with
    // more items than English keeps them all.
    for (qsizetype i = own.size(); i < english.size(); ++i) own << english[i];
    return own;
}

LoadedFile loadLanguageFile(const QString& path) {
    // The file as it is named on the disk, which the programs' code tables may spell in another case.
    const QString onDisk = paths::resolve(path);
    const QString shownPath = QDir::toNativeSeparators(onDisk);
    const QString fallback = QStringLiteral("\n\nThe built-in English texts are shown instead.");
    const QString damaged =
        QStringLiteral("The language file is damaged: texts are missing from it.\n") + shownPath + fallback;
    QByteArray bytes;
    switch (fileio::readRegular(onDisk, kMaxLanguageFileBytes, &bytes)) {
        case fileio::ReadError::None:
            break;
        case fileio::ReadError::TooLarge:  // a file there, but far too large to be a language file
            return {builtInEnglishSections(), damaged};
        default:  // missing, not a file (a FIFO, a device, a folder) or unreadable
            return {
                builtInEnglishSections(),
                QStringLiteral("The language file is missing or cannot be read:\n") + shownPath + fallback};
    }
    const QString text = BytesToString(bytes, kUtf8CodePage);
    // An empty file also lacks the closing separator, so it lands here with the damaged message.
    if (!isWhole(text)) return {builtInEnglishSections(), damaged};
    return {splitSections(text), QString()};
}

// Codes not listed give 0, and 3 is never returned; languageFileName maps both to English.lng.
int languageNumber(const QString& code) {
    if (code == "tch") return 1;
    if (code == "sch") return 2;
    if (code == "ger") return 4;
    if (code == "it") return 5;
    if (code == "spa") return 6;
    if (code == "ru") return 7;
    return 0;
}

QString languageFileName(int number) {
    switch (number) {
        case 1:
            return QStringLiteral("traditionalChinese.lng");
        case 2:
            return QStringLiteral("SimplifiedChinese.lng");
        case 4:
            return QStringLiteral("German.lng");
        case 5:
            return QStringLiteral("Italian.lng");
        case 6:
            return QStringLiteral("Spanish.lng");
        case 7:
            return QStringLiteral("Russian.lng");
        default:
            return QStringLiteral("English.lng");
    }
}

QString item(const QStringList& table, int index) {
    return index >= 0 && index < table.size() ? table[index] : QString();
}

QString qtLocaleOfLanguageFile(const QString& fileName) {
    static const std::array<std::pair<const char*, const char*>, 7> table = {{
        {"german", "de"},
        {"italian", "it"},
        {"spanish", "es"},
        {"french", "fr"},
        {"russian", "ru"},
        {"simplifiedchinese", "zh_CN"},
        {"traditionalchinese", "zh_TW"},
    }};
    // Only the last path component counts, lowered first. "/x/SimplifiedChinese.LNG" becomes
    // "simplifiedchinese" and gives "zh_CN". "English.lng" leaves "english", which the table
    // lacks, so "".
    QString base = QFileInfo(fileName).fileName().toLower();
    if (base.endsWith(QLatin1String(".lng"))) base.chop(4);
    for (const auto& [name, locale] : table)
        if (base == QLatin1String(name)) return QString::fromLatin1(locale);
    return {};
}

void useQtTextsFor(const QString& languageFileName) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // The translator is a child of the application object, found again by name on the next call.
    const QString kName = QStringLiteral("orvane-qt-texts");
    // The old translator is removed before the locale check, so switching to English, which has no
    // locale, still drops the earlier Qt texts.
    if (auto* old = app->findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const QString locale = qtLocaleOfLanguageFile(languageFileName);
    if (locale.isEmpty()) return;
    auto* translator = new QTranslator(app);
    translator->setObjectName(kName);
    // Looks for qtbase_ plus the locale in Qt's translations folder, for example qtbase_de for
    // German.lng. The translator is installed only when that load succeeds.
    if (translator->load(QStringLiteral("qtbase_") + locale,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;  // no Qt texts for it on this machine: Qt's own stay English
}

}  // namespace lang

// Section 3's sub-sections 0 to 2 give the first three tables, and section 2, sub-section 2 gives
// the titles. Each one is filled up with English items where the file has fewer.
QString LoadLanguageStrings(const QString& appDir, int languageNumber, lang::Tables* tables) {
    const lang::LoadedFile file =
        lang::loadLanguageFile(appDir + "/" + lang::languageFileName(languageNumber));
    tables->prompts = file.items(3, 0);
    tables->errorMessages = file.items(3, 1);
    tables->interfaceStrings = file.items(3, 2);
    tables->titles = file.items(2, 2);
    return file.problem;
}
