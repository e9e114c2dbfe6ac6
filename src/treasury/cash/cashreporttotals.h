#pragma once

// The totals of the cash reports over the movements of a period: the VALORn columns of the
// report header row (sums of VALOR of the valid rows by kind, the drawer balance, the
// cancelled rows apart, the sales' discounts and additions and the bleeds and supplies of
// the drawers and of the terminals). Dates and codes are bound values. Database failures throw kd::db::Error.

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVariant>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::cash {

struct CashReportFilter
{
    QDate start;
    QDate end;
    QString registerCode; // empty: every register
    QString account;      // empty: every account
    // "Incluir no relatório": unticked leaves VALOR11..18 (receipts) or VALOR19..22
    // (payments) empty.
    bool receivables = true;
    bool payables = true;
    // The points-of-sale summary: cash sales only between the hours.
    bool hourWindow = false;
    QTime hourMin;
    QTime hourMax;
};

class CashReportTotals
{
public:
    // The accounts of the supply and bleed forms' rows ("Suprimento de Caixa", "Retirada de
    // Caixa"): VALOR51 and VALOR50 count them with the terminals' events.
    static constexpr const char *kSupplyAccount = "199999";
    static constexpr const char *kBleedAccount = "299999";

    // "VALOR1" .. "VALOR51" as the reports read them; the columns left out are null.
    static QHash<QString, QVariant> compute(db::Connection &connection,
                                            const CashReportFilter &filter);
    // The movement's name in the detailed listing; empty for codes without one.
    static QString movementName(int kind);
};

} // namespace kd::cash
