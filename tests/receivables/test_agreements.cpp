/*
 * Checks how purchases made under an agreement are listed, settled, reversed and looked up. The
 * receivables window turns the agreement's closing day into a base date and lists the open
 * instalments up to it; the payment form then settles them to cash or to a bank account. Database
 * state is compared as joined strings of the cash, receipt and instalment rows, so a wrong amount,
 * a missing row or a surplus one fails the same assertion. Dialog answers are queued in m_script
 * before the call that asks for them, in the order of the questions.
 */
#include "receivables/agreementsettlement.h"
#include "receivables/receiptdesk.h"
#include "receivables/tfrmconvenio.h"
#include "receivables/tfrmconvenio_pgto.h"
#include "receivables/tfrmconvenio_receber.h"
#include "receivables/tfrmxloc_convenio.h"

#include "agreementworkstation.h"
#include "platform/report/report.h"
#include "platform/ui/modalrunner.h"
#include "support/windowdriver.h"
#include "treasury/bank/tfrmcontasreceber_banco.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>

using kd::dialogs::Button;
using kd::receivables::AgreementServices;
using kd::receivables::AgreementSettlement;
using kd::receivables::Tfrmconvenio;
using kd::receivables::Tfrmconvenio_pgto;
using kd::receivables::Tfrmconvenio_receber;
using kd::receivables::Tfrmxloc_convenio;
using kd::testing::WindowDriver;

namespace {

// The fixture's agreement 000001, FARMACIA CENTRAL, has two instalments within its base date, 300
// on 000501/01 and 200 on 000502/01. 000503/01 and 000504/01 exist to be left out of a settlement.
class AgreementTest : public kd::testing::AgreementWorkstation
{
protected:
    // Returns a new set on each call, so a test may change its own copy, as the statement test
    // does with preview.
    AgreementServices services()
    {
        AgreementServices s;
        // Logs the request as "function/level" and reads granted when it is called, not when the
        // form is built. A test can therefore flip granted on a form that already exists.
        s.autentica = [this](const QString &funcao, int nivel) {
            asked << funcao + QLatin1Char('/') + QString::number(nivel);
            return granted;
        };
        // Passes without logging, so asked holds nothing but the requests made through autentica.
        s.autentica_caixa = [](QWidget *, const QString &, int) { return true; };
        s.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
        // Pins the day before the closing day 10, which gives the base date 10 March 2026 whenever
        // the tests run.
        s.today = [] { return QDate(2026, 3, 5); };
        return s;
    }

    // The receivables window on the agreement, loaded for its base date.
    std::unique_ptr<Tfrmconvenio_receber> openAgreement()
    {
        auto window = std::make_unique<Tfrmconvenio_receber>(*m_modulo, services());
        window->findChild<QLineEdit *>(QStringLiteral("locconvenio"))
            ->setText(QStringLiteral("farm"));
        // EXPECT, because ASSERT returns without a value and wouldn't compile in a function that
        // returns a window.
        EXPECT_TRUE(window->chooseAgreement());
        return window;
    }

    // Builds the input of the payment form directly, with the lines read from the database up to
    // the base date. It lets a test open that form without the receivables window.
    kd::receivables::AgreementPayment payment()
    {
        return {QStringLiteral("FARMACIA CENTRAL"), QStringLiteral("11.222.333/0001-81"),
                kd::receivables::openAgreementReceivables(
                    m_modulo->Conexao, QStringLiteral("000001"), QDate(2026, 3, 10))};
    }

    // Sets the percentage and then plays the user leaving the field, the step after which the
    // tests read the discount amount and the total.
    static void discount(Tfrmconvenio_pgto &pgto, double percent)
    {
        pgto.findChild<QDoubleSpinBox *>(QStringLiteral("rdesconto1"))->setValue(percent);
        pgto.leavePercent();
    }

    static double field(QWidget &w, const char *name)
    {
        return w.findChild<QDoubleSpinBox *>(QString::fromLatin1(name))->value();
    }

    // Requests in the order they were made; a test compares the whole list to show that nothing
    // else was asked.
    QStringList asked;
    bool granted = true;
};

} // namespace

