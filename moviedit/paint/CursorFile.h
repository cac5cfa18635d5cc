// Loading a Windows cursor file (.cur) as a QCursor with the hot spot the file names.
#pragma once

#include <QCursor>
#include <QString>
#include <optional>

namespace paint {

// None when the file is missing or is not a readable cursor.
std::optional<QCursor> loadCursorFile(const QString& path);

}  // namespace paint
