/*
 * Checks the customers' financial window: the overdue list, the state changes made from it, the
 * purchase ranking, the summary and the printed reports. Rows are inserted through the fixture's
 * helpers, the window is told a fixed day, one of its filters is run, and the resulting row sets
 * and fields are compared. Some tests ask CustomerFinancial directly, without a window. m_reports
 * plays the surrounding services: it keeps the rights asked for and the log entries, and it
 * refuses until a test sets authorised. Each selection must be filtered before it can be read or
 * printed.
 */
#include "receivables/documents/tfrmcliente_financeiro.h"
#include "receivables/documents/tfrmlista_cliente_financeiro.h"

#include "receivables/receivablesworkstation.h"
#include "reportpdftext.h"
#include "support/rows.h"
#include "treasury/recordingreportservices.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

using kd::dialogs::Button;
using kd::receivables::CustomerFinancial;
using kd::receivables::CustomerStateAction;
using kd::receivables::FinancialFilter;
using kd::receivables::Tfrmcliente_financeiro;

namespace {

// All days overdue are counted to this Friday; the first letter prints it in words.
const QDate kFinancialToday(2026, 3, 20);

class CustomerFinancialTest : public kd::testing::ReceivablesWorkstation
{
protected:
    void SetUp() override
    {
        ReceivablesWorkstation::SetUp();
        // No grace, 1 % interest a day and a 2 % fine. An instalment of 100 that is 10 days late
        // therefore comes to 100 + 10 + 2 = 112.
        sql(QStringLiteral("UPDATE C000001 SET CONTASRECEBER_CARENCIA = 0, "
                           "CONTASRECEBER_TAXAJUROS = 1, CONTASRECEBER_MULTA = 2"));
        sql(QStringLiteral("INSERT INTO C000005 (CODIGO, REGIAO) VALUES ('000001', 'NORTE')"));
        // ANA and CARLA belong to region 000001 and BRUNO to none, which the region filters rely
        // on.
        person(QStringLiteral("000001"), QStringLiteral("ANA MARIA"), QStringLiteral("000001"));
        person(QStringLiteral("000002"), QStringLiteral("BRUNO COSTA"), {});
        person(QStringLiteral("000003"), QStringLiteral("CARLA DIAS"), QStringLiteral("000001"));
    }

    // An empty region is stored as NULL. The customers start in state 1, the one from which the
    // tests block them.
    void person(const QString &code, const QString &name, const QString &region)
    {
        sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO, CODREGIAO, CIDADE) "
                           "VALUES (?, ?, 1, ?, 'CURITIBA')"),
            {code, name, region.isEmpty() ? QVariant() : QVariant(region)});
    }

    void instalment(const QString &code, const QString &customer, const QDate &due, double value,
                    int situacao = 1)
    {
        // The qualified name is needed because this method hides the helper of the same name. The
        // sale's code is the part before the slash: 000100/01 belongs to sale 000100.
        kd::testing::instalment(code, customer, value)
            .set(QStringLiteral("CODVENDA"), code.left(6))
            .set(QStringLiteral("DATA_EMISSAO"), QDate(2026, 1, 5).startOfDay())
            .due(due)
            .set(QStringLiteral("DOCUMENTO"), code)
            .set(QStringLiteral("TIPO"), QStringLiteral("CARTEIRA"))
            .set(QStringLiteral("SITUACAO"), situacao)
            .insert(m_modulo->Conexao);
    }

    // A negative total stands for a return.
    void sale(const QString &code, const QString &customer, const QDate &day, double total)
    {
        kd::testing::sale(code, customer, total)
            .without(QStringLiteral("SUBTOTAL"))
            .set(QStringLiteral("DATA"), day.startOfDay())
            .set(QStringLiteral("HORA"), QTime(10, 0))
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(m_modulo->Conexao);
        // Leaves no open transaction behind, so the sale can be seen from other connections too.
        if (m_modulo->Conexao.inTransaction())
            m_modulo->Conexao.commit();
    }

    std::unique_ptr<Tfrmcliente_financeiro> window()
    {
        auto w = std::make_unique<Tfrmcliente_financeiro>(*m_modulo, m_reports);
        // The day is set before FormShow, so the window starts on the fixed day and not on the
        // real one. FormShow is called directly because the window is not put on the screen.
        w->setToday(kFinancialToday);
        w->FormShow();
        return w;
    }

    // A NULL turns into an empty string here, so tests that must tell the two apart ask the row
    // set itself.
    QStringList column(const kd::report::RowSet &rows, const char *name) const
    {
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out << rows.at(i, QLatin1String(name)).toString();
        return out;
    }

    // The windows are given this object by reference; as a member of the fixture it outlives the
    // ones a test creates.
    kd::testing::RecordingReportServices m_reports;
};

} // namespace

