#pragma once

#include <QDateTime>
#include <QString>

namespace kd::net {

// One name of a server folder. `modified` is in UTC, invalid when the server gave none.
struct FtpEntry
{
    QString name;
    qint64 size = -1; // -1: unknown
    QDateTime modified;
    bool isDirectory = false;
};

} // namespace kd::net
