// Caption text rules.
#include "moviedit/workspace/Captions.h"

namespace captions {

QString withoutMnemonic(const QString& caption) {
    QString text;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) text += caption[++i];
            continue;
        }
        text += caption[i];
    }
    return text;
}

}  // namespace captions
