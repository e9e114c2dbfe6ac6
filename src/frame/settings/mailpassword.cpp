/*
 * Keeps one password in the registry, where an empty text and no value mean the same.
 */
#include "frame/settings/mailpassword.h"

#include "platform/os/registry.h"

namespace kd::frame {

namespace {

const QString kKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\Email");
const QString kName = QStringLiteral("SENHA_EMAIL");

} // namespace

QString mailPassword(const QString &legacyColumnValue)
{
    const QString stored = os::Registry().readString(kKey, kName);
    return stored.isEmpty() ? legacyColumnValue : stored;
}

bool storeMailPassword(const QString &password)
{
    os::Registry registry;
    // A failed delete still counts as success when the value is absent, so clearing an unset
    // password returns true.
    if (password.isEmpty())
        return registry.deleteValue(kKey, kName) || !registry.valueExists(kKey, kName);
    return registry.writeString(kKey, kName, password);
}

} // namespace kd::frame
