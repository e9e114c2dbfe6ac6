#pragma once

// The system's own mail: EnviarFEmail sends one message with an optional attachment through
// the installation's mail account and writes the outcome to the text log. The user sees
// nothing; the password is never written anywhere.

#include <QString>

namespace kd::frame {

class TextLog;

// The system mail account, a setting of the installation kept in the per-user settings
// file (readable by its user alone) under "\Software\Varentis\Kardomir\Email".
struct MailAccount
{
    QString host;
    int port = 465;
    QString user;
    QString password;
    QString sender;
    // Authorities that sign the server's certificate besides the system's (a PEM file).
    QString caFile;

    static MailAccount fromRegistry(const QString &registryFile = {});
    static QString registryKey();
};

// Sends `Corpo` (iso-8859-1 text) to `Dest` with the subject "Brovast - " + `Titulo` over
// implicit TLS, attaching `Anexo` when that file exists. Connection, log-in and sending
// failures are written to the log, never raised.
void EnviarFEmail(const QString &Dest, const QString &Titulo, const QString &Anexo,
                  const QString &Corpo, const MailAccount &account, const TextLog &log);
// The same with the account of the settings and logMANAGER.txt of the program folder.
void EnviarFEmail(const QString &Dest, const QString &Titulo, const QString &Anexo,
                  const QString &Corpo);

} // namespace kd::frame
