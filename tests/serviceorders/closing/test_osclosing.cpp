/*
 * Drives the closing window as a user would, typing amounts and confirming, then compares the rows
 * left in the database with expected text. The instalment window is also built by itself, to test
 * its arithmetic and its reading of typed dates. Message boxes are answered through m_script, the
 * change window through a ModalRunner and authorisation through the fixture; an answer has to be
 * queued before the call that raises its question. The last test starts from the order form
 * instead and lets saving it open the closing.
 */
#include "closingtest.h"

#include "platform/text/numberformat.h"
#include "platform/ui/modalrunner.h"
#include "serviceorders/closing/registerforms.h"
#include "support/engine.h"
#include "support/typedamounts.h"
#include "support/typeddates.h"
#include "treasury/cash/tfrmvenda_troco.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using kd::dialogs::Button;
using kd::serviceorders::Tfrmos_contasreceber;
using kd::serviceorders::Tfrmos_fechamento;
using kd::testing::Row;

namespace {

using ClosingTest = kd::testing::ClosingTest;

QString kHistory()
{
    return QStringLiteral("O.S. No. 000123 - JOSE CLIENTE");
}

// Splits the 150,00 into 50 in cash and 100 on credit in two, and follows that split through every
// table the closing writes.
TEST_F(ClosingTest, CashAndCreditBecomeCashRowsReceivablesAndTheClosedOrderInOneCommit)
{
    // Nine maintenances of this equipment so far: the tenth needs two characters.
    for (int n = 1; n <= 9; ++n)
        sql(QStringLiteral("insert into servicos_periodicos (ID, CODCLIENTE, SERIE, STATUS) "
                           "values (?, '000007', 'SN-1', ?)"),
            {n * 10, QString::number(n)});
    // The nine planted rows match this order in customer and serial, so its own row must get
    // status 10.
    m_order->setValue(QStringLiteral("SERIAL"), QStringLiteral("SN-1"));
    m_form->bperiodico()->setText(QStringLiteral("S"));
    m_form->bdias()->setText(QStringLiteral("90"));
    // The plan has to be generated before it is confirmed; an empty one does not add up to the
    // credit and is refused.
    instalments = [](Tfrmos_contasreceber &plan) {
        plan.gerarParcelas(2);
        plan.confirmar();
    };
    auto w = closing();
    EXPECT_EQ(w->limitPanel()->text(), QStringLiteral("R$ 1.000,00"));
    QStringList seenInside;
    // By the periodic step the cash rows, receivables and order have had their turn, yet
    // committed() must still count 0 of them. A write committed on its own would raise the count.
    w->setStepHook([&](const QString &step) {
        if (step == QLatin1String("periodic"))
            seenInside << committed(QStringLiteral("select count(*) from (select 1 as n from "
                                                   "c000044 union all select 1 from c000049 "
                                                   "union all select 1 from c000051) written"))
                              .toString();
    });
    typeAmount(*w, "rdinheiro", QStringLiteral("50"));
    typeAmount(*w, "rcrediario", QStringLiteral("100"));
    w->confirmar();

    // The single entry also proves that the hook was reached, and only once.
    EXPECT_EQ(seenInside, QStringList{QStringLiteral("0")});
    EXPECT_TRUE(m_form->osFinalizada());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The credit row has valor 100 but entrada 0, because no money came in for it. Both rows are
    // dated 10/03/2026, a day after the order's date that the receivables carry.
    EXPECT_EQ(
        cashRows(),
        (QStringList{QStringLiteral("18|50|0|50|1.10|000099|000099|10/03/2026|") + kHistory(),
                     QStringLiteral("19|0|0|100|1.20|000099|000099|10/03/2026|") + kHistory()}));
    // The receivables are keyed by the order code plus "s". 000123s00 is the down payment, born
    // settled: 50 paid, 0 left, situacao 2. The instalments start at s01, are open with situacao 1
    // and fall due on the 9th of each following month.
    EXPECT_EQ(receivableRows(),
              (QStringList{
                  "000123s00|000123s|000007|000001|000099|09/03/2026|09/03/2026|50|50|0|ENTRADA|"
                  "CARTEIRA|2",
                  "000123s01|000123s|000007|000001|000099|09/03/2026|09/04/2026|50|0|50|000123s1|"
                  "CARTEIRA|1",
                  "000123s02|000123s|000007|000001|000099|09/03/2026|09/05/2026|50|0|50|000123s2|"
                  "CARTEIRA|1"}));
    // The third column, combustivel, holds whether the closing went through the cash: CAIXA_SIM
    // here, CAIXA_NAO when it did not.
    EXPECT_EQ(orderRow(), QStringLiteral("4|FECHADA|CAIXA_SIM|000099|150|0|50|0|100"));
    EXPECT_EQ(rows(QStringLiteral("select codservico, serie, periodo, status, "
                                  "ultima_manutencao from servicos_periodicos where status = "
                                  "'10'")),
              QStringList{QStringLiteral("000100|SN-1|90|10|09/03/2026")});
    // The working set in memory must follow the database, not just the saved row.
    EXPECT_EQ(m_order->value(QStringLiteral("ST")).toInt(), 4);
}

TEST_F(ClosingTest, InstalmentPlansKeepTheirInterestAndPutTheCentsOnTheLast)
{
    sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO) values ('000001', '2X JUROS')"));
    // Each instalment takes 50 percent of the amount plus 5 percent interest on that part: 100
    // gives 50, then 52.5.
    for (const char *code : {"000001", "000002"})
        sql(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, DIAS, PERCENTUAL, JUROS) "
                           "values (?, '000001', ?, 50, 5)"),
            {QString::fromLatin1(code),
             QString::fromLatin1(code) == QLatin1String("000001") ? 30 : 60});
    // A condition without instalment rows, which has to be refused further down.
    sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO) values ('000002', 'VAZIA')"));
    kd::db::Connection &c = m_modulo->Conexao;
    Tfrmos_contasreceber plan(
        c, c, {QStringLiteral("000123"), kd::testing::kOsDate, 100.0, QStringLiteral("0001")});
    auto amounts = [&] {
        QStringList out;
        for (const kd::receivables::PlanRow &row : plan.plan())
            out << QString::number(row.prestacao) + u' '
                       + row.vencimento.toString(QStringLiteral("dd/MM")) + u' '
                       + QString::number(row.valor);
        return out;
    };
    // Nothing has been generated yet, so the plan covers none of the 100 and confirming raises the
    // mismatch message.
    m_script.answer(Button::Ok);
    plan.confirmar();
    EXPECT_EQ(m_script.calls().last().text, Tfrmos_contasreceber::mismatchText());
    // Typed in lower case on purpose: the search for "2X JUROS" ignores case.
    ASSERT_TRUE(plan.escolherCondicao(QStringLiteral("2x juros")));
    // The days count from 09/03, so 30 and 60 days fall on 08/04 and 08/05, not on the 9th as in a
    // monthly plan.
    EXPECT_EQ(amounts(), (QStringList{"1 08/04 52.5", "2 08/05 52.5"}));
    // The instalments add up to 105 against 100, but the interest of a condition is not a
    // difference.
    EXPECT_DOUBLE_EQ(plan.diferenca(), 0.0);
    // The count shows the condition's plan, and passing through it keeps that plan.
    EXPECT_EQ(plan.rqtde()->value(), 2);
    // Leaving the count unchanged must not generate a monthly plan over the condition's, which
    // would lose the interest and the dates.
    emit plan.rqtde()->editingFinished();
    EXPECT_EQ(amounts(), (QStringList{"1 08/04 52.5", "2 08/05 52.5"}));
    plan.gerarParcelas(3);
    EXPECT_EQ(plan.rqtde()->value(), 3);
    // 100 / 3 is cut to 33.33; two of those make 66.66, and the last takes the remaining 33.34 so
    // that the sum stays exact.
    EXPECT_EQ(amounts(), (QStringList{"1 09/04 33.33", "2 09/05 33.33", "3 09/06 33.34"}));
    EXPECT_DOUBLE_EQ(plan.diferenca(), 0.0);

    // Column 4 is the amount. The plan now adds up to 33.33 + 33.33 + 40.00 = 106.66, so
    // confirming is refused.
    plan.grid()->item(2, 4)->setText(QStringLiteral("40,00"));
    m_script.answer(Button::Ok);
    plan.confirmar();
    EXPECT_EQ(m_script.calls().last().text, Tfrmos_contasreceber::mismatchText());
    EXPECT_FALSE(plan.parcelasConfirmadas());

    // Both failed searches below raise a message, and each needs its own answer.
    for (int i = 0; i < 2; ++i)
        m_script.answer(Button::Ok);
    EXPECT_FALSE(plan.escolherCondicao(QStringLiteral("NAO EXISTE")));
    EXPECT_FALSE(plan.escolherCondicao(QStringLiteral("VAZIA")));
    // The call before the last belongs to the unknown condition; the last one is for the empty
    // condition.
    EXPECT_EQ(m_script.calls().at(m_script.calls().size() - 2).text,
              QStringLiteral("Condição de Pagamento não encontrada!"));
}

