// Extension checks are case-sensitive on purpose: only a lower-case "jpg" ending selects JPEG.
#include "moviedit/workspace/FrameSaveNames.h"

namespace framesave {

namespace {
const QString kJpg = QStringLiteral(".jpg");
const QString kBmp = QStringLiteral(".bmp");

QString withoutSuffix(const QString& name, const QString& suffix) {
    return name.endsWith(suffix, Qt::CaseSensitive) ? name.left(name.size() - suffix.size()) : name;
}
}  // namespace

bool isJpegName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral("jpg"), Qt::CaseSensitive);
}

QString offeredName(const QString& previous) {
    return withoutSuffix(withoutSuffix(previous, kJpg), kBmp);
}

QString nameForFilter(const QString& chosen, int filterIndex) {
    const QString& unwanted = filterIndex == kBitmapFilterEntry ? kJpg : kBmp;
    const QString& wanted = filterIndex == kBitmapFilterEntry ? kBmp : kJpg;
    if (!chosen.endsWith(unwanted, Qt::CaseSensitive)) return chosen;
    return chosen.left(chosen.size() - unwanted.size()) + wanted;
}

}  // namespace framesave
