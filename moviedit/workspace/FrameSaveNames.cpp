// Extensions are compared without regard to case, as the file dialogs and the file system here treat
// names; ".jpg" and ".jpeg" both name JPEG files.
#include "moviedit/workspace/FrameSaveNames.h"

namespace framesave {

namespace {

enum class Kind { None, Bitmap, Jpeg };

const QString kBmp = QStringLiteral(".bmp");
const QString kJpg = QStringLiteral(".jpg");

// The extension of the file-name part with its dot ("" for none; a leading dot starts no extension).
QString extensionOf(const QString& name) {
    const int nameStart = name.lastIndexOf('/') + 1;
    const int dot = name.lastIndexOf('.');
    return dot > nameStart ? name.mid(dot) : QString();
}

Kind kindOf(const QString& extension) {
    const QString e = extension.toLower();
    if (e == kBmp) return Kind::Bitmap;
    if (e == kJpg || e == QLatin1String(".jpeg")) return Kind::Jpeg;
    return Kind::None;
}

QString withoutExtensionOf(const QString& name, Kind kind) {
    const QString extension = extensionOf(name);
    return kindOf(extension) == kind ? name.left(name.size() - extension.size()) : name;
}

}  // namespace

bool isJpegName(const QString& fileName) {
    return kindOf(extensionOf(fileName)) == Kind::Jpeg;
}

QString offeredName(const QString& previous) {
    return withoutExtensionOf(withoutExtensionOf(previous, Kind::Jpeg), Kind::Bitmap);
}

QString nameForFilter(const QString& chosen, int filterIndex) {
    const Kind wanted = filterIndex == kBitmapFilterEntry ? Kind::Bitmap : Kind::Jpeg;
    const QString& wantedExtension = wanted == Kind::Bitmap ? kBmp : kJpg;
    const QString extension = extensionOf(chosen);
    const Kind kind = kindOf(extension);
    if (kind == wanted) return chosen;
    // A picture extension of the other kind is swapped; any other name keeps what it has and gains the
    // filter's extension, so the content always matches the name.
    QString base = kind == Kind::None ? chosen : chosen.left(chosen.size() - extension.size());
    if (base.endsWith('.')) base.chop(1);
    return base + wantedExtension;
}

}  // namespace framesave
