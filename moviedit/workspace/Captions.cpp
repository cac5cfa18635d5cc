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
        // Chinese captions carry the key as "(&X)" after the text; a title keeps no trace of it.
        if (caption[i] == QLatin1Char('(') && i + 3 < caption.size() && caption[i + 1] == QLatin1Char('&') &&
            caption[i + 2] != QLatin1Char('&') && caption[i + 3] == QLatin1Char(')')) {
            i += 3;
            continue;
        }
        text += caption[i];
    }
    return text;
}

}  // namespace captions
