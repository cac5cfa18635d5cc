// The per-user settings store: values by application name, section and key, kept as INI files under
// $XDG_CONFIG_HOME/Orvane/, one file per application name.
#pragma once

#include <QString>

namespace settings {

// The stored value, or the default when the key (or the file) is missing.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// Stores a value; false when it could not be written.
bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);

// The INI file that holds an application's settings.
QString settingsFile(const QString& appName);

}  // namespace settings
