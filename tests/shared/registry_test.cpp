// The registry read of the language code and the language file it selects.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>

#include "platform/fileio.h"
#include "platform/settings.h"
#include "shared/language.h"
#include "testenv.h"

namespace {

// The key and value that the language lookup under test reads.
const QString kKeyPath = QStringLiteral("SOFTWARE\\Orvane");
const QString kValueName = QStringLiteral("Language");

// m_dir is declared before m_registry, so the temporary folder exists when the registry is built
// on its registry.ini. Swapping the two members would hand the registry a path in a folder not yet
// constructed.
class LanguageCode : public ::testing::Test {
protected:
    LanguageCode() : m_registry(m_dir.filePath("registry.ini")) {}

    // Opens (creating) the key with write access and hands it to a writer of one value.
    template <typename Write>
    void store(Write write) {
        // An ASSERT failure here returns only from store, not from the calling test. Later checks
        // then still run against whatever was written.
        reg::Key key = 0;
        ASSERT_EQ(m_registry.createKey(reg::Root::LocalMachine, kKeyPath, &key), reg::kSuccess);
        ASSERT_EQ(write(key), reg::kSuccess);
        ASSERT_EQ(m_registry.closeKey(key), reg::kSuccess);
    }
    // Reads the text the language code sees. fileOfCode takes it through the language number to
    // the file name, so both steps of the selection are checked.
    QString code() { return RegReadString(m_registry, kKeyPath, kValueName); }
    QString fileOfCode() { return lang::languageFileName(lang::languageNumber(code())); }