// A due date is typed in its cell by keys: "15032027" is the instalment's due date, shown
// with its separators; an impossible day or a fifth digit of the year is refused by
// "Vencimento" and the cell keeps the date it had.
TEST_F(ClosingTest, ADueDateTypedInTheGridIsReadOrRefusedByItsCaption)
{
    kd::db::Connection &c = m_modulo->Conexao;
    Tfrmos_contasreceber plan(
        c, c, {QStringLiteral("000124"), kd::testing::kOsDate, 90.0, QStringLiteral("0001")});
    plan.show();
    plan.gerarParcelas(2);
    QTableWidget *grid = plan.grid();
    // Read once before the loop, so the refused entries of kTypedDates have to come ahead of the
    // accepted ones, whose date would stay in the cell.
    const QString before = grid->item(1, 1)->text();
    const QDate planned = plan.plan().at(1).vencimento;
    ASSERT_TRUE(planned.isValid());
    for (const kd::testing::TypedDate &d : kd::testing::kTypedDates) {
        SCOPED_TRACE(d.typed);
        // Forgets the calls of the previous entry, so the counts below speak of this one alone.
        m_script.clear();
        // A null date marks an entry to be refused, and only such an entry may raise a message.
        if (d.read.isNull())
            m_script.answer(Button::Ok);
        kd::testing::typeIntoCell(grid, 1, 1, QString::fromLatin1(d.typed));
        if (d.read.isNull()) {
            EXPECT_EQ(m_script.calls().size(), 1);
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Vencimento")));
            EXPECT_EQ(grid->item(1, 1)->text(), before);
            // The plan behind the grid is checked as well as the cell, since the two could drift
            // apart.
            EXPECT_EQ(plan.plan().at(1).vencimento, planned);
            continue;
        }
        EXPECT_TRUE(m_script.calls().isEmpty());
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("15/03/2027"));
        EXPECT_EQ(plan.plan().at(1).vencimento, d.read);
    }
}

