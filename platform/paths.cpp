// Path rules shared by every program of the suite.
#include "platform/paths.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "shared/wildcard.h"

namespace paths {

namespace {

// Name of the work folder inside the application folder; AppPaths checks it for write access
// before keeping data beside the program.
constexpr char kWorkFolder[] = "tmp";
// The writable half of an installed application folder, under the user's data folder.
constexpr char kUserAppFolder[] = "orvane/app";
constexpr char kDriveCFolder[] = "orvane/drive_c";

}  // namespace

QString userFolder(UserFolder kind, const QString& sub) {
    const auto location = kind == UserFolder::Config ? QStandardPaths::GenericConfigLocation
                                                     : QStandardPaths::GenericDataLocation;
    return QStandardPaths::writableLocation(location) + "/" + sub;
}

// Creating an entry needs both write and search rights on the folder, hence W_OK | X_OK.
bool canWriteIn(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

AppPaths::AppPaths(QString appDir) : m_appDir(std::move(appDir)) {
    while (m_appDir.size() > 1 && m_appDir.endsWith('/')) m_appDir.chop(1);
    const QString work = m_appDir + "/" + kWorkFolder;
    // A work folder that does not exist yet counts as usable, since it can be created in a
    // writable application folder; an existing one must be writable itself.
    const bool writable = canWriteIn(m_appDir) && (!QFileInfo::exists(work) || canWriteIn(work));
    m_dataDir = writable ? m_appDir : userFolder(UserFolder::Data, kUserAppFolder);
}

QString programDir() {
    return QCoreApplication::applicationDirPath();
}

QString resolve(const QString& path) {
    if (path.isEmpty()) return path;
    const bool absolute = path.startsWith('/');
    QString current = absolute ? QStringLiteral("/") : QDir::currentPath();
    QString out;
    bool resolving = true;  // once a component is missing, the rest cannot exist either
    // Empty components are dropped, so "a//b" comes out as "a/b"; "." and ".." pass unchanged. A
    // relative path is looked up from the current folder but stays relative in the result.
    for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
        QString chosen = part;
        // The exact name is tried first, so an existing entry of that exact case wins over other
        // entries that differ only in case; otherwise the first case-insensitive match in
        // entryList's order is taken. Example: "/home/u/Music/SONG.wav" with only song.wav present
        // gives "/home/u/Music/song.wav".
        if (resolving && part != "." && part != ".." && !QFileInfo::exists(QDir(current).filePath(part))) {
            resolving = false;
            const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::Hidden |
                                                                QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    chosen = e;
                    resolving = true;
                    break;
                }
            }
        }
        current = QDir(current).filePath(chosen);
        out += (out.isEmpty() && !absolute) ? chosen : "/" + chosen;
    }
    // out is empty only when the path had no components, e.g. "///" gives "/".
    if (out.isEmpty()) return absolute ? QStringLiteral("/") : path;
    if (path.endsWith('/')) out += '/';
    return out;
}

bool fileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo fi(resolve(path));
    return fi.exists() && !fi.isDir();
}

bool wildcardMatch(const QString& pattern, const QString& name) {
    // Both strings are lowered first, so the comparison passed to the matcher is plain equality.
    const QString p = pattern.toLower(), n = name.toLower();
    return wildcard::match(p.constData(), p.size(), n.constData(), n.size(),
                           [](QChar a, QChar b) { return a == b; });
}

QStringList matchingFiles(const QString& folder, const QString& pattern) {
    QStringList result;
    const QDir dir(resolve(folder));
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (wildcardMatch(pattern, e)) result << e;
    }
    return result;
}

QString driveC() {
    const QString dir = userFolder(UserFolder::Data, kDriveCFolder);
    // Created on every call; a failure to create is not reported, and the path is returned anyway.
    QDir().mkpath(dir);
    return dir;
}

QString fromWindowsPath(const QString& path) {
    // Only drive C is matched, optionally followed by one slash or backslash: "c:\Sounds\a.wav"
    // becomes driveC() + "/Sounds/a.wav", resolved; "C:" alone is the drive-C folder, and "D:\x"
    // passes through.
    static const QRegularExpression drive(QStringLiteral("^[cC]:[\\\\/]?"));
    const auto m = drive.match(path);
    if (!m.hasMatch()) return path;
    QString rest = path.mid(m.capturedLength());
    rest.replace('\\', '/');
    return resolve(rest.isEmpty() ? driveC() : driveC() + "/" + rest);
}

QString shortPath(const QString& path) {
    if (path.isEmpty()) return QString();
    const QFileInfo fi(resolve(path));
    if (!fi.exists()) return QString();
    return fi.absoluteFilePath();
}

// Inside single quotes the shell treats every character literally except ', so each ' closes the
// quote, adds an escaped quote and reopens: it's becomes 'it'\''s'.
QString shellQuote(const QString& text) {
    QString quoted = text;
    quoted.replace('\'', QStringLiteral("'\\''"));
    return '\'' + quoted + '\'';
}

}  // namespace paths
