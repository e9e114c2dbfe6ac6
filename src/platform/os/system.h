#pragma once

#include <QString>

// This computer as the start-up's self-update check sees it.
namespace kd::os {

// The host name. Not cut to 15 characters: that limit belongs to Windows names, and a
// cut name would never equal the database host it is compared with.
QString NomeComputador();

// The first IPv4 address of this computer's host name ("192.168.0.10"); empty when the
// name resolves to none.
QString GetIP();

// The root of the system drive: "/".
QString sUnidadeSistema();

// Names the local time zone for the C library once (TZ ":/etc/localtime" when TZ is unset):
// unset, every conversion of a stored time to local time looks the zone file up again,
// which is a quarter of a long list's reading. Call first in main(), before any thread.
void settleLocalTimeZone();

} // namespace kd::os
