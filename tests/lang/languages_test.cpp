// The shipped language files: which file each program opens for each registry code, that every file
// holds every text the programs read, that the texts render with the installed fonts, and that a language
// chosen in the audio editor reaches both programs. The items checked are those the programs name in their
// TextIds.h, read from the source, so a text a program starts to ask for is checked with no list to update.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGroupBox>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audioedit/editor/TextIds.h"
#include "moviedit/TextIds.h"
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

// How many items of section.sub-section either program reads, from item 0 (defined with the tables below).
int itemsRead(int section, int subSection);

// A language file whose every item is the marker text, with every item of every sub-section that either
// program reads, and nothing more.
QByteArray markerFile(const QString& marker) {
    int reach[7][3] = {};  // items read of section.sub-section; 0 for what neither program reads
    reach[0][0] = 1;       // the language's name
    for (int section = 1; section < 7; ++section)
        for (int sub = 0; sub < 3; ++sub) reach[section][sub] = itemsRead(section, sub);
    const QByteArray item = marker.toUtf8() + QByteArray(1, '\0');
    QByteArray file;
    for (const auto& section : reach) {
        int subSections = 0;
        for (int sub = 0; sub < 3; ++sub)
            if (section[sub] > 0) subSections = sub + 1;
        for (int sub = 0; sub < subSections; ++sub)
            file += item.repeated(section[sub]) + QByteArray("\\\\\0", 3);
        file += QByteArray("..\\\0", 4);
    }
    return file;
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

int itemsRead(int section, int subSection) {
    int items = 0;
    for (const TableCase& t : kTables)
        if (t.section == section && t.subSection == subSection) items = std::max(items, highestRead(t) + 1);
    return items;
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

// ---- Language files that are no files, endless, far too large or short of an item ----

namespace {

// Which reader meets the file in place of German.lng.
enum class Reader { MovieEditorStartUp, AudioEditorStartUp, AudioEditorMenu };
const Reader kReaders[] = {Reader::MovieEditorStartUp, Reader::AudioEditorStartUp, Reader::AudioEditorMenu};
const char* toString(Reader r) {
    switch (r) {
        case Reader::MovieEditorStartUp:
            return "cinemill at start-up";
        case Reader::AudioEditorStartUp:
            return "soundloft at start-up";
        case Reader::AudioEditorMenu:
            return "soundloft at Option > Language";
    }
    return "";
}
bool isMovieEditor(Reader r) {
    return r == Reader::MovieEditorStartUp;
}

// The shipped file cut a few items into sub-section 6.2, the last one the audio editor reads; the movie
// editor reads nothing of section 6, but the file is not whole.
QByteArray cutInsideTheLastTable(const QByteArray& bytes) {
    int at = 0;
    for (int i = 0; i < 6; ++i) at = bytes.indexOf(QByteArray("..\\\0", 4), at) + 4;
    for (int i = 0; i < 2; ++i) at = bytes.indexOf(QByteArray("\\\\\0", 3), at) + 3;
    int cut = at;
    for (int i = 0; i < 5; ++i) cut = bytes.indexOf('\0', cut) + 1;
    return bytes.left(cut + 2);
}

struct BadFileCase {
    QString name;
    std::function<bool(const QString& path, Reader reader)> make;
    const char* movieProblem;  // what the message says; "" when the movie editor takes the file
    const char* audioProblem;
};

std::vector<BadFileCase> badFileCases() {
    std::vector<BadFileCase> cases;
    for (testenv::NotAFile kind : testenv::kNotAFile)
        cases.push_back({toString(kind),
                         [kind](const QString& path, Reader) { return testenv::makeNotAFile(path, kind); },
                         kind == testenv::NotAFile::Huge ? "damaged" : "cannot be read",
                         kind == testenv::NotAFile::Huge ? "damaged" : "cannot be read"});
    cases.push_back({"a regular file far above the bound",
                     [](const QString& path, Reader) {
                         QFile f(path);
                         return f.open(QIODevice::WriteOnly) && f.resize(300 * lang::kMaxLanguageFileBytes);
                     },
                     "damaged", "damaged"});
    cases.push_back({"cut inside its last table",
                     [](const QString& path, Reader) {
                         return testenv::writeFile(path, cutInsideTheLastTable(testenv::readFile(path)));
                     },
                     "damaged", "damaged"});
    return cases;
}

constexpr char kChildCase[] = "ORVANE_LANGUAGE_FILE_CASE";

// What a reader made of a file, as the child process reports it.
struct Outcome {
    QString messages;  // every message shown, one after the other
    QString title;
    QString caption;  // a caption late in its table: "Convert" in the movie editor, "Position" in the audio
                      // editor
};

QString childLine(const char* key, const QString& value) {
    return QString("child %1=%2\n").arg(key, QString::fromLatin1(value.toUtf8().toPercentEncoding()));
}

// A child stays within this much memory above what it holds when it starts reading (sanitizer builds
// keep their own account of memory and are left without the limit).
constexpr rlim_t kChildMemory = rlim_t(256) << 20;

void limitMemory() {
#if !defined(ORVANE_SANITIZE)
    QFile status("/proc/self/status");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    const int at = text.indexOf("VmData:");
    ASSERT_GE(at, 0);
    const rlim_t dataKb =
        text.mid(at + 7, text.indexOf('\n', at) - at - 7).trimmed().split(' ')[0].toULongLong();
    const rlimit limit{dataKb * 1024 + kChildMemory, dataKb * 1024 + kChildMemory};
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &limit), 0);
#endif
}

}  // namespace

