// The sales reports over three shop databases in the branch folder: the loop reports read
// the ticked shops in their order, the others the current shop, and every run ends with the
// connections back on the current shop, also when a shop's database fails.
#include "frame/branchswitch_testfolder.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "registers/companies/tfrmmultiloja_selecao.h"
#include "salesdocs/reports/tfrmlista_venda2.h"
#include "salesreportfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>

namespace kd::testing {
namespace {

using salesdocs::reports::ShopContext;
using salesdocs::reports::Tfrmlista_venda2;

// The position in this list is the shop's number throughout the tests: run() ticks by it, and
// SetUp uses it for the sale and its amount.
const QStringList kCnpjs = {QStringLiteral("11"), QStringLiteral("22"), QStringLiteral("33")};

// Gives the bare name, "11" becoming BASE11.fdb; m_folder.file() turns it into the path.
QString file(const QString &cnpj)
{
    return QStringLiteral("BASE") + cnpj + QStringLiteral(".fdb");
}

QDateTime shopDay(int day)
{
    return QDateTime(QDate(2026, 3, day), QTime(10, 0));
}

// Shop 11 (current): sale 000001 of 10; shop 22: sale 000010 of 50; shop 33: sale 000010 of
// 80; each sale with one item.
class ShopReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the body of the test.
        ASSERT_TRUE(m_folder.isValid());
        const double totals[] = {10, 50, 80};
        // Shops 22 and 33 use the same sale code on purpose: items matched to sales by code alone,
        // across shops, would mix up their amounts.
        const char *sales[] = {"000001", "000010", "000010"};
        for (int i = 0; i < 3; ++i) {
            const QString name = file(kCnpjs[i]);
            m_folder.install(name);
            auto c = m_folder.connect(name);
            Row(QStringLiteral("C000004"))
                .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
                .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA ") + kCnpjs[i])
                .set(QStringLiteral("CNPJ"), kCnpjs[i])
                .set(QStringLiteral("COD_EMP"), 0)
                .set(QStringLiteral("CAMINHO_BANCO"), QString())
                .insert(*c);
            insertRegisters(*c);
            insertSale(*c, {sales[i], shopDay(5 + i), "000001", "000001", totals[i]});
            // The item code is the same in all three shops too. One unit is sold, so the item's
            // amount equals the sale's total.
            insertItem(*c, "000100", sales[i], "000040", shopDay(5 + i), 1, totals[i]);
        }
        // The module starts on shop 11 only after the three databases are installed and filled.
        m_folder.start(m_modulo, file(kCnpjs[0]));
        m_reports = std::make_unique<LookupReportServices>(m_modulo);
        ShopContext shops;
        shops.multiloja = true;
        shops.names = {QStringLiteral("LOJA 11"), QStringLiteral("LOJA 22"),
                       QStringLiteral("LOJA 33")};
        shops.cnpjs = kCnpjs;
        // An index into names and cnpjs, which must be in the same order.
        shops.current = 0;
        shops.folder = m_folder.bd();
        // Keeps what the window wants to remember, so a test can tell a confirmed selection from a
        // cancelled one.
        shops.storeSelection = [this](const QStringList &chosen) { m_stored = chosen; };
        m_window = std::make_unique<Tfrmlista_venda2>(m_modulo, *m_reports, shops);
        m_window->DateEdit1()->setDate(QDate(2026, 3, 1));
        m_window->DateEdit2()->setDate(QDate(2026, 3, 31));
    }
    void TearDown() override
    {
        m_window.reset();
        // The current module is a static pointer; clearing it keeps it from outliving the module
        // that is a member of this fixture.
        frame::Tfrmmodulo::setCurrent(nullptr);
    }

    // Ticks the shops (none: cancel) and runs the report.
    bool run(int entry, const QList<int> &ticked, bool confirm = true)
    {
        m_window->combo_relatorio()->setCurrentIndex(entry);
        m_window->setShopSelectionRunner([&](companies::Tfrmmultiloja_selecao &s) {
            // Removes the ticks the selection may start with, so exactly the listed shops are
            // read.
            s.tickAll(false);
            for (int i : ticked)
                s.setTicked(i, true);
            if (confirm)
                s.gravar();
            else
                s.cancelar();
        });
        m_window->setPreviewRunner([](report::Report &) {});
        return m_window->visualizar();
    }
    QStringList rows(const QString &dataset, const QStringList &columns) const
    {
        const report::RowSet *set = m_window->rows(dataset);
        // A dataset that was not produced and one without rows both give an empty list here.
        return set ? cells(*set, columns) : QStringList();
    }
    // Checks that both connections point at shop 11 again, that no transaction is left open, and
    // that the branch row was read again: a connection could be back while the row still named
    // another shop.
    void expectOnCurrentShop()
    {
        EXPECT_EQ(m_modulo.Conexao.params().database, m_folder.file(file(kCnpjs[0])));
        EXPECT_EQ(m_modulo.econexao2.params().database, m_folder.file(file(kCnpjs[0])));
        EXPECT_FALSE(m_modulo.Conexao.inTransaction());
        EXPECT_EQ(m_modulo.qrFilial->field(QStringLiteral("FILIAL")).asString(),
                  QStringLiteral("LOJA 11"));
    }

    // Declared first and so destroyed last: the folder with the databases outlives the module
    // connected to them.
    BranchTestFolder m_folder;
    dialogs::ScopedDialogScript m_script;
    frame::Tfrmmodulo m_modulo;
    std::unique_ptr<LookupReportServices> m_reports;
    std::unique_ptr<Tfrmlista_venda2> m_window;
    QStringList m_stored;
};

