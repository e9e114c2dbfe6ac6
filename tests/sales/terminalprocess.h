#pragma once

// A sale terminal run as a child process on the test Firebird server: the database it reaches
// goes through its standard input (no password in the process list), one value a line.

#include "platform/db/connection.h"

#include <QStringList>
#include <QTextStream>

namespace kd::testing {

// What the parent writes to the child: the connection, then the extra lines.
inline QByteArray terminalInput(const db::ConnectionParams &params, const QStringList &extra = {})
{
    QStringList lines{params.protocol, params.host, QString::number(params.port),
                      params.database, params.user, params.password};
    lines << extra;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// What the child reads.
inline db::ConnectionParams readTerminalParams(QTextStream &in)
{
    db::ConnectionParams params;
    params.protocol = in.readLine();
    params.host = in.readLine();
    params.port = in.readLine().toInt();
    params.database = in.readLine();
    params.user = in.readLine();
    params.password = in.readLine();
    return params;
}

} // namespace kd::testing
