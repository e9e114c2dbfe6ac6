/*
 * Checks the order in which the receivables list gives its rows, with the due date first and the
 * chosen order within one day. Instalments are inserted over the workstation's connection, and a
 * new list is loaded for each order. The rows are flattened into one string of code=name pairs, so
 * a wrong order, a lost or repeated row and a wrong name all show in a single comparison.
 */
#include "receivables/receivableslist.h"

#include "receivablesworkstation.h"
#include "support/rows.h"

#include <QDateTime>

using kd::receivables::ListFilter;
using kd::receivables::ListOrder;
using kd::receivables::ReceivablesList;

namespace {

class ReceivablesListTest : public kd::testing::ReceivablesWorkstation
{
protected:
    void add(const char *code, const QDateTime &sold, const QDate &due, const QDateTime &paid,
             const char *customer)
    {
        // The sale number is the first six characters of the code: 000300/01 belongs to sale
        // 000300. An invalid `paid` is stored as a null that still carries the date and time type.
        kd::testing::instalment(QString::fromLatin1(code), QString::fromLatin1(customer), 10)
            .set(QStringLiteral("CODVENDA"), QString::fromLatin1(code).left(6))
            .set(QStringLiteral("DATA_EMISSAO"), sold)
            .due(due)
            .set(QStringLiteral("DATA_PAGAMENTO"),
                 paid.isValid() ? QVariant(paid) : QVariant(QMetaType::fromType<QDateTime>()))
            .insert(m_modulo->Conexao);
    }

    QString listed(ListOrder order)
    {
        ListFilter filter;
        filter.order = order;
        ReceivablesList list(m_modulo->Conexao);
        list.load(filter, {}, QDate(2026, 6, 15));
        QStringList codes;
        for (const auto &r : list.rows())
            codes << r.row.codigo + QLatin1Char('=') + r.nomeCliente;
        return codes.join(QLatin1Char(' '));
    }
};

} // namespace

// Rows due on one day follow the order chosen, to the time of day and with empty dates
// first, as the server sorts them; every row is listed once, with its customer's name.
TEST_F(ReceivablesListTest, RowsOfOneDueDateFollowTheOrderChosen)
{
    // Customer 000002 is left without a name, so its row is expected as 000150/01= and must not
    // drop out of the list.
    sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME) VALUES ('000001', 'ANA')"));
    const QDate day(2026, 6, 1);
    // The 250 milliseconds matter: 000150/01 is sold at 100 in the same second and comes before
    // 000100/01 by sale date only if milliseconds count.
    const QDateTime morning(day, QTime(8, 0)), evening(day, QTime(18, 30, 0, 250));
    // Due on 11 June, so it comes last in every order, even by payment date, where its empty date
    // would otherwise put it among the first.
    add("000300/01", evening, day.addDays(10), {}, "000001");
    add("000100/01", evening, day, QDateTime(day, QTime(9, 0)), "000001");
    add("000200/01", morning, day, {}, "000001");
    add("000150/01", QDateTime(day, QTime(18, 30, 0, 100)), day, QDateTime(day, QTime(8, 0)),
        "000002");

    const struct
    {
        ListOrder order;
        const char *expected;
    } cases[] = {
        {ListOrder::DataVenda, "000200/01=ANA 000150/01= 000100/01=ANA 000300/01=ANA"},
        {ListOrder::DataPagto, "000200/01=ANA 000150/01= 000100/01=ANA 000300/01=ANA"},
        {ListOrder::VendaNumero, "000100/01=ANA 000150/01= 000200/01=ANA 000300/01=ANA"},
        {ListOrder::Documento, "000100/01=ANA 000150/01= 000200/01=ANA 000300/01=ANA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.order));
        EXPECT_EQ(listed(c.order), QString::fromLatin1(c.expected));
    }
}