// Before the closing day the base date lies in the current month; on that day or later it moves to
// the next. Day 10 gives 10 March on the 5th but 10 April on the 10th, and 25 December rolls into
// January of the next year.
TEST(AgreementBaseDate, FollowsTheClosingDayAndClampsItToTheMonth)
{
    struct Row
    {
        // 0 means no closing day, and the base date is then today. 31 is cut to the length of the
        // month reached: 31 January moves on to February and ends at the 28th.
        int day;
        QDate today;
        QDate base;
    } rows[] = {
        {10, {2026, 3, 5}, {2026, 3, 10}},  {10, {2026, 3, 10}, {2026, 4, 10}},
        {10, {2026, 3, 25}, {2026, 4, 10}}, {10, {2026, 12, 25}, {2027, 1, 10}},
        {31, {2026, 4, 5}, {2026, 4, 30}},  {31, {2026, 1, 31}, {2026, 2, 28}},
        {0, {2026, 3, 5}, {2026, 3, 5}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.today.toString(Qt::ISODate).toStdString() + " day "
                     + std::to_string(r.day));
        EXPECT_EQ(kd::receivables::agreementBaseDate(r.day, r.today), r.base);
    }
}

TEST_F(AgreementTest, TheSummaryCountsOnlyOpenAgreementPurchasesUpToTheBaseDate)
{
    auto window = openAgreement();
    EXPECT_EQ(window->agreementCode(), QStringLiteral("000001"));
    EXPECT_EQ(window->baseDate(), QDate(2026, 3, 10));
    // The choice also leaves the agreement's name and CNPJ in the shared loc_retorno fields.
    EXPECT_EQ(m_modulo->loc_retorno2, QStringLiteral("FARMACIA CENTRAL"));
    EXPECT_EQ(m_modulo->loc_retorno4, QStringLiteral("11.222.333/0001-81"));
    kd::report::RowSet &summary = window->summary();
    // Two of the four instalments count, one for each of two customers.
    ASSERT_EQ(summary.rowCount(), 2);
    EXPECT_EQ(summary.at(0, QStringLiteral("NOME")).toString(), QStringLiteral("ANA SOUZA"));
    EXPECT_DOUBLE_EQ(summary.at(0, QStringLiteral("TOTAL")).toDouble(), 300.0);
    EXPECT_DOUBLE_EQ(summary.at(1, QStringLiteral("TOTAL")).toDouble(), 200.0);
    EXPECT_EQ(window->lines().size(), 2);
}

