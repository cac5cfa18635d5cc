// Paths of the application folder and the Windows-like name rules the programs rely on:
// case-insensitive names and wildcards, the drive-C folder, short paths and shell quoting.
#pragma once

#include <QString>
#include <QStringList>

namespace paths {

// The per-user folders of the desktop (XDG): settings, and data that is the user's own.
enum class UserFolder { Config, Data };

// The per-user folder of that kind followed by "/" and sub, e.g. $XDG_CONFIG_HOME/Orvane; not created.
QString userFolder(UserFolder kind, const QString& sub);

// The folder of the running program; every fixed file of the suite is found relative to it. What a
// program writes beside its files (the work folder, settings files) stays there while the folder can be
// written; an installed, read-only suite writes them to a folder of the same layout in the user's data.
class AppPaths {
public:
    explicit AppPaths(QString appDir);
    const QString& appDir() const { return m_appDir; }
    QString toolsDir() const { return m_appDir + "/convkit"; }
    QString file(const QString& relative) const { return m_appDir + "/" + relative; }

    // The folder the program's own files are written to: the application folder, or the user's copy.
    const QString& dataDir() const { return m_dataDir; }
    bool inUserData() const { return m_dataDir != m_appDir; }
    QString dataFile(const QString& relative) const { return m_dataDir + "/" + relative; }
    // The work folder (frame store and the tools' files) and where the tools that write into their own
    // folder run; neither is created here.
    QString workDir() const { return m_dataDir + "/tmp"; }
    QString toolsWorkDir() const { return m_dataDir + "/convkit"; }

private:
    QString m_appDir;
    QString m_dataDir;
};

// True when this process may create files in the folder (by the rights it really has, so root counts as
// able to write wherever the system lets it).
bool canWriteIn(const QString& folder);

// The application folder of this process, i.e. the running program's folder.
QString programDir();

// Resolves every component of an absolute path against its folder's entries, ignoring case.
// Components that do not exist keep the case given, so a new file is created as named.
QString resolve(const QString& path);

// True when the path, resolved as above, names an existing file (not a folder).
bool fileExists(const QString& path);

// "*" and "?" wildcard match of a file name, ignoring case, as the Windows shell does.
bool wildcardMatch(const QString& pattern, const QString& name);

// Names of the files (not folders) in a folder that match a wildcard pattern, sorted.
QStringList matchingFiles(const QString& folder, const QString& pattern);

// The per-user folder that stands for drive C, created on first use.
QString driveC();

// Maps "C:\X\y.wav" (any case of the drive letter) to the drive-C folder; other paths pass through.
QString fromWindowsPath(const QString& path);

// The "short form" of a path: the absolute path of an existing file or folder, or "" when it is missing.
QString shortPath(const QString& path);

// Quotes a text for /bin/sh so that it stays one literal word whatever it holds.
QString shellQuote(const QString& text);

}  // namespace paths
