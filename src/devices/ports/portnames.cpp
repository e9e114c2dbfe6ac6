/*
 * Turns a port name into a device node path, trying the user's table first and a numbered default
 * second, and classifies paths by their spelling alone, without touching the device.
 */
#include "devices/ports/portnames.h"

#include "platform/os/registry.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kd::devices {

QString devicePathForPort(const QString &port)
{
    QString name = port.trimmed();
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name = name.mid(4);
    const QString U = name.toUpper();
    static const QRegularExpression windowsName(QStringLiteral("^(LPT|COM)([1-9][0-9]*)$"));
    const auto m = windowsName.match(U);
    if (!m.hasMatch())
        return name;
    const QString mapped
        = kd::os::Registry().readString(QLatin1String(kPortTableKey), U).trimmed();
    if (!mapped.isEmpty())
        return mapped;
    // Windows ports count from one and the nodes from zero, so COM3 becomes /dev/ttyS2 and LPT1
    // becomes /dev/usb/lp0, or /dev/lp0 if the USB node is absent at the time of the call.
    const int n = m.captured(2).toInt() - 1;
    if (m.captured(1) == QLatin1String("COM"))
        return QStringLiteral("/dev/ttyS%1").arg(n);
    const QString usb = QStringLiteral("/dev/usb/lp%1").arg(n);
    return QFileInfo::exists(usb) ? usb : QStringLiteral("/dev/lp%1").arg(n);
}

bool isLinuxSerialPath(const QString &path)
{
    static const QRegularExpression serial(
        QStringLiteral("^/dev/(tty[A-Za-z]+[0-9]+|rfcomm[0-9]+|pts/[0-9]+)$"));
    return serial.match(path).hasMatch();
}

bool isLinuxParallelPath(const QString &path)
{
    static const QRegularExpression parallel(QStringLiteral("^/dev/(usb/)?lp[0-9]+$"));
    return parallel.match(path).hasMatch();
}

} // namespace kd::devices
