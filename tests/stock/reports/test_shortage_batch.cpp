// The shortage report and the batch query: what they list, that "Del" only touches the list,
// that their reads leave a unit of work open on the main connection alone, and the golden
// export of the shortage list.
#include "stock/reports/tfrmconsultalote.h"
#include "stock/reports/tfrmproduto_falta.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "stockreportfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace kd::testing {
namespace {

using namespace stock::reports;

// Fixture for the shortage and batch windows. The report services are built on the base fixture's
// m_modulo, so they may exist only between the base SetUp and the base TearDown.
class ShortageTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since db() and the services below both dereference m_modulo.
        WorkstationTest::SetUp();
        stockRegisters(db());
        m_reports = std::make_unique<StockReportServices>(*m_modulo);
    }
    void TearDown() override
    {
        // The services were built on *m_modulo and are released before the base takes its own
        // state down.
        m_reports.reset();
        WorkstationTest::TearDown();
    }
    db::Connection &db() { return m_modulo->Conexao; }
    static QDateTime at(int day, int hour = 10)
    {
        // The fixed month matches the range that window() sets, so day 1 to 31 lies inside the
        // period and no result depends on today's date.
        return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
    }
    // Gives a new window set to 1 to 31 March 2026. It lists nothing yet: the caller picks a stock
    // filter if it wants one and calls filtrar(). The window is built on m_reports, so it has to
    // be gone before TearDown.
    std::unique_ptr<Tfrmproduto_falta> window()
    {
        auto w = std::make_unique<Tfrmproduto_falta>(*m_modulo, *m_reports);
        w->DateEdit1()->setDate(QDate(2026, 3, 1));
        w->DateEdit2()->setDate(QDate(2026, 3, 31));
        return w;
    }
    // Flattens each line to "code sold stock order" so that a whole list compares in one go. A
    // product with 5 sold, 4 in stock and 6 to order reads "000040 5 4 6".
    static QStringList lines(const Tfrmproduto_falta &w)
    {
        QStringList out;
        for (const Tfrmproduto_falta::Line &l : w.lines())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(l.codigo)
                       .arg(l.qtde)
                       .arg(l.estoqueAtual)
                       .arg(l.peso.toDouble());
        return out;
    }

    std::unique_ptr<StockReportServices> m_reports;
};

