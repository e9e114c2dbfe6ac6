/*
 * Keeps registry keys as sections, and their values as entries, of one settings file. An operation
 * loads the file afresh and, if it changes something, saves the whole of it through write(), so
 * the object holds nothing but the path and sees what other programs have saved since. Key and
 * value names pass through keyName and valueName first, so that all methods look in the same
 * place.
 */
#include "platform/os/registry.h"

#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kd::os {

namespace {

using kd::text::IniFile;

// "\Software\X\" and "software\x" are the same key.
QString keyName(const QString &key)
{
    // "\Software\Varentis\Kardomir\" becomes "Software\Varentis\Kardomir"; the case of the letters
    // is left alone here.
    QString k = key.trimmed();
    k.replace(u'/', u'\\');
    while (k.startsWith(u'\\'))
        k.remove(0, 1);
    while (k.endsWith(u'\\'))
        k.chop(1);
    return k;
}

// The default value of a key has no name; a line needs one.
QString valueName(const QString &name)
{
    // valueNames() turns "@" back into the empty name, so the two must change together.
    return name.isEmpty() ? QStringLiteral("@") : name;
}

IniFile read(const QString &path)
{
    IniFile ini(IniFile::Encoding::Utf8);
    ini.load(path);
    return ini;
}

bool write(const QString &path, const IniFile &ini)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!ini.save(path))
        return false;
    // Done after the save, because the file may have just been created by it; a failure here also
    // counts as a failed write.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

Registry::Registry()
    : m_path(defaultPath())
{
}

Registry::Registry(const QString &filePath)
    : m_path(filePath)
{
}

QString Registry::defaultPath()
{
    const QString home = qEnvironmentVariable("KARDOMIR_HOME");
    if (!home.isEmpty())
        return QDir(home).absoluteFilePath(QStringLiteral("registry.ini"));
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Kardomir/registry.ini");
}

bool Registry::keyExists(const QString &key) const
{
    return read(m_path).hasSection(keyName(key));
}

bool Registry::createKey(const QString &key)
{
    IniFile ini = read(m_path);
    // An existing key is a success and leaves the file unwritten.
    if (ini.hasSection(keyName(key)))
        return true;
    return ini.addSection(keyName(key)) && write(m_path, ini);
}

bool Registry::deleteKey(const QString &key)
{
    IniFile ini = read(m_path);
    // False means that the key was not there or, below, that the file could not be written.
    if (!ini.hasSection(keyName(key)))
        return false;
    ini.removeSection(keyName(key));
    return write(m_path, ini);
}

bool Registry::valueExists(const QString &key, const QString &name) const
{
    return read(m_path).contains(keyName(key), valueName(name));
}

QString Registry::readString(const QString &key, const QString &name) const
{
    return read(m_path).value(keyName(key), valueName(name));
}

bool Registry::writeString(const QString &key, const QString &name, const QString &value)
{
    IniFile ini = read(m_path);
    // When setValue refuses the name or value, the file is not touched.
    return ini.setValue(keyName(key), valueName(name), value) && write(m_path, ini);
}

bool Registry::deleteValue(const QString &key, const QString &name)
{
    IniFile ini = read(m_path);
    if (!ini.contains(keyName(key), valueName(name)))
        return false;
    ini.removeKey(keyName(key), valueName(name));
    return write(m_path, ini);
}

QStringList Registry::valueNames(const QString &key) const
{
    QStringList names = read(m_path).keys(keyName(key));
    for (QString &n : names) {
        if (n == u"@")
            n.clear();
    }
    return names;
}

} // namespace kd::os
