// The multimedia command parser: any text a caller may send.
#include <QString>

#include "platform/mci/mciparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    QStringList words;
    mci::tokenize(text, &words);
    mci::parseCommand(text);
    return 0;
}
