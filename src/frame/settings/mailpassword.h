#pragma once

// The password of the purchase-order e-mail account ("Configurações de E-Mail"). It is sent
// on to the mail server, so it lives in the per-user settings (readable by the user alone)
// and not in the shared configuration row, whose SENHA_EMAIL column is left empty.

#include <QString>

namespace kd::frame {

// The stored password; a value an older row still holds in SENHA_EMAIL is taken when the
// per-user settings have none.
QString mailPassword(const QString &legacyColumnValue = {});
// False when the per-user settings cannot be written.
bool storeMailPassword(const QString &password);

} // namespace kd::frame