// One way of paying the order of 150,00, with what the window must show and write for it.
struct SplitCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    QList<std::pair<const char *, const char *>> typed; // in that order
    const char *troco;                                  // the change shown; nullptr: none
    bool refused;                                       // the mismatch message, nothing written
    const char *cashAfter;                              // MEIO_DINHEIRO|MEIO_CARTAOCRED as written
};

// Every case runs on its own fixture, with a new order and a new form.
class SplitTest : public ClosingTest, public ::testing::WithParamInterface<SplitCase>
{};

// Change is what was paid minus the total, and it may not exceed the cash received. Anything else
// that does not match the total is refused.
TEST_P(SplitTest, ChangeComesOnlyOutOfTheCashAndTheSplitIsCheckedAsItStands)
{
    const SplitCase &sc = GetParam();
    kd::ui::ModalRunner troco;
    // Stays empty when the change window never opens, which is what a case with a null troco
    // expects.
    QString shown;
    troco.whenShown<kd::cash::Tfrmvenda_troco>([&](kd::cash::Tfrmvenda_troco &t) {
        shown = t.ltroco()->text();
        t.accept();
    });
    auto w = closing();
    for (const auto &[field, text] : sc.typed)
        typeAmount(*w, field, QString::fromUtf8(text));
    if (sc.refused)
        m_script.answer(Button::Ok);
    w->confirmar();
    EXPECT_EQ(shown, sc.troco ? QString::fromUtf8(sc.troco) : QString());
    if (sc.refused) {
        EXPECT_EQ(m_script.calls().last().text, Tfrmos_fechamento::mismatchText());
        EXPECT_FALSE(m_form->osFinalizada());
        EXPECT_EQ(written(), 0);
        return;
    }
    // The cash is written net of the change: 100 received with 10,00 back is stored as 90.
    EXPECT_EQ(rows(QStringLiteral("select meio_dinheiro, meio_cartaocred from c000051")),
              QStringList{QString::fromUtf8(sc.cashAfter)});
}

