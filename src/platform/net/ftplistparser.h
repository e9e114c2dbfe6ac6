#pragma once

#include "platform/net/ftpentry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// Reads the folder listings FTP servers send: MLSD facts, and the LIST layouts of Unix
// ("-rw-r--r-- 1 owner group 1234 Jan 31 12:00 name") and DOS ("01-31-24 12:00PM 1234
// name") servers. "." and ".." are left out, and so is any name holding a slash,
// a backslash or a control character, since callers join names to local folders.
namespace kd::net {

class FtpListParser
{
public:
    static QList<FtpEntry> parseMlsd(const QByteArray &listing);
    // `now` places Unix dates given without a year.
    static QList<FtpEntry> parseList(const QByteArray &listing,
                                     const QDateTime &now = QDateTime::currentDateTimeUtc());
    static bool isSafeName(const QString &name);
    // "YYYYMMDDHHMMSS[.sss]" in UTC, as MLSD and MDTM write it.
    static QDateTime parseFactTime(const QByteArray &text);
};

} // namespace kd::net
