/*
 * Exercises the pages of the supplier window: movement, purchase suggestion and the supplier's
 * product codes. SetUp starts the window on supplier 000001 with the date fixed at 14 March 2025,
 * from which the months, the overdue state and the default period follow. The tests insert rows
 * directly into the database, open a page by its index and read grids and labels as displayed
 * text. Moving to the next supplier then shows that a page follows the current supplier and drops
 * what was chosen for the former one.
 */
#include "fornecedorfixture.h"

#include "platform/ui/datagrid.h"
#include "registers/partners/fornecedor.h"
#include "support/windowdriver.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using kd::partners::Tfrmfornecedor;

class FornecedorPaginasTest : public kd::testing::FornecedorFixture
{
protected:
    void SetUp() override
    {
        FornecedorFixture::SetUp();
        if (HasFatalFailure())
            return;
        addSupplier(QStringLiteral("000001"), QStringLiteral("ALFA DISTRIBUIDORA"));
        addSupplier(QStringLiteral("000002"), QStringLiteral("BETA COMERCIO"));
        m_window = std::make_unique<Tfrmfornecedor>(*m_modulo, *m_services);
        // Has to come before start(), so that nothing the window works out from the date uses the
        // real one.
        m_window->setToday([] { return QDate(2025, 3, 14); });
        m_window->start();
    }

    void TearDown() override
    {
        // The window was built on the fixture's data module and services, so it must be gone
        // before the base class takes them down.
        m_window.reset();
        FornecedorFixture::TearDown();
    }

    // Finds a widget of the window by its object name. The window keeps ownership, so the pointer
    // is good only until TearDown.
    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        return kd::testing::WindowDriver(*m_window).child<T>(name);
    }

    // The texts of a grid's column, row by row.
    QStringList column(const QString &grid, int col)
    {
        QStringList out;
        // Reads the text the model displays, so expected values carry its formatting, such as
        // "1.234,50" for 1234.5.
        auto *model = child<kd::ui::DataGrid>(grid)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, col).data().toString();
        return out;
    }

    std::unique_ptr<Tfrmfornecedor> m_window;
};

