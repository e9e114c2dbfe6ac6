#pragma once

// The FTP page of the settings window, kept in "ini/FTPConfig.ini", section "CONEXAO".
// The proxy password is never written to that file: it lives in the per-user settings
// (readable by the user alone), and a password an older file still holds in clear is read
// once and moved there at the next save.

#include <QString>

namespace kd::frame {

struct FtpSettings
{
    QString ftp;
    QString usuario;
    QString port = QStringLiteral("21");
    QString passivo = QStringLiteral("N");
    QString salvars;
    QString salvar;
    QString salvarf;
    QString proxyHost;
    QString proxyPassword;
    QString proxyUserName;
    QString proxyPort = QStringLiteral("0");
    QString proxyTipo = QStringLiteral("fpcmNone");

    // The file under the program folder (found without regard to case).
    static QString defaultPath();
    // A missing file gives the defaults.
    static FtpSettings load(const QString &path);
    // False when the file or the per-user settings cannot be written.
    bool save(const QString &path) const;
};

// The seven proxy kinds the "ProxyType:" list offers.
QStringList ftpProxyTypes();

} // namespace kd::frame
