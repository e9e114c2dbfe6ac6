#pragma once

#include <QString>
#include <QStringList>

// Stand-in for the per-user Windows registry: a settings file of this user holding the
// same key paths ("\Software\Varentis\Kardomir\Terminal") and value names. Keys and names
// are found without regard to case. The file is read on every call and written whole at
// once, readable by its user alone, so several programs of one user can share it.
namespace kd::os {

class Registry
{
public:
    // The file of this user: $KARDOMIR_HOME/registry.ini when KARDOMIR_HOME is set, else
    // ~/.config/Kardomir/registry.ini.
    Registry();
    explicit Registry(const QString &filePath);

    static QString defaultPath();
    QString filePath() const { return m_path; }

    bool keyExists(const QString &key) const;
    // False when the file cannot be written.
    bool createKey(const QString &key);
    bool deleteKey(const QString &key);

    bool valueExists(const QString &key, const QString &name) const;
    // Empty when the key or the value does not exist. An empty name is the key's default.
    QString readString(const QString &key, const QString &name) const;
    // Creates the key when missing. False when the file cannot be written or the name or
    // value holds a line break.
    bool writeString(const QString &key, const QString &name, const QString &value);
    bool deleteValue(const QString &key, const QString &name);
    QStringList valueNames(const QString &key) const;

private:
    QString m_path;
};

} // namespace kd::os
