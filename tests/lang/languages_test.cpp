// The shipped language files: which file each program opens for each registry code, that every file
// holds every text the programs read, that the texts render with the installed fonts, and that a language
// chosen in the audio editor reaches both programs. The items checked are those the programs name in their
// TextIds.h, read from the source, so a text a program starts to ask for is checked with no list to update.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "moviedit/workspace/LightTab.h"
#include "shipped.h"
#include "tests/soundloft/editor_fixture.h"
#include "tests/workspace/window_fixture.h"

namespace {

QString shippedName(const QString& base) {
    for (const QString& language : shipped::languages())
        if (language.compare(base, Qt::CaseInsensitive) == 0) return language;
    return QString();
}

// A language file whose every item is the marker text, with all the sections and items the programs read.
QByteArray markerFile(const QString& marker) {
    const QByteArray item = marker.toUtf8() + QByteArray(1, '\0');
    const auto sub = [&](int items) -> QByteArray { return item.repeated(items) + QByteArray("\\\\\0", 3); };
    const QByteArray sectionEnd("..\\\0", 4);
    return sub(1) + sectionEnd                         // 0: the language's name
           + sub(0) + sub(41) + sub(454) + sectionEnd  // 1: audio editor messages and menus
           + sub(0) + sub(0) + sub(4) + sectionEnd     // 2: titles
           + sub(6) + sub(28) + sub(86) + sectionEnd   // 3: movie editor
           + sectionEnd + sectionEnd + sub(12) + sub(9) + sub(28) + sectionEnd;  // 4, 5 and 6
}

// Replaces every shipped file of an application folder with a file marked with its own name.
void markShippedFiles(const testenv::AppCopy& app) {
    for (const QString& language : shipped::languages())
        ASSERT_TRUE(testenv::writeFile(app.path(language + ".lng"), markerFile(language)))
            << language.toStdString();
}

const struct CodeCase {
    const char* name;
    const char* code;
    const char* cinemillFile;   // as the movie editor's code table names it
    const char* soundloftFile;  // as the audio editor's code table names it
} kCodeCases[] = {
    {"TraditionalChinese", "tch", "traditionalChinese", "TraditionalChinese"},
    {"SimplifiedChinese", "sch", "SimplifiedChinese", "SimplifiedChinese"},
    {"German", "ger", "German", "german"},
    {"Italian", "it", "Italian", "italian"},
    {"Spanish", "spa", "Spanish", "spanish"},
    {"Russian", "ru", "Russian", "russian"},
    {"French", "fra", "English", "french"},
    {"Romanian", "ro", "English", "Romanian"},
    {"English", "en", "English", "english"},
    {"NoValue", "", "English", "english"},
    {"WrongCase", "Sch", "English", "english"},
    {"UnknownCode", "de", "English", "english"},
};

}  // namespace

TEST(LanguageChoice, BuildListShipsEnglishAndEveryListedFile) {
    ASSERT_FALSE(shippedName("English").isEmpty());
    for (const QString& language : shipped::languages())
        EXPECT_TRUE(QFile::exists(testenv::builtAppDir() + "/" + language + ".lng"))
            << language.toStdString();
}

TEST(LanguageChoice, EachProgramOpensTheFileItsCodeNames) {
    for (const CodeCase& c : kCodeCases) {
        SCOPED_TRACE(c.name);
        // A language whose file is not on the build list yet is left out.
        const QString movieFile = shippedName(QString::fromUtf8(c.cinemillFile));
        if (!movieFile.isEmpty()) {
            WindowFixture f;
            markShippedFiles(f.app);
            f.setLanguage(c.code);
            frmPaint& w = f.open();
            EXPECT_EQ(w.windowTitle().toStdString(), movieFile.toStdString());
            // The tab strip reads the file on its own while the window is built.
            EXPECT_EQ(w.ui().LightTab1->Caption(0).toStdString(), movieFile.toStdString());
        }
        const QString audioFile = shippedName(QString::fromUtf8(c.soundloftFile));
        if (!audioFile.isEmpty()) {
            EditorFixture f;
            markShippedFiles(f.app);
            f.setLanguage(c.code);
            soundloft::frmWriteWave& w = f.open();
            EXPECT_EQ(w.windowTitle().toStdString(),
                      (soundloft::kShortTitle + " " + audioFile).toStdString());
        }
    }
}

