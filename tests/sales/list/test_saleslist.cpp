// The sales list: its filter, its counters and the cancellation from the list.
#include "listtest.h"

#include "sales/list/tfrmnotas_venda.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using kd::dialogs::Button;
using kd::sales::Tfrmnotas_venda;

namespace kd::testing {
namespace {

// Opens the sales window over six sales inserted straight into c000048, without a closing, and
// checks what it lists, counts and totals. SetUp() leaves the window open with its first filter
// applied; filter() sets the controls and presses the button, while listed() and label() read back
// the rows and the counters. Other tests cancel sales, with and without an opened window, or open
// the item page and the contract. The expected totals are worked out from the six rows, so
// changing a row changes figures in several tests.
class SalesListTest : public ListTest
{
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        struct Row
        {
            const char *code;
            QDateTime data;
            const char *customer;
            const char *seller; // nullptr: a sale without salesman
            int situacao;
            double total;
        };
        const QDate day(2026, 12, 17);
        // The rows stand at the edges of the filter: 000101 falls in the last half minute of the
        // 17th, 000105 on midnight of the 18th, which must stay out, and 000104 is cancelled.
        // 000101 is the latest sale of its day but comes first in the expected lists, so the order
        // is not by time.
        const Row rows[] = {
            {"000101", QDateTime(day, QTime(23, 59, 30)), "000001", "000005", 1, 10.0},
            {"000102", QDateTime(day, QTime(10, 0)), "000001", nullptr, 1, 20.0},
            {"000103", QDateTime(day, QTime(11, 0)), "000404", "000005", 1, 5.0}, // customer gone
            {"000104", QDateTime(day, QTime(12, 0)), "000001", "000005", 2, 7.0},
            {"000123", QDateTime(day, QTime(13, 0)), "000001", "000005", 1, 3.0},
            {"000105", QDateTime(day.addDays(1), QTime(0, 0)), "000001", "000005", 1, 100.0},
        };
        // A missing seller is bound as null, not as empty text, to get a true sale without
        // salesman. The total also fills the subtotal and the cash payment, so each sale counts as
        // paid in cash.
        for (const Row &r : rows)
            sql(QStringLiteral("insert into c000048 (CODIGO, DATA, HORA, CODCLIENTE, CODVENDEDOR, "
                               "CODCAIXA, SITUACAO, SUBTOTAL, TOTAL, MEIO_DINHEIRO, RETIRADO) "
                               "values (?, ?, ?, ?, ?, '000001', ?, ?, ?, ?, 'O MESMO')"),
                {QString::fromLatin1(r.code), r.data, r.data, QString::fromLatin1(r.customer),
                 r.seller ? QVariant(QString::fromLatin1(r.seller)) : QVariant(), r.situacao,
                 r.total, r.total, r.total});
        m_window = std::make_unique<Tfrmnotas_venda>(listServices());
        m_window->abrir();
    }