// Run only as the child of the test below, which names the case in the environment.
TEST(LanguageFileChild, ReadsTheCase) {
    const QStringList spec = QString::fromLatin1(qgetenv(kChildCase)).split(',');
    if (spec.size() != 2) GTEST_SKIP() << "run by LanguageFileReading with a case";
    const BadFileCase c = badFileCases().at(spec[0].toInt());
    const Reader reader = kReaders[spec[1].toInt()];
    Outcome o;
    if (isMovieEditor(reader)) {
        WindowFixture f;
        ASSERT_TRUE(c.make(f.app.path("German.lng"), reader));
        f.setLanguage("ger");
        limitMemory();
        frmPaint& w = f.open();
        o = {f.dialogs.messages().join('|'), w.windowTitle(), w.ui().cmdConvert->text()};
    } else {
        EditorFixture f;
        ASSERT_TRUE(c.make(f.app.path("German.lng"), reader));
        if (reader == Reader::AudioEditorStartUp) f.setLanguage("ger");
        limitMemory();
        soundloft::frmWriteWave& w = f.open();
        if (reader == Reader::AudioEditorMenu) w.ui().languageItems[2]->trigger();  // German
        o = {f.dialogs.messages().join('|'), w.windowTitle(), w.ui().Frame5->title().trimmed()};
    }
    std::fputs(qPrintable(childLine("messages", o.messages) + childLine("title", o.title) +
                          childLine("caption", o.caption)),
               stdout);
}