TEST_F(FornecedorPaginasTest, MovementShowsTotalsInvoicesInstalmentsAndMonths)
{
    // Opened first with no invoices in the database: the total must read as zero and not as an
    // empty text.
    m_window->mostrarPagina(1);
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal"))->text(), "0,00");

    // This row in c000031 counts in the supplier's total, 100 + 1.234,50 = 1.334,50, but the
    // invoice grid lists only the one from c000087.
    sql(QStringLiteral("insert into c000031 (codigo, numero, codfornecedor, total_nota) "
                       "values ('000001', '000001', '000001', 100)"));
    sql(QStringLiteral("insert into c000087 (codigo, numero, codfornecedor, data_lancamento, "
                       "total_nota) values ('N1', '000010', '000001', ?, 1234.5)"),
        {QDateTime(QDate(2025, 2, 1), QTime())});
    // Belongs to the next supplier and shows up only after proximo(), as number 000009 with a
    // total of 50,00.
    sql(QStringLiteral("insert into c000087 (codigo, numero, codfornecedor, data_lancamento, "
                       "total_nota) values ('N2', '000009', '000002', ?, 50)"),
        {QDateTime(QDate(2025, 2, 1), QTime())});
    sql(QStringLiteral("insert into c000088 (codigo, codnota, codproduto, produto, un_compra, "
                       "qtde, unitario, total) values ('I1', 'N1', '000050', 'PARAFUSO', 'CX', "
                       "3, 10, 30)"));
    // The due dates lie one day before, on and one day after the fixed date, to separate overdue,
    // due today and not yet due. The fourth is paid, with a paid value that differs from its face
    // value.
    const char *payables[] = {
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "valor) values ('000001', 'N1', '000001', 1, '2025-03-13', 100)",
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "valor) values ('000002', 'N1', '000001', 1, '2025-03-14', 200)",
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "valor) values ('000003', 'N1', '000001', 1, '2025-03-15', 300)",
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "data_pagamento, valor, valorpago) values ('000004', 'N1', '000001', 2, '2025-02-10', "
        "'2025-02-11', 400, 410.25)",
        // Another supplier's instalment of the same invoice code is not listed.
        "insert into c000046 (codigo, codnota, codfornecedor, situacao, data_vencimento, "
        "valor) values ('000005', 'N1', '000002', 1, '2025-03-15', 999)",
    };
    for (const char *statement : payables)
        sql(QString::fromLatin1(statement));
    // Purchases on the first day of a month count in it; on the first of the next, there.
    addMovement(QStringLiteral("M1"), QStringLiteral("000050"), 1, 1, QDate(2025, 2, 1),
                QStringLiteral("000001"), 70);
    addMovement(QStringLiteral("M2"), QStringLiteral("000050"), 1, 1, QDate(2025, 3, 1),
                QStringLiteral("000001"), 5);
    // A movement of kind 2 is no purchase: its 900 must stay out of March 2025, which shows only
    // the 5,00 of M2.
    addMovement(QStringLiteral("M3"), QStringLiteral("000050"), 2, 1, QDate(2025, 3, 2),
                QStringLiteral("000001"), 900);
    // One day too early: the twelve months begin on 1 April 2024, so these 900 may not appear in
    // the first column.
    addMovement(QStringLiteral("M4"), QStringLiteral("000050"), 1, 1, QDate(2024, 3, 31),
                QStringLiteral("000001"), 900);

    // The rows went in while the movement page was already open, so the test leaves it and comes
    // back to have them loaded.
    m_window->mostrarPagina(0);
    m_window->mostrarPagina(1);
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal"))->text(), "1.334,50");
    EXPECT_EQ(column(QStringLiteral("gnotas"), 0), QStringList({"000010"}));
    EXPECT_EQ(column(QStringLiteral("gnotas"), 2), QStringList({"1.234,50"}));
    EXPECT_EQ(child<QGroupBox>(QStringLiteral("gprodutos"))->title(),
              "PRODUTOS COMPRADOS [TODAS AS NOTAS]");

    auto *mensal = child<QTableWidget>(QStringLiteral("gmensal"));
    // Twelve columns ending with the current month: column 11 is March 2025 and column 0, eleven
    // months earlier, is April 2024.
    EXPECT_EQ(mensal->horizontalHeaderItem(0)->text(), "04/2024");
    EXPECT_EQ(mensal->horizontalHeaderItem(11)->text(), "03/2025");
    // Column 10 is February 2025, where M1 of the 1st belongs.
    EXPECT_EQ(mensal->item(0, 10)->text(), "70,00");
    EXPECT_EQ(mensal->item(0, 11)->text(), "5,00");
    EXPECT_EQ(mensal->item(0, 0)->text(), "0,00");

    // Takes a row of the invoice grid, not a code. Row 0 is N1, and from here on the items and
    // payables shown are those of that invoice.
    m_window->mostrarNota(0);
    EXPECT_EQ(child<QGroupBox>(QStringLiteral("gprodutos"))->title(),
              "PRODUTOS COMPRADOS [NOTA FISCAL: 000010]");
    EXPECT_EQ(column(QStringLiteral("gitens"), 1), QStringList({"PARAFUSO"}));
    // Overdue, due today, not yet due.
    EXPECT_EQ(column(QStringLiteral("gapagar"), 0), QStringList({"3", "4", "1"}));
    // The three open instalments, 100 + 200 + 300. The 999 of supplier 000002 stays out although
    // it carries the same invoice code.
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal_apagar"))->text(), "600,00");
    // Adds up what was paid, 410.25, and not the face value of 400.
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal_pagas"))->text(), "410,25");

    // Another supplier: its own invoices, the chosen invoice forgotten.
    m_window->proximo();
    EXPECT_EQ(column(QStringLiteral("gnotas"), 0), QStringList({"000009"}));
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal"))->text(), "50,00");
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal_pagas"))->text(), "0,00");
    EXPECT_EQ(child<QGroupBox>(QStringLiteral("gprodutos"))->title(),
              "PRODUTOS COMPRADOS [TODAS AS NOTAS]");
}