// The list starts from the period's sales, and the order quantity is the minimum less the stock,
// not below zero. 000040 sold 3 + 2 = 5 and has 4 against a minimum of 10, so 6 are to be ordered.
// 000041 has 12, above its minimum, and gets 0.
TEST_F(ShortageTest, ListsTheSoldProductsWithWhatToOrder)
{
    stockProduct(db(), "000040", "ARROZ", 0, [](Row &r) { r.set("ESTOQUEMINIMO", 10.0); });
    stockProduct(db(), "000041", "FEIJAO", 0, [](Row &r) { r.set("ESTOQUEMINIMO", 10.0); });
    stockProduct(db(), "000042", "PARADO", 0, [](Row &r) { r.set("ESTOQUEMINIMO", 10.0); });
    stockProduct(db(), "000043", "MEIO", 0);
    stockMove(db(), "0000000001", "000040", 2, 3, -3, at(5));
    // 23:00 on the last day still belongs to the period. A bound at the midnight that opens 31
    // March would give 3 sold instead of 5.
    stockMove(db(), "0000000002", "000040", 9, 2, -2, at(31, 23));
    stockMove(db(), "0000000003", "000040", 1, 50, 50, at(6)); // a purchase is no sale
    stockMove(db(), "0000000004", "000041", 2, 1, -1, at(7));
    // The first instant after the period. 000042 has no other sale, so it stays off the list
    // although its stock is 0 and its minimum 10.
    stockMove(db(), "0000000005", "000042", 2, 1, -1, QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    stockMove(db(), "0000000006", "000043", 2, 1, -1, at(8));
    // Balances are set after the moves, because a move shifts the balance too: in the deletion
    // test below a stock of 4 becomes 1 after a sale of 3.
    setBalance(db(), QStringLiteral("000040"), 4);
    setBalance(db(), QStringLiteral("000041"), 12);
    setBalance(db(), QStringLiteral("000042"), 0);
    setBalance(db(), QStringLiteral("000043"), 0.5);

    auto w = window();
    w->filtrar();
    EXPECT_EQ(lines(*w), (QStringList{"000040 5 4 6", "000041 1 12 0", "000043 1 0.5 0"}));
    EXPECT_EQ(w->grid()->rowCount(), 3);
    // The grid prints quantities with a decimal comma and three places, so this is six units, not
    // six thousand.
    EXPECT_EQ(w->grid()->item(0, 7)->text(), QStringLiteral("6,000"));
    w->combo_estoque()->setCurrentText(QStringLiteral("SEM ESTOQUE"));
    w->filtrar();
    // Half a unit still counts as out of stock, while 4 and 12 do not.
    EXPECT_EQ(lines(*w), QStringList{"000043 1 0.5 0"});
    // At or under its minimum; a product without a minimum is not.
    w->combo_estoque()->setCurrentText(QString::fromUtf8("MÍNIMO"));
    w->filtrar();
    // 4 is under the minimum of 10 and stays, 12 is over it and goes. 000043 has just 0.5 but no
    // minimum to fall under.
    EXPECT_EQ(lines(*w), QStringList{"000040 5 4 6"});
}

// Both products start at 4 and sell 3, which leaves 1 in stock. The test takes the first line off
// while a foreign transaction is open, then checks that neither the tables nor that transaction
// were touched.
TEST_F(ShortageTest, DeleteTakesTheLineOffTheListOnlyAndTheOpenWorkSurvives)
{
    stockProduct(db(), "000040", "ARROZ", 4);
    stockProduct(db(), "000041", "FEIJAO", 4);
    stockMove(db(), "0000000001", "000040", 2, 3, -3, at(5));
    stockMove(db(), "0000000002", "000041", 2, 3, -3, at(5));
    const int before = value(QStringLiteral("SELECT COUNT(*) FROM c000032")).toInt();

    // A unit of work of someone else open on the main connection.
    db().begin();
    // The new name is not committed yet. Finding it later in the window's log line shows that the
    // window reads on the main connection, inside this same unit of work.
    db::exec(db(), QStringLiteral("UPDATE c000025 SET PRODUTO = 'ARROZ 5KG' WHERE CODIGO = ?"),
             {QStringLiteral("000040")});
    {
        // The inner scope closes and destroys the window before the transaction is checked, so a
        // commit or rollback on closing would be noticed as well.
        auto w = window();
        w->filtrar();
        ASSERT_EQ(w->lines().size(), 2);
        // excluir() works on the grid's current row. Row 0 is 000040, so 000041 is the line that
        // must remain.
        w->grid()->setCurrentCell(0, 0);
        w->excluir();
        EXPECT_EQ(lines(*w), QStringList{"000041 3 1 0"});
        // The log carries the uncommitted name, not the "ARROZ" that was stored before begin().
        EXPECT_EQ(m_reports->log, QStringList{"3:Ecluiu Produto/Faltas - ARROZ 5KG"});
        w->close();
    }
    ASSERT_TRUE(db().inTransaction());
    db().commit();
    EXPECT_EQ(
        value(QStringLiteral("SELECT PRODUTO FROM c000025 WHERE CODIGO = '000040'")).toString(),
        QStringLiteral("ARROZ 5KG"));
    // The movement count is the one taken before the deletion, and both product rows are still
    // there: the line left the list, not the database.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM c000032")).toInt(), before);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM c000025")).toInt(), 2);
}

// Prints one shortage line through the normal print path and compares the exported workbook with
// the stored one. With a balance of 4 and a minimum of 10 the line again orders 6, beside a
// fractional sale of 1250.5.
TEST_F(ShortageTest, GoldenExportOfTheShortageList)
{
    const QString folder = stockArtifactFolder();
    stockProduct(db(), "000040", "ARROZ", 0, [](Row &r) {
        r.set("ESTOQUEMINIMO", 10.0).set("CODMARCA", QStringLiteral("000003"));
    });
    stockMove(db(), "0000000001", "000040", 2, 1250.5, -1250.5, at(5));
    setBalance(db(), QStringLiteral("000040"), 4);
    auto w = window();
    w->filtrar();
    // An empty runner stands in for the preview, so imprimir() returns without waiting for a user
    // and leaves the report ready to export.
    w->setPreviewRunner([](report::Report &) {});
    // The date variable is pinned, otherwise a printed date would change with the day of the run
    // and the golden file would stop matching.
    w->report().setVariable(QStringLiteral("Date"), QDate(2026, 3, 31));
    ASSERT_TRUE(w->imprimir());
    const QString path = folder + QStringLiteral("/faltas.xlsx");
    ASSERT_TRUE(w->report().exportSpreadsheet(path)) << w->report().errorString().toStdString();
    expectWorkbookGolden(path, QStringLiteral("faltas"));
}

TEST_F(ShortageTest, BatchQueryListsWhoBoughtTheBatch)
{
    // Three customers are registered. The loop below also sells to 000009, which has no row here,
    // to show what happens to an unknown code.
    for (const auto &[code, name] :
         {std::pair{"000001", "ANA"}, std::pair{"000002", "BRUNO"}, std::pair{"000003", "CARLA"}})
        Row(QStringLiteral("C000007"))
            .set("CODIGO", QString::fromLatin1(code))
            .set("NOME", QString::fromLatin1(name))
            .insert(db());
    stockProduct(db(), "000040", "QUEIJO", 0);
    // Movement codes count from 1, their moments from day 0.
    int n = 0;
    for (const char *customer : {"000001", "000002", "000003", "000009"}) {
        const int day = n++;
        // Codes are padded to ten digits, so 1 becomes "0000000001". The temporary byte array
        // behind constData() lives until the whole call has ended, which keeps the pointer valid
        // for stockMove().
        stockMove(db(), QString::number(n).rightJustified(10, '0').toLatin1().constData(),
                  "000040", 2, 1, -1, at(day), [customer](Row &r) {
                      r.set("CODCLIENTE", QString::fromLatin1(customer))
                          .set("LOTE_FABRICACAO", QStringLiteral("L26-01"));
                  });
    }
    // The batch has its own stock row. The 17 shown later comes from here and not from the four
    // sales of 1 each.
    Row(QStringLiteral("C000131"))
        .set("CODIGO", QStringLiteral("000001"))
        .set("CODPRODUTO", QStringLiteral("000040"))
        .set("LOTE", QStringLiteral("L26-01"))
        .set("ESTOQUE", 17.0)
        .insert(db());

    TfrmConsultaLote w(*m_modulo);
    w.elote()->setText(QStringLiteral("L26-01"));
    // The customer code that matches no customer is not shown.
    EXPECT_EQ(w.consultar(), 3);
    EXPECT_EQ(w.lregistros()->text(), QStringLiteral("3"));
    EXPECT_EQ(w.lestoque()->text(), QStringLiteral("17"));
    // Row 2 is the last of the three customers, after ANA and BRUNO.
    EXPECT_EQ(w.grid()->item(2, 1)->text(), QStringLiteral("CARLA"));

    // A typed batch is a value, never SQL.
    m_script.answer(dialogs::Button::Ok);
    // The answer above is queued first because the failed search opens a message. Pasted into the
    // SQL text, this input would close the quote and make the condition true for every row; as a
    // bound value it matches no batch.
    w.elote()->setText(QStringLiteral("X' OR '1'='1"));
    EXPECT_EQ(w.consultar(), 0);
    EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8("Lote não encontrado!"));
    // Both totals go back to 0 instead of keeping the 3 and 17 of the search before.
    EXPECT_EQ(w.lregistros()->text(), QStringLiteral("0"));
    EXPECT_EQ(w.lestoque()->text(), QStringLiteral("0"));
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

// Each Enter is sent to whatever holds the focus at that moment, so every step depends on the one
// before. The fourth Enter lands on the filter button without pressing it.
TEST_F(ShortageTest, EnterMovesFromDateToDateToTheListsAndToFiltrar)
{
    auto w = window();
    w->show();
    // focusWidget() reports a widget only while a window of the application is active, so the
    // window is activated and waited for before the first key.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->DateEdit1()->setFocus();
    for (const char *next : {"DateEdit2", "combo_subgrupo", "combo_estoque", "bfiltrar"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Stops the test before the next line dereferences a missing focus widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(next));
    }
    EXPECT_TRUE(w->lines().isEmpty()) << "Enter on the way filters nothing";
}

} // namespace
} // namespace kd::testing
