#pragma once

// What finance companies owe the shop (c000123): listed with the customer's and the
// company's names (a row whose customer or company is gone is still listed), entered by
// hand, changed while open, deleted, received and reversed. Each write is one unit of work
// on the main connection.

#include "platform/error/error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables {

enum FinanceState { FinanceOpen = 1, FinanceReceived = 2 };

struct FinanceEntry
{
    QString codigo;
    QString codbanco;
    QString banco; // c000013.BANCO
    QDate data;
    QString codcliente;
    QString nome; // c000007.NOME
    double valor = 0;
    int situacao = FinanceOpen;
    QDate dataPgto;
    double valorPago = 0;
    QString bordero;
    QString proposta;
    QString obs;
    QString codvenda;
};

struct FinanceFilter
{
    QString codbanco;      // empty: every company
    QString codcliente;    // empty: every customer
    bool byPayment = true; // DATA_PGTO, else DATA
    QDate from;
    QDate to;
    int situacao = 0;           // 0 every state
    bool orderByPeriod = false; // the report: ordered by the period's column
};

// A finance company (c000013 with FINANCEIRA = 1).
struct FinanceCompany
{
    QString numero;
    QString banco;
    QVariant ressarcimento; // RESSARCIMENTO, null when not set
    QVariant prazo;         // PRAZO
};

std::optional<FinanceCompany> findFinanceCompany(db::Connection &connection,
                                                 const QString &numero);

// The reimbursement date proposed for a company: RESSARCIMENTO 1 is day PRAZO of today's
// month (its last day when the month is shorter), even when past; any other value is today
// plus PRAZO days when PRAZO is set; none keeps the current date.
QDate reimbursementDate(const QVariant &ressarcimento, const QVariant &prazo, const QDate &today,
                        const QDate &current);

// A change, receipt or reversal of a row that is no longer in the state it was listed in.
class FinanceEntryChanged : public kd::Error
{
public:
    using kd::Error::Error;
};

class FinanceEntries
{
public:
    // On the main connection, codes from codifica.
    explicit FinanceEntries(frame::Tfrmmodulo &modulo);

    QList<FinanceEntry> list(const FinanceFilter &filter) const;
    std::optional<FinanceEntry> find(const QString &codigo) const;

    // The new row's code; SITUACAO 1, VALOR_PAGO 0.
    QString insert(const FinanceEntry &entry);
    // Proposal, borderô, reimbursement date, observation and value of an open row.
    void change(const FinanceEntry &entry);
    void remove(const QString &codigo);
    void receive(const QString &codigo, const QDate &date, double valor);
    // Back to open with nothing received; DATA_PGTO keeps the receipt date.
    void reverse(const QString &codigo);

private:
    frame::Tfrmmodulo &m_modulo;
    db::Connection &m_connection;
};

} // namespace kd::receivables