TEST_F(CustomerFinancialTest, ByZeroDaysEveryOpenPositiveInstalmentDueUpToTodayIsListed)
{
    // Three of the six rows belong in the list: 10 days late, due today, and 20 days late. The
    // others are due tomorrow, in state 2, or negative.
    instalment(QStringLiteral("000100/01"), QStringLiteral("000001"), QDate(2026, 3, 10), 100.0);
    instalment(QStringLiteral("000100/02"), QStringLiteral("000001"), kFinancialToday, 50.0);
    instalment(QStringLiteral("000100/03"), QStringLiteral("000001"), QDate(2026, 3, 21), 50.0);
    instalment(QStringLiteral("000101/01"), QStringLiteral("000002"), QDate(2026, 3, 1), 30.0, 2);
    instalment(QStringLiteral("000101/02"), QStringLiteral("000002"), QDate(2026, 3, 1), -5.0);
    instalment(QStringLiteral("000102/01"), QStringLiteral("000003"), QDate(2026, 2, 28), 20.0);

    auto w = window();
    w->filtrar();
    // By name, then due date.
    EXPECT_EQ(column(w->overdue(), "CODIGO"),
              (QStringList{QStringLiteral("000100/01"), QStringLiteral("000100/02"),
                           QStringLiteral("000102/01")}));
    // Days only past the grace; ten days at 1 % plus the 2 % fine.
    EXPECT_EQ(w->overdue().at(0, QStringLiteral("DIAS")).toInt(), 10);
    // Due today is listed but not late, so the number of days is NULL and not 0.
    EXPECT_TRUE(w->overdue().at(1, QStringLiteral("DIAS")).isNull());
    EXPECT_DOUBLE_EQ(w->overdue().at(0, QStringLiteral("RESTANTE")).toDouble(), 112.0);
    // 100 + 50 + 20, the three listed instalments without interest.
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("rvalor"))->text(),
              QStringLiteral("170,00"));
    // 20 days for CARLA: 20 × 1 % + 2 % of 20.00 = 4.40.
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("rjuro"))->text(), QStringLiteral("16,40"));
    // 170,00 plus 16,40 of interest and fine, where the instalment due today adds nothing.
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("rtotal"))->text(),
              QStringLiteral("186,40"));

    // A region, five days and a period.
    w->findChild<QRadioButton *>(QStringLiteral("rregiao"))->setChecked(true);
    w->findChild<QLineEdit *>(QStringLiteral("ecodigo"))->setText(QStringLiteral("1"));
    // Setting the text does not emit this signal, and the look-up that turns 1 into region NORTE
    // hangs on it.
    emit w->findChild<QLineEdit *>(QStringLiteral("ecodigo"))->editingFinished();
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("enome"))->text(), QStringLiteral("NORTE"));
    w->findChild<QSpinBox *>(QStringLiteral("RDIAS"))->setValue(15);
    w->filtrar();
    // With 15 days, ANA's row of 10 March is only 10 days late and drops out, while CARLA's is 20
    // days late and stays.
    EXPECT_EQ(column(w->overdue(), "CODIGO"), QStringList{QStringLiteral("000102/01")});
    w->findChild<QRadioButton *>(QStringLiteral("rporperiodo"))->setChecked(true);
    w->findChild<QDateEdit *>(QStringLiteral("DateEdit1"))->setDate(QDate(2026, 3, 10));
    w->findChild<QDateEdit *>(QStringLiteral("DateEdit2"))->setDate(QDate(2026, 3, 21));
    w->filtrar();
    // The period replaces the count of days and includes both ends, so the instalment due tomorrow
    // is now listed. CARLA's of 28 February lies before the period.
    EXPECT_EQ(column(w->overdue(), "CODIGO"),
              (QStringList{QStringLiteral("000100/01"), QStringLiteral("000100/02"),
                           QStringLiteral("000100/03")}));
}