// The payables of a note written by the purchase writer (an NF-e import or the purchase entry)
// hang on its number, which they also carry as their invoice: a double click on the note, as
// the clerk does it, lists them.
TEST_F(FornecedorPaginasTest, ADoubleClickedNoteListsThePayablesLinkedByItsNumber)
{
    // Code 000001 and number 000123 differ, so the three payables below, which carry 000123, can
    // be found only by the number.
    sql(QStringLiteral("insert into c000087 (codigo, numero, codfornecedor, data_lancamento, "
                       "total_nota) values ('000001', '000123', '000001', ?, 170)"),
        {QDateTime(QDate(2025, 3, 1), QTime())});
    // Another note whose code is that number: its payable stays with it.
    sql(QStringLiteral("insert into c000087 (codigo, numero, codfornecedor, data_lancamento, "
                       "total_nota) values ('000123', '000200', '000001', ?, 999)"),
        {QDateTime(QDate(2025, 3, 2), QTime())});
    // The first three add up to the note's total: 56.67 + 56.67 + 56.66 = 170. The fourth has the
    // same codnota but names 000200 as its invoice, which ties it to the second note.
    const char *payables[] = {
        "insert into c000046 (codigo, codnota, notafiscal, codfornecedor, situacao, "
        "data_vencimento, valor) values ('000001', '000123', '000123', '000001', 1, "
        "'2025-04-15', 56.67)",
        "insert into c000046 (codigo, codnota, notafiscal, codfornecedor, situacao, "
        "data_vencimento, valor) values ('000002', '000123', '000123', '000001', 1, "
        "'2025-05-15', 56.67)",
        "insert into c000046 (codigo, codnota, notafiscal, codfornecedor, situacao, "
        "data_vencimento, valor) values ('000003', '000123', '000123', '000001', 1, "
        "'2025-06-15', 56.66)",
        "insert into c000046 (codigo, codnota, notafiscal, codfornecedor, situacao, "
        "data_vencimento, valor) values ('000004', '000123', '000200', '000001', 1, "
        "'2025-06-15', 999)",
    };
    for (const char *statement : payables)
        sql(QString::fromLatin1(statement));
    m_window->show();
    // The clicks below aim at positions on the screen, so the window has to be shown and laid out
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    auto *movimento = child<QPushButton>(QStringLiteral("lmovimento"));
    QTest::mouseClick(movimento, Qt::LeftButton, {}, movimento->rect().center());
    auto *notas = child<kd::ui::DataGrid>(QStringLiteral("gnotas"));
    ASSERT_TRUE(notas->isVisible());
    // Fixes the row numbers used below: 0 is note 000123, 1 is note 000200. A different order
    // would send the double clicks to the wrong note.
    ASSERT_EQ(column(QStringLiteral("gnotas"), 0), QStringList({"000123", "000200"}));

    // Sends a single click before the double click, as a mouse does. Both go to the viewport,
    // since that is the widget in which an item view receives its mouse events and whose
    // coordinates visualRect() uses.
    const auto doubleClick = [notas](int row) {
        const QPoint at = notas->visualRect(notas->model()->index(row, 0)).center();
        QTest::mouseClick(notas->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(notas->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(0);
    // The fourth payable also has 000123 as codnota, and would make four rows if that field alone
    // decided.
    EXPECT_EQ(column(QStringLiteral("gapagar"), 1).size(), 3);
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal_apagar"))->text(), "170,00");
    doubleClick(1);
    // The reverse case: this note's code equals the codnota of all four payables, yet only the one
    // naming invoice 000200 belongs to it.
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal_apagar"))->text(), "999,00");
}

TEST_F(FornecedorPaginasTest, PurchaseSuggestionFromSalesAgainstStock)
{
    const QDate inPeriod(2025, 3, 1);
    addProduct(QStringLiteral("000010"), QStringLiteral("ARRUELA"), QStringLiteral("000001"), 4);
    addProduct(QStringLiteral("000011"), QStringLiteral("BUCHA"), QStringLiteral("000001"), 5);
    addProduct(QStringLiteral("000012"), QStringLiteral("CORRENTE"), QStringLiteral("000001"), 2);
    // The same product again, with 000002 as the last argument and its own stock: the suggestion
    // grid shows a row for each, so CORRENTE appears twice.
    addProduct(QStringLiteral("000012"), QStringLiteral("CORRENTE"), QStringLiteral("000001"), 1,
               QStringLiteral("000002"));
    addProduct(QStringLiteral("000013"), QStringLiteral("DOBRADICA"), QStringLiteral("000002"), 0);
    // A product of the supplier with situacao 1, which the suggestion must leave out.
    sql(QStringLiteral("insert into c000025 (codigo, produto, codfornecedor, situacao, "
                       "inverte_preco_qtd) values ('000014', 'ESTOPA INATIVA', '000001', 1, 0)"));
    addMovement(QStringLiteral("V1"), QStringLiteral("000010"), 2, 6, inPeriod);
    // Sold on the fixed date itself, the last day of the period, which still counts: 6 + 4 gives
    // the 10,000 expected for ARRUELA.
    addMovement(QStringLiteral("V2"), QStringLiteral("000010"), 2, 4, QDate(2025, 3, 14));
    addMovement(QStringLiteral("V3"), QStringLiteral("000011"), 2, 3, inPeriod);
    // Before the period, and a purchase: neither is a sale of the period.
    addMovement(QStringLiteral("V4"), QStringLiteral("000011"), 2, 50, QDate(2024, 12, 13));
    addMovement(QStringLiteral("V5"), QStringLiteral("000011"), 1, 50, inPeriod);
    // The balances as the test means them, whatever the movements did to them.
    sql(QStringLiteral("update c000100 set estoque_atual = 4 where codproduto = '000010'"));
    sql(QStringLiteral("update c000100 set estoque_atual = 5 where codproduto = '000011'"));

    m_window->mostrarPagina(2);
    EXPECT_EQ(child<QWidget>(QStringLiteral("edata_inicio"))->property("date").toDate(),
              QDate(2024, 12, 14));
    child<QPushButton>(QStringLiteral("bfiltrar"))->click();
    // From 14 December to 14 March: 17 + 31 + 28 + 14 = 90 days.
    EXPECT_EQ(child<QLabel>(QStringLiteral("ldias"))->text(), "90");
    EXPECT_EQ(column(QStringLiteral("gsugestao"), 2),
              QStringList({"ARRUELA", "BUCHA", "CORRENTE", "CORRENTE"}));
    // Quantities sold in the period. Products without a sale are still listed, with zero.
    EXPECT_EQ(column(QStringLiteral("gsugestao"), 5),
              QStringList({"10,000", "3,000", "0,000", "0,000"}));
    // Sales less stock, never below zero: ARRUELA 10 - 4 = 6, while BUCHA would give 3 - 5 = -2
    // and shows 0.
    EXPECT_EQ(column(QStringLiteral("gsugestao"), 6),
              QStringList({"6,000", "0,000", "0,000", "0,000"}));
    // Red marks the row whose stock does not cover the sales. The other three have nothing to buy
    // and stay as they are.
    EXPECT_TRUE(m_window->sugestaoEmVermelho(0));
    for (int row = 1; row < 4; ++row)
        EXPECT_FALSE(m_window->sugestaoEmVermelho(row)) << row;

    // A change of supplier empties the list until "Filtrar" runs again.
    m_window->proximo();
    EXPECT_EQ(child<kd::ui::DataGrid>(QStringLiteral("gsugestao"))->model()->rowCount(), 0);
    child<QPushButton>(QStringLiteral("bfiltrar"))->click();
    // The only product of supplier 000002; no stock and no sales do not keep it off the list.
    EXPECT_EQ(column(QStringLiteral("gsugestao"), 2), QStringList({"DOBRADICA"}));
}

TEST_F(FornecedorPaginasTest, ProductCodesOfTheSupplierWithTheProductName)
{
    addProduct(QStringLiteral("000010"), QStringLiteral("ARRUELA"), QStringLiteral("000001"), 4);
    // Both suppliers have a code for the same product, so a grid that matched by product alone
    // would show two rows.
    sql(QStringLiteral("insert into fornecedor_codigo (codfornecedor, codproduto, codigo, preco) "
                       "values ('000001', '000010', 'AR-10', 2.5)"));
    sql(QStringLiteral("insert into fornecedor_codigo (codfornecedor, codproduto, codigo, preco) "
                       "values ('000002', '000010', 'B-77', 3)"));
    m_window->mostrarPagina(3);
    EXPECT_EQ(column(QStringLiteral("ggrade"), 0), QStringList({"AR-10"}));
    // The rows inserted above hold no name; it has to be fetched from the product by codproduto.
    EXPECT_EQ(column(QStringLiteral("ggrade"), 2), QStringList({"ARRUELA"}));
    // The page stays open while the supplier changes, so the grid must reload without
    // mostrarPagina() being called again.
    m_window->proximo();
    EXPECT_EQ(column(QStringLiteral("ggrade"), 0), QStringList({"B-77"}));
}

} // namespace
