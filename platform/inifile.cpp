// INI stores read from their bytes and written back whole (see inifile.h).
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/fileio.h"

namespace inifile {

IniFile::IniFile(QString path, qint64 maxBytes) : m_path(std::move(path)), m_maxBytes(maxBytes) {}

IniFile::~IniFile() {
    m_settings.reset();  // before its file goes with the folder
}

// The lock file sits beside the store, so its folder is made first or QLockFile could not create
// it. The lock stays held as long as m_lock lives, that is, until this object goes.
bool IniFile::lockForChange() {
    QDir().mkpath(QFileInfo(m_path).path());
    m_lock = std::make_unique<QLockFile>(m_path + ".lock");
    return m_lock->lock();
}

// The read is bounded and judged by readRegular. A result other than success or a missing file
// empties the bytes, so a FIFO or an oversized file loads as nothing. The bytes go to a private
// copy in the temporary folder, and QSettings only ever opens that copy. If the copy cannot be
// made, settings() gets a QSettings with no file name, and load returns false without touching
// m_usable.
bool IniFile::load() {
    QByteArray bytes;
    const fileio::ReadError read = fileio::readRegular(m_path, m_maxBytes, &bytes);
    const bool usable = read == fileio::ReadError::None || read == fileio::ReadError::Missing;
    if (!usable) bytes.clear();
    const QString copy = m_copyDir.filePath("values.ini");
    QFile out(copy);
    if (!m_copyDir.isValid() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        out.close();
        m_settings = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
        return false;
    }
    out.close();
    m_settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
    // Only a store that was read (or found missing) may be saved. A file that failed to read is
    // never replaced by the empty values put in its place.
    m_usable = usable;
    return usable;
}

bool IniFile::save() {
    if (!m_usable) return false;
    // sync flushes QSettings into the private copy. Its bytes are then read back under the same
    // bound and written whole over the store, so the user's file changes only through writeWhole.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) return false;
    QByteArray bytes;
    if (fileio::readRegular(m_settings->fileName(), m_maxBytes, &bytes) != fileio::ReadError::None)
        return false;
    QDir().mkpath(QFileInfo(m_path).path());
    return fileio::writeWhole(m_path, bytes, nullptr);
}

}  // namespace inifile
