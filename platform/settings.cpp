// Per-user settings over QSettings INI files.
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "platform/paths.h"

namespace settings {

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
    QSettings s(settingsFile(appName), QSettings::IniFormat);
    return s.value(keyPath(section, key), defaultValue).toString();
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    QDir().mkpath(QFileInfo(settingsFile(appName)).path());
    QSettings s(settingsFile(appName), QSettings::IniFormat);
    s.setValue(keyPath(section, key), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace settings
