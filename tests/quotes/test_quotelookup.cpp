// The quote search in both modes (the counter sale's F6 through it), the front-end quotes kept
// current by their timer, and the customer's purchase history.
#include "quotetest.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/modalrunner.h"
#include "quotes/tfrmhistorico.h"
#include "quotes/tfrmorcamento_abrir.h"
#include "quotes/tfrmorcamento_localizar.h"
#include "sales/counter/counterservices.h"
#include "sales/counter/quoteimport.h"
#include "sales/counter/salesession.h"
#include "sales/counter/saleworktable.h"
#include "support/windowdriver.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using quotes::TfrmOrcamento_localizar;

// Two quotes are enough to tell a filtered list from a full one. The second has an item line of 2
// x 10 = 20, which the import test later finds in the sale.
class QuoteLookupTest : public QuoteTest
{
protected:
    void SetUp() override
    {
        QuoteTest::SetUp();
        quote(QStringLiteral("000044"), 10).insert();
        quote(QStringLiteral("000045"), 20)
            .item(QStringLiteral("000124"), QStringLiteral("PORCA"), 2, 10)
            .insert();
    }
};

TEST_F(QuoteLookupTest, ANumberIsSearchedZeroFilledAndChosenWithEnter)
{
    TfrmOrcamento_localizar w(*m_modulo);
    w.show();
    EXPECT_EQ(w.listed().size(), 2);
    WindowDriver d(w, &m_script);
    d.type(QStringLiteral("enumero"), QStringLiteral("45"));
    w.localizar();
    // The search writes the filled number back into the field, so 45 is shown as 000045 and
    // matches the stored key in full.
    EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("enumero"))->text(), "000045");
    ASSERT_EQ(w.listed().size(), 1);
    EXPECT_EQ(w.listed().at(0).cliente, "MARIA SOUZA");
    w.choose(0);
    // The choice is handed over through the shared module, not through a return value of the
    // window.
    EXPECT_EQ(m_modulo->cod_orcamento, "000045");

    d.type(QStringLiteral("enumero"), QStringLiteral("99"));
    d.answer(dialogs::Button::Ok);
    w.localizar();
    EXPECT_EQ(m_script.calls().last().text,
              QString::fromUtf8("Não foi encontrado nenhum registro!"));
    // Closing without a choice must empty the code. Otherwise the 000045 chosen earlier would
    // still be there and the caller would take it for a new choice.
    w.reject();
    EXPECT_TRUE(m_modulo->cod_orcamento.isEmpty());
}

