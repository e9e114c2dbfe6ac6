// What the supplier's pages list, without the window: the items bought in a period or on one
// invoice, an invoice's instalments and the sales the purchase suggestion weighs.
#include "fornecedorfixture.h"

#include "registers/partners/suppliermovements.h"

#include <QDateTime>

namespace {

using kd::partners::SupplierMovements;

// Supplier 000001 is the one these tests query; 000002 is there so that rows of another supplier
// can be shown to stay out of the results.
class SupplierMovementsTest : public kd::testing::FornecedorFixture
{
protected:
    void SetUp() override
    {
        FornecedorFixture::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it is asked
        // for here; without this return the inserts below would run on a fixture that was never
        // made ready.
        if (HasFatalFailure())
            return;
        addSupplier(QStringLiteral("000001"), QStringLiteral("ALFA DISTRIBUIDORA"));
        addSupplier(QStringLiteral("000002"), QStringLiteral("BETA COMERCIO"));
        addProduct(QStringLiteral("000010"), QStringLiteral("ARRUELA"), QStringLiteral("000001"),
                   4);
    }

    // The texts of a column of the dataset's rows.
    static QStringList column(kd::db::Dataset &rows, const QString &field)
    {
        // Rows are taken by index in the dataset's own order, so comparing the list checks the
        // sorting as well as the selection. No rows give an empty list.
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.rowValue(r, rows.fieldIndex(field)).toString();
        return out;
    }
};

TEST_F(SupplierMovementsTest, PurchasesRunFromTheFirstDayToTheLastBothIncludedAndByInvoiceNumber)
{
    // N1 and N3 share the number 000012 under different suppliers, so choosing by number alone
    // would let in I5, which belongs to 000002.
    for (const auto &[code, number, supplier] :
         {std::tuple{"N1", "000012", "000001"}, std::tuple{"N2", "000013", "000001"},
          std::tuple{"N3", "000012", "000002"}})
        sql(QStringLiteral("insert into c000087 (codigo, numero, codfornecedor) values (?, ?, ?)"),
            {QString::fromLatin1(code), QString::fromLatin1(number),
             QString::fromLatin1(supplier)});
    // The times sit on the edges of February: I1 at its first midnight, I2 at 23:59 of its last
    // day, which a limit of 29 February 00:00 would lose, and I4 at the midnight just after, which
    // must stay out.
    const struct
    {
        const char *code, *invoice;
        QDateTime when;
    } items[] = {
        {"I1", "N1", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"I2", "N1", QDateTime(QDate(2024, 2, 29), QTime(23, 59))},
        {"I3", "N2", QDateTime(QDate(2024, 2, 10), QTime(9, 0))},
        {"I4", "N1", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"I5", "N3", QDateTime(QDate(2024, 2, 10), QTime(9, 0))}, // another supplier's
    };
    for (const auto &i : items)
        sql(QStringLiteral("insert into c000088 (codigo, codnota, codproduto, produto, qtde, "
                           "unitario, data) values (?, ?, '000010', ?, 1, 2, ?)"),
            {QString::fromLatin1(i.code), QString::fromLatin1(i.invoice),
             QStringLiteral("ITEM ") + QLatin1String(i.code), i.when});

    // I3 of the 10th is expected before I2 of the 29th, though it was inserted later and has the
    // higher code, so the order is by date. An empty number and 000000 both mean no choice of
    // invoice, while an unknown number such as 000099 lists nothing.
    const struct
    {
        const char *name;
        QDate inicio, fim;
        const char *numero;
        QStringList listed;
    } cases[] = {
        {"the month", {2024, 2, 1}, {2024, 2, 29}, "", {"ITEM I1", "ITEM I3", "ITEM I2"}},
        {"every invoice",
         {2024, 2, 1},
         {2024, 2, 29},
         "000000",
         {"ITEM I1", "ITEM I3", "ITEM I2"}},
        {"one invoice", {2024, 2, 1}, {2024, 3, 1}, "000012", {"ITEM I1", "ITEM I2", "ITEM I4"}},
        {"one day", {2024, 3, 1}, {2024, 3, 1}, "", {"ITEM I4"}},
        {"no such invoice", {2024, 2, 1}, {2024, 3, 1}, "000099", {}},
    };
    // One dataset serves all the cases, so each opening has to replace the rows of the one before.
    kd::db::Dataset itens(m_modulo->Conexao);
    const SupplierMovements movements(m_modulo->Conexao);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        movements.openPurchases(itens, QStringLiteral("000001"), c.inicio, c.fim,
                                QString::fromLatin1(c.numero));
        EXPECT_EQ(column(itens, QStringLiteral("PRODUTO")), c.listed);
    }
}

