/*
 * Reads and writes three installation settings through a registry object the caller passes in.
 * Blank text stands for "not set" in both directions: save writes a cleared field as an empty
 * value, and load turns that back into the default.
 */
#include "frame/settings/integrationsettings.h"

#include "platform/os/paths.h"
#include "platform/os/registry.h"

namespace kd::frame {

namespace {

const QString kNfseKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\NFSe");
const QString kLegacyKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\Transferencia");

QString stored(const os::Registry &registry, const QString &key, const char *name,
               const QString &fallback)
{
    const QString value = registry.readString(key, QString::fromLatin1(name)).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString IntegrationSettings::defaultPortalHost()
{
    return QStringLiteral("notacarioca.rio.gov.br");
}

QString IntegrationSettings::defaultTarvelmoFolder()
{
    // The name is joined without a separator, so baseFolder() has to end in one.
    return os::baseFolder() + QStringLiteral("Tarvelmo");
}

IntegrationSettings IntegrationSettings::load(const os::Registry &registry)
{
    IntegrationSettings s;
    s.nfsePortalHost = stored(registry, kNfseKey, "HostPortal", defaultPortalHost());
    s.tarvelmoFolder = stored(registry, kLegacyKey, "PastaTarvelmo", defaultTarvelmoFolder());
    // Falls back on the folder just resolved above, so this line must follow that assignment.
    s.gradesFolder = stored(registry, kLegacyKey, "PastaGrades", s.tarvelmoFolder);
    return s;
}

bool IntegrationSettings::save(os::Registry &registry) const
{
    // The chain stops at the first failed write; values before it have already been written.
    return registry.writeString(kNfseKey, QStringLiteral("HostPortal"), nfsePortalHost.trimmed())
           && registry.writeString(kLegacyKey, QStringLiteral("PastaTarvelmo"),
                                   tarvelmoFolder.trimmed())
           && registry.writeString(kLegacyKey, QStringLiteral("PastaGrades"),
                                   gradesFolder.trimmed());
}

} // namespace kd::frame
