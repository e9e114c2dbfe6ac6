#pragma once

// The receivables window's list: the search over c000049 built from fixed fragments with
// every value bound, the in-memory copy with the computed figures (rounded to cents once, so
// what is shown is what is collected), the totals and the marks.

#include "receivables/instalments.h"
#include "receivables/interest.h"
#include "receivables/receiptdesk.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables {

enum class SituationFilter { Abertas, Vencidas, Recebidas, Todas };
enum class ListOrder { DataVenda, VendaNumero, Documento, Vencimento, DataPagto };
enum class DateField { DataVenda, DataVencimento, DataPagto };
enum class OperationFilter { Todas, Venda, Servico };

struct ListFilter
{
    QString customer; // CODCLIENTE; empty: every customer
    QString carne;    // "Carnê:"; used when no customer is chosen
    QString boleto;   // "Boleto:"; used when no customer and no carnê
    SituationFilter situation = SituationFilter::Abertas;
    ListOrder order = ListOrder::DataPagto;
    DateField dateField = DateField::DataVenda;
    QDate from{2001, 1, 1};
    QDate to{2099, 12, 31};
    OperationFilter operation = OperationFilter::Todas;
};

// A row of the copy (QRCr).
struct ListedRow
{
    Instalment row;
    QString controleInterno;
    QString retiradoPor;
    QString nomeCliente;
    int filtro = 0;
    InstalmentFigures figures;
    double juros = 0;    // cents
    double restante = 0; // cents

    ReceiptLine receiptLine() const;
    InstalmentKey key() const;
};

struct ListTotals
{
    double original = 0, pago = 0, subtotal = 0, juros = 0, total = 0;
};

// "000123;01" becomes "000123/01" (the first ";").
QString carneCode(const QString &typed);

class ReceivablesList
{
public:
    explicit ReceivablesList(db::Connection &connection);

    // Runs the search on `today`; rows by due date. Failures are kd::db::Error.
    void load(const ListFilter &filter, const InterestSettings &settings, const QDate &today);

    const QList<ListedRow> &rows() const { return m_rows; }
    const ListTotals &totals() const { return m_totals; }
    bool isCarneOrBoleto() const { return m_byCode; }

    // Double click / Space: an open row adds to or takes from the selection; others only
    // toggle their mark.
    void toggle(int index);
    // "Liquidar": every row marked and summed.
    void markAll();
    void clearMarks();
    // The own number stored for a row, kept in the copy too.
    void setNossoNumero(int index, const QString &nossonumero);

    double rselecao() const { return m_rselecao; }
    double selecaoValorAtual() const { return m_valorAtual; }
    double selecaoJuros() const { return m_juros; }
    QList<int> marked() const;

private:
    db::Connection &m_connection;
    QList<ListedRow> m_rows;
    ListTotals m_totals;
    bool m_byCode = false;
    double m_rselecao = 0, m_valorAtual = 0, m_juros = 0;
};

} // namespace kd::receivables