// A long history: the first quotes show at once and the others follow while the window is
// idle, in order and each once; a search made meanwhile is not overwritten by them.
TEST_F(QuoteLookupTest, EveryQuoteFollowsTheFirstPageAndASearchIsKept)
{
    {
        // One transaction holds all the inserts, so they become visible together at the commit.
        // The block ends the transaction and the prepared query before a window is opened.
        db::Transaction work(db());
        QSqlQuery insert = db::prepare(
            db(), QStringLiteral("insert into c000056 (CODIGO, DATA, CODCLIENTE, TOTAL, GERA_NF) "
                                 "values (?, '2023-01-10', '000007', 5, 0)"));
        // Gives 2150 quotes, 001000 to 003149. The codes are zero-filled to six digits, so sorting
        // them as text is the same as sorting by number.
        for (int n = 1000; n < 3150; ++n)
            db::bindAndExec(insert, {QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'))});
        work.commit();
    }
    // The 2150 quotes inserted here plus the two from SetUp.
    const int all = 2150 + 2;
    // Reads the visible table, so that it is compared with listed() and the two cannot drift apart
    // unnoticed.
    auto rowsShown = [](TfrmOrcamento_localizar &w) {
        return w.findChild<QTableWidget *>()->rowCount();
    };
    {
        TfrmOrcamento_localizar w(*m_modulo);
        w.show();
        // Right after show only the first part may be there. If the whole history were read at
        // once, this check would fail.
        EXPECT_LT(w.listed().size(), all);
        EXPECT_EQ(w.listed().first().codigo, "000044");
        // Each turn lets the idle loading go on. The limit of 20 turns makes stalled loading fail
        // at the check below instead of hanging the test.
        for (int turn = 0; turn < 20 && w.listed().size() < all; ++turn)
            QCoreApplication::processEvents();
        ASSERT_EQ(w.listed().size(), all);
        EXPECT_EQ(rowsShown(w), all);
        QStringList codes;
        for (const quotes::QuoteListRow &r : w.listed())
            codes << r.codigo;
        QStringList sorted = codes;
        sorted.sort();
        EXPECT_EQ(codes, sorted);
        // removeDuplicates returns how many entries it took out, so 0 means that no quote was
        // listed twice where two pages meet.
        EXPECT_EQ(codes.removeDuplicates(), 0);
        EXPECT_EQ(w.findChild<QTableWidget *>()->item(all - 1, 0)->text(), "003149");
    }
    // A new window, searched before its idle loading has had a turn.
    TfrmOrcamento_localizar w(*m_modulo);
    w.show();
    WindowDriver d(w, &m_script);
    d.type(QStringLiteral("enumero"), QStringLiteral("45"));
    w.localizar();
    // Gives any pending page the chance to arrive. The result must still be the one quote found,
    // in the list and in the table.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(w.listed().size(), 1);
    EXPECT_EQ(rowsShown(w), 1);
}

TEST_F(QuoteLookupTest, ImportModeListsTheCustomersOpenQuotesOnly)
{
    // Marks both quotes as no longer open, so the import list has to come out empty although the
    // customer matches.
    sql(QStringLiteral("update c000056 set GERA_NF = 1"));
    TfrmOrcamento_localizar w(*m_modulo);
    // The import mode and the customer are passed as properties and must be set before show, since
    // the list is read then. The answer is queued beforehand for the same reason: the message
    // already appears during show.
    w.setProperty("Tag", 100);
    w.setProperty("codcliente", QStringLiteral("000007"));
    m_script.answer(dialogs::Button::Ok);
    w.show();
    EXPECT_TRUE(w.listed().isEmpty());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text,
              QString::fromUtf8("Não foi encontrado nenhum registro!"));
}

TEST_F(QuoteLookupTest, TheCounterSalesImportPicksThroughTheSearch)
{
    // The import opens the search by its class name through this registry, so the sale can be
    // tested with the real window.
    m_forms.add(QStringLiteral("TfrmOrcamento_localizar"), [this](QWidget *owner) -> QDialog * {
        return new TfrmOrcamento_localizar(*m_modulo, owner);
    });
    sales::CounterServices services(*m_modulo);
    services.forms = &m_forms;
    sales::SaleSession session;
    session.terminal = QStringLiteral("0001");
    session.header.clienteCodigo = QStringLiteral("000007");
    session.header.vendaCodigo = QStringLiteral("000777");
    session.header.vendaData = kQuoteDate;
    sales::SaleWorkTable table(db(), session.terminal);
    // The work table is opened for the sale before the import, which adds its lines to it.
    table.openSale();
    ui::ModalRunner runner;
    // Must be set up before run, because the search is modal and run does not return until a quote
    // is chosen.
    runner.whenShown<TfrmOrcamento_localizar>([](TfrmOrcamento_localizar &w) {
        // A failed ASSERT leaves only this lambda, not the whole test.
        ASSERT_EQ(w.listed().size(), 2);
        w.choose(1);
    });
    sales::QuoteImport(services, session, table).run(nullptr);
    // Shows that the search really opened, so the code checked next comes from the choice made in
    // it.
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(m_modulo->cod_orcamento, "000045");
    db::Dataset &items = m_modulo->dataset(QStringLiteral("qrorcamento_produto"));
    // The chosen quote's items are loaded into the module's dataset, and the one line there also
    // ends up in the sale's work table.
    EXPECT_EQ(items.recordCount(), 1);
    const auto lines = table.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0).codproduto, "000124");
}

