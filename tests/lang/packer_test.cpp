// The packed language file read back through the reader, the packer's refusals, and the container's edge
// cases as the reader sees them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "shared/language.h"
#include "testenv.h"

namespace {

QString packerPath() {
    return QDir::cleanPath(testenv::builtAppDir() + "/../tools/lngpack");
}

lang::Tables loadTables(const QString& dir) {
    lang::Tables tables;
    LoadLanguageStrings(dir, 0, &tables);
    return tables;
}

// The movie editor's four tables as the container gives them, whatever their sizes: the reader's judgement
// of a file that lacks items is tested on its own.
lang::Tables containerTables(const QString& dir) {
    const QStringList sections = lang::loadLanguageFile(dir + "/English.lng").sections;
    return {lang::items(sections, 3, 0), lang::items(sections, 3, 1), lang::items(sections, 3, 2),
            lang::items(sections, 2, 2)};
}

// Raw container bytes: each section is a list of sub-sections given as their exact bytes (items with their
// NULs); every sub-section is closed by "\\" NUL and every section by "..\" NUL, as a writer does.
QByteArray container(const QList<QList<QByteArray>>& sections) {
    QByteArray out;
    for (const auto& section : sections) {
        for (const QByteArray& sub : section) out += sub + QByteArray("\\\\\0", 3);
        out += QByteArray("..\\\0", 4);
    }
    return out;
}

// A file whose prompts hold the given sub-section bytes; the other tables hold one text each.
QByteArray movieEditorFile(const QByteArray& prompts) {
    const QByteArray errors("e\0", 2), interface("i\0", 2), titles("t\0", 2);
    return container({{"hdr"}, {}, {"", "", titles}, {prompts, errors, interface}});
}

// ---- The shipped English.lng ----

TEST(EnglishFile, TablesHaveTheMinimumSizesAndNoEmptyItem) {
    const lang::Tables t = loadTables(testenv::builtAppDir());
    const struct {
        const char* name;
        const QStringList& table;
        int minimum;
    } tables[] = {{"prompts", t.prompts, 6},
                  {"errorMessages", t.errorMessages, 31},
                  {"interfaceStrings", t.interfaceStrings, 86},
                  {"titles", t.titles, 4}};
    for (const auto& c : tables) {
        ASSERT_GE(c.table.size(), c.minimum) << c.name;
        for (int i = 0; i < c.minimum; ++i)
            EXPECT_FALSE(c.table[i].trimmed().isEmpty()) << c.name << " " << i;
    }
}

TEST(EnglishFile, WindowDesignTextsAtTheirIndices) {
    const lang::Tables t = loadTables(testenv::builtAppDir());
    const struct {
        int index;
        const char* text;
    } cases[] = {{0, "&File"},
                 {2, "&Open"},
                 {4, "Save Current Frame"},
                 {5, "Save Current Frame &As..."},
                 {8, "&Exit"},
                 {9, "&Edit"},
                 {10, "&Undo"},
                 {11, "&Redo"},
                 {12, "F&ormat"},
                 {13, "&Border Style"},
                 {14, "&Solid"},
                 {15, "&Dash"},
                 {16, "D&ot"},
                 {17, "D&ashDot"},
                 {18, "Da&shDotDot"},
                 {19, "F&oreground Color..."},
                 {20, "Fi&ll Color..."},
                 {21, "&Font..."},
                 {22, "&About"},
                 {27, "Input Source"},
                 {28, "Frame Sequence"},
                 {29, "Frame Editor"},
                 {32, "Source File"},
                 {33, "Output Folder"},
                 {34, "Same as source folder"},
                 {35, "Output Filename"},
                 {36, "Source Player:"},
                 {37, "&Browse..."},
                 {38, "Extract Frames"},
                 {39, "First"},
                 {40, "Jump"},
                 {41, "Backward"},
                 {42, "Forward"},
                 {43, "End"},
                 {44, "Preview Output"},
                 {45, "Speed"},
                 {46, "Fast"},
                 {47, "Slow"},
                 {48, "Output"},
                 {49, "Reset"},
                 {50, "Start"},
                 {51, "Stop"},
                 {52, "Convert Movie"},
                 {53, "Bit Rate"},
                 {54, "Audio"},
                 {55, "Video"},
                 {56, "Output Size"},
                 {57, "pixels"},
                 {58, "Width"},
                 {59, "Height"},
                 {60, "Aspect Ratio"},
                 {61, "&Settings..."},
                 {62, "Set as &default"},
                 {63, "Convert"},
                 {64, "Pencil"},
                 {65, "Eraser"},
                 {66, "Line"},
                 {67, "Arrow"},
                 {68, "Rectangle"},
                 {69, "Rounded Rectangle"},
                 {70, "Ellipse"},
                 {71, "Polygon"},
                 {72, "Text"},
                 {78, "Cancel"}};
    for (const auto& c : cases)
        EXPECT_EQ(lang::item(t.interfaceStrings, c.index), c.text) << "item " << c.index;
    EXPECT_TRUE(lang::item(t.interfaceStrings, 23).startsWith("Orvane"));
}

TEST(EnglishFile, TabCaptionsFitTheTabStripsBarList) {
    const lang::Tables t = loadTables(testenv::builtAppDir());
    for (int i : {24, 25, 26}) {
        EXPECT_FALSE(t.interfaceStrings[i].isEmpty()) << i;
        EXPECT_FALSE(t.interfaceStrings[i].contains('|')) << i;  // the strip keeps its captions "|"-joined
    }
}

// The audio editor reads sections 1, 2 and 6 of the same file; their places must already exist so that
// filling them later leaves the movie editor's sections where they are.
TEST(EnglishFile, KeepsTheAudioEditorsSectionsInPlace) {
    const QStringList sections =
        lang::splitSections(lang::readLanguageText(testenv::builtAppDir() + "/English.lng"));
    ASSERT_GE(sections.size(), 7);
    for (int s : {1, 2, 6}) EXPECT_GE(lang::splitSubSections(sections[s]).size(), 3) << "section " << s;
    EXPECT_EQ(lang::item(lang::items(sections, 2, 2), 2), "Open");
}

TEST(EnglishFile, HasNoByteOrderMark) {
    EXPECT_FALSE(testenv::readFile(testenv::builtAppDir() + "/English.lng").startsWith("\xEF\xBB\xBF"));
}

// ---- The packer ----

class Packer : public ::testing::Test {
protected:
    // Packs a source into English.lng of the temporary folder; the exit status, output in *out.
    int pack(const QByteArray& source, QByteArray* out) {
        const QString src = m_dir.filePath("English.txt");
        EXPECT_TRUE(testenv::writeFile(src, source));
        return testenv::runProgram(packerPath(), {src, target()}, m_dir.path(), out);
    }
    QString target() const { return m_dir.filePath("English.lng"); }

