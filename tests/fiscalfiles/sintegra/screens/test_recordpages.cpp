/*
 * Checks what the fiscal-book pages show and store: rows, filters, sorting, totals, the TURBO
 * flag, the inventory snapshot and the freight documents. The window tests open the window, go to
 * a sub-page, act through its widgets and then compare the page's dataset and total label. Stored
 * effects are read back by a separate query. Expected totals are sums over the rows of
 * insertBook(). The last test calls SintegraBook directly, without a window.
 */
#include "screensfixture.h"

#include "fiscalfiles/sintegra/screens/sintegrabook.h"
#include "platform/ui/datagrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using namespace kd::fiscalfiles::sintegra::screens;
using kd::dialogs::Button;

namespace {

TEST_F(ScreensTest, TheRegistrosAndCfopPagesFollowGeracaoAndShowThisWorkstationsRows)
{
    openWindow();
    auto *outer = form->findChild<QTabWidget *>();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->tabText(0), "Geração do Arquivo");
    EXPECT_EQ(outer->tabText(1), "Registros");
    EXPECT_EQ(outer->tabText(2), "CFOP");
    EXPECT_EQ(outer->tabText(3), "Configuração");

    showRecords(0);
    // Ordered by note number, without 008's row of 5000: 34 + 1000.50 + 200 = 1234.50.
    EXPECT_EQ(column(pages->qrentrada_check(), "NOTAFISCAL"),
              (QStringList{"000090", "000123", "000124"}));
    EXPECT_EQ(child<QLabel>("rtotal_entrada")->text(), "1.234,50");

    // "Emitidas": the company's own entry notes.
    child<QTabWidget>("PageEntrada")->setCurrentIndex(1);
    // The same dataset now reads the exit table, where the TIPO "E" row 000150 of 40.00 is kept.
    EXPECT_EQ(column(pages->qrentrada_check(), "NOTAFISCAL"), QStringList{"000150"});
    EXPECT_EQ(child<QLabel>("rtotal_entrada")->text(), "40,00");

    showRecords(1);
    EXPECT_EQ(column(pages->qrsaida_check(), "NOTAFISCAL"),
              (QStringList{"000199", "000200", "000201"}));
    // 10 + 300 + 150.25. The TIPO "E" note of 40.00 stays out as long as no filter is set.
    EXPECT_EQ(child<QLabel>("rtotal_saida")->text(), "460,25");

    outer->setCurrentIndex(2);
    // This page takes the exit table with both TIPOs, ordered by CFOP and then by note, so 000150
    // stands beside 000200 under 5102.
    EXPECT_EQ(column(pages->qrcfop(), "CFOP"), (QStringList{"5102", "5102", "5405", "6102"}));
    EXPECT_EQ(column(pages->qrcfop(), "NOTAFISCAL"),
              (QStringList{"000150", "000200", "000201", "000199"}));
}

TEST_F(ScreensTest, FiltersFillTheNoteNumberShowItsRowsAndTotalThem)
{
    openWindow();
    showRecords(0);
    auto *ecfop = child<QLineEdit>("ECFOP");
    child<QComboBox>("rgfiltro_entrada")->setCurrentIndex(1); // "Nota Fiscal"
    QTest::keyClicks(ecfop, "123");
    QTest::keyClick(ecfop, Qt::Key_Return);
    // Return pads the number with zeros to six digits before searching, and leaves it selected so
    // that the next number typed replaces it.
    EXPECT_EQ(ecfop->text(), "000123");
    EXPECT_EQ(ecfop->selectedText(), "000123");
    EXPECT_EQ(column(pages->qrentrada_check(), "CODIGO"), QStringList{"0000000001"});
    EXPECT_EQ(child<QLabel>("rtotal_entrada")->text(), "1.000,50");

    child<QComboBox>("rgfiltro_entrada")->setCurrentIndex(0); // "CFOP"
    ecfop->setText("1102");
    QTest::keyClick(ecfop, Qt::Key_Return);
    EXPECT_EQ(column(pages->qrentrada_check(), "NOTAFISCAL"), (QStringList{"000090", "000123"}));
    // 34 + 1000.50. Note 000124, with CFOP 1403, drops out.
    EXPECT_EQ(child<QLabel>("rtotal_entrada")->text(), "1.034,50");

    ecfop->clear();
    QTest::keyClick(ecfop, Qt::Key_Return);
    // An empty filter brings back the three entries of this workstation.
    EXPECT_EQ(pages->qrentrada_check().recordCount(), 3);

    // On "50 - Saída" a filter also shows the company's TIPO "E" notes.
    showRecords(1);
    auto *ecfop2 = child<QLineEdit>("ECFOP2");
    ecfop2->setText("5102");
    QTest::keyClick(ecfop2, Qt::Key_Return);
    EXPECT_EQ(column(pages->qrsaida_check(), "TIPO"), (QStringList{"E", "S"}));
    // 40 from the "E" note 000150 plus 300 from the "S" note 000200.
    EXPECT_EQ(child<QLabel>("rtotal_saida")->text(), "340,00");
}

