// Parts of a source movie's path, cut at its last "/" and last ".": the folder (a file in the root gives
// "/"), the base name and the extension. None when the path cannot be cut that way.
#pragma once

#include <QString>
#include <optional>

namespace sourcepath {

std::optional<QString> folderOf(const QString& path);
std::optional<QString> baseNameOf(const QString& path);   // "my.clip" of ".../my.clip.mpg"
std::optional<QString> extensionOf(const QString& path);  // lower case, without the dot

// An AVI movie (by its extension, in any case) is converted to MPEG by the extraction; only that MPEG copy
// is ever read as the source's pictures and sound.
bool isAvi(const QString& path);

// True when path (its letter case ignored) names a regular file: only such a file can be a movie. A FIFO, a
// device or a folder would hold whatever opens it (the copy, the tools, the player) waiting for data.
bool isMovieFile(const QString& path);

}  // namespace sourcepath
