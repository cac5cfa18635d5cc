// The language file container: decoding, the section, sub-section and item splits, and the table lookup
// both window programs make from a file in the application folder.
#include <QByteArray>
#include <QDir>

#include "fuzzkit.h"
#include "shared/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        BytesToString(QByteArray(reinterpret_cast<const char*>(data), int(size)), lang::kUtf8CodePage);
    const QStringList sections = lang::splitSections(text);
    for (int s = 0; s < 4; ++s)
        for (int sub = 0; sub < 3; ++sub) lang::item(lang::items(sections, s, sub), 5);
    // The whole path from the file: English is language number 0.
    const std::string app = fuzzkit::scratchDir() + "/app";
    QDir().mkpath(QString::fromStdString(app));
    fuzzkit::writeInput("app/English.lng", data, size);
    lang::Tables tables;
    LoadLanguageStrings(QString::fromStdString(app), 0, &tables);
    lang::item(tables.prompts, 3);
    return 0;
}