TEST_F(AgreementTest, ASaleWithSeveralOpenInstalmentsListsItsItemsOnce)
{
    // A second instalment of sale 000501, so that two open receivables lead to the same items.
    addReceivable(QStringLiteral("000501/02"), QStringLiteral("000007"), 100.0, QDate(2026, 3, 1));
    kd::testing::product(QStringLiteral("000010"), QStringLiteral("DIPIRONA"))
        .insert(m_modulo->Conexao);
    // CODNOTA ties the movement to the sale: two units at 10 make the 20 of TOTAL.
    kd::testing::movement(QStringLiteral("0000000001"), QStringLiteral("000010"), 2, 2)
        .set(QStringLiteral("CODNOTA"), QStringLiteral("000501"))
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
        .set(QStringLiteral("DATA"), QDate(2026, 3, 1).startOfDay())
        .set(QStringLiteral("UNITARIO"), 10)
        .set(QStringLiteral("TOTAL"), 20)
        .insert(m_modulo->Conexao);
    commit();
    auto window = openAgreement();
    // Collecting items once per instalment would give two rows here.
    ASSERT_EQ(window->items().rowCount(), 1);
    EXPECT_EQ(window->items().at(0, QStringLiteral("PRODUTO")).toString(),
              QStringLiteral("DIPIRONA"));

    QStringList texts;
    AgreementServices s = services();
    // Gathers the text of the laid-out pages and also keeps a PDF of the run. texts is declared
    // before the window that holds this hook, so it outlives it.
    s.preview = [&texts](kd::report::Report &r) {
        for (const auto &page : r.pages())
            for (const auto &item : page.items)
                texts << item.text();
        r.exportPdf(
            QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
            + QStringLiteral(".pdf"));
    };
    // A second window, since the services, and with them the preview hook, are handed over on
    // construction.
    Tfrmconvenio_receber statement(*m_modulo, s);
    statement.findChild<QLineEdit *>(QStringLiteral("locconvenio"))->setText(QStringLiteral("F"));
    ASSERT_TRUE(statement.chooseAgreement());
    ASSERT_TRUE(statement.extrato());
    EXPECT_TRUE(texts.contains(QStringLiteral("CONVÊNIO - Extrato de Débito")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Data Base do Fechamento: 10/03/2026")));
    EXPECT_EQ(texts.count(QStringLiteral("DIPIRONA")), 1);
    // The hook appends, so without clearing, text from the statement could satisfy the checks on
    // the summary.
    texts.clear();
    ASSERT_TRUE(statement.resumo());
    EXPECT_TRUE(texts.contains(QStringLiteral("CONVÊNIO - Resumo dos Débitos")));
    // The summary of debts counts every kind, the "CARTEIRA" one too.
    EXPECT_TRUE(texts.contains(QStringLiteral("450,00"))) << texts.join(u'|').toStdString();
}

TEST_F(AgreementTest, ACashSettlementWithDiscountWritesOneCashRowAndReceiptsThatAddUp)
{
    auto window = openAgreement();
    kd::ui::ModalRunner runner;
    // Runs while fechamento() has the payment form open, so the whole settlement happens inside
    // that call.
    runner.whenShown<Tfrmconvenio_pgto>([this](Tfrmconvenio_pgto &pgto) {
        EXPECT_DOUBLE_EQ(field(pgto, "rliquido"), 500.0);
        // 2% of 500 is 10, which leaves 490 to pay.
        discount(pgto, 2);
        EXPECT_DOUBLE_EQ(field(pgto, "rdesconto2"), 10.0);
        EXPECT_DOUBLE_EQ(field(pgto, "rtotal"), 490.0);
        // Queued first because gravar() asks about the receipt before it returns.
        m_script.answer(Button::No); // no receipt
        EXPECT_TRUE(pgto.gravar());
    });
    window->fechamento();
    ASSERT_TRUE(runner.called());
    EXPECT_EQ(cashRows(), QStringLiteral("9|490.00|490.00|Recebto.Convenio: FARMACIA CENTRAL|"
                                         "000099"));
    // The discount is spread by amount: 6 on 300 and 4 on 200 give 294 and 196, which add up to
    // the 490 of the cash row. The amount received stands in the cash column here and in the bank
    // column in the next test.
    EXPECT_EQ(receipts(), QStringLiteral("000501/01|300.00|6.00|0.00|294.00|294.00|0.00|1 "
                                         "000502/01|200.00|4.00|0.00|196.00|196.00|0.00|1"));
    // State 2 is settled and 1 is open. The two instalments outside the list stay at 1.
    EXPECT_EQ(states(), QStringLiteral("000501/01|2 000502/01|2 000503/01|1 000504/01|1"));
    EXPECT_EQ(window->summary().rowCount(), 0); // reloaded after the commit

    // The reversal of both takes out exactly what came in.
    kd::receivables::ReceiptDesk desk(*m_modulo);
    // Each receipt is reversed by itself. The first six characters of an instalment code are the
    // sale code: 000501/01 belongs to 000501.
    for (const char *code : {"000501/01", "000502/01"}) {
        const QString c = QString::fromLatin1(code);
        desk.reverse({c,
                      value(QStringLiteral("SELECT CODCLIENTE FROM C000049 WHERE CODIGO = ?"), {c})
                          .toString(),
                      c.left(6)},
                     c, QStringLiteral("CLIENTE"));
    }
    // The reversals are negative cash rows of 294 and 196; the incoming row stays in the table.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT %1 FROM C000044 WHERE VALOR < 0")
                               .arg(asDouble(QStringLiteral("SUM(VALOR)"))))
                         .toDouble(),
                     -490.0);
    EXPECT_EQ(states(), QStringLiteral("000501/01|1 000502/01|1 000503/01|1 000504/01|1"));
}

