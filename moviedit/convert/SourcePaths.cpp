// Source path cuts, as the extraction and the target derivations use them.
#include "moviedit/convert/SourcePaths.h"

#include "platform/fileio.h"
#include "platform/paths.h"

namespace sourcepath {

// "/a/b.mpg" gives "/a", "/b.mpg" gives "/", and "b.mpg", which has no slash, gives none.
std::optional<QString> folderOf(const QString& path) {
    const int slash = path.lastIndexOf('/');
    if (slash < 0) return std::nullopt;
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

std::optional<QString> baseNameOf(const QString& path) {
    const int slash = path.lastIndexOf('/');
    const int dot = path.lastIndexOf('.');
    // A last dot that lies inside a folder name, as in "/a.d/clip", gives none. "/x/.mpg" gives an
    // empty base name.
    if (slash < 0 || dot < slash) return std::nullopt;
    return path.mid(slash + 1, dot - slash - 1);
}

std::optional<QString> extensionOf(const QString& path) {
    const int dot = path.lastIndexOf('.');
    if (dot < 0) return std::nullopt;
    return path.mid(dot + 1).toLower();
}

bool isAvi(const QString& path) {
    return extensionOf(path) == QLatin1String("avi");
}

bool isMovieFile(const QString& path) {
    // The path is resolved first, so a name typed in another letter case can still find the file.
    return !path.isEmpty() && fileio::isRegularFile(paths::resolve(path));
}

}  // namespace sourcepath