    QTemporaryDir m_dir;
    reg::Registry m_registry;
};

// Matching is exact. "Sch" differs from "sch" only in case, and "ru " differs from "ru" only by a
// trailing space, yet both fall back to English, as do unknown codes and the empty code.
TEST_F(LanguageCode, TextCodesSelectTheirFile) {
    const struct {
        const char* code;
        const char* file;
    } cases[] = {
        {"fra", "English.lng"},
        {"ro", "English.lng"},
        {"en", "English.lng"},
        {"", "English.lng"},
        {"Sch", "English.lng"},
        {"sch", "SimplifiedChinese.lng"},
        {"tch", "traditionalChinese.lng"},
        {"ger", "German.lng"},
        {"it", "Italian.lng"},
        {"spa", "Spanish.lng"},
        {"ru", "Russian.lng"},
        {"ru ", "English.lng"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Every case rewrites the same value under the same key, so each one reads only what it
        // just stored.
        store([&](reg::Key key) { return m_registry.setString(key, kValueName, c.code); });
        EXPECT_EQ(code(), c.code);
        EXPECT_EQ(fileOfCode(), c.file);
    }
}

// A DWORD of 5 reads back as the text "5", which is no language code and so selects English.
TEST_F(LanguageCode, NumberValueReadsAsItsDecimalTextAndSelectsEnglish) {
    store([&](reg::Key key) { return m_registry.setDword(key, kValueName, 5); });
    EXPECT_EQ(code(), "5");
    EXPECT_EQ(fileOfCode(), "English.lng");
}

// The fixture's folder is new, so the first read finds no key at all.
TEST_F(LanguageCode, UnreadableValuesGiveTheEmptyCode) {
    EXPECT_EQ(code(), "") << "missing key";
    EXPECT_EQ(fileOfCode(), "English.lng");

    // The key now exists but holds only a value named Other. The Language value is still absent.
    store([&](reg::Key key) { return m_registry.setString(key, "Other", "sch"); });
    EXPECT_EQ(code(), "") << "key without the value";

    // A binary value under the right name reads as no code at all, not as its bytes.
    store([&](reg::Key key) { return m_registry.setBinary(key, kValueName, "sch"); });
    EXPECT_EQ(code(), "") << "binary value";
    EXPECT_EQ(fileOfCode(), "English.lng");
}

// A registry file that is not INI at all, or INI without the value, reads as no code: English.
TEST_F(LanguageCode, RegistryFileThatIsNotIniGivesTheEmptyCode) {
    // Raw bytes with NULs, broken section text, and a run of 1 << 20 '[' characters. Each must
    // read as no code.
    const QByteArray contents[] = {QByteArray("\x00\xff\xfe[\x01=\x80\n\x00", 9),
                                   QByteArray("[HKEY_LOCAL_MACHINE\n\xc3(=\n===\n"),
                                   QByteArray(1 << 20, '[')};
    for (const QByteArray& content : contents) {
        // Overwrites the very file the fixture's registry was built on. The next read must see the
        // new contents.
        QFile file(m_dir.filePath("registry.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
        file.close();
        EXPECT_EQ(code(), "");
        EXPECT_EQ(fileOfCode(), "English.lng");
    }
}

// Three values of different kinds go under the one key through three separate opens. The key is
// then opened for queries only.
TEST_F(LanguageCode, ReadValueStatuses) {
    store([&](reg::Key key) { return m_registry.setString(key, "Text", "sch"); });
    store([&](reg::Key key) { return m_registry.setDword(key, "Number", 7); });
    store([&](reg::Key key) { return m_registry.setBinary(key, "Bytes", "x"); });
    reg::Key key = 0;
    ASSERT_EQ(m_registry.openKey(reg::Root::LocalMachine, kKeyPath, reg::kQueryValue, &key), reg::kSuccess);

    // A string reads as QString and a DWORD as qlonglong. A binary value gives status -1 and no
    // value; a missing name gives kFileNotFound and no value.
    const struct {
        const char* name;
        long status;
        QVariant value;
    } cases[] = {
        {"Text", reg::kSuccess, QString("sch")},
        {"Number", reg::kSuccess, qlonglong(7)},
        {"Bytes", -1, QVariant()},
        {"Missing", reg::kFileNotFound, QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh QVariant for each case, so one that is left untouched compares equal to an empty
        // QVariant.
        QVariant value;
        EXPECT_EQ(RegReadValue(m_registry, key, c.name, &value), c.status);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(m_registry.closeKey(key), reg::kSuccess);
}

}  // namespace

// The registry and the recorder's settings store read their files whole at every call: a file that is no
// regular file of sane size reads as empty at once, and nothing is written through it.
TEST(SettingsFiles, WhatIsNotAFileReadsAsEmptyAndIsNotWritten) {
    QTemporaryDir dir;
    // The directory named by XDG_CONFIG_HOME is removed whole after the loop, before the
    // ordinary-file checks.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    for (const testenv::NotAFile kind : testenv::kNotAFile) {
        SCOPED_TRACE(testenv::toString(kind));
        // Each kind must be dealt with in under 10 seconds, so a read that blocks or runs without
        // end fails the test.
        QElapsedTimer clock;
        clock.start();
        const QString path = dir.filePath("registry.ini");
        ASSERT_TRUE(testenv::makeNotAFile(path, kind));
        reg::Registry registry(path);
        EXPECT_EQ(RegReadString(registry, kKeyPath, kValueName), "");
        reg::Key key = 0;
        // Creating the key must fail, so nothing is written through the path.
        EXPECT_NE(registry.createKey(reg::Root::LocalMachine, kKeyPath, &key), reg::kSuccess);

        ASSERT_TRUE(testenv::makeNotAFile(settings::settingsFile("AudioRecorder"), kind));
        EXPECT_EQ(settings::GetSetting("AudioRecorder", "StartUp", "Rate", "22050"), "22050");
        EXPECT_FALSE(settings::SaveSetting("AudioRecorder", "StartUp", "Rate", "8000"));
        const QFileInfo after(settings::settingsFile("AudioRecorder"));
        // The save must not have turned the path into a regular file of up to 1 MiB.
        EXPECT_FALSE(after.isFile() && after.size() <= (1 << 20)) << "replaced by a file of settings";
        EXPECT_LT(clock.elapsed(), 10000);
    }
    QDir(config).removeRecursively();
    // An ordinary file is read and written as before.
    EXPECT_TRUE(settings::SaveSetting("AudioRecorder", "StartUp", "Rate", "8000"));
    EXPECT_EQ(settings::GetSetting("AudioRecorder", "StartUp", "Rate", "22050"), "8000");
}