// With the discount of 60 the total is 90, so 100 in cash gives 10 back, while 100 on the card has
// no cash to give it from. Card 160 plus cash 5 is 15 over, more than the 5 in cash. Card 110 plus
// cash 50 is 10 over, which leaves 40 of the cash.
INSTANTIATE_TEST_SUITE_P(
    Splits, SplitTest,
    ::testing::Values(SplitCase{"CashOverTheTotal",
                                {{"rdesconto2", "60"}, {"rdinheiro", "100"}},
                                "10,00",
                                false,
                                "90|0"},
                      SplitCase{"CardOverWithoutCash",
                                {{"rdesconto2", "60"}, {"rcartaocred", "100"}},
                                nullptr,
                                true,
                                ""},
                      SplitCase{"CardOverBeyondTheCash",
                                {{"rdinheiro", "5"}, {"rcartaocred", "160"}},
                                nullptr,
                                true,
                                ""},
                      SplitCase{"CashAndCardOver",
                                {{"rdinheiro", "50"}, {"rcartaocred", "110"}},
                                "10,00",
                                false,
                                "40|110"},
                      SplitCase{"Short", {{"rdinheiro", "100"}}, nullptr, true, ""},
                      // Typed after the payments, the discount still counts at "Confirmar".
                      SplitCase{"DiscountAfterTheCard",
                                {{"rcartaocred", "150"}, {"rdesconto2", "10"}},
                                nullptr,
                                true,
                                ""},
                      SplitCase{"SurchargeAfterTheCash",
                                {{"rdinheiro", "150"}, {"racrescimo1", "10"}},
                                nullptr,
                                true,
                                ""}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

TEST_F(ClosingTest, ATypedDiscountIsReadAloneAndARefusalNamesItsBoxAndSavesNothing)
{
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        // A new window for each entry, so a discount typed for one does not linger in the next.
        auto w = closing();
        kd::testing::typeInto(w->field(QStringLiteral("rdesconto2")), QString::fromLatin1(c.typed),
                              !c.refused);
        if (!c.refused) {
            // The field takes an amount, not a percentage: a discount of 10 leaves 140,00.
            EXPECT_EQ(w->field(QStringLiteral("rtotal"))->text(),
                      kd::text::formatFloat(QStringLiteral("###,###,##0.00"), 150 - c.value));
            continue;
        }
        // The refusal comes at the confirmation, so the answer is queued just before it.
        m_script.answer(Button::Ok);
        w->confirmar();
        EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Desconto:")));
        EXPECT_NE(w->result(), QDialog::Accepted);
    }
    // One check after the loop covers every entry, as the accepted ones were never confirmed.
    EXPECT_EQ(written(), 0);
}

TEST_F(ClosingTest, NothingToConfirmDoesNothingAndCashOnAZeroTotalComesBackInFull)
{
    auto w = closing();
    // This discount field is a percentage: 100 takes the whole 150,00 off, where rdesconto2 would
    // take an amount.
    typeAmount(*w, "rdesconto1", QStringLiteral("100"));
    EXPECT_EQ(w->field(QStringLiteral("rtotal"))->text(), QStringLiteral("0,00"));
    // Zero to pay and nothing paid: it returns without a message and without closing the order.
    w->confirmar();
    EXPECT_TRUE(m_script.calls().isEmpty());
    EXPECT_EQ(written(), 0);

    kd::ui::ModalRunner troco;
    troco.whenShown<kd::cash::Tfrmvenda_troco>([](kd::cash::Tfrmvenda_troco &t) { t.accept(); });
    // 20 over a total of 0 is all change, so no cash remains to be written. The order still
    // closes, with the discount of 150 and meio_dinheiro 0.
    typeAmount(*w, "rdinheiro", QStringLiteral("20"));
    w->confirmar();
    EXPECT_TRUE(troco.called());
    EXPECT_EQ(cashRows(), QStringList{});
    EXPECT_EQ(orderRow(), QStringLiteral("4|FECHADA|CAIXA_SIM|000099|0|150|0|0|0"));
}

TEST_F(ClosingTest, CreditBeyondTheLimitNeedsTheSupervisor)
{
    sql(QStringLiteral("update c000001 set VENDA_LIMITE_CLIENTE = 1"));
    sql(QStringLiteral("update c000007 set LIMITE = 100 where codigo = '000007'"));
    // An open receivable of 40 uses up part of the limit of 100, leaving the 60 that saldoLimite
    // reports.
    Row(QStringLiteral("c000049"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000999/01"))
        .set(QStringLiteral("CODVENDA"), QStringLiteral("000999"))
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
        .set(QStringLiteral("VALOR_ATUAL"), 40.0)
        .set(QStringLiteral("SITUACAO"), 1)
        .insert(m_modulo->Conexao);
    instalments = [](Tfrmos_contasreceber &plan) {
        plan.gerarParcelas(1);
        plan.confirmar();
    };
    auto w = closing();
    EXPECT_DOUBLE_EQ(w->saldoLimite(), 60.0);
    typeAmount(*w, "rcrediario", QStringLiteral("150"));
    // Answering No stops before any authorisation is asked for.
    m_script.answer(Button::No);
    w->confirmar();
    EXPECT_TRUE(m_script.calls().last().text.startsWith(
        QStringLiteral("Este cliente possue um limite disponível de:\r ---> R$ 60,00  <--- \r")));
    EXPECT_TRUE(authorisations.isEmpty());

    authorised = false;
    // Two answers in the order they are used: Yes to going over the limit, then Ok to the refusal
    // of access.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->confirmar();
    EXPECT_EQ(authorisations, QStringList{QStringLiteral("Liberar O.S./4")});
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    EXPECT_EQ(written(), 1); // the customer's earlier receivable only

    // The same window confirms again with its amounts intact, so neither refusal may have spoiled
    // its state.
    authorised = true;
    m_script.answer(Button::Yes);
    w->confirmar();
    EXPECT_TRUE(m_form->osFinalizada());
    EXPECT_EQ(cashRows().value(0).section(u'|', 0, 3), QStringLiteral("19|0|0|150"));
}

TEST_F(ClosingTest, OffTheCashTheCreditStillBecomesReceivables)
{
    auto w = closing();
    authorised = false;
    // The refused authorisation puts the check back. That return must not ask again, or the list
    // below would hold more than two requests.
    w->rcaixa()->setChecked(false);
    EXPECT_TRUE(w->rcaixa()->isChecked());
    authorised = true;
    w->rcaixa()->setChecked(false);
    EXPECT_EQ(authorisations, (QStringList{"Caixa/4", "Caixa/4"}));
    instalments = [](Tfrmos_contasreceber &plan) {
        plan.gerarParcelas(3);
        plan.confirmar();
    };
    typeAmount(*w, "rcrediario", QStringLiteral("150"));
    w->confirmar();
    EXPECT_EQ(cashRows(), QStringList{});
    // With no cash part there is no down payment row, so the codes start at s01 and not at s00.
    EXPECT_EQ(rows(QStringLiteral("select codigo, valor_atual from c000049 order by codigo")),
              (QStringList{"000123s01|50", "000123s02|50", "000123s03|50"}));
    // The order keeps the register's code even though no cash row was written.
    EXPECT_EQ(orderRow(), QStringLiteral("4|FECHADA|CAIXA_NAO|000099|150|0|0|0|150"));
}

TEST_F(ClosingTest, AFailedWriteLeavesNothingAndTheOrderFormKeepsItsWork)
{
    KARDOMIR_NEEDS_FIREBIRD("the refusal is a Firebird exception raised by a trigger");
    // The database refuses the first instalment, after the cash rows and the down payment.
    ASSERT_TRUE(m_modulo->Conexao.isFirebird());
    sql(QStringLiteral("create exception RECUSA_PARCELA 'parcela recusada'"));
    // Failing on s01 and not on s00 matters: rows are already written by then, so the rollback has
    // something to undo.
    sql(QStringLiteral("create trigger RECUSA_PARCELA_BI for c000049 before insert as begin "
                       "if (new.codigo = '000123s01') then exception RECUSA_PARCELA; end"));
    instalments = [](Tfrmos_contasreceber &plan) {
        plan.gerarParcelas(1);
        plan.confirmar();
    };
    auto w = closing();
    typeAmount(*w, "rdinheiro", QStringLiteral("50"));
    typeAmount(*w, "rcrediario", QStringLiteral("100"));
    m_script.answer(Button::Ok);
    w->confirmar();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_TRUE(m_script.calls().last().text.startsWith(Tfrmos_fechamento::failureText()));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    // The window ends rejected, so the order form cannot take the failure for a finished closing.
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_FALSE(m_form->osFinalizada());
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(written(), 0);
    // The working set may only be marked closed once the commit has succeeded; here it keeps its
    // service and its earlier situation.
    EXPECT_EQ(m_order->services().size(), 1);
    EXPECT_NE(m_order->text(QStringLiteral("SITUACAO")), QStringLiteral("FECHADA"));
}

} // namespace

namespace {

TEST_F(ClosingTest, SavingAFinishedOrderOpensTheClosingAndASuccessClosesBothWindows)
{
    kd::serviceorders::registerClosingForms(m_forms, [](const QString &, int) { return true; });
    QSize closingSize;
    // The cast to a reference throws if any other form is opened. The result is handed back
    // because the order form decides by it whether to close as well.
    m_forms.setModalRunner([&](QDialog &form) {
        auto &w = dynamic_cast<Tfrmos_fechamento &>(form);
        closingSize = w.sizeHint();
        typeAmount(w, "rdinheiro", QStringLiteral("150"));
        w.confirmar();
        return w.result();
    });
    kd::serviceorders::OsFormServices services = formServices();
    // Set before the form is built, so that saving can find the registered closing.
    services.forms = &m_forms;
    kd::serviceorders::Tfrmos form(services, *m_order);
    form.prepare();
    // Choosing the closed situation is what makes gravar() go on to the closing.
    form.escolherSituacao(kd::serviceorders::OsWorkingSet::fechada());
    form.gravar();
    EXPECT_EQ(cashLogIns, QStringList{QStringLiteral("Fechamento O.S.")});
    EXPECT_TRUE(form.osFinalizada());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(orderRow(), QStringLiteral("4|FECHADA|CAIXA_SIM|000099|150|0|150|0|0"));
    // The window has to fit a screen of 1366 by 768.
    EXPECT_LE(closingSize.width(), 1366);
    EXPECT_LE(closingSize.height(), 768);
}

} // namespace
