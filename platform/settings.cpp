// Per-user settings over QSettings INI files.
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "platform/inifile.h"
#include "platform/paths.h"

namespace settings {

// A settings file holds a few lines; anything but a regular file of sane size (a FIFO would never answer)
// is neither read nor written: reads give the defaults, saves fail.
constexpr qint64 kMaxSettingsBytes = 1 << 20;

QString settingsFile(const QString& appName) {
    QString name = appName;
    name.replace('/', '_');  // an application name never reaches outside the folder
    return paths::userFolder(paths::UserFolder::Config, "Orvane/" + name + ".ini");
}

static QString keyPath(const QString& section, const QString& key) {
    QString s = section, k = key;
    s.replace('/', '_');
    k.replace('/', '_');
    return s + "/" + k;
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    inifile::IniFile file(settingsFile(appName), kMaxSettingsBytes);
    if (!file.load()) return defaultValue;
    return file.settings().value(keyPath(section, key), defaultValue).toString();
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    inifile::IniFile file(settingsFile(appName), kMaxSettingsBytes);
    if (!file.lockForChange() || !file.load()) return false;
    file.settings().setValue(keyPath(section, key), value);
    return file.save();
}

}  // namespace settings