    QString label(const char *name) const
    {
        return m_window->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    QStringList listed() const
    {
        QStringList codes;
        db::Dataset &ds = m_window->qrvenda();
        for (int i = 0; i < ds.recordCount(); ++i)
            codes << ds.rowValue(i, ds.fieldIndex(QStringLiteral("CODIGO"))).toString();
        return codes;
    }
    // Sets all three controls each time, so nothing from an earlier filter remains; leaving out
    // the customer empties its box. State 0 lists all sales, 1 the active and 2 the cancelled
    // ones.
    void filter(const QString &number, int state, const QString &customer = {})
    {
        m_window->findChild<QLineEdit *>(QStringLiteral("ENUMERO"))->setText(number);
        m_window->findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(state);
        m_window->findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(customer);
        m_window->BFILTROClick();
    }

    std::unique_ptr<Tfrmnotas_venda> m_window;
};

TEST_F(SalesListTest, TheOpeningListsTheActiveSalesOfTheGeneralCashsWholeDay)
{
    EXPECT_EQ(m_window->findChild<QDateEdit *>(QStringLiteral("DateEdit1"))->date(),
              QDate(2026, 12, 17));
    // The last half minute of the day, the sale without salesman and the one whose customer
    // was deleted are all listed.
    EXPECT_EQ(listed(), (QStringList{"000101", "000102", "000103", "000123"}));
    EXPECT_EQ(label("lqtde"), QStringLiteral("4"));
    // 10 + 20 + 5 + 3 = 38; the cancelled 7 and the next day's 100 are left out.
    EXPECT_EQ(label("ltotal"), QStringLiteral("38,00"));
    EXPECT_EQ(m_window->qrvenda().field(QStringLiteral("NOME")).asString(),
              QStringLiteral("JOSE DA SILVA"));
}

TEST_F(SalesListTest, NumberCustomerAndStateNarrowTheList)
{
    // An empty number and 000000 both mean no number filter, and 123 is filled up to 000123. State
    // 0 adds the cancelled sale: 38 + 7 = 45. The customer is matched by the code at the start of
    // the text, so the last case leaves out 000103 and gives 10 + 20 + 7 + 3 = 40.
    const struct
    {
        const char *number;
        int state;
        const char *customer;
        QStringList codes;
        const char *count, *total;
    } cases[] = {
        {"000000", 1, "", {"000101", "000102", "000103", "000123"}, "4", "38,00"},
        {"", 0, "", {"000101", "000102", "000103", "000104", "000123"}, "5", "45,00"},
        {"123", 1, "", {"000123"}, "1", "3,00"},
        {"000000", 2, "", {"000104"}, "1", "7,00"},
        {"000000", 1, "000404", {"000103"}, "1", "5,00"},
        {"000000",
         0,
         "000001 JOSE DA SILVA",
         {"000101", "000102", "000104", "000123"},
         "4",
         "40,00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.number) + " / " + std::to_string(c.state) + " / " + c.customer);
        filter(QString::fromLatin1(c.number), c.state, QString::fromLatin1(c.customer));
        EXPECT_EQ(listed(), c.codes);
        EXPECT_EQ(label("lqtde"), QString::fromLatin1(c.count));
        EXPECT_EQ(label("ltotal"), QString::fromLatin1(c.total));
    }
    filter(QStringLiteral("123"), 1);
    EXPECT_EQ(m_window->findChild<QLineEdit *>(QStringLiteral("ENUMERO"))->text(),
              QStringLiteral("000123"));
}

TEST_F(SalesListTest, CtrlTReloadsTheLastFilterNotTheControls)
{
    filter(QStringLiteral("000000"), 2);
    // Changed without pressing the filter button. If T1Click() read the controls, state 0 would
    // list five sales instead of the one cancelled sale.
    m_window->findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(0);
    m_window->T1Click();
    EXPECT_EQ(listed(), QStringList{"000104"});
}

TEST_F(SalesListTest, ASaleWithoutSalesmanIsCancelledFromTheListAndTheCountersFollow)
{
    ASSERT_TRUE(m_window->selectSale(QStringLiteral("000102")));
    m_window->bcancelarClick();
    EXPECT_EQ(
        value(QStringLiteral("select SITUACAO from c000048 where CODIGO = '000102'")).toInt(), 2);
    // One sale of 20 leaves the 4 sales and 38 of the opening, so 3 and 18 remain.
    EXPECT_EQ(label("lqtde"), QStringLiteral("3"));
    EXPECT_EQ(label("ltotal"), QStringLiteral("18,00"));
    // Reloaded at once: the list of active sales no longer holds it.
    EXPECT_FALSE(listed().contains(QStringLiteral("000102")));
    EXPECT_EQ(counterRows(), "3|0|20|-20|000001|2026-12-17|1.01");
}

TEST_F(SalesListTest, ShiftF8CountsTheSpecialDocumentsAndLeavesTheRows)
{
    sql(QStringLiteral(
        "update c000048 set NUMERO_CUPOM_FISCAL = '900123' where CODIGO = '000101'"));
    m_window->E1Click();
    // Only 000101 was given a document number, so the counters show that one sale and its 10.
    // After this call the labels and the rows describe different sets of sales.
    EXPECT_EQ(label("lqtde"), QStringLiteral("1"));
    EXPECT_EQ(label("ltotal"), QStringLiteral("10,00"));
    EXPECT_EQ(listed(), (QStringList{"000101", "000102", "000103", "000123"}));
}

TEST_F(SalesListTest, AWindowNeverShownCancelsTheSaleTheSharedDatasetStandsOn)
{
    // The invoice cancellation's way in: its invoice is gone, so no question is asked.
    Tfrmnotas_venda hidden(listServices());
    // abrir() is not called on the hidden window, so the sale to cancel comes from the module's
    // shared qrvenda. By DATA the first row is 000102, so finding 000123 cancelled shows that the
    // current row counts, not the first.
    db::Dataset &shared = m_modulo->dataset(QStringLiteral("qrvenda"));
    shared.close();
    shared.setSql(QStringLiteral("select * from c000048 order by DATA, CODIGO"));
    shared.open();
    ASSERT_TRUE(shared.locate(QStringLiteral("CODIGO"), QStringLiteral("000123")));
    m_modulo->cancelou_venda_nf = true;
    // Permission is refused, yet no dialog appears: the flag makes the cancellation pass over the
    // authorisation as well as the questions.
    m_authorised = false;
    hidden.bcancelarClick();
    EXPECT_EQ(
        value(QStringLiteral("select SITUACAO from c000048 where CODIGO = '000123'")).toInt(), 2);
    EXPECT_FALSE(m_modulo->cancelou_venda_nf);
    EXPECT_TRUE(m_script.calls().isEmpty());
}

TEST_F(SalesListTest, ACustomerCodeIsLookedUpOnEnter)
{
    auto *box = m_window->findChild<QLineEdit *>(QStringLiteral("ecliente"));
    box->setText(QStringLiteral("1"));
    m_window->eclienteEnter();
    EXPECT_EQ(box->text(), QStringLiteral("000001 JOSE DA SILVA"));

    box->setText(QStringLiteral("77"));
    m_script.answer(Button::Ok);
    m_window->eclienteEnter();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Cliente não encontrado!"));
}

TEST_F(SalesListTest, TheViewPageShowsTheItemsOfTheSelectedSale)
{
    write(serialAndCellSale());
    // The sale was written after the window was opened, so the list must be loaded again before
    // selectSale() can find it.
    m_window->BFILTROClick();
    ASSERT_TRUE(m_window->selectSale(QStringLiteral("000777")));
    m_window->showViewPage();
    EXPECT_EQ(label("lqtde_cupom"), QStringLiteral("2"));
    EXPECT_EQ(label("vtotal"), QStringLiteral("100,00"));
    EXPECT_EQ(label("meio_dinheiro"), QStringLiteral("30,00"));
    EXPECT_EQ(label("meio_cartaocred"), QStringLiteral("70,00"));
    EXPECT_EQ(m_window->qrproduto_mov().field(QStringLiteral("PRODUTO")).asString(),
              QStringLiteral("CELULAR X"));
}

TEST_F(SalesListTest, PictureOfTheList)
{
    // Makes pictures for a person to look at; without the environment variable the test is
    // skipped, so a normal run writes no files.
    const QByteArray folder = qgetenv("KARDOMIR_SCREENS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENS names the folder for the picture";
    m_window->show();
    QTest::qWait(50);
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(m_window->grab().save(QString::fromLocal8Bit(folder) + "/tfrmnotas_venda.png"));
    m_window->showViewPage();
    QTest::qWait(20);
    EXPECT_TRUE(
        m_window->grab().save(QString::fromLocal8Bit(folder) + "/tfrmnotas_venda_itens.png"));
}

TEST_F(SalesListTest, TheContractOpensOnTheSelectedSale)
{
    // This test needs a window of its own, because the services are handed over in the constructor
    // and the one from SetUp() already has the normal ones.
    sales::SalesListServices services = listServices();
    QString opened;
    // Stands in for running the modal dialog, which would wait for a user; it keeps the title and
    // answers as if the dialog had been closed.
    services.runDialog = [&opened](QDialog &d) {
        opened = d.windowTitle();
        return int(QDialog::Rejected);
    };
    Tfrmnotas_venda w(services);
    w.abrir();
    ASSERT_TRUE(w.selectSale(QStringLiteral("000102")));
    w.bcontratoClick();
    EXPECT_EQ(opened, QStringLiteral("Contrato de Compra e Venda com reserva de domínio"));
}

} // namespace
} // namespace kd::testing