TEST_F(AgreementTest, ABankSettlementCreditsTheAccountInTheSameUnitOfWork)
{
    Tfrmconvenio_pgto pgto(*m_modulo, services(), payment());
    discount(pgto, 2);
    pgto.chooseDestination(kd::receivables::CreditDestination::Banco);
    kd::ui::ModalRunner bank;
    // Acts inside the bank form that gravar() opens: names the account and saves the credit.
    bank.whenShown<kd::bank::TfrmContasreceber_banco>([](kd::bank::TfrmContasreceber_banco &f) {
        f.econta()->setText(QStringLiteral("12345-6"));
        f.gravar();
    });
    m_script.answer(Button::No);
    ASSERT_TRUE(pgto.gravar());
    // A limit of three rows, with one expected, would let a duplicate credit show.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT TIPO, %1, HISTORICO FROM C000042")
                         .arg(asDouble(QStringLiteral("VALOR"))),
                     3),
              QStringLiteral("C|490.00|Recebto. Convênio: FARMACIA CENTRAL"));
    // The account starts at 1000, so the credit of 490 brings it to 1490.
    EXPECT_EQ(
        rowsOf(QStringLiteral("SELECT %1 FROM C000041").arg(asDouble(QStringLiteral("SALDO"))), 1),
        QStringLiteral("1490.00"));
    // A bank settlement also leaves a cash row, of type 15, whose first amount is 0.00 because no
    // cash came in.
    EXPECT_EQ(cashRows(), QStringLiteral("15|0.00|490.00|Recebto.Convenio: FARMACIA CENTRAL|"
                                         "000099"));
    EXPECT_EQ(receipts(), QStringLiteral("000501/01|300.00|6.00|0.00|294.00|0.00|294.00|2 "
                                         "000502/01|200.00|4.00|0.00|196.00|0.00|196.00|2"));
}

TEST_F(AgreementTest, AFaultAfterTheBankCreditLeavesNothingAndACancelledCreditKeepsTheForm)
{
    {
        Tfrmconvenio_pgto pgto(*m_modulo, services(), payment());
        pgto.chooseDestination(kd::receivables::CreditDestination::Banco);
        // Throws at the receipt step, after the bank form has saved its credit. If the credit were
        // committed separately, the row count and balance at the end of the test would show it.
        pgto.setStepHook([](const char *step) {
            if (QByteArray(step) == "receipt")
                throw kd::Error(QStringLiteral("falha simulada"));
        });
        kd::ui::ModalRunner bank;
        bank.whenShown<kd::bank::TfrmContasreceber_banco>(
            [](kd::bank::TfrmContasreceber_banco &f) {
                f.econta()->setText(QStringLiteral("12345-6"));
                f.gravar();
            });
        m_script.answer(Button::Ok);
        EXPECT_FALSE(pgto.gravar());
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Houve erro no processamento!"));
    }
    {
        Tfrmconvenio_pgto pgto(*m_modulo, services(), payment());
        // The form has to be shown first, or isVisible() below couldn't tell a form that stayed
        // open from one that never appeared.
        pgto.show();
        pgto.chooseDestination(kd::receivables::CreditDestination::Banco);
        kd::ui::ModalRunner bank;
        // Cancelling the bank form makes gravar() return false without settling, and the user can
        // choose again.
        bank.whenShown<kd::bank::TfrmContasreceber_banco>(
            [](kd::bank::TfrmContasreceber_banco &f) { f.reject(); });
        EXPECT_FALSE(pgto.gravar());
        EXPECT_TRUE(bank.called());
        EXPECT_TRUE(pgto.isVisible());
        EXPECT_FALSE(pgto.settled());
    }
    // These checks cover both blocks: no bank row, the balance still 1000, no receipts, no cash
    // row and the four instalments open.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM C000042"), 1), QStringLiteral("0"));
    EXPECT_EQ(
        rowsOf(QStringLiteral("SELECT %1 FROM C000041").arg(asDouble(QStringLiteral("SALDO"))), 1),
        QStringLiteral("1000.00"));
    EXPECT_EQ(receipts(), QString());
    EXPECT_EQ(cashRows(), QString());
    EXPECT_EQ(states(), QStringLiteral("000501/01|1 000502/01|1 000503/01|1 000504/01|1"));
}

