// Name rules of frame saving: which names are written as JPEG, what Save As offers and how the chosen
// filter entry adjusts the extension.
#pragma once

#include <QString>

namespace framesave {

// The Save As filter: entry 1 bitmaps, entry 2 JPEG images.
inline const QString kFilter = QStringLiteral("Bitmaps (*.bmp)|*.bmp|JPEG Images (*.jpg)|*.jpg");
constexpr int kBitmapFilterEntry = 1;
constexpr int kJpegQuality = 90;

// A name whose last three characters are exactly "jpg" (lower case) is written as JPEG.
bool isJpegName(const QString& fileName);
// The name Save As offers: the previous one without a final ".jpg", then without a final ".bmp".
QString offeredName(const QString& previous);
// The chosen name with ".jpg" and ".bmp" swapped to match the filter entry; no extension is ever added.
QString nameForFilter(const QString& chosen, int filterIndex);

}  // namespace framesave