TEST_F(ScreensTest, ATitleClickOrdersByItsColumnKeepingTheFilterAndTheTotal)
{
    openWindow();
    showRecords(0);
    auto *ecfop = child<QLineEdit>("ECFOP");
    auto *grid = child<kd::ui::DataGrid>("grid_recebidas");
    // Emitting the header's signal stands for a click on the title. The number is the grid's
    // column index.
    emit grid->horizontalHeader()->sectionClicked(1); // "CFOP"
    EXPECT_EQ(column(pages->qrentrada_check(), "CFOP"), (QStringList{"1102", "1102", "1403"}));

    ecfop->setText("1102");
    QTest::keyClick(ecfop, Qt::Key_Return);
    emit grid->horizontalHeader()->sectionClicked(10); // "VALOR"
    // Ascending by value: 34 for 000090, then 1000.50 for 000123. The 1403 note would reappear
    // here if sorting lost the filter.
    EXPECT_EQ(column(pages->qrentrada_check(), "NOTAFISCAL"), (QStringList{"000090", "000123"}));
    EXPECT_EQ(child<QLabel>("rtotal_entrada")->text(), "1.034,50");
    // The order comes only from the grid's own columns.
    SintegraBook book("007", kFirst, kLast);
    // A sort name that is not one of the grid's columns is dropped and the order falls back to
    // NOTAFISCAL, so the text never ends up in the SQL. An index past the last column gives an
    // empty name.
    const BookSelection s = book.selection(BookGrid::Recebidas, {}, BookFilter::Cfop,
                                           "CFOP; DELETE FROM C000001");
    EXPECT_TRUE(s.sql.endsWith("ORDER BY NOTAFISCAL")) << s.sql.toStdString();
    EXPECT_TRUE(SintegraBook::sortField(BookGrid::Recebidas, 99).isEmpty());
}

