#pragma once

// The reads of the legacy invoice form ("Nota Fiscal de Saída") and its item editor: the
// registers it shows beside the invoice (customer, CFOP, service, tax situation), the
// configuration it starts a new invoice from, and whether a number was already issued.
// Values are bound parameters; failures are kd::db::Error.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

// The customer (c000007) as the form shows and checks it, trimmed.
struct LegacyCustomer
{
    QString nome, cpf, rg, endereco, uf;
};

// An operation (c000030) of the invoice's direction, trimmed: its nature and the four texts
// it brings to the invoice's complementary texts.
struct LegacyOperation
{
    QString cfop, natureza;
    QString obs[4];
};

// A service (c000011) of the services page.
struct LegacyService
{
    QString servico; // trimmed
    double valor = 0;
};

// An operation (c000030) as the item editor takes it: its nature, trimmed, and the margin
// added to the ICMS ST base of the items of that CFOP.
struct LegacyItemOperation
{
    QString natureza;
    double margemAgregada = 0;
};

class LegacyInvoiceReads
{
public:
    explicit LegacyInvoiceReads(db::Connection &connection);

    std::optional<LegacyCustomer> customer(const QString &code) const;
    // The operation of that CFOP for an exit (movimento "S") or an entry.
    std::optional<LegacyOperation> operation(const QString &cfop, bool exit) const;
    // The nature of a CFOP whatever its direction; empty when none.
    QString nature(const QString &cfop) const;
    std::optional<LegacyService> service(const QString &code) const;
    // The description of a tax situation (c000083); nothing when it is not registered.
    std::optional<QString> taxSituation(const QString &code) const;

    // The tax regime (CRT) of a branch, trimmed.
    QString branchCrt(const QString &branch) const;
    // The description of a CSOSN; nothing when it is not registered.
    std::optional<QString> csosn(const QString &code) const;
    // The operation of that CFOP and kind ("1" entry, "2" exit) for an item.
    std::optional<LegacyItemOperation> itemOperation(const QString &cfop,
                                                     const QString &tipo) const;

    // "Baixar estoque na nota de saída" of the configuration.
    bool stockOnExit() const;
    // The first branch by code; empty when there is none.
    QString firstBranch() const;
    // The invoices already numbered so, on any branch.
    int invoicesNumbered(const QString &numero) const;

private:
    // The first column of the statement's first row, trimmed; empty when it has no row.
    QString firstText(const QString &select, const QVariantList &params = {}) const;

    db::Connection &m_connection;
};

} // namespace kd::invoicing