// A language file is read only when it is a regular file of sane size, opened without waiting; one that is
// not whole is taken as damaged. Either way the program shows its built-in English texts and names the
// file; a FIFO, an endless device or a huge file never hangs it or fills its memory.
// Each case runs in a child process under a memory limit and a time limit.
TEST(LanguageFileReading, NoFileEndlessHugeOrShortFileGivesEnglishAndNamesIt) {
    const std::vector<BadFileCase> cases = badFileCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        for (size_t r = 0; r < std::size(kReaders); ++r) {
            const Reader reader = kReaders[r];
            SCOPED_TRACE(cases[i].name.toStdString() + ", " + toString(reader));
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kChildCase, QString("%1,%2").arg(i).arg(r));
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_filter=LanguageFileChild.ReadsTheCase"});
            ASSERT_TRUE(child.waitForStarted());
            if (!child.waitForFinished(30000)) {
                child.kill();
                child.waitForFinished();
                ADD_FAILURE() << "still reading after 30 s";
                continue;
            }
            const QString output = QString::fromUtf8(child.readAllStandardOutput());
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0)
                << output.toStdString() << child.readAllStandardError().toStdString();
            Outcome o;
            for (const QString& line : output.split('\n')) {
                if (!line.startsWith("child ")) continue;
                const QString key = line.mid(6).section('=', 0, 0);
                const QString value =
                    QString::fromUtf8(QByteArray::fromPercentEncoding(line.section('=', 1).toLatin1()));
                (key == "messages" ? o.messages : key == "title" ? o.title : o.caption) = value;
            }
            const QString problem = isMovieEditor(reader) ? cases[i].movieProblem : cases[i].audioProblem;
            const QString shownIn = problem.isEmpty() ? "German" : "English";
            if (isMovieEditor(reader)) {
                lang::Tables t;
                LoadLanguageStrings(testenv::builtAppDir(),
                                    lang::languageNumber(problem.isEmpty() ? "ger" : "en"), &t);
                EXPECT_EQ(o.title, lang::item(t.interfaceStrings, kTextMainTitle))
                    << "in " << shownIn.toStdString();
                EXPECT_EQ(o.caption, lang::item(t.interfaceStrings, kTextConvert));
            } else {
                const soundloft::AudioTexts t =
                    soundloft::readAudioTexts(testenv::builtAppDir() + "/" + shownIn + ".lng");
                EXPECT_EQ(o.title, soundloft::kShortTitle + " " + t.P(soundloft::kPromptWindowTitle));
                EXPECT_EQ(o.caption, t.C(soundloft::kCaptionPosition));
            }
            EXPECT_FALSE(o.caption.isEmpty());
            if (problem.isEmpty()) {
                EXPECT_EQ(o.messages, "");
            } else {
                EXPECT_EQ(o.messages.count('|'), 0) << o.messages.toStdString();  // one message
                EXPECT_TRUE(o.messages.contains("/German.lng", Qt::CaseInsensitive) &&
                            o.messages.contains(problem))
                    << o.messages.toStdString();
            }
        }
    }
}

// ---- Language files that are whole but lack items ----

namespace {

// The file with a sub-section cut back to its first items, closed again as a writer closes it.
QByteArray withFirstItems(const QByteArray& bytes, int section, int subSection, int kept) {
    QStringList sections = lang::splitSections(QString::fromUtf8(bytes));
    QStringList subs = lang::splitSubSections(sections[section]);
    subs[subSection] = (lang::splitItems(subs[subSection]).mid(0, kept) << "").join(QChar(0));
    sections[section] = subs.join(lang::kSubSectionSeparator);
    return sections.join(lang::kSectionSeparator).toUtf8();
}

// The file's first sections, the last of them closed.
QByteArray firstSections(const QByteArray& bytes, int count) {
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) at = bytes.indexOf(QByteArray("..\\\0", 4), at) + 4;
    return bytes.left(at);
}

const struct ShortFileCase {
    const char* name;
    std::function<QByteArray(const QByteArray&)> shorten;
} kShortFiles[] = {
    // A translation made before the texts past the design's tables were added: the movie editor's error
    // messages stop at item 27, the audio editor's second message table at item 1.
    {"made to the design's tables",
     [](const QByteArray& b) { return withFirstItems(withFirstItems(b, 3, 1, 28), 6, 1, 2); }},
    {"interface strings stopping at item 50",
     [](const QByteArray& b) { return withFirstItems(b, 3, 2, 51); }},
    {"no section past the movie editor's", [](const QByteArray& b) { return firstSections(b, 4); }},
    {"the language's name alone", [](const QByteArray& b) { return firstSections(b, 1); }},
};