TEST_F(ScreensTest, ADoubleClickFlipsTurboAndStoresIt)
{
    openWindow();
    showRecords(1);
    auto *grid = child<kd::ui::DataGrid>("grid_saida");
    // Reads the table rather than the grid, so a flip that was shown but not stored would fail.
    const auto turbo = [this] {
        return value("SELECT TURBO FROM SINTEGRA_SAIDA WHERE CODIGO = '0000000100' AND "
                     "TERMINAL = '007'")
            .toInt();
    };
    // Row 1, because the page orders by note: 000199, 000200, 000201.
    const QRect cell = grid->visualRect(grid->model()->index(1, 0)); // 000200
    // insertBook() leaves TURBO at 1, so the first double click gives 0 and the second brings back
    // 1.
    for (int expected : {0, 1}) {
        // A click first, as a person's double click starts on a row the grid shows.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // Waiting longer than the double-click interval keeps the single click from pairing with
        // the presses that follow. The wait at the end of the loop does the same between rounds.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(turbo(), expected);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    // The other workstation's row of the same note is left alone.
    EXPECT_EQ(value("SELECT TURBO FROM SINTEGRA_SAIDA WHERE TERMINAL = '008'").toInt(), 1);
}

TEST_F(ScreensTest, ShowingTheInventoryOnlyReadsAndItsButtonAsksBeforeTheSnapshot)
{
    kd::testing::Row(QStringLiteral("INVENTARIO"))
        .set("CODPRODUTO", "000001")
        .set("PRODUTO", "PRODUTO 000001")
        .set("DATA", QDate(2024, 12, 31).startOfDay())
        .set("ESTOQUE", 3.0)
        .insert(m_modulo->Conexao);
    // The snapshot shows as a DATA_INVENTARIO on the product rows, so counting the dated ones
    // tells whether it was taken.
    const auto snapshots = [this] {
        return value("SELECT COUNT(*) FROM C000025 WHERE DATA_INVENTARIO IS NOT NULL").toInt();
    };
    openWindow();
    child<QCheckBox>("bregistro74")->setChecked(false);
    showRecords(4);
    // With record 74 unticked the page does not even open its query.
    EXPECT_FALSE(pages->qrinventario().isOpen());
    child<QCheckBox>("bregistro74")->setChecked(true);
    // Page 4 is already current, so the test has to leave it and return for the page to be shown
    // anew with the box ticked.
    showRecords(3);
    showRecords(4);
    EXPECT_EQ(pages->qrinventario().recordCount(), 1);
    EXPECT_EQ(snapshots(), 0);

    // Answers are queued before the click that asks for them. No ends it with nothing written.
    m_script.answer(Button::No);
    child<QPushButton>("bgerar_inventario")->click();
    EXPECT_EQ(snapshots(), 0);

    // Two answers, in the order they are used: Yes to the question, Ok to the closing message.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    child<QPushButton>("bgerar_inventario")->click();
    EXPECT_EQ(snapshots(), 3);
    // The date is that of the inventory row, not the fixed today of 15 January 2025.
    EXPECT_EQ(value("SELECT MIN(DATA_INVENTARIO) FROM C000025").toDate(), QDate(2024, 12, 31));
    EXPECT_EQ(m_script.calls().last().text, "Inventário Gerado Com sucesso!");
}

TEST_F(ScreensTest, FreightPagesShowThePeriodsDocumentsWithTheirPartner)
{
    // Model 08 puts this entry on the freight page. The model 55 purchase adds nothing, so the
    // total stays at 75,50.
    kd::testing::Row(QStringLiteral("C000087"))
        .set("CODIGO", "0000000050")
        .set("NUMERO", "000050")
        .set("NOTA_FISCAL", "7788")
        .set("CODFORNECEDOR", "000001")
        .set("MODELO", "08")
        .set("DATA_LANCAMENTO", QDate(2024, 12, 20).startOfDay())
        .set("TOTAL_NOTA", 75.5)
        .insert(m_modulo->Conexao);
    purchase("0000000051").set("MODELO", "55").insert(m_modulo->Conexao); // not freight
    kd::testing::Row(QStringLiteral("C000068"))
        .set("CODIGO", "000070")
        .set("NUMERO", "000070")
        .set("MODELO", "08")
        .set("DATA", QDate(2024, 12, 21).startOfDay())
        .set("CODDESTINATARIO", "000001")
        .set("FRETE_TOTAL", 12.0)
        .insert(m_modulo->Conexao);
    openWindow();
    showRecords(2);
    EXPECT_EQ(column(pages->qrtransporte_entrada(), "EMITENTE"), QStringList{"FORNECEDOR LTDA"});
    EXPECT_EQ(child<QLabel>("rtotal_transporte")->text(), "75,50");
    showRecords(3);
    EXPECT_EQ(column(pages->qrtransporte_saida(), "DESTINATARIO"), QStringList{"FORNECEDOR LTDA"});
}

TEST(SintegraBookTotals, AreExactAndAFailureGivesNoPartialSum)
{
    // Decimal4 counts in ten-thousandths: 12345000 units are 1234.5000. A negative total is shown
    // in brackets instead of with a minus sign.
    EXPECT_EQ(SintegraBook::formatTotal(kd::text::Decimal4::fromUnits(12345000)), "1.234,50");
    EXPECT_EQ(SintegraBook::formatTotal(-kd::text::Decimal4(10)), "(10,00)");
    kd::testing::TestDatabase db = kd::testing::catalogueDatabase();
    // The query has no amount column to add up, so total() must return no value and fill in the
    // error, not answer with zero.
    kd::db::Dataset ds(db.connection(), "SELECT CODIGO FROM C000004");
    ds.open();
    QString error;
    EXPECT_FALSE(SintegraBook::total(ds, BookGrid::Recebidas, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