// Choosing a language in the audio editor writes the registry value that the movie editor reads at its
// next start; choosing English afterwards brings both back to English.
TEST(LanguageChoice, AudioEditorMenuChangesBothPrograms) {
    EditorFixture f;
    soundloft::frmWriteWave& editor = f.open();
    const auto movieEditorTitle = [&f] {
        frmPaint movieEditor(Services{paths::AppPaths(f.app.dir()), f.registry, f.dialogs});
        return movieEditor.windowTitle();
    };
    const auto tablesOf = [&f](const QString& language) {
        lang::Tables t;
        LoadLanguageStrings(f.app.dir(), lang::languageNumber(shipped::cinemillCode(language)), &t);
        return t;
    };
    const QString english = lang::item(tablesOf("English").interfaceStrings, 23);
    const QString editorEnglish = editor.windowTitle();
    int chosen = 0;
    for (int i = 0; i < soundloft::kLanguageItemCount; ++i) {
        const QString code = QString::fromLatin1(soundloft::kLanguageItems[i].code);
        const QString language = shippedName(shipped::soundloftFile(code));
        if (!editor.ui().languageItems[i]->isEnabled() || language.isEmpty() || language == "English")
            continue;
        SCOPED_TRACE(language.toStdString());
        ++chosen;
        editor.ui().languageItems[i]->trigger();
        EXPECT_EQ(f.languageValue(), code);
        EXPECT_NE(editor.windowTitle(), editorEnglish);
        const QString movieCode = shipped::cinemillCode(language);
        if (!movieCode.isEmpty()) {
            EXPECT_EQ(movieEditorTitle(), lang::item(tablesOf(language).interfaceStrings, 23));
        }
        editor.ui().languageItems[0]->trigger();
        EXPECT_EQ(editor.windowTitle(), editorEnglish);
        EXPECT_EQ(movieEditorTitle(), english);
    }
    if (shipped::languages().size() > 1) {
        EXPECT_GT(chosen, 0);
    }
}

namespace {

QString yesButtonText() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes);
    return box.button(QMessageBox::Yes)->text();
}

}  // namespace

// Qt's own texts (the buttons of every message box) follow the language the programs show, and come back
// to English with it.
TEST(LanguageChoice, MessageBoxButtonsFollowTheLanguage) {
    EditorFixture f;
    soundloft::frmWriteWave& editor = f.open();
    const QString englishYes = yesButtonText();
    ASSERT_EQ(englishYes, "&Yes");
    int translated = 0;
    for (int i = 0; i < soundloft::kLanguageItemCount; ++i) {
        const QString code = QString::fromLatin1(soundloft::kLanguageItems[i].code);
        const QString language = shippedName(shipped::soundloftFile(code));
        if (!editor.ui().languageItems[i]->isEnabled() || language.isEmpty() || language == "English")
            continue;
        SCOPED_TRACE(language.toStdString());
        editor.ui().languageItems[i]->trigger();
        if (!lang::qtLocaleOfLanguageFile(language).isEmpty()) {
            EXPECT_NE(yesButtonText(), englishYes);
            ++translated;
        }
        const QString movieCode = shipped::cinemillCode(language);
        if (!movieCode.isEmpty()) {
            lang::useQtTextsFor("English.lng");  // the movie editor must choose them itself at start-up
            ASSERT_EQ(yesButtonText(), englishYes);
            frmPaint movieEditor(Services{paths::AppPaths(f.app.dir()), f.registry, f.dialogs});
            EXPECT_EQ(yesButtonText() != englishYes, !lang::qtLocaleOfLanguageFile(language).isEmpty());
        }
        editor.ui().languageItems[0]->trigger();
        EXPECT_EQ(yesButtonText(), englishYes);
    }
    if (shipped::languages().size() > 1) {
        EXPECT_GT(translated, 0);
    }
}

// ---- What each file holds ----