// Ordered here, not by the server: customers of the same name tie and mix by due date, a
// time of day counts within a date.
TEST_F(CustomerFinancialTest, TheOverdueListRunsByNameThenDueOrByDueThenName)
{
    // A second customer named ANA MARIA: sorted by name, her row of the 11th has to fall between
    // the first one's rows of the 10th and 12th.
    person(QStringLiteral("000004"), QStringLiteral("ANA MARIA"), {});
    instalment(QStringLiteral("000201/01"), QStringLiteral("000002"), QDate(2026, 3, 10), 10.0);
    instalment(QStringLiteral("000202/01"), QStringLiteral("000001"), QDate(2026, 3, 12), 10.0);
    instalment(QStringLiteral("000203/01"), QStringLiteral("000004"), QDate(2026, 3, 11), 10.0);
    instalment(QStringLiteral("000204/01"), QStringLiteral("000001"), QDate(2026, 3, 10), 10.0);
    instalment(QStringLiteral("000205/01"), QStringLiteral("000003"), QDate(2026, 3, 10), 10.0);
    // BRUNO's due date gets a time of 9:00. By date he then comes after CARLA, who is due the same
    // day without a time, although his name sorts before hers.
    sql(QStringLiteral("UPDATE C000049 SET DATA_VENCIMENTO = ? WHERE CODIGO = '000201/01'"),
        {QDateTime(QDate(2026, 3, 10), QTime(9, 0))});
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
    // The class is asked directly, as the order comes from it and not from the window.
    const CustomerFinancial data(m_modulo->Conexao, {});
    const struct
    {
        bool byDate;
        QStringList codes;
    } cases[] = {
        {false,
         {QStringLiteral("000204/01"), QStringLiteral("000203/01"), QStringLiteral("000202/01"),
          QStringLiteral("000201/01"), QStringLiteral("000205/01")}},
        {true,
         {QStringLiteral("000204/01"), QStringLiteral("000205/01"), QStringLiteral("000201/01"),
          QStringLiteral("000203/01"), QStringLiteral("000202/01")}},
    };
    for (const auto &c : cases) {
        FinancialFilter filter;
        filter.orderByDate = c.byDate;
        EXPECT_EQ(column(data.overdue(filter, kFinancialToday), "CODIGO"), c.codes)
            << "by date: " << c.byDate;
    }
}

