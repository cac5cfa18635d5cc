// An INI store (the registry file, the settings files) read from the bytes of one bounded read and written
// back whole through a staged file: only a regular file of at most a bound is ever read, judged on the
// descriptor read from, so a FIFO or a device put in its place never holds a program, and a failed save
// keeps the file as it was. QSettings reads and writes the INI format over a private copy of those bytes.
#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace inifile {

class IniFile {
public:
    IniFile(QString path, qint64 maxBytes);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Reads the file; a missing one reads as empty. False when what is there is not a regular file of at
    // most the bound, or cannot be read; settings() is then empty.
    bool load();
    // The values read, to read and change.
    QSettings& settings() { return *m_settings; }
    // Writes the values back whole (creating the folder); false when that failed. Another program's save
    // waits for this one's load and save when both lock (see lockForChange).
    bool save();
    // Holds other programs' changes off until this object goes: to call before load() when saving.
    bool lockForChange();

private:
    QString m_path;
    qint64 m_maxBytes;
    QTemporaryDir m_copyDir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QLockFile> m_lock;
    bool m_usable = false;
};

}  // namespace inifile