TEST_F(AgreementTest, ASecondSettlementOfTheSameInstalmentsSettlesNothing)
{
    // The same request is used twice, so the second attempt works from a list that the first has
    // made out of date.
    kd::receivables::SettlementRequest request;
    request.agreementName = QStringLiteral("FARMACIA CENTRAL");
    request.lines = payment().lines;
    AgreementSettlement(*m_modulo).settle(request);
    // The second workstation listed the same instalments before the first committed.
    EXPECT_THROW(AgreementSettlement(*m_modulo).settle(request), kd::Error);
    // Two receipts and one cash row are the first settlement's; the refused one added nothing.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM C000050"), 1), QStringLiteral("2"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM C000044"), 1), QStringLiteral("1"));

    // Through the form: the message, and the form closes.
    Tfrmconvenio_pgto pgto(*m_modulo, services(),
                           {QStringLiteral("FARMACIA CENTRAL"), {}, request.lines});
    m_script.answer(Button::Ok);
    EXPECT_FALSE(pgto.gravar());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Houve erro no processamento!"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM C000050"), 1), QStringLiteral("2"));
}

TEST_F(AgreementTest, TheDiscountPolicyRefusesOrAsksForAnAuthorisation)
{
    // With discounts switched off the form refuses at once. That no authorisation was sought is
    // proved by the list compared in the next block.
    sql(QStringLiteral("UPDATE C000001 SET CONTASRECEBER_DESCONTO_PERMITIR = 0"));
    {
        Tfrmconvenio_pgto pgto(*m_modulo, services(), payment());
        discount(pgto, 2);
        m_script.answer(Button::Ok);
        EXPECT_FALSE(pgto.gravar());
        EXPECT_EQ(m_script.calls().last().text, Tfrmconvenio_pgto::discountRefusedText());
    }
    // Discounts are allowed again, up to 2%. The 5% used below exceeds that and needs an
    // authorisation.
    sql(QStringLiteral("UPDATE C000001 SET CONTASRECEBER_DESCONTO_PERMITIR = 1, "
                       "CONTASRECEBER_DESCONTO_PERCENT = 2"));
    {
        Tfrmconvenio_pgto pgto(*m_modulo, services(), payment());
        discount(pgto, 5);
        granted = false;
        // Yes goes on to the authorisation, which is denied; Ok then closes the message that says
        // so.
        m_script.answer(Button::Yes);
        m_script.answer(Button::Ok);
        EXPECT_FALSE(pgto.gravar());
        const auto &calls = m_script.calls();
        // Stops the test here if a message is missing, since the next line indexes the last but
        // one.
        ASSERT_GE(calls.size(), 2);
        EXPECT_EQ(calls[calls.size() - 2].text,
                  QStringLiteral("Desconto máximo permito:\r ---> R$ 2,00%  <--- \r"
                                 "É necessário autorização para prosseguir! \r"
                                 "Deseja continuar?"));
        EXPECT_EQ(calls.last().text, QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
        EXPECT_EQ(asked, QStringList{QStringLiteral("Concessão de Desconto/4")});
    }
    EXPECT_EQ(receipts(), QString());
    {
        Tfrmconvenio_pgto pgto(*m_modulo, services(), payment());
        discount(pgto, 5);
        granted = true;
        // Yes accepts the authorisation step, which is now granted, and No declines the receipt.
        m_script.answer(Button::Yes);
        m_script.answer(Button::No);
        EXPECT_TRUE(pgto.gravar());
    }
    // 5% of 500 is 25, so 475 comes in. The single row also shows that the two refused attempts
    // left none.
    EXPECT_EQ(cashRows(), QStringLiteral("9|475.00|475.00|Recebto.Convenio: FARMACIA CENTRAL|"
                                         "000099"));
}

TEST_F(AgreementTest, TheRegisterKeepsAgreementsInUseAndGuardsTheDiscountOfExistingOnes)
{
    Tfrmconvenio window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    ASSERT_TRUE(window.dataset().locate(QStringLiteral("CODIGO"), QStringLiteral("000001")));
    m_script.answer(Button::Ok);
    // The deletion is refused with a message because the agreement is in use, and the row is still
    // there when read over a second connection.
    window.excluir();
    EXPECT_EQ(m_script.calls().last().text, Tfrmconvenio::inUseText());
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000071")).toInt(), 1);

    // A change of the discount of an existing agreement, refused: the old value is back.
    window.alterar();
    auto *desconto = driver.child<QLineEdit>(QStringLiteral("edesconto"));
    // Denies the authorisation that leaving the changed discount field asks for; leaveGuarded()
    // then returns false.
    m_services->authorised = false;
    desconto->setFocus();
    desconto->setText(QStringLiteral("7,50"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window.leaveGuarded(desconto));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    EXPECT_TRUE(m_services->authorisations.contains(QStringLiteral("Alterar Convênio/3")))
        << m_services->authorisations.join(u',').toStdString();
    // Ends the edit, so that incluir() starts from a window that isn't editing.
    window.cancelar();

    // A new agreement: no authorisation, and the CNPJ is stored in its mask.
    m_services->authorisations.clear();
    window.incluir();
    driver.type(QStringLiteral("enome"), QStringLiteral("padaria sol"));
    desconto->setText(QStringLiteral("3"));
    EXPECT_TRUE(window.leaveGuarded(desconto));
    auto *cnpj = driver.child<QLineEdit>(QStringLiteral("ecnpj"));
    m_script.answer(Button::Ok);
    // The last two digits of a CNPJ are check digits. For this number they are 81, so 00 is
    // refused and the entry ending in 81 passes.
    cnpj->setText(QStringLiteral("11222333000100"));
    EXPECT_FALSE(window.leaveCnpj());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("CNPJ Inválido!"));
    cnpj->setText(QStringLiteral("11222333000181"));
    EXPECT_TRUE(window.leaveCnpj());
    window.gravar();
    // Leaving edit mode is the sign that the record was saved; if it wasn't, the last message is
    // printed as the reason.
    ASSERT_FALSE(window.isEditing()) << m_script.calls().last().text.toStdString();
    EXPECT_TRUE(m_services->authorisations.isEmpty());
    // The form gives the new agreement its code, so the row is found as the one that isn't 000001.
    // The name typed in small letters is stored in capitals.
    EXPECT_EQ(committed(QStringLiteral("SELECT NOME || '|' || CNPJ FROM C000071 WHERE CODIGO <> "
                                       "'000001'"))
                  .toString(),
              QStringLiteral("PADARIA SOL|11.222.333/0001-81"));
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Convenio - PADARIA SOL"), 1), 1);
}

// The prefix travels in loc_sql and the chosen code comes back in loc_retorno1, both on the shared
// module.
TEST_F(AgreementTest, TheLookUpGivenTheBeginningOfANameListsThoseAndStartsInTheGrid)
{
    sql(QStringLiteral("INSERT INTO C000071 (CODIGO, NOME) VALUES ('000002', 'FARMA VIDA')"));
    // Holds FAR in the middle of the name, so a search for the text anywhere would list it too.
    sql(QStringLiteral(
        "INSERT INTO C000071 (CODIGO, NOME) VALUES ('000003', 'SUPERMERCADO FARIA')"));
    m_modulo->loc_sql = QStringLiteral("far");
    Tfrmxloc_convenio look(*m_modulo);
    // A widget has focus only in an active window, so hasFocus() below depends on this.
    activate(look);
    QStringList names;
    for (look.query().first(); !look.query().eof(); look.query().next())
        names << look.query().field(QStringLiteral("NOME")).asString();
    // In order of name: the space in FARMA VIDA sorts before the C of FARMACIA.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("FARMA VIDA"), QStringLiteral("FARMACIA CENTRAL")}));
    EXPECT_TRUE(look.grid()->hasFocus());
    // The loop above ended past the last row; chooseCurrent() needs a current one.
    look.query().first();
    look.chooseCurrent();
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("000002"));
    // The prefix is used up by the look-up, so a later one doesn't start with it.
    EXPECT_TRUE(m_modulo->loc_sql.isEmpty());
}