TEST_F(CustomerFinancialTest, BlockingFromThreeRowsOfOneCustomerUpdatesAndLogsEachRowInOneCommit)
{
    // One customer with three instalments: the action goes over the rows of the list and so meets
    // her three times.
    for (const char *code : {"000100/01", "000100/02", "000100/03"})
        instalment(QString::fromLatin1(code), QStringLiteral("000001"), QDate(2026, 3, 1), 10.0);
    auto w = window();
    w->filtrar();
    ASSERT_EQ(w->overdue().rowCount(), 3);

    // Refused: nothing changes.
    m_script.answer(Button::Ok);
    w->stateAction(CustomerStateAction::Bloquear);
    EXPECT_EQ(m_reports.asked.last(), QStringLiteral("Bloquear Clientes/4"));
    // Calling last on an empty list is not allowed, so the test makes sure first that a message
    // came.
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Aviso"));

    // No: nothing changes either.
    m_reports.authorised = true;
    m_script.answer(Button::No);
    w->stateAction(CustomerStateAction::Bloquear);
    // No is the preselected button, so pressing Enter by habit changes no customer.
    EXPECT_EQ(m_script.calls().last().defaultButton, Button::No);
    EXPECT_EQ(
        value(QStringLiteral("SELECT SITUACAO FROM C000007 WHERE CODIGO = '000001'")).toInt(), 1);

    // Answers are used up in order: Yes for the question, then Ok for the closing message.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->stateAction(CustomerStateAction::Bloquear);
    // Read as committed data, so state 3 is really stored and not just pending.
    EXPECT_EQ(
        committed(QStringLiteral("SELECT SITUACAO FROM C000007 WHERE CODIGO = '000001'")).toInt(),
        3);
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Processamento concluído"));
    // Three equal entries, one for each row of the list, although all of them name the same
    // customer.
    EXPECT_EQ(m_reports.log, QStringList(3, QStringLiteral("3:Bloqueou Clientes: 000001")));

    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->stateAction(CustomerStateAction::ColocarObservacao);
    // The remark also moves the customer from the blocked state 3 to state 2.
    EXPECT_EQ(committed(QStringLiteral(
                            "SELECT SITUACAO || ' ' || OBS4 FROM C000007 WHERE CODIGO = '000001'"))
                  .toString(),
              QStringLiteral("2 Cliente com prestações em Atrazo!"));
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->stateAction(CustomerStateAction::TirarObservacao);
    // COALESCE is needed because joining text with NULL gives NULL, and the removed remark may be
    // stored that way.
    EXPECT_EQ(committed(QStringLiteral("SELECT SITUACAO || '/' || COALESCE(OBS4, '') FROM C000007 "
                                       "WHERE CODIGO = '000001'"))
                  .toString(),
              QStringLiteral("1/"));
}

TEST_F(CustomerFinancialTest, BlockingFromAnEmptyListStillCommitsAndSaysSo)
{
    // No filter has been run, so the list has no rows to work on.
    auto w = window();
    m_reports.authorised = true;
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->stateAction(CustomerStateAction::Desbloquear);
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Processamento concluído"));
    // The log is written row by row, hence no entry, even though the action reports that it is
    // done.
    EXPECT_TRUE(m_reports.log.isEmpty());
}