TEST_F(SupplierMovementsTest, AnInvoicesInstalmentsAreTheSuppliersOwnOpenByDueDatePaidByPayment)
{
    // Codes 1 and 2 are open and 3 and 4 paid, each pair inserted against the order expected of
    // it. The two rows of 999 differ in one thing each, the supplier in 000005 and the invoice in
    // 000006, and neither may be listed.
    const char *payables[] = {
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "valor) values ('000001', 'N1', '000001', 1, '2025-03-20', 100)",
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "valor) values ('000002', 'N1', '000001', 1, '2025-03-10', 200)",
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "data_pagamento, valor) values ('000003', 'N1', '000001', 2, '2025-01-10', "
        "'2025-02-15', 300)",
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "data_pagamento, valor) values ('000004', 'N1', '000001', 2, '2025-02-10', "
        "'2025-02-11', 400)",
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "valor) values ('000005', 'N1', '000002', 1, '2025-03-01', 999)",
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "valor) values ('000006', 'N2', '000001', 1, '2025-03-01', 999)",
    };
    for (const char *statement : payables)
        sql(QString::fromLatin1(statement));
    kd::db::Dataset parcelas(m_modulo->Conexao);
    const SupplierMovements movements(m_modulo->Conexao);
    movements.openInstalments(parcelas, SupplierMovements::Instalments::Open, QStringLiteral("N1"),
                              QStringLiteral("000012"), QStringLiteral("000001"));
    // 000002 falls due on 10 March, ahead of 000001 on the 20th.
    EXPECT_EQ(column(parcelas, QStringLiteral("CODIGO")), QStringList({"000002", "000001"}));
    movements.openInstalments(parcelas, SupplierMovements::Instalments::Paid, QStringLiteral("N1"),
                              QStringLiteral("000012"), QStringLiteral("000001"));
    // 000004 was due after 000003 but paid on 11 February, four days before it, so sorting by due
    // date would turn this list round.
    EXPECT_EQ(column(parcelas, QStringLiteral("CODIGO")), QStringList({"000004", "000003"}));
}

TEST_F(SupplierMovementsTest, TheSuggestionCountsTheSalesOfBothEndDaysOnly)
{
    // M1 and M2 lie on the two end days and give 3 + 4 = 7. M3 is one day past the end, and M4 is
    // inside the period but carries 1 instead of 2 as its third argument, so neither the 50 nor
    // the 70 may be added.
    addMovement(QStringLiteral("M1"), QStringLiteral("000010"), 2, 3, QDate(2025, 3, 1));
    addMovement(QStringLiteral("M2"), QStringLiteral("000010"), 2, 4, QDate(2025, 3, 31));
    addMovement(QStringLiteral("M3"), QStringLiteral("000010"), 2, 50, QDate(2025, 4, 1));
    addMovement(QStringLiteral("M4"), QStringLiteral("000010"), 1, 70, QDate(2025, 3, 15));
    kd::db::Dataset sugestao(m_modulo->Conexao);
    SupplierMovements(m_modulo->Conexao)
        .openSuggestion(sugestao, QStringLiteral("000001"), QDate(2025, 3, 1), QDate(2025, 3, 31));
    // Fatal, because the field read below needs a row to stand on.
    ASSERT_EQ(sugestao.recordCount(), 1);
    sugestao.first();
    EXPECT_DOUBLE_EQ(sugestao.field(QStringLiteral("VENDAS")).asDouble(), 7);
}

} // namespace
