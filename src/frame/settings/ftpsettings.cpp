/*
 * Carries the FTP settings between an ini file, the registry and the FtpSettings struct. load
 * fills the gaps of the file with defaults and takes the password from the registry when the file
 * has none. save writes the file first and the password last, so a false result can come after the
 * file has already changed.
 */
#include "frame/settings/ftpsettings.h"

#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kd::frame {

namespace {

const QString kSection = QStringLiteral("CONEXAO");
const QString kSecretKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\FTPConfig");
const QString kSecretName = QStringLiteral("ProxyPassword");

// An entry that is present but blank is treated like a missing one: "Port=" gives 21.
QString orDefault(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString FtpSettings::defaultPath()
{
    return os::resolveNoCase(os::programPath(QStringLiteral("ini\\FTPConfig.ini")));
}

FtpSettings FtpSettings::load(const QString &path)
{
    text::IniFile ini;
    ini.load(path);
    auto value = [&ini](const char *key) { return ini.value(kSection, QString::fromLatin1(key)); };
    FtpSettings s;
    s.ftp = value("FTP");
    s.usuario = value("USUARIO");
    s.port = orDefault(value("Port"), QStringLiteral("21"));
    s.passivo = orDefault(value("PASSIVO"), QStringLiteral("N"));
    s.salvars = value("SALVARS");
    s.salvar = value("SALVAR");
    s.salvarf = value("SALVARF");
    s.proxyHost = value("ProxyHost");
    s.proxyUserName = value("ProxyUserName");
    s.proxyPort = orDefault(value("ProxyPort"), QStringLiteral("0"));
    s.proxyTipo = orDefault(value("ProxyTipo"), QStringLiteral("fpcmNone"));
    // A password left in clear by an older file still counts until the next save.
    s.proxyPassword = value("ProxyPassword");
    // Only fills a gap: a password found in the file wins over this one.
    const QString stored = os::Registry().readString(kSecretKey, kSecretName);
    if (s.proxyPassword.isEmpty())
        s.proxyPassword = stored;
    return s;
}

bool FtpSettings::save(const QString &path) const
{
    text::IniFile ini;
    // Starts from the file's present content, so entries outside the list below are carried over
    // into the new file.
    ini.load(path);
    const std::pair<const char *, const QString *> entries[] = {
        {"FTP", &ftp},
        {"USUARIO", &usuario},
        {"Port", &port},
        {"PASSIVO", &passivo},
        {"SALVARS", &salvars},
        {"SALVAR", &salvar},
        {"SALVARF", &salvarf},
        {"ProxyHost", &proxyHost},
        {"ProxyUserName", &proxyUserName},
        {"ProxyPort", &proxyPort},
        {"ProxyTipo", &proxyTipo},
    };
    for (const auto &[key, value] : entries) {
        // A refused value ends the save here, before the file is written or the registry touched.
        if (!ini.setValue(kSection, QString::fromLatin1(key), *value))
            return false;
    }
    ini.removeKey(kSection, QStringLiteral("ProxyPassword"));
    // A folder that cannot be made shows up as a failed ini.save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!ini.save(path))
        return false;
    os::Registry registry;
    // An empty password means no stored value at all. deleteValue may return false when there was
    // nothing to delete, so absence afterwards also counts as success.
    if (proxyPassword.isEmpty())
        return registry.deleteValue(kSecretKey, kSecretName)
               || !registry.valueExists(kSecretKey, kSecretName);
    return registry.writeString(kSecretKey, kSecretName, proxyPassword);
}

QStringList ftpProxyTypes()
{
    return {QStringLiteral("fpcmNone"),        QStringLiteral("fpcmHttpProxyWithFtp"),
            QStringLiteral("fpcmOpen"),        QStringLiteral("fpcmSite"),
            QStringLiteral("fpcmTransparent"), QStringLiteral("fpcmUserPass"),
            QStringLiteral("fpcmUserSite")};
}

} // namespace kd::frame
