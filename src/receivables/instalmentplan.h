#pragma once

// The payment plans of a sale and of a pre-sale: the rows a payment condition gives, the
// redistribution after the cashier types a value, the sums by kind that the sale closing
// takes, and the per-workstation work rows (cl00002) that hold a plan while it is drawn up.
//
// Every value is rounded to cents and a split floors each row to the cent and puts the rest
// on the last, so the rows of a plan always add up to its amount. A plan that cannot give
// every row at least 0,01 is refused with kd::text::SplitRefused (a kd::Error to show).

#include "receivables/instalments.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables {

// What a plan is drawn up for.
struct PlanInput
{
    QString saleCode;
    QDate saleDate; // the sale's date; the pre-sale plans date from the business date
    double amount = 0;
};

// A row of a payment condition (c000016).
struct ConditionRow
{
    int dias = 0;
    double percentual = 0;
    double juros = 0;
    QString tipo;
};

// The payment condition of that name (c000015.CONDPGTO, whole text, any case) and its rows
// in CODIGO order; nothing when no condition has the name. Failures are kd::db::Error.
struct Condition
{
    QString codigo;
    QString name;
    QList<ConditionRow> rows;
};
std::optional<Condition> readCondition(db::Connection &connection, const QString &name);
// The condition a clerk means by a typed text: the one of that whole name, else the first by
// name whose name begins with it ("3X" finds "3X 30/60/90"); nothing when none does.
std::optional<Condition> findCondition(db::Connection &connection, const QString &typed);

// The payment form of that name (c000014.FORMAPGTO, whole text, any case) as registered;
// empty when there is none.
QString paymentFormNamed(db::Connection &connection, const QString &name);

// The names of every payment condition (c000015.CONDPGTO) and of every payment form
// (c000014.FORMAPGTO), in name order, as stored: the choices of a condition or a form box.
// The payment-form register's own reads (cards::conditionNames), named here for the sales.
QStringList conditionNames(db::Connection &connection);
QStringList paymentFormNames(db::Connection &connection);

// The kind of the down payment: "1" cash, "2" cheque at sight, "3" debit card.
QString entryKindName(const QString &tipoEntrada);

// A sale's plan: a 0-day row is the down payment (numbered 0, its kind asked of entryKind,
// which answers "1", "2" or "3"), the others are numbered on from 1; due the sale date plus
// the row's days.
QList<PlanRow> salePlan(const PlanInput &input, const QList<ConditionRow> &condition,
                        const std::function<QString()> &entryKind);

// A pre-sale's plan from a condition: rows numbered 1, 2, ... of `kind`, due `from` plus the
// row's days, each raised by its interest percent.
QList<PlanRow> presalePlan(const PlanInput &input, const QList<ConditionRow> &condition,
                           const QDate &from, const QString &kind);
// A pre-sale's plan of n equal monthly instalments from `from` (the same day, or the last
// day of a shorter month).
QList<PlanRow> presaleMonthlyPlan(const PlanInput &input, int n, const QDate &from,
                                  const QString &kind);

// The cashier typed `value` into row k (0-based, not the last): the later rows share what
// is left of `total`. Refused (nothing changes but row k) when what is left cannot give each
// later row a cent: row k and the rows before it reach the total, or nearly.
enum class Redistribution { Done, TooLarge };
Redistribution redistribute(QList<PlanRow> &rows, int k, double value, double total);

// total - the sum of the rows, in cents.
double planDifference(const QList<PlanRow> &rows, double total);

// The rows summed by kind into the sale closing's payment fields.
struct SaleGridTotals
{
    double rdinheiro = 0;
    double rchequeav = 0;
    double rchequeap = 0;
    double rcartaodeb = 0;
    int spin_debito = 0;
    double rcartaocred = 0;
    int spin_credito = 0;
    double rcrediario = 0;
    double rboleto = 0;
    double rconvenio = 0;
    double rsoma = 0; // the sum of the eight kinds
};
SaleGridTotals sumByKind(const QList<PlanRow> &rows);

// The plan rows of one workstation in cl00002. Each write is a short unit of work of its
// own on `connection`, never a part of a closing's. Failures are kd::db::Error.
class PlanStore
{
public:
    PlanStore(db::Connection &connection, QString terminal);

    QList<PlanRow> load() const;
    void replace(const QList<PlanRow> &rows);
    void clear();

private:
    db::Connection &m_connection;
    QString m_terminal;
};

} // namespace kd::receivables
