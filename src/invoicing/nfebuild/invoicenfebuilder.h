#pragma once

// Gerar_NFe: one stored outgoing invoice (c000061 with its items, payment split,
// instalments and referenced notes) becomes an NF-e of layout 4.00 in the component's list
// of notes, and its unsigned XML is written by the document model. Reads only; writes no row.

#include "platform/error/error.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::invoicing {

// The build stopped: a column that does not convert, totals that disagree, a missing issuer
// registration. No note stays in the component and no file is written.
class NFeBuildError : public kd::Error
{
public:
    using kd::Error::Error;
};

class InvoiceNFeBuilder
{
public:
    using Clock = std::function<QDateTime()>;

    InvoiceNFeBuilder(db::Connection &connection, nfe::services::TFisNFe &fisNFe,
                      Clock clock = {});

    // The CNPJ or CPF of the settings page's "CNPJ Auth", as typed.
    void setCnpjAuth(const QString &cnpj) { m_cnpjAuth = cnpj; }
    // The branch the workstation works for (its CRT picks the ICMS rules and the DIFAL
    // note); the invoice's own branch while empty.
    void setWorkingBranch(const QString &codigo) { m_workingBranch = codigo; }

    // Builds the invoice of that CODIGO and writes its XML; the file's full name, or an empty
    // text when there is no such invoice (nothing built). Throws NFeBuildError.
    QString Gerar_NFe(const QString &codigo);

private:
    db::Connection &m_connection;
    nfe::services::TFisNFe &m_fisNFe;
    Clock m_clock;
    QString m_cnpjAuth;
    QString m_workingBranch;
};

} // namespace kd::invoicing
