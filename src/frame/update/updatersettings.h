#pragma once

#include "platform/net/ftpclient.h"

#include <QString>

// The update server's connection as the workstation keeps it in "ini/FTPConfig.ini",
// section "CONEXAO": "FTP" host, "USUARIO", "SENHA", "Port" ("21" when empty), "PASSIVO"
// ("S" for passive transfers; active otherwise), "TLS" ("Auto" when empty, "Off" or
// "Required") and "CHAVEPUBLICA", the publisher's public key file (PEM; relative names
// are under the program folder). The password is sent on to the server, so the file is
// kept readable by its owner alone; it is never logged or shown.
namespace kd::frame {

struct UpdaterSettings
{
    static constexpr auto kSection = "CONEXAO";
    static constexpr auto kDefaultPublicKey = "ini/atualizacao_publica.pem";

    kd::net::FtpSettings ftp;
    QString publicKeyFile; // absolute

    // "ini/FTPConfig.ini" under the program folder (which ends with "/").
    static QString defaultPath(const QString &programFolder);

    // Reads the file; a missing file gives empty settings. A file that holds a password
    // and can be read by others is restricted to its owner first.
    static UpdaterSettings load(const QString &iniPath, const QString &programFolder);
};

} // namespace kd::frame