// Runs two loop reports and one that reads a single shop, and after each checks where the
// connections ended.
TEST_F(ShopReportsTest, LoopReportsReadTheTickedShopsInOrderAndComeBack)
{
    ASSERT_TRUE(run(Tfrmlista_venda2::Sintetica, {0, 1, 2}));
    EXPECT_EQ(rows("jv_venda", {"CODIGO", "TOTAL"}),
              (QStringList{"000001 10", "000010 50", "000010 80"}));
    // The selection is handed over as the shops' CNPJs, not as their positions.
    EXPECT_EQ(m_stored, kCnpjs);
    expectOnCurrentShop();

    // Each item carries its own shop's sale.
    ASSERT_TRUE(run(Tfrmlista_venda2::Analitica, {1, 2}));
    // Both sales are called 000010, yet each item shows the subtotal of its own shop, 50 and 80.
    EXPECT_EQ(rows("jv_venda_produto2", {"CODNOTA", "SUBTOTAL", "TOT"}),
              (QStringList{"000010 50 50", "000010 80 80"}));
    expectOnCurrentShop();

    // A report of the current shop only.
    ASSERT_TRUE(run(Tfrmlista_venda2::ResumoProdutos, {0, 1, 2}));
    // Three shops are ticked, but the result is the 10 of shop 11 alone, not the sum of 140.
    EXPECT_EQ(rows("fsres_venda", {"CODPRODUTO", "TOTAL"}), QStringList{"000040 10"});
    expectOnCurrentShop();
}

TEST_F(ShopReportsTest, TheExportOfTwoShopsListsBoth)
{
    const QString artifacts = artifactFolder();
    m_window->combo_relatorio()->setCurrentIndex(Tfrmlista_venda2::Sintetica);
    // Shop 22, in the middle, is left out, so its sale of 50 must not appear in the workbook.
    m_window->setShopSelectionRunner([](companies::Tfrmmultiloja_selecao &s) {
        s.tickAll(false);
        s.setTicked(0, true);
        s.setTicked(2, true);
        s.gravar();
    });
    expectGoldenExport(*m_window, m_script, artifacts, QStringLiteral("relatorio01"));
    expectOnCurrentShop();
}

// Confirming with nothing ticked and cancelling are different: the first gives a loop report no
// shop to read, the second falls back to the current one.
TEST_F(ShopReportsTest, NoShopTickedEmptiesTheLoopReportsAndCancelReadsTheCurrentShop)
{
    ASSERT_TRUE(run(Tfrmlista_venda2::Sintetica, {}));
    EXPECT_EQ(rows("jv_venda", {"CODIGO"}), QStringList());
    ASSERT_TRUE(run(Tfrmlista_venda2::ResumoProdutos, {}));
    EXPECT_EQ(rows("fsres_venda", {"CODPRODUTO"}), QStringList{"000040"});

    // Emptied first, so that the check below would notice a selection stored by a cancelled
    // window.
    m_stored.clear();
    // Shops 22 and 33 are ticked before cancelling, and still only the sale of shop 11 is listed.
    ASSERT_TRUE(run(Tfrmlista_venda2::Sintetica, {1, 2}, false));
    EXPECT_EQ(rows("jv_venda", {"CODIGO", "TOTAL"}), QStringList{"000001 10"});
    EXPECT_TRUE(m_stored.isEmpty());
    expectOnCurrentShop();
}

// The last ticked shop is the broken one, so the run fails after it has already left the current
// shop and read others.
TEST_F(ShopReportsTest, AShopWithoutTheMovementTableStopsTheRunOnTheCurrentShop)
{
    {
        // The block ends the query and gives up this connection handle before the report goes to
        // the same database.
        auto c = m_folder.connect(file(kCnpjs[2]));
        QStringList triggers;
        QSqlQuery q = db::exec(*c,
                               QStringLiteral("select trim(rdb$trigger_name) from rdb$triggers "
                                              "where rdb$relation_name = 'C000032' and "
                                              "coalesce(rdb$system_flag, 0) = 0"));
        // The names are collected before the first drop, so the system table is not changed while
        // it is being read.
        while (q.next())
            triggers << q.value(0).toString();
        for (const QString &t : triggers)
            db::exec(*c, QStringLiteral("drop trigger ") + t);
        db::exec(*c, QStringLiteral("drop table c000032"));
    }
    // Queued before the run, because the error message appears inside visualizar().
    m_script.answer(dialogs::Button::Ok);
    EXPECT_FALSE(run(Tfrmlista_venda2::Analitica, {0, 1, 2}));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_FALSE(m_script.calls()[0].text.isEmpty());
    // The opening of a report is logged only when it succeeds, so a failed run leaves no entry.
    EXPECT_TRUE(m_reports->log.isEmpty());
    expectOnCurrentShop();
}

// Here the ticked shops can be read and only the return fails. The run must then report the
// failure, although it has its rows.
TEST_F(ShopReportsTest, AWayBackToTheCurrentShopThatFailsIsShownInsteadOfTheReport)
{
    // The current shop's database is out of reach once the run has left it.
    const QString current = m_folder.file(file(kCnpjs[0]));
    const QString away = current + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(current, away));
    m_script.answer(dialogs::Button::Ok);
    // The result is kept and the file gets its name back before the checks, so a failed check does
    // not leave the folder without the database.
    const bool shown = run(Tfrmlista_venda2::Sintetica, {1, 2});
    ASSERT_TRUE(QFile::rename(away, current));
    EXPECT_FALSE(shown);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls()[0].text.startsWith(
        QStringLiteral("Banco de dados da loja não encontrado")))
        << m_script.calls()[0].text.toStdString();
    EXPECT_TRUE(m_reports->log.isEmpty());
}

} // namespace
} // namespace kd::testing
