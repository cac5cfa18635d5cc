// The registry file: the INI text the suite's registry keeps, read back as both programs read the language.
#include <QVariant>

#include "fuzzkit.h"
#include "shared/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzkit::writeInput("registry.ini", data, size);
    reg::Registry registry(QString::fromStdString(path));
    RegReadString(registry, kLanguageKey, kLanguageValue);
    reg::Key key = 0;
    if (registry.openKey(reg::Root::LocalMachine, kLanguageKey, reg::kQueryValue, &key) == 0) {
        QVariant value;
        RegReadValue(registry, key, kLanguageValue, &value);
        reg::ValueType type{};
        uint32_t bytes = 0;
        registry.queryInfo(key, QStringLiteral("Other"), &type, &bytes);
        registry.closeKey(key);
    }
    return 0;
}
