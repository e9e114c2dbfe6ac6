#pragma once

// The payables window's list: the filter over c000046 built from fixed fragments with every
// value bound, the two totals, the sorting by a fixed list of columns and the selection for the
// next payment, kept in memory per window (FILTRO is never written).

#include "treasury/payables/payables.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::payables {

enum class SituationFilter { APagar, Pagas, Todas };
enum class PeriodColumn { Vencimento, Emissao, Pagamento };
// The titles that sort: "Vencimento", "Fornecedor" (by supplier code), "Histórico", "NF",
// "Documento", "Espécie", "Valor - R$".
enum class SortColumn { Vencimento, Fornecedor, Historico, NotaFiscal, Documento, Especie, Valor };

struct PayablesFilter
{
    SituationFilter situation = SituationFilter::APagar;
    QString supplier; // CODFORNECEDOR; empty: every supplier
    PeriodColumn period = PeriodColumn::Vencimento;
    QDate from{2001, 1, 1};
    QDate to{2099, 12, 31}; // the whole last day counts
};

struct ListedPayable
{
    Payable payable;
    QString supplierName;
    QString accountName;
    bool marked = false;
};

struct PayablesTotals
{
    double aPagar = 0; // VALOR of the open ones
    double pagas = 0;  // VALORPAGO of the paid ones
};

class PayablesList
{
public:
    explicit PayablesList(db::Connection &connection);

    // "Filtrar": situation, supplier and period, plus every fixed bill of that situation and
    // supplier whatever its dates, by due date; the totals; the selection cleared.
    void load(const PayablesFilter &filter);
    // A click on a title: situation, supplier and period only, ordered by that column.
    void sortBy(const PayablesFilter &filter, SortColumn column);
    // The rows as they are now ordered by document or invoice number ("F6 | Localizar:").
    void orderByText(bool byInvoice);

    const QList<ListedPayable> &rows() const { return m_rows; }
    const PayablesTotals &totals() const { return m_totals; }

    // Space / double click: marks or unmarks a row and moves its VALOR in the selection total.
    void toggle(int index);
    void clearSelection();
    double selection() const { return m_selection; }
    QList<int> marked() const;

private:
    void read(const PayablesFilter &filter, bool withFixedBills, const QString &order);

    db::Connection &m_connection;
    QList<ListedPayable> m_rows;
    PayablesTotals m_totals;
    double m_selection = 0;
};

} // namespace kd::payables
