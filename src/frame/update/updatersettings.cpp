/*
 * Reads the update server's connection from an ini file into an UpdaterSettings, filling in
 * defaults where keys are empty. load() takes the FTP keys first, then turns the public key's name
 * into a full path under the program folder. It ends by narrowing the ini file's permissions when
 * a password was found in it.
 */
#include "frame/update/updatersettings.h"

#include "platform/os/paths.h"
#include "platform/text/inifile.h"

#include <QFile>
#include <QFileInfo>

namespace kd::frame {

namespace {

// The mask holds the write bits of group and others as well as the read bits, so clearing it takes
// both away.
constexpr QFileDevice::Permissions kOthersMayRead = QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                    | QFileDevice::WriteGroup
                                                    | QFileDevice::WriteOther;

kd::net::FtpSecurity securityFrom(const QString &text)
{
    // Blanks and case don't count, so " required " gives Required. An empty or unknown word gives
    // Auto instead of an error.
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("OFF"))
        return kd::net::FtpSecurity::Off;
    if (t == QLatin1String("REQUIRED"))
        return kd::net::FtpSecurity::Required;
    return kd::net::FtpSecurity::Auto;
}

} // namespace

QString UpdaterSettings::defaultPath(const QString &programFolder)
{
    return kd::os::resolveNoCase(programFolder + QStringLiteral("ini/FTPConfig.ini"));
}

UpdaterSettings UpdaterSettings::load(const QString &iniPath, const QString &programFolder)
{
    UpdaterSettings settings;
    const QString section = QString::fromLatin1(kSection);
    kd::text::IniFile ini;
    const bool read = ini.load(iniPath);

    settings.ftp.host = ini.value(section, QStringLiteral("FTP")).trimmed();
    settings.ftp.user = ini.value(section, QStringLiteral("USUARIO"));
    settings.ftp.password = ini.value(section, QStringLiteral("SENHA"));
    const QString port = ini.value(section, QStringLiteral("Port")).trimmed();
    settings.ftp.port = port.isEmpty() ? 21 : port.toInt();
    // A lower-case "s" also selects passive mode, since the value is upper-cased before the
    // comparison.
    settings.ftp.activeMode = ini.value(section, QStringLiteral("PASSIVO")).trimmed().toUpper()
                              != QLatin1String("S");
    settings.ftp.security = securityFrom(ini.value(section, QStringLiteral("TLS")));
    settings.ftp.ipv4Only = true;

    QString key = ini.value(section, QStringLiteral("CHAVEPUBLICA")).trimmed();
    if (key.isEmpty())
        key = QString::fromLatin1(kDefaultPublicKey);
    // Separators are unified before the absolute test and the join, so a name written as
    // "ini\key.pem" also resolves where only "/" separates folders.
    key.replace(u'\\', u'/');
    settings.publicKeyFile = QFileInfo(key).isAbsolute()
                                 ? key
                                 : kd::os::resolveNoCase(programFolder + key);

    if (read && !settings.ftp.password.isEmpty()) {
        QFile file(iniPath);
        const QFileDevice::Permissions permissions = file.permissions();
        if (permissions & kOthersMayRead)
            file.setPermissions(permissions & ~kOthersMayRead);
    }
    return settings;
}

} // namespace kd::frame
