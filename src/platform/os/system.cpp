/*
 * Answers questions about this machine from the host name, the resolver and fixed paths;
 * settleLocalTimeZone alone changes the state of the process.
 */
#include "platform/os/system.h"

#include <QFileInfo>
#include <QSysInfo>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <time.h>

namespace kd::os {

QString NomeComputador()
{
    return QSysInfo::machineHostName();
}

QString GetIP()
{
    const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (host.isEmpty() || ::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0)
        return QString();
    QString address;
    if (found && found->ai_addr) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
        // The address is in network byte order, so its bytes in memory already stand in printing
        // order on any processor.
        const auto b = reinterpret_cast<const unsigned char *>(&in->sin_addr.s_addr);
        address = QString::asprintf("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    }
    ::freeaddrinfo(found);
    return address;
}

QString sUnidadeSistema()
{
    return QStringLiteral("/");
}

void settleLocalTimeZone()
{
    // A TZ the user has set takes precedence.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

} // namespace kd::os