    QTemporaryDir m_dir;
};

// A minimal source whose prompts hold the given item lines.
QByteArray sourceWithPrompts(const QByteArray& promptLines) {
    return "[section 0] header\n[section 1] a\n[section 2] b\n[sub-section 2.0] x\n[sub-section 2.1] y\n"
           "[sub-section 2.2] titles\n0: Title\n[section 3] movie\n[sub-section 3.0] prompts\n" +
           promptLines + "[sub-section 3.1] errors\n0: Error\n[sub-section 3.2] interface\n0: &File\n";
}

TEST_F(Packer, WritesTextsWithEscapesThatTheReaderReadsBack) {
    QByteArray out;
    // A byte-order mark and CRLF line ends from an editor are accepted; the container gets neither.
    const QByteArray source =
        "\xEF\xBB\xBF# comment\r\n" + sourceWithPrompts(
                                          "0: two\\nlines\r\n1: \\s50\\s%\\s\n2: C:\\\\Temp\\\\x\n"
                                          "3: \xC3\xA9t\xC3\xA9\n4: ..\\\\.\n");
    ASSERT_EQ(pack(source, &out), 0) << out.constData();
    const QByteArray packed = testenv::readFile(target());
    EXPECT_FALSE(packed.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(packed.contains('\r'));

    const lang::Tables t = containerTables(m_dir.path());
    EXPECT_EQ(t.prompts, QStringList({"two\nlines", " 50 % ", "C:\\Temp\\x",
                                      QString::fromUtf8("\xC3\xA9t\xC3\xA9"), "..\\.", ""}));
    EXPECT_EQ(t.errorMessages, QStringList({"Error", ""}));
    EXPECT_EQ(t.interfaceStrings, QStringList({"&File", ""}));
    EXPECT_EQ(t.titles, QStringList({"Title", ""}));
}

TEST_F(Packer, RefusesBadSourcesWithFileAndLine) {
    const struct {
        const char* name;
        QByteArray promptLines;  // placed at line 10 of the source
        const char* reason;
    } cases[] = {
        {"NUL inside an item", QByteArray("0: a\0b\n", 7), "NUL"},
        {"item ending in two backslashes", "0: C:\\\\Temp\\\\\\\\\n", "two backslashes"},
        {"item that is two backslashes", "0: \\\\\\\\\n", "two backslashes"},
        {"item ending in the section closer", "0: up ..\\\\\n", "\"..\\\""},
        {"item that is the section closer", "0: ..\\\\\n", "\"..\\\""},
        {"unknown escape", "0: a\\tb\n", "unknown escape"},
        {"lone backslash at the end", "0: a\\\n", "lone backslash"},
        {"empty text", "0:\n", "empty text"},
        {"trailing blank", "0: Start \n", "blank"},
        {"gap in the numbering", "1: first\n", "item 1 where item 0"},
        {"invalid UTF-8", "0: \xC3(\n", "UTF-8"},
        {"not an item", "zero: a\n", "expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target());
        QByteArray out;
        EXPECT_NE(pack(sourceWithPrompts(c.promptLines), &out), 0);
        const QString expected = "packer: " + m_dir.filePath("English.txt") + ":10: ";
        EXPECT_TRUE(QString::fromUtf8(out).startsWith(expected)) << out.constData();
        EXPECT_TRUE(out.contains(c.reason)) << out.constData();
        EXPECT_FALSE(QFile::exists(target()));
    }
}

TEST_F(Packer, RefusesMisnumberedSections) {
    const struct {
        const char* name;
        QByteArray source;
        const char* where;
    } cases[] = {
        {"section skipped", "[section 0] a\n[section 2] c\n", ":2: section 2 where section 1"},
        {"sub-section of another section", "[section 0] a\n[sub-section 1.0] x\n",
         ":2: sub-section 1.0 outside"},
        {"sub-section skipped", "[section 0] a\n[sub-section 0.1] x\n", ":2: sub-section 0.1 where 0.0"},
        {"item before any sub-section", "[section 0] a\n0: x\n", ":2: item outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray out;
        EXPECT_NE(pack(c.source, &out), 0);
        EXPECT_TRUE(out.contains(c.where)) << out.constData();
    }
}

// The packed file replaces the target only once it is whole; other files beside the target, whatever their
// names, are never touched, and a full disk is a failure with a message that leaves the old target.
TEST_F(Packer, ReplacesOnlyTheTargetAndKeepsItOnAFullDisk) {
    const QStringList beside = {"English.lng.part", "English.lng.tmp", "English.lng~"};
    const struct {
        const char* name;
        qint64 fileSizeLimit;  // -1: none
        bool packed;
    } cases[] = {{"room enough", -1, true}, {"disk full", 40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testenv::writeFile(target(), "old"));
        for (const QString& name : beside)
            ASSERT_TRUE(testenv::writeFile(m_dir.filePath(name), name.toUtf8()));
        const QByteArray source =
            sourceWithPrompts("0: Save the frame?\n1: A prompt long enough to pass the limit\n");
        ASSERT_TRUE(testenv::writeFile(m_dir.filePath("English.txt"), source));
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        QByteArray out;
        int status = 0;
        {
            std::unique_ptr<testenv::FileSizeLimit> limit;
            if (c.fileSizeLimit >= 0) limit = std::make_unique<testenv::FileSizeLimit>(c.fileSizeLimit);
            status = testenv::runProgram(packerPath(), {m_dir.filePath("English.txt"), target()},
                                         m_dir.path(), &out);
        }
        EXPECT_EQ(status == 0, c.packed) << out.constData();
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
        for (const QString& name : beside) EXPECT_EQ(testenv::readFile(m_dir.filePath(name)), name.toUtf8());
        if (c.packed) {
            EXPECT_EQ(containerTables(m_dir.path()).prompts.value(1),
                      "A prompt long enough to pass the limit");
        } else {
            EXPECT_EQ(testenv::readFile(target()), "old");
            EXPECT_TRUE(out.startsWith("packer: " + QFile::encodeName(target()) + ": ")) << out.constData();
        }
    }
}

TEST_F(Packer, MissingSourceIsReported) {
    QByteArray out;
    EXPECT_EQ(testenv::runProgram(packerPath(), {m_dir.filePath("none.txt"), target()}, m_dir.path(), &out),
              1);
    EXPECT_TRUE(out.startsWith("packer: ")) << out.constData();
    EXPECT_FALSE(QFile::exists(target()));
}

// ---- The container as the reader sees it ----

class Container : public ::testing::Test {
protected:
    lang::Tables load(const QByteArray& bytes) {
        EXPECT_TRUE(testenv::writeFile(m_dir.filePath("English.lng"), bytes));
        return containerTables(m_dir.path());
    }
    QTemporaryDir m_dir;
};

TEST_F(Container, ByteOrderMarkStaysInTheFirstItemAndChangesNoTable) {
    const QByteArray plain = movieEditorFile(QByteArray("a\0b\0", 4));
    const lang::Tables without = load(plain);
    const lang::Tables with = load("\xEF\xBB\xBF" + plain);
    EXPECT_EQ(with.prompts, without.prompts);
    EXPECT_EQ(with.errorMessages, without.errorMessages);
    EXPECT_EQ(with.interfaceStrings, without.interfaceStrings);
    EXPECT_EQ(with.titles, without.titles);

    const QStringList sections = lang::splitSections(lang::readLanguageText(m_dir.filePath("English.lng")));
    EXPECT_EQ(lang::item(lang::items(sections, 0, 0), 0), QString(QChar(0xFEFF)) + "hdr");
}

TEST_F(Container, ItemSplittingKeepsEmptyPieces) {
    const struct {
        const char* name;
        QByteArray prompts;
        QStringList expected;
    } cases[] = {
        {"two texts each followed by NUL", QByteArray("a\0b\0", 4), {"a", "b", ""}},
        {"NUL NUL between two texts", QByteArray("a\0\0b\0", 5), {"a", "", "b", ""}},
        {"empty sub-section", "", {""}},
        {"text without a final NUL", "a", {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load(movieEditorFile(c.prompts)).prompts, c.expected);
    }
}

// A file that is missing, empty or cut short would leave the window without a word: the built-in English
// texts, those of the shipped English file, stand in, and the reader says what is wrong with which file. A
// whole file that lacks sections or items keeps what it holds, and takes the English text of each item it
// lacks, without a word.
TEST_F(Container, MissingOrDamagedFileGivesTheBuiltInEnglishTables) {
    const lang::Tables shipped = loadTables(testenv::builtAppDir());
    ASSERT_FALSE(shipped.interfaceStrings.isEmpty());
    const auto own = [](const QString& first, const QStringList& english) {
        return QStringList{first} + english.mid(1);
    };
    const struct {
        const char* name;
        bool present;
        QByteArray bytes;
        const char* problem;  // "" for a file that is used
        lang::Tables expected;
    } cases[] = {
        {"only two sections", true, container({{QByteArray("a\0", 2)}, {QByteArray("b\0", 2)}}), "", shipped},
        {"no titles",
         true,
         container({{"hdr"}, {}, {""}, {"p", "e", "i"}}),
         "",
         {own("p", shipped.prompts), own("e", shipped.errorMessages), own("i", shipped.interfaceStrings),
          shipped.titles}},
        {"cut inside an item", true, container({{"hdr"}, {}, {""}, {"p", "e", "i"}}).chopped(5), "damaged",
         shipped},
        {"empty file", true, "", "damaged", shipped},
        {"no file", false, "", "missing", shipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath("English.lng");
        QFile::remove(path);
        if (c.present) {
            ASSERT_TRUE(testenv::writeFile(path, c.bytes));
        }
        lang::Tables t;
        const QString problem = LoadLanguageStrings(m_dir.path(), 0, &t);
        EXPECT_EQ(t.prompts, c.expected.prompts);
        EXPECT_EQ(t.errorMessages, c.expected.errorMessages);
        EXPECT_EQ(t.interfaceStrings, c.expected.interfaceStrings);
        EXPECT_EQ(t.titles, c.expected.titles);
        if (*c.problem) {
            EXPECT_TRUE(problem.contains(path) && problem.contains(c.problem)) << problem.toStdString();
        } else {
            EXPECT_EQ(problem, "");
        }
    }
    lang::Tables whole;
    EXPECT_EQ(LoadLanguageStrings(testenv::builtAppDir(), 0, &whole), "");
}

TEST_F(Container, TrailingSectionSeparatorAddsAnEmptySection) {
    EXPECT_EQ(lang::splitSections(QString("x..\\") + QChar(0)), QStringList({"x", ""}));
    EXPECT_EQ(lang::splitSections(QString("x..\\") + QChar(0) + "..\\" + QChar(0)),
              QStringList({"x", "", ""}));
}

TEST_F(Container, PathEndingInTwoBackslashesEndsItsSubSectionEarly) {
    // The reason the packer refuses such items: "C:\\" NUL is read as a sub-section separator.
    const lang::Tables t = load(movieEditorFile(QByteArray("C:\\\\\0next\0", 10)));
    EXPECT_EQ(t.prompts, QStringList({"C:"}));
    EXPECT_EQ(t.errorMessages, QStringList({"next", ""}));
}

TEST_F(Container, InvalidUtf8KeepsTheValidItems) {
    const lang::Tables t = load(movieEditorFile(QByteArray("ok\0\xFF\xFE\x80x\0\xC3\0", 10)));
    ASSERT_EQ(t.prompts.size(), 4);
    EXPECT_EQ(t.prompts[0], "ok");
    EXPECT_TRUE(t.prompts[1].endsWith("x"));
    EXPECT_EQ(t.errorMessages, QStringList({"e", ""}));
    EXPECT_EQ(t.interfaceStrings, QStringList({"i", ""}));
}

}  // namespace