TEST_F(CustomerFinancialTest, PurchaseSharesGiveTheirClassAndAPeriodWithoutSalesNone)
{
    // March adds up to 10000, so the shares are 70, 20 and 10, with the first two exactly on the
    // limits of A and B. April also adds up to 10000, and 1999 gives 19.99, just short of B.
    sale(QStringLiteral("000001"), QStringLiteral("000001"), QDate(2026, 3, 2), 7000.0);
    sale(QStringLiteral("000002"), QStringLiteral("000002"), QDate(2026, 3, 3), 2000.0);
    sale(QStringLiteral("000003"), QStringLiteral("000003"), QDate(2026, 3, 4), 1000.0);
    sale(QStringLiteral("000004"), QStringLiteral("000001"), QDate(2026, 4, 2), 8001.0);
    sale(QStringLiteral("000005"), QStringLiteral("000002"), QDate(2026, 4, 3), 1999.0);
    CustomerFinancial data(m_modulo->Conexao, {});

    struct Case
    {
        QDate from, to;
        QStringList names, percents, classes;
    };
    // May has no sales: the result is an empty set, and no share has to be divided by a total of
    // zero.
    const Case cases[] = {
        {QDate(2026, 3, 1),
         QDate(2026, 3, 31),
         {QStringLiteral("ANA MARIA"), QStringLiteral("BRUNO COSTA"),
          QStringLiteral("CARLA DIAS")},
         {QStringLiteral("70"), QStringLiteral("20"), QStringLiteral("10")},
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
        {QDate(2026, 4, 1),
         QDate(2026, 4, 30),
         {QStringLiteral("ANA MARIA"), QStringLiteral("BRUNO COSTA")},
         {QStringLiteral("80.01"), QStringLiteral("19.99")},
         {QStringLiteral("A"), QStringLiteral("C")}},
        {QDate(2026, 5, 1), QDate(2026, 5, 31), {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.toString().toStdString());
        const kd::report::RowSet rows = data.abc({}, c.from, c.to);
        EXPECT_EQ(column(rows, "CAMPO1"), c.names);
        EXPECT_EQ(column(rows, "PERCENTUAL"), c.percents);
        EXPECT_EQ(column(rows, "ABC"), c.classes);
    }
    // Just below 70 is no longer A.
    EXPECT_EQ(CustomerFinancial::abcClass(69.99), QStringLiteral("B"));

    // A region keeps its customers, measured against the sales of everyone.
    const kd::report::RowSet north = data.abc(QStringLiteral("000001"), QDate(2026, 3, 1),
                                              QDate(2026, 3, 31));
    // Measured against the region alone the shares would be 87.5 and 12.5; 70 and 10 show that the
    // divisor is still the 10000 of all customers.
    EXPECT_EQ(column(north, "PERCENTUAL"),
              (QStringList{QStringLiteral("70"), QStringLiteral("10")}));

    // Sales and returns that cancel out: no percentage, no class, drawn like C.
    sale(QStringLiteral("000006"), QStringLiteral("000003"), QDate(2026, 6, 2), 10.0);
    sale(QStringLiteral("000007"), QStringLiteral("000003"), QDate(2026, 6, 3), -10.0);
    const kd::report::RowSet zero = data.abc({}, QDate(2026, 6, 1), QDate(2026, 6, 30));
    // The customer is still listed although her sales add up to zero, the case in which a share
    // cannot be calculated.
    ASSERT_EQ(zero.rowCount(), 1);
    EXPECT_TRUE(zero.at(0, QStringLiteral("PERCENTUAL")).isNull());
    EXPECT_EQ(zero.at(0, QStringLiteral("ABC")).toString(), QString());
    EXPECT_EQ(Tfrmcliente_financeiro::abcColor({}),
              Tfrmcliente_financeiro::abcColor(QStringLiteral("C")));
}

TEST_F(CustomerFinancialTest, TwoWindowsFilteringTheRankingAtOnceEachKeepTheirOwnRows)
{
    sale(QStringLiteral("000001"), QStringLiteral("000001"), QDate(2026, 3, 2), 100.0);
    sale(QStringLiteral("000002"), QStringLiteral("000002"), QDate(2026, 4, 3), 50.0);
    auto march = window();
    auto april = window();
    march->findChild<QDateEdit *>(QStringLiteral("DateEdit5"))->setDate(QDate(2026, 3, 1));
    march->findChild<QDateEdit *>(QStringLiteral("DateEdit6"))->setDate(QDate(2026, 3, 31));
    april->findChild<QDateEdit *>(QStringLiteral("DateEdit5"))->setDate(QDate(2026, 4, 1));
    april->findChild<QDateEdit *>(QStringLiteral("DateEdit6"))->setDate(QDate(2026, 4, 30));
    // Both windows filter before either is read. If they shared their rows, the second filter
    // would have replaced those of the first.
    march->filtrarAbc();
    april->filtrarAbc();
    EXPECT_EQ(column(march->abc(), "CODIGO"), QStringList{QStringLiteral("000001")});
    EXPECT_EQ(column(april->abc(), "CODIGO"), QStringList{QStringLiteral("000002")});
    EXPECT_EQ(march->findChild<QTableWidget *>(QStringLiteral("gridAbc"))->rowCount(), 1);
    // The only customer of the month has 100 % of the sales and so class A; this is the colour of
    // that class.
    EXPECT_EQ(march->findChild<QTableWidget *>(QStringLiteral("gridAbc"))
                  ->item(0, 0)
                  ->background()
                  .color(),
              QColor(255, 64, 64));
    // "Gráficos" draws the ranking's purchases.
    EXPECT_EQ(march->chartNames(), QStringList{QStringLiteral("ANA MARIA")});
    EXPECT_EQ(april->chartNames(), QStringList{QStringLiteral("BRUNO COSTA")});
}

TEST_F(CustomerFinancialTest, ChangingTheInterestNeedsTheRight)
{
    auto w = window();
    m_script.answer(Button::Ok);
    w->alterarJuros();
    // The right is asked for once, and the single message below is the refusal; no question about
    // new rates follows.
    EXPECT_EQ(m_reports.asked, QStringList{QStringLiteral("Alterar Juros/4")});
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    // Both labels still show the values from SetUp, so the refused change has left the rates
    // alone.
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("ltaxa"))->text(), QStringLiteral("1,00%"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lcarencia"))->text(),
              QStringLiteral("0 dia(s)"));
}

TEST_F(CustomerFinancialTest, TheSummaryAddsChequesAndFinanceCreditsAndSkipsBlockedCustomers)
{
    instalment(QStringLiteral("000100/01"), QStringLiteral("000001"), QDate(2026, 3, 10), 100.0);
    instalment(QStringLiteral("000101/01"), QStringLiteral("000002"), QDate(2026, 3, 12), 40.0);
    // A cheque of 25 and a finance credit of 10, both dated within the period chosen below.
    sql(QStringLiteral("INSERT INTO C000040 (CODIGO, CODCLIENTE, VENCIMENTO, VALOR, SITUACAO) "
                       "VALUES ('000001', '000001', ?, 25, 1)"),
        {QDate(2026, 3, 15).startOfDay()});
    sql(QStringLiteral("INSERT INTO C000123 (CODIGO, CODCLIENTE, DATA_PGTO, VALOR, SITUACAO) "
                       "VALUES ('000001', '000001', ?, 10, 1)"),
        {QDate(2026, 3, 16).startOfDay()});
    // State 3 is the blocked one; BRUNO's 40 must therefore be missing from the general total.
    sql(QStringLiteral("UPDATE C000007 SET SITUACAO = 3 WHERE CODIGO = '000002'"));
    auto w = window();
    w->findChild<QRadioButton *>(QStringLiteral("rporperiodo2"))->setChecked(true);
    w->findChild<QDateEdit *>(QStringLiteral("DateEdit3"))->setDate(QDate(2026, 3, 1));
    w->findChild<QDateEdit *>(QStringLiteral("DateEdit4"))->setDate(QDate(2026, 3, 31));
    w->filtrarResumo();
    ASSERT_EQ(w->summary().rowCount(), 2);
    EXPECT_DOUBLE_EQ(w->summary().at(0, QStringLiteral("TOTAL")).toDouble(), 100.0);
    // The instalment with its charges: 100 plus 10 days at 1 % and the 2 % fine.
    EXPECT_DOUBLE_EQ(w->summary().at(0, QStringLiteral("TOTALGERAL")).toDouble(), 112.0);
    ASSERT_EQ(w->generalSummary().rowCount(), 1);
    EXPECT_DOUBLE_EQ(w->generalSummary().at(0, QStringLiteral("CHEQUE")).toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(w->generalSummary().at(0, QStringLiteral("FINANCEIRA")).toDouble(), 10.0);
    // 100 + 25 + 10. The instalment counts without its charges here, and BRUNO's 40 is left out.
    EXPECT_DOUBLE_EQ(w->generalSummary().at(0, QStringLiteral("TOTAL")).toDouble(), 135.0);
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("rTotalResumo"))->text(),
              QStringLiteral("135,00"));
}