namespace {

// A table of a language file and the prefix its indices carry in a program's TextIds.h. The audio editor's
// two message tables share one prefix; a comment starting with "A" or "B" names the table.
const struct TableCase {
    const char* name;
    const char* textIds;  // the header, from the source root
    const char* prefix;
    const char* tag;  // "" or the comment's first word
    int section;
    int subSection;
} kTables[] = {
    {"movie editor prompts", "moviedit/TextIds.h", "kPrompt", "", 3, 0},
    {"movie editor error messages", "moviedit/TextIds.h", "kError", "", 3, 1},
    {"movie editor interface strings", "moviedit/TextIds.h", "kText", "", 3, 2},
    {"movie editor titles", "moviedit/TextIds.h", "kTitle", "", 2, 2},
    {"audio editor titles", "audioedit/editor/TextIds.h", "kTitle", "", 2, 2},
    {"audio editor MessageTableA", "audioedit/editor/TextIds.h", "kMessage", "A", 1, 1},
    {"audio editor MenuTextTable", "audioedit/editor/TextIds.h", "kMenu", "", 1, 2},
    {"audio editor MenuTextTable tips", "audioedit/editor/TextIds.h", "kTip", "", 1, 2},
    {"audio editor PromptStrings", "audioedit/editor/TextIds.h", "kPrompt", "", 6, 0},
    {"audio editor MessageTableB", "audioedit/editor/TextIds.h", "kMessage", "B", 6, 1},
    {"audio editor CaptionStrings", "audioedit/editor/TextIds.h", "kCaption", "", 6, 2},
};

// Prefixes of TextIds.h constants that are no index into a language table.
const char* const kNotTextIndices[] = {"kCode"};

struct TextId {
    QString name;
    int index;
    QString tag;
};

// Every "constexpr int kName = N;" of a TextIds.h, with the first word of its comment. An index the test
// cannot read as a plain number fails rather than go unchecked.
std::vector<TextId> textIdsIn(const QString& header) {
    QFile file(QString(ORVANE_TEST_SOURCE_DIR) + "/../" + header);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << header.toStdString();
    static const QRegularExpression line(
        R"(^\s*constexpr\s+int\s+(k\w+)\s*=\s*([^;]*);\s*(?://\s*([A-Za-z]+))?)",
        QRegularExpression::MultilineOption);
    std::vector<TextId> ids;
    for (auto it = line.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool number = false;
        const int index = m.captured(2).trimmed().toInt(&number);
        EXPECT_TRUE(number) << header.toStdString() << ": " << m.captured(0).toStdString();
        ids.push_back({m.captured(1), index, m.captured(3)});
    }
    EXPECT_FALSE(ids.empty()) << header.toStdString();
    return ids;
}

// The indices a program asks of a table: the constants its TextIds.h names for it.
std::vector<int> indicesOf(const TableCase& t) {
    std::vector<int> indices;
    for (const TextId& id : textIdsIn(t.textIds)) {
        if (!id.name.startsWith(t.prefix)) continue;
        if (*t.tag && id.tag != t.tag) continue;
        indices.push_back(id.index);
    }
    return indices;
}

// The highest index a program asks of a table: every item up to it must be in every file.
int highestRead(const TableCase& t) {
    const std::vector<int> indices = indicesOf(t);
    return indices.empty() ? -1 : *std::max_element(indices.begin(), indices.end());
}

QStringList sectionsOf(const QString& language) {
    return lang::splitSections(lang::readLanguageText(testenv::builtAppDir() + "/" + language + ".lng"));
}

}  // namespace

TEST(LanguageFiles, EveryReadItemIsPresentAndNotEmpty) {
    for (const QString& language : shipped::languages()) {
        const QStringList sections = sectionsOf(language);
        for (const TableCase& t : kTables) {
            SCOPED_TRACE(language.toStdString() + ", " + t.name);
            const QStringList items = lang::items(sections, t.section, t.subSection);
            const int highest = highestRead(t);
            ASSERT_GT(items.size(), highest);
            for (int i = 0; i <= highest; ++i) EXPECT_FALSE(items[i].trimmed().isEmpty()) << "item " << i;
        }
    }
}

// A constant of a TextIds.h that no table above claims would leave its text unchecked.
TEST(LanguageFiles, EveryTextIdBelongsToOneTable) {
    for (const char* header : {"moviedit/TextIds.h", "audioedit/editor/TextIds.h"}) {
        for (const TextId& id : textIdsIn(header)) {
            if (std::any_of(std::begin(kNotTextIndices), std::end(kNotTextIndices),
                            [&](const char* prefix) { return id.name.startsWith(prefix); }))
                continue;
            const auto claims =
                std::count_if(std::begin(kTables), std::end(kTables), [&](const TableCase& t) {
                    return header == std::string(t.textIds) && id.name.startsWith(t.prefix) &&
                           (!*t.tag || id.tag == t.tag);
                });
            EXPECT_EQ(claims, 1) << header << ": " << id.name.toStdString();
        }
    }
}

