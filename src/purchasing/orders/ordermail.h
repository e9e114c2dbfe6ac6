#pragma once

// The purchase order sent to the supplier: the account of the configuration row (host,
// port and user of c000001; the password of the per-user settings, never the row's), the
// branch as sender, implicit TLS with log-in, the memo as an iso-8859-1 text part and the
// order's PDF attached when it exists. The outcome is written to the text log and handed
// back for the window to show; no text holds the password.

#include "platform/net/smtpclient.h"

#include <QString>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing::orders {

struct OrderMailAccount
{
    QString host;
    QString portText; // PORTA_EMAIL as stored (a text column)
    QString user;

    // The port, or nothing when the text is no positive whole number.
    std::optional<int> port() const;
    static OrderMailAccount fromConfiguration(db::Connection &connection);
};

struct OrderMailRequest
{
    QString to;
    QString assunto;
    QString mensagem;
    QString senderAddress; // the branch's Email
    QString senderName;    // the branch's Filial
    QString attachment;    // sent only when the file exists
};

struct OrderMailOutcome
{
    bool sent = false;
    // What the window shows ("Mensagem enviada com sucesso!", the error texts).
    QString shown;
    QString shownTitle;
};

class OrderMail
{
public:
    using Log = std::function<void(const QString &)>;

    // The settings the client gets; the password from frame::mailPassword().
    OrderMail(OrderMailAccount account, QString password, Log log);

    // Extra settings for the client (a test's authority file).
    void setCaFile(const QString &path) { m_caFile = path; }

    OrderMailOutcome send(const OrderMailRequest &request) const;

    static QString unconfigured() { return QStringLiteral("Favor configurar a conta de email!"); }

private:
    OrderMailAccount m_account;
    QString m_password;
    Log m_log;
    QString m_caFile;
};

// program folder + "PDF/" + NUMERO + "-" + supplier name + ".pdf"; the name's characters
// that a path cannot hold become "_".
QString orderPdfPath(const QString &programFolder, const QString &numero,
                     const QString &supplierName);

} // namespace kd::purchasing::orders
