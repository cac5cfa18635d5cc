// INI-backed registry. Values are stored as "sz:<text>", "dword:<number>" or "bin:<base64>" so that
// their type survives; anything else reads as an unknown type.
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "platform/inifile.h"
#include "platform/paths.h"

namespace reg {

// The registry file holds a handful of values; one far larger than this, or anything but a regular file
// (a FIFO would never answer), is not read or written: its values read as absent and writes fail.
constexpr qint64 kMaxRegistryBytes = 1 << 20;

// Every root other than LocalMachine maps to the current-user name, which starts every group path.
QString rootName(Root root) {
    return root == Root::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                      : QStringLiteral("HKEY_CURRENT_USER");
}

Registry::Registry(QString iniPath) : m_path(std::move(iniPath)) {}
Registry::~Registry() = default;

QString Registry::defaultPath() {
    return paths::userFolder(paths::UserFolder::Config, "Orvane/registry.ini");
}

// Example: CurrentUser with "\Software\Orvane\" becomes "/Software/Orvane/", then
// "Software/Orvane", and finally "HKEY_CURRENT_USER/software/orvane"; the root name itself keeps
// its case.
static QString groupOf(Root root, const QString& subKey) {
    QString g = subKey;
    g.replace('\\', '/');
    while (g.startsWith('/')) g.remove(0, 1);
    while (g.endsWith('/')) g.chop(1);
    return rootName(root) + "/" + g.toLower();  // key names ignore case
}

// A key exists when any stored entry lies under its group, deeper subkeys included; a missing or
// unreadable file also reads as not found.
long Registry::openKey(Root root, const QString& subKey, uint32_t access, Key* key) {
    if (!key) return kInvalidHandle;
    *key = 0;
    const QString group = groupOf(root, subKey);
    inifile::IniFile file(m_path, kMaxRegistryBytes);
    if (!file.load()) return kFileNotFound;
    QSettings& s = file.settings();
    bool exists = false;
    for (const QString& k : s.allKeys()) exists = exists || k.startsWith(group + "/");
    if (!exists) return kFileNotFound;
    *key = m_next++;
    m_open[*key] = Open{group, access};
    return kSuccess;
}

// The ".key" marker lets an otherwise empty key be found by openKey. An existing key is opened
// without writing, and a created key always carries full access.
long Registry::createKey(Root root, const QString& subKey, Key* key) {
    if (!key) return kInvalidHandle;
    const QString group = groupOf(root, subKey);
    inifile::IniFile file(m_path, kMaxRegistryBytes);
    // A failed lock and a failed load are both reported as access denied.
    if (!file.lockForChange() || !file.load()) return kAccessDenied;
    QSettings& s = file.settings();
    if (!s.value(group + "/.key").isValid()) {
        s.setValue(group + "/.key", QStringLiteral("1"));
        if (!file.save()) return kAccessDenied;
    }
    *key = m_next++;
    m_open[*key] = Open{group, kAllAccess};
    return kSuccess;
}

// Closing touches no file; an unknown or already closed handle gives kInvalidHandle.
long Registry::closeKey(Key key) {
    return m_open.erase(key) ? kSuccess : kInvalidHandle;
}

// The unnamed value is stored under "@". The key must be open, because at() throws otherwise;
// every caller checks this first.
QString Registry::valueKey(Key key, const QString& name) const {
    return m_open.at(key).group + "/" + (name.isEmpty() ? QStringLiteral("@") : name);
}

// Every read loads the file again, so values written by another Registry object are seen. status
// must not be null.
QVariant Registry::read(Key key, const QString& name, long* status) const {
    const auto it = m_open.find(key);
    if (it == m_open.end()) {
        *status = kInvalidHandle;
        return {};
    }
    if (!(it->second.access & kQueryValue)) {
        *status = kAccessDenied;
        return {};
    }
    inifile::IniFile file(m_path, kMaxRegistryBytes);
    if (!file.load()) {
        *status = kFileNotFound;
        return {};
    }
    const QVariant v = file.settings().value(valueKey(key, name));
    *status = v.isValid() ? kSuccess : kFileNotFound;
    return v;
}

// The type comes only from the prefix; a value stored without one reads as kNone.
static ValueType typeOf(const QString& stored) {
    if (stored.startsWith("sz:")) return kSz;
    if (stored.startsWith("dword:")) return kDword;
    if (stored.startsWith("bin:")) return kBinary;
    return kNone;
}

long Registry::queryInfo(Key key, const QString& name, ValueType* type, uint32_t* size) {
    long status = kSuccess;
    const QString stored = read(key, name, &status).toString();
    if (status != kSuccess) return status;
    const ValueType t = typeOf(stored);
    if (type) *type = t;
    if (size) {
        // Text counts UTF-16 units plus a terminating NUL at two bytes each, so "sz:abc" gives (6
        // - 3 + 1) * 2 = 8. A dword is always 4 bytes, binary is its decoded length, and an
        // unknown type is 0.
        if (t == kSz)
            *size = uint32_t((stored.size() - 3 + 1) * 2);
        else if (t == kDword)
            *size = 4;
        else if (t == kBinary)
            *size = uint32_t(QByteArray::fromBase64(stored.mid(4).toLatin1()).size());
        else
            *size = 0;
    }
    return kSuccess;
}

long Registry::queryString(Key key, const QString& name, uint32_t size, QString* out) {
    long status = kSuccess;
    const QString stored = read(key, name, &status).toString();
    if (status != kSuccess) return status;
    // A value of another type reads as not found rather than as a type error.
    if (typeOf(stored) != kSz) return kFileNotFound;
    const QString text = stored.mid(3);
    // Example: "abc" needs 8 bytes, so a size of 6 gives kMoreData and leaves *out untouched.
    if (uint32_t((text.size() + 1) * 2) > size) return kMoreData;
    if (out) *out = text;
    return kSuccess;
}

long Registry::queryDword(Key key, const QString& name, uint32_t* out) {
    long status = kSuccess;
    const QString stored = read(key, name, &status).toString();
    if (status != kSuccess) return status;
    if (typeOf(stored) != kDword) return kFileNotFound;
    bool ok = false;
    // The digits must parse as an unsigned 32-bit number; anything else, a too-large number
    // included, reads as not found.
    const uint32_t v = stored.mid(6).toUInt(&ok);
    if (!ok) return kFileNotFound;
    if (out) *out = v;
    return kSuccess;
}

// Each write locks, loads, changes one entry and saves the whole file.
static long writeValue(const QString& path, const QString& k, const QString& stored) {
    inifile::IniFile file(path, kMaxRegistryBytes);
    if (!file.lockForChange() || !file.load()) return kAccessDenied;
    file.settings().setValue(k, stored);
    return file.save() ? kSuccess : kAccessDenied;
}

// The handle is checked first (invalid), then the set-value right (denied), in the same order as
// the other setters.
long Registry::setString(Key key, const QString& name, const QString& value) {
    const auto it = m_open.find(key);
    if (it == m_open.end()) return kInvalidHandle;
    if (!(it->second.access & kSetValue)) return kAccessDenied;
    return writeValue(m_path, valueKey(key, name), "sz:" + value);
}

long Registry::setDword(Key key, const QString& name, uint32_t value) {
    const auto it = m_open.find(key);
    if (it == m_open.end()) return kInvalidHandle;
    if (!(it->second.access & kSetValue)) return kAccessDenied;
    return writeValue(m_path, valueKey(key, name), "dword:" + QString::number(value));
}

long Registry::setBinary(Key key, const QString& name, const QByteArray& value) {
    const auto it = m_open.find(key);
    if (it == m_open.end()) return kInvalidHandle;
    if (!(it->second.access & kSetValue)) return kAccessDenied;
    return writeValue(m_path, valueKey(key, name), "bin:" + QString::fromLatin1(value.toBase64()));
}

}  // namespace reg