namespace {

// Texts a translation keeps in English on purpose: the word is the same in the language.
const struct SameOnPurpose {
    const char* language;
    const char* text;
} kSameAsEnglish[] = {
    {"German", "Pause"},    {"German", "Start"},   {"German", "Audio"},     {"German", "Video"},
    {"German", "Ellipse"},  {"German", "Polygon"}, {"German", "Text"},      {"German", "Name"},
    {"German", "Position"}, {"Italian", "&File"},  {"Italian", "Output"},   {"Italian", "Audio"},
    {"Italian", "Video"},   {"Spanish", "Audio"},  {"french", "Pause"},     {"french", "Position"},
    {"french", "Segment"},  {"french", "Minutes"}, {"Romanian", "Segment"},
};

bool sameOnPurpose(const QString& language, const QString& text) {
    return std::any_of(std::begin(kSameAsEnglish), std::end(kSameAsEnglish), [&](const SameOnPurpose& s) {
        return language == s.language && text == QString::fromUtf8(s.text);
    });
}

// The program that opens a language's file for the tables of a TextIds.h, or false when neither does.
bool opensTables(const QString& language, const TableCase& t) {
    const bool movieEditor = QString(t.textIds).startsWith("moviedit/");
    return !(movieEditor ? shipped::cinemillCode(language) : shipped::soundloftCode(language)).isEmpty();
}

}  // namespace

// A text a translation forgot reads as English among translated ones.
TEST(LanguageFiles, EveryReadTextIsTranslated) {
    const QStringList english = sectionsOf("English");
    for (const QString& language : shipped::languages()) {
        if (language == "English") continue;
        const QStringList sections = sectionsOf(language);
        for (const TableCase& t : kTables) {
            if (!opensTables(language, t)) continue;
            SCOPED_TRACE(language.toStdString() + ", " + t.name);
            const QStringList items = lang::items(sections, t.section, t.subSection);
            const QStringList originals = lang::items(english, t.section, t.subSection);
            for (int i : indicesOf(t)) {
                const QString text = lang::item(items, i);
                if (text == lang::item(originals, i) && !sameOnPurpose(language, text))
                    ADD_FAILURE() << "item " << i << " is still English: " << text.toStdString();
            }
        }
    }
}

TEST(LanguageFiles, FirstItemNamesTheLanguage) {
    for (const QString& language : shipped::languages()) {
        SCOPED_TRACE(language.toStdString());
        const QString name = lang::item(lang::items(sectionsOf(language), 0, 0), 0);
        EXPECT_FALSE(name.isEmpty());
        if (language != "English") {
            EXPECT_NE(name, "English");
        }
    }
}

// The tab strip joins its captions with "|", and the movie editor's composed texts keep their pieces.
TEST(LanguageFiles, TabCaptionsHoldNoSeparator) {
    for (const QString& language : shipped::languages()) {
        const QStringList interface = lang::items(sectionsOf(language), 3, 2);
        for (int i : {24, 25, 26})
            EXPECT_FALSE(lang::item(interface, i).contains('|')) << language.toStdString() << " item " << i;
    }
}

// Texts that the programs fill in keep their places in every language, so no "%1" reaches the user.
TEST(LanguageFiles, FilledInTextsKeepTheirPlaces) {
    for (const QString& language : shipped::languages()) {
        const QString rateTooLow = lang::item(lang::items(sectionsOf(language), 1, 1), 0);
        for (const char* place : {"%1", "%2"})
            EXPECT_EQ(rateTooLow.count(place), 1) << language.toStdString() << ": " << place;
    }
}

// A character that no installed font has is drawn as a box: every read text must find its glyphs.
TEST(LanguageFiles, EveryTextRendersWithTheInstalledFonts) {
    const QFont font = QApplication::font();
    for (const QString& language : shipped::languages()) {
        const QStringList sections = sectionsOf(language);
        for (const TableCase& t : kTables) {
            const QStringList items = lang::items(sections, t.section, t.subSection);
            const int highest = highestRead(t);
            for (int i = 0; i <= highest && i < items.size(); ++i) {
                QTextLayout layout(QString(items[i]).replace('\n', ' '), font);
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                for (const QGlyphRun& run : layout.glyphRuns()) {
                    EXPECT_FALSE(run.glyphIndexes().contains(0))
                        << language.toStdString() << ", " << t.name << " item " << i << ": "
                        << items[i].toStdString() << " (font " << run.rawFont().familyName().toStdString()
                        << ")";
                }
            }
        }
    }
}
