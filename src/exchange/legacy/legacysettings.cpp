/*
 * Builds the transfer's settings by laying stored values over the main connection's parameters, so
 * that a value missing or blank in the store leaves the inherited one in place.
 */
#include "exchange/legacy/legacysettings.h"

#include "frame/settings/integrationsettings.h"
#include "platform/os/registry.h"

namespace kd::exchange::legacy {

LegacySettings LegacySettings::fromRegistry(const db::ConnectionParams &mainConnection)
{
    const QString key = QStringLiteral("\\Software\\Varentis\\Kardomir\\Transferencia");
    const os::Registry registry;
    LegacySettings s;
    s.target = mainConnection;
    const auto read = [&](const char *name, QString &target) {
        const QString value = registry.readString(key, QString::fromLatin1(name)).trimmed();
        if (!value.isEmpty())
            target = value;
    };
    const frame::IntegrationSettings folders = frame::IntegrationSettings::load(registry);
    s.tarvelmoFolder = folders.tarvelmoFolder;
    s.gradesFolder = folders.gradesFolder;
    read("Servidor", s.target.host);
    read("Banco", s.target.database);
    read("Usuario", s.target.user);
    // Read as stored: a password may begin or end with blanks.
    const QString password = registry.readString(key, QStringLiteral("Senha"));
    // Existence decides here, not content: a stored empty password replaces the main connection's,
    // while an absent one leaves it.
    if (registry.valueExists(key, QStringLiteral("Senha")))
        s.target.password = password;
    return s;
}

QString LegacySettings::folder(const QString &alias) const
{
    // The comparison is case-sensitive because the two aliases differ only in case: "tarvelmo"
    // gives tarvelmoFolder.
    return alias == QLatin1String("TARVELMO") ? gradesFolder : tarvelmoFolder;
}

} // namespace kd::exchange::legacy
