// Per-user settings over QSettings INI files.
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "platform/fileio.h"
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
    if (!fileio::isAbsentOrRegular(settingsFile(appName), kMaxSettingsBytes)) return defaultValue;
    QSettings s(settingsFile(appName), QSettings::IniFormat);
    return s.value(keyPath(section, key), defaultValue).toString();
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    QDir().mkpath(QFileInfo(settingsFile(appName)).path());
    if (!fileio::isAbsentOrRegular(settingsFile(appName), kMaxSettingsBytes)) return false;
    QSettings s(settingsFile(appName), QSettings::IniFormat);
    s.setValue(keyPath(section, key), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace settings