TEST_F(CustomerFinancialTest, TheReportsPrintTheSelectionsAndTheCollectionLetters)
{
    // 10 and 8 days late, so both customers pass the limit of five days set below and both get a
    // letter.
    instalment(QStringLiteral("000100/01"), QStringLiteral("000001"), QDate(2026, 3, 10), 100.0);
    instalment(QStringLiteral("000102/01"), QStringLiteral("000003"), QDate(2026, 3, 12), 20.0);
    // BRUNO alone gets a date of last purchase, and he alone is expected among the inactive
    // customers.
    sql(QStringLiteral("UPDATE C000007 SET DATA_ULTIMACOMPRA = ? WHERE CODIGO = '000002'"),
        {QDate(2025, 12, 1).startOfDay()});
    auto w = window();
    w->findChild<QSpinBox *>(QStringLiteral("RDIAS"))->setValue(5);
    // The reports print what the window has selected, so all three filters run before the report
    // window is used.
    w->filtrar();
    w->filtrarResumo();
    w->filtrarInativos();
    ASSERT_EQ(w->inactive().rowCount(), 1);

    kd::receivables::Tfrmlista_cliente_financeiro reports(*m_modulo, m_reports, *w);
    const QString folder = kd::testing::testArtifactFolder();
    struct Case
    {
        // UTF-8 text, since the names contain accents; it has to match an entry of the report
        // list.
        const char *report;
        const char *file;
        QStringList expected;
    };
    const Case cases[] = {
        {"RELAÇÃO SINTÉTICA",
         "sintetica.pdf",
         {QStringLiteral("DIAS DE ATRAZO: 5 DIA(S)"), QStringLiteral("ANA MARIA"),
          QStringLiteral("112,00")}},
        {"RELAÇÃO AGRUPADA POR CLIENTE",
         "por-cliente.pdf",
         {QStringLiteral("CARLA DIAS"), QStringLiteral("SUBTOTAL:")}},
        {"CARTA DE COBRANÇA - 1a. Cobrança",
         "carta1.pdf",
         {QStringLiteral("sexta-feira, 20 de março de 2026"), QStringLiteral("ANA MARIA"),
          QStringLiteral("CARLA DIAS")}},
        {"CARTA DE COBRANÇA - 2a. Cobrança", "carta2.pdf", {QStringLiteral("2ª")}},
        {"CARTA DE COBRANÇA - Registro SPC/SERASA", "carta3.pdf", {QStringLiteral("SPC")}},
        {"RESUMO POR CLIENTE", "resumo.pdf", {QStringLiteral("TOTAL COM JUROS")}},
        {"COMPRAS",
         "compras.pdf",
         {QStringLiteral("CLIENTES QUE NÃO COMPRAM A MAIS DE 30 DIA(S)"),
          QStringLiteral("BRUNO COSTA"), QStringLiteral("01/12/2025")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        // A combo box that cannot be edited ignores a text it does not contain and would keep the
        // report before it, which the expected texts then reveal.
        reports.combo_relatorio()->setCurrentText(QString::fromUtf8(c.report));
        const QString pdf = folder + QLatin1Char('/') + QLatin1String(c.file);
        // The runner writes a PDF where a preview would open. It holds pdf by reference, so it is
        // set anew in each round. A failed ASSERT inside leaves only the lambda, not the test.
        reports.setPreviewRunner([&pdf](kd::report::Report &report) {
            EXPECT_EQ(report.warnings(), QStringList());
            ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
        });
        ASSERT_TRUE(reports.visualizar());
        // If the text tool does not finish, the result is empty and each expected text is reported
        // as missing.
        const QString out = kd::testing::reportPdfText(pdf);
        for (const QString &e : c.expected)
            EXPECT_TRUE(out.contains(e)) << e.toStdString() << "\n" << out.toStdString();
    }
}
