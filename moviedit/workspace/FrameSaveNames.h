// Name rules of frame saving: which names are written as JPEG, what Save As offers and how the chosen
// filter entry adjusts the extension.
#pragma once

#include <QString>

namespace framesave {

// The Save As filter: entry 1 bitmaps, entry 2 JPEG images.
inline const QString kFilter = QStringLiteral("Bitmaps (*.bmp)|*.bmp|JPEG Images (*.jpg)|*.jpg");
constexpr int kBitmapFilterEntry = 1;
constexpr int kJpegQuality = 90;

// A name ending in ".jpg" or ".jpeg", in any case, is written as JPEG; any other as a bitmap.
bool isJpegName(const QString& fileName);
// The name Save As offers: the previous one without a final JPEG extension, then without a final ".bmp".
QString offeredName(const QString& previous);
// The chosen name made to match the filter entry: a bitmap or JPEG extension of the other kind becomes
// the entry's, and a name without either gains the entry's extension.
QString nameForFilter(const QString& chosen, int filterIndex);

}  // namespace framesave