TEST_F(QuoteLookupTest, AFrontEndQuoteAppearsAtTheNextTickUntilPrinting)
{
    // Writes a quote of kind 9, the kind that this window lists.
    auto frontEnd = [this](const QString &code) {
        Row(QStringLiteral("C000074"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("DATA"), kQuoteDate.startOfDay())
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
            .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000003"))
            .set(QStringLiteral("TOTAL"), 30)
            .set(QStringLiteral("TIPO"), 9)
            .insert(db());
    };
    frontEnd(QStringLiteral("000081"));
    // A row of kind 1 in the same table, which must stay out of the list.
    Row(QStringLiteral("C000074"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000082"))
        .set(QStringLiteral("DATA"), kQuoteDate.startOfDay())
        .set(QStringLiteral("TIPO"), 1)
        .insert(db());
    sql(QStringLiteral("insert into c000075 (CODIGO, CODNOTA, CODPRODUTO, QTDE, UNITARIO, TOTAL) "
                       "values ('000501', '000081', '000123', 3, 10, 30)"));
    quotes::TfrmOrcamento_Abrir w(*m_modulo);
    w.show();
    ASSERT_EQ(w.listed().size(), 1);
    // The row stores only the seller's code 000003, and the list shows the name that belongs to
    // it.
    EXPECT_EQ(w.listed().at(0).funci, "ANA VENDAS");
    EXPECT_TRUE(w.timer().isActive());
    EXPECT_EQ(w.timer().interval(), 10000);

    frontEnd(QStringLiteral("000083")); // committed by the front end meanwhile
    // Fires the timer's signal by hand instead of waiting the ten seconds. The direct connection
    // makes the reading finish before the next line.
    QMetaObject::invokeMethod(&w.timer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(w.listed().size(), 2);

    // Printing stops the timer, so the list no longer changes underneath, and loads the items of
    // the quote being printed. Its one line names the product behind code 000123.
    w.imprimir();
    EXPECT_FALSE(w.timer().isActive());
    ASSERT_EQ(w.items().size(), 1);
    EXPECT_EQ(w.items().at(0).produto, "PARAFUSO");
}

// The front end's database out of reach: the clerk is told at the first tick that cannot read
// the list, not at every tick, and the list comes back once it can be read again.
TEST_F(QuoteLookupTest, AFrontEndListThatCannotBeReadIsToldOnceUntilItIsReadAgain)
{
    Row(QStringLiteral("C000074"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000081"))
        .set(QStringLiteral("DATA"), kQuoteDate.startOfDay())
        .set(QStringLiteral("TIPO"), 9)
        .insert(db());
    quotes::TfrmOrcamento_Abrir w(*m_modulo);
    w.show();
    ASSERT_EQ(w.listed().size(), 1);
    // Runs one timer turn synchronously, so the checks can follow at once.
    const auto tick = [&w] {
        QMetaObject::invokeMethod(&w.timer(), "timeout", Qt::DirectConnection);
    };
    // Messages are counted from here, so any shown earlier does not disturb the comparison.
    const int before = int(m_script.calls().size());
    m_modulo->econexao2.close();
    // One answer for two ticks, because the second failure in a row must open no message.
    m_script.answer(dialogs::Button::Ok);
    tick();
    tick();
    ASSERT_EQ(m_script.calls().size(), before + 1);
    EXPECT_EQ(m_script.calls().last().title, "Erro");
    // A failed reading keeps the rows read last instead of emptying the list.
    EXPECT_EQ(w.listed().size(), 1);

    m_modulo->econexao2.open();
    // A successful reading also resets the notice, so the next failure is told again and the count
    // rises to two.
    tick();
    EXPECT_EQ(w.listed().size(), 1);
    m_modulo->econexao2.close();
    m_script.answer(dialogs::Button::Ok);
    tick();
    EXPECT_EQ(m_script.calls().size(), before + 2);
    m_modulo->econexao2.open();
}

TEST_F(QuoteLookupTest, TheHistoryTotalCountsEveryValidSaleButNoCancelledOne)
{
    // Twelve sales of 10 on successive days. The last has SITUACAO 2, the cancelled state, so the
    // total is 11 x 10 = 110.
    for (int i = 1; i <= 12; ++i) {
        sale(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("000007"), 10)
            .set(QStringLiteral("DATA"), kQuoteDate.addDays(i).startOfDay())
            .set(QStringLiteral("HORA"), QTime(10, 0))
            .set(QStringLiteral("SITUACAO"), i == 12 ? 2 : 1)
            .insert(db());
    }
    // An item of sale 000012, the one listed first, so the window shows it without any selection
    // by the test.
    movement(QStringLiteral("000900"), QStringLiteral("000123"), 2, 1)
        .set(QStringLiteral("CODNOTA"), QStringLiteral("000012"))
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
        .insert(db());
    // The window takes the customer from these module fields, so they are set before it is
    // created.
    m_modulo->cod_cli_orc = QStringLiteral("000007");
    m_modulo->orc_cliente = QStringLiteral("MARIA SOUZA");
    quotes::TfrmHistorico w(*m_modulo);
    w.show();
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Histórico de Vendas | Cliente : MARIA SOUZA"));
    EXPECT_EQ(w.totalText(), "110,00");
    // The list stops at the ten newest sales and still includes the cancelled one at the top. The
    // total is therefore not the sum of the rows shown.
    ASSERT_EQ(w.sales().size(), 10);
    EXPECT_EQ(w.sales().at(0).codigo, "000012");
    ASSERT_EQ(w.items().size(), 1);
    EXPECT_EQ(w.items().at(0).produto, "PARAFUSO");
}

} // namespace
} // namespace kd::testing
