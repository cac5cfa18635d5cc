// A small registry with typed values (text or 32-bit number) and Windows-like status codes, kept in
// $XDG_CONFIG_HOME/Orvane/registry.ini. The programs' own registry routines are written on top of it.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <map>
#include <memory>

namespace reg {

// Status codes as the programs expect them.
constexpr long kSuccess = 0;
constexpr long kFileNotFound = 2;
constexpr long kAccessDenied = 5;
constexpr long kInvalidHandle = 6;
constexpr long kMoreData = 234;

enum ValueType : uint32_t { kNone = 0, kSz = 1, kBinary = 3, kDword = 4 };

// Roots the suite uses.
enum class Root { LocalMachine, CurrentUser };

// Access rights of an open key.
constexpr uint32_t kQueryValue = 0x0001;
constexpr uint32_t kSetValue = 0x0002;
constexpr uint32_t kAllAccess = 0xF003F;

using Key = int;  // handle of an open key; 0 is never valid

class Registry {
public:
    // Where the values live; the default is the per-user configuration folder.
    explicit Registry(QString iniPath = defaultPath());
    ~Registry();
    static QString defaultPath();

    long openKey(Root root, const QString& subKey, uint32_t access, Key* key);
    long createKey(Root root, const QString& subKey, Key* key);
    long closeKey(Key key);

    // Type and size (in bytes, text with its terminating NUL as UTF-16) without data.
    long queryInfo(Key key, const QString& name, ValueType* type, uint32_t* size);
    // Text value; size is the caller's buffer size in bytes; too small gives kMoreData.
    long queryString(Key key, const QString& name, uint32_t size, QString* out);
    long queryDword(Key key, const QString& name, uint32_t* out);

    long setString(Key key, const QString& name, const QString& value);
    long setDword(Key key, const QString& name, uint32_t value);
    // Values of other types exist in real registries; tests use this to store one.
    long setBinary(Key key, const QString& name, const QByteArray& value);

private:
    struct Open {
        QString group;
        uint32_t access;
    };
    QString valueKey(Key key, const QString& name) const;
    QVariant read(Key key, const QString& name, long* status) const;

    QString m_path;
    std::map<Key, Open> m_open;
    Key m_next = 1;
};

QString rootName(Root root);

}  // namespace reg