// The program's text of item i of section.sub-section, as it shows it.
QString shownItem(const lang::Tables& t, int section, int subSection, int i) {
    const QStringList* table = section == 2      ? &t.titles
                               : subSection == 0 ? &t.prompts
                               : subSection == 1 ? &t.errorMessages
                                                 : &t.interfaceStrings;
    return lang::item(*table, i);
}

QString shownItem(const soundloft::AudioTexts& t, int section, int subSection, int i) {
    if (section == 1) return subSection == 1 ? t.A(i) : t.M(i);
    if (section == 2) return t.T(i);
    return subSection == 0 ? t.P(i) : subSection == 1 ? t.B(i) : t.C(i);
}

}  // namespace

// A whole file that lacks some items keeps its language: each program shows the file's own text of every
// item it holds and the built-in English text of each item it lacks, without a word about it, at start-up
// and when chosen in the audio editor's menu.
TEST(LanguageFileReading, AWholeFileShortOfItemsKeepsItsLanguageAndTakesEnglishForWhatItLacks) {
    const QByteArray shipped = testenv::readFile(testenv::builtAppDir() + "/German.lng");
    const QStringList english = sectionsOf("English");
    for (const ShortFileCase& c : kShortFiles) {
        const QByteArray bytes = c.shorten(shipped);
        ASSERT_LT(bytes.size(), shipped.size()) << c.name;
        ASSERT_TRUE(bytes.endsWith(QByteArray("..\\\0", 4))) << c.name;
        const QStringList file = lang::splitSections(QString::fromUtf8(bytes));
        for (const Reader reader : kReaders) {
            SCOPED_TRACE(std::string(c.name) + ", " + toString(reader));
            std::function<QString(int, int, int)> shown;
            QString messages;
            std::unique_ptr<WindowFixture> movie;
            std::unique_ptr<EditorFixture> audio;
            if (isMovieEditor(reader)) {
                movie = std::make_unique<WindowFixture>();
                ASSERT_TRUE(testenv::writeFile(movie->app.path("German.lng"), bytes));
                movie->setLanguage("ger");
                frmPaint& w = movie->open();
                shown = [p = &w](int s, int sub, int i) { return shownItem(p->tables(), s, sub, i); };
                EXPECT_EQ(w.windowTitle(), w.getInterfaceStr(kTextMainTitle));
                EXPECT_EQ(w.ui().cmdConvert->text(), w.getInterfaceStr(kTextConvert));
                messages = movie->dialogs.messages().join('|');
            } else {
                audio = std::make_unique<EditorFixture>();
                ASSERT_TRUE(testenv::writeFile(audio->app.path("German.lng"), bytes));
                if (reader == Reader::AudioEditorStartUp) audio->setLanguage("ger");
                soundloft::frmWriteWave& w = audio->open();
                if (reader == Reader::AudioEditorMenu) w.ui().languageItems[2]->trigger();  // German
                shown = [p = &w](int s, int sub, int i) { return shownItem(p->texts(), s, sub, i); };
                EXPECT_EQ(w.windowTitle(),
                          soundloft::kShortTitle + " " + w.texts().P(soundloft::kPromptWindowTitle));
                messages = audio->dialogs.messages().join('|');
            }
            EXPECT_EQ(messages, "");
            int own = 0, filled = 0;
            for (const TableCase& t : kTables) {
                if (QString(t.textIds).startsWith("moviedit/") != isMovieEditor(reader)) continue;
                const QStringList items = lang::items(file, t.section, t.subSection);
                const int held = std::max(0, int(items.size()) - 1);  // the piece after the last NUL is none
                const QStringList originals = lang::items(english, t.section, t.subSection);
                for (int i : indicesOf(t)) {
                    const bool holds = i < held;
                    (holds ? own : filled)++;
                    EXPECT_EQ(shown(t.section, t.subSection, i).toStdString(),
                              lang::item(holds ? items : originals, i).toStdString())
                        << t.name << " item " << i << (holds ? " (the file's)" : " (English)");
                }
            }
            EXPECT_GT(own + filled, 0);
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
