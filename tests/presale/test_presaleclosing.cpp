// The standard closing of a pre-sale driven through the list and the closing window: the rows
// the one sale writer leaves, the payment checks, the sub-windows and a fault inside the
// unit of work.
#include "presaletest.h"
#include "support/chequeform.h"
#include "support/failure.h"
#include "support/typedamounts.h"

#include "platform/ui/modalrunner.h"
#include "presale/tfrmprevenda_fechamento.h"
#include "receivables/tfrmprevenda_contasreceber.h"
#include "treasury/cash/tfrmvenda_troco.h"

#include <QLabel>
#include <QSpinBox>

#include <QTimer>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using presale::TfrmPrevenda;
using presale::Tfrmprevenda_fechamento;

// Drives a closing from the list's own button and keeps the sale code and the outcome after the
// window is gone, so that the tests can compare them with the database.
class PreSaleClosingTest : public PreSaleTest
{
protected:
    // F2 on the pre-sale found by its number, the closing window handed to `act`.
    void close(const QString &number, const std::function<void(Tfrmprevenda_fechamento &)> &act)
    {
        // The list is kept in a member because some tests look at its rows after the closing. A
        // failed ASSERT here leaves only this helper, and the test itself goes on.
        m_list = std::make_unique<TfrmPrevenda>(services());
        ASSERT_TRUE(m_list->start());
        m_list->localizar(number);
        // The lambda borrows act by reference, so it is good only while close is running.
        m_list->setClosingRunner([&](Tfrmprevenda_fechamento &w) {
            // The code is read before act, which may confirm or cancel the window, and the outcome
            // after it, when the decision has been made.
            m_code = w.saleCode();
            act(w);
            m_outcome = w.outcome();
        });
        WindowDriver(*m_list).click(QStringLiteral("bfechamento"));
    }

    // The instalment window, when it comes: n monthly instalments, confirmed.
    static void instalmentsIn(ui::ModalRunner &plan, int n)
    {
        // Must be called before the step that opens the window, and the plan must still exist when
        // the window appears.
        plan.whenShown<receivables::Tfrmprevenda_contasreceber>(
            [n](receivables::Tfrmprevenda_contasreceber &w) {
                // Setting the value from code does not move the focus, so leaving the field has to
                // be called explicitly before confirming.
                w.findChild<QSpinBox *>(QStringLiteral("rqtde"))->setValue(n);
                w.leaveQuantity();
                w.confirm();
            });
    }

    QStringList cashRows()
    {
        // The columns come back joined by a bar, and tests pick them by position: 0 is MOVIMENTO,
        // 1 ENTRADA, 2 VALOR, 3 CODCONTA, 4 HISTORICO. A new column belongs at the end.
        return rows(QStringLiteral("select MOVIMENTO, ENTRADA, VALOR, CODCONTA, HISTORICO, "
                                   "cast(DATA as date) from c000044 order by codigo"));
    }
    int sales() { return count("c000048"); }

    std::unique_ptr<TfrmPrevenda> m_list;
    QString m_code;
    // Starts as Editing, so a closing that never ran cannot be taken for a written one.
    Tfrmprevenda_fechamento::Outcome m_outcome = Tfrmprevenda_fechamento::Outcome::Editing;
};

// Follows one mixed payment through the tables it touches: the sale, the cash rows, the
// instalments, the stock movements, the stock itself and the products' last sale date.
TEST_F(PreSaleClosingTest, CashAndStoreCreditWriteTheSaleOnTheRegistersDate)
{
    ui::ModalRunner plan;
    close(QStringLiteral("12"), [&](Tfrmprevenda_fechamento &w) {
        // 50 in cash and 300 in store credit make up the 350 of the pre-sale, so there is neither
        // change nor a shortage.
        typeAmount(w, "rdinheiro", QStringLiteral("50,00"));
        typeAmount(w, "rcrediario", QStringLiteral("300,00"));
        // The plan is set up inside the closing but ahead of the click that opens the instalment
        // window.
        instalmentsIn(plan, 3);
        WindowDriver(w).click(QStringLiteral("bconfirmar"));
    });
    ASSERT_TRUE(plan.called());
    ASSERT_EQ(m_outcome, Tfrmprevenda_fechamento::Outcome::Written);
    const QString c = m_code;

    EXPECT_EQ(rows(QStringLiteral("select CODIGO, cast(DATA as date), CODCAIXA, CODVENDEDOR, "
                                  "TOTAL, MEIO_DINHEIRO, MEIO_CREDIARIO from c000048")),
              QStringList{c + "|2026-12-17|000001|000005|350|50|300"});
    const QString history = QStringLiteral("Venda No. ") + c + QStringLiteral(" - JOSE DA SILVA");
    // Cash and credit get a row each. The cash row has its 50 as ENTRADA, the credit row has 0
    // there because nothing was received yet, and the two go to different accounts, 1.01 and 1.02.
    EXPECT_EQ(cashRows(), (QStringList{"3|50|50|1.01|" + history + "|2026-12-17",
                                       "4|0|300|1.02|" + history + "|2026-12-17"}));
    // The cash part is stored as instalment /00, already settled with nothing left to pay. The 300
    // is split into three of 100, due on the 17th of the following months, the first of them in
    // the next year.
    EXPECT_EQ(rows(QStringLiteral("select CODIGO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, "
                                  "DOCUMENTO, SITUACAO, cast(DATA_VENCIMENTO as date) "
                                  "from c000049 order by codigo")),
              (QStringList{c + "/00|50|50|0|ENTRADA|2|2026-12-17",
                           c + "/01|100|0|100|" + c + "/1|1|2027-01-17",
                           c + "/02|100|0|100|" + c + "/2|1|2027-02-17",
                           c + "/03|100|0|100|" + c + "/3|1|2027-03-17"}));
    // The quantity stays positive, while the stock movement has the opposite sign: 2 sold gives
    // -2. The items are numbered 001 and 002 within the sale.
    EXPECT_EQ(rows(QStringLiteral("select CODNOTA, NUMERONOTA, CODPRODUTO, QTDE, "
                                  "MOVIMENTO_ESTOQUE, MOVIMENTO, CUPOM_MODELO, CUPOM_ITEM, CST, "
                                  "ALIQUOTA, cast(DATA as date) from c000032 order by codigo")),
              (QStringList{c + "|" + c + "|000030|2|-2|2|2D|001|060|18|2026-12-17",
                           c + "|" + c + "|000031|3|-3|2|2D|002|060|18|2026-12-17"}));
    // The stock goes down by the quantities sold: 50 - 2 = 48 and 50 - 3 = 47.
    EXPECT_EQ(rows(QStringLiteral("select CODPRODUTO, ESTOQUE_ATUAL from c000100 "
                                  "order by codproduto")),
              (QStringList{"000030|48", "000031|47"}));
    EXPECT_EQ(rows(QStringLiteral("select cast(DATA_ULTIMAVENDA as date) from c000025 "
                                  "order by codigo")),
              (QStringList{"2026-12-17", "2026-12-17"}));
    // The pre-sale's own row is deleted by the closing, which takes it off the list.
    EXPECT_EQ(count("c000074"), 0);
    // The front end's item rows stay; a closed pre-sale's items are never listed again.
    EXPECT_EQ(count("c000075"), 2);
    EXPECT_TRUE(m_list->list().rows().isEmpty());
}

// What the cashier types for a pre-sale of 100,00, and what is written.
struct PaymentCase
{
    // Becomes part of the test's name, so it must be unique and contain only letters, digits and
    // underscores.
    const char *name;
    // Typed in the order given. A field may come twice, in which case the later amount replaces
    // the earlier one.
    QList<std::pair<const char *, const char *>> typed;
    const char *troco;     // the change shown; nullptr: no change window
    bool refused;          // the payment message, nothing written
    const char *cashAfter; // MEIO_DINHEIRO and MEIO_CARTAOCRED as written
};

class PaymentTest : public PreSaleClosingTest, public ::testing::WithParamInterface<PaymentCase>
{};

// Runs once for each payment case. Change can be given back only from cash, so an excess on the
// card without cash is refused, just as a shortage is.
TEST_P(PaymentTest, ChangeComesOnlyOutOfTheCash)
{
    const PaymentCase &pc = GetParam();
    addPreSale(QStringLiteral("000020"), 100.0);
    addItem(QStringLiteral("000201"), QStringLiteral("000020"), QStringLiteral("000030"), 1, 100);
    ui::ModalRunner troco;
    QString shown;
    // If the change window never opens, shown stays null, and that is how the cases without change
    // are recognised below.
    troco.whenShown<cash::Tfrmvenda_troco>([&](cash::Tfrmvenda_troco &w) {
        shown = w.ltroco()->text();
        w.accept();
    });
    close(QStringLiteral("20"), [&](Tfrmprevenda_fechamento &w) {
        // Both fields are cleared first, so an amount the window filled in by itself cannot add to
        // what the case types.
        for (const char *field : {"rdinheiro", "rcartaocred"})
            typeAmount(w, field, QStringLiteral("0"));
        for (const auto &[field, text] : pc.typed)
            typeAmount(w, field, QString::fromUtf8(text));
        // Queued before confirmar, which shows the message and waits for the answer. An accepted
        // payment gets no answer queued, as no message is expected there.
        if (pc.refused)
            m_script.answer(dialogs::Button::Ok);
        w.confirmar();
        if (pc.refused) {
            EXPECT_EQ(m_script.calls().last().text, Tfrmprevenda_fechamento::mismatchText());
            EXPECT_EQ(w.outcome(), Tfrmprevenda_fechamento::Outcome::Editing);
            // A refusal leaves the window open for editing, so the test has to close it itself.
            w.reject();
        }
    });
    EXPECT_EQ(shown, pc.troco ? QString::fromUtf8(pc.troco) : QString());
    if (pc.refused) {
        EXPECT_EQ(sales(), 0);
        EXPECT_EQ(count("c000044"), 0);
        return;
    }
    EXPECT_EQ(rows(QStringLiteral("select MEIO_DINHEIRO, MEIO_CARTAOCRED from c000048 "
                                  "where codigo = ?"),
                   {m_code}),
              QStringList{QString::fromUtf8(pc.cashAfter)});
    // A bar followed by a minus sign is a negative amount in a column after the first. The change
    // must lower the cash amount and not appear as a negative row of its own.
    for (const QString &row : cashRows())
        EXPECT_FALSE(row.contains(QStringLiteral("|-"))) << row.toStdString();
}

// The cases turn on the total of 100. With 50 in cash and 60 on the card, the excess of 10 comes
// out of the cash, which leaves 40 and 60. A card payment of 150 has no cash to take 50 from, and
// 60 + 30 = 90 falls short.
INSTANTIATE_TEST_SUITE_P(
    Payments, PaymentTest,
    ::testing::Values(PaymentCase{"CashOver",
                                  {{"rdinheiro", "100,00"}, {"rdinheiro", "110,00"}},
                                  "10,00",
                                  false,
                                  "100|0"},
                      PaymentCase{"CashAndCardOver",
                                  {{"rdinheiro", "50,00"}, {"rcartaocred", "60,00"}},
                                  "10,00",
                                  false,
                                  "40|60"},
                      PaymentCase{
                          "CardOverWithoutCash", {{"rcartaocred", "150,00"}}, nullptr, true, ""},
                      PaymentCase{"CashAndCardShort",
                                  {{"rdinheiro", "60,00"}, {"rcartaocred", "30,00"}},
                                  nullptr,
                                  true,
                                  ""}),
    [](const ::testing::TestParamInfo<PaymentCase> &info) {
        return std::string(info.param.name);
    });

// The customer hands over 100 for a sale of 90. The 10 of change is shown, but neither the sale
// nor the cash row may contain the 100.
TEST_F(PreSaleClosingTest, CashOfNinetyPaidWithAHundredRecordsNinety)
{
    addPreSale(QStringLiteral("000021"), 90.0);
    addItem(QStringLiteral("000211"), QStringLiteral("000021"), QStringLiteral("000030"), 1, 90);
    ui::ModalRunner troco;
    QString shown;
    troco.whenShown<cash::Tfrmvenda_troco>([&](cash::Tfrmvenda_troco &w) {
        shown = w.windowTitle() + QLatin1Char(' ') + w.ltroco()->text();
        w.accept();
    });
    close(QStringLiteral("21"), [&](Tfrmprevenda_fechamento &w) {
        typeAmount(w, "rdinheiro", QStringLiteral("100,00"));
        w.confirmar();
    });
    EXPECT_EQ(shown, QStringLiteral("Troco 10,00"));
    EXPECT_EQ(value(QStringLiteral("select MEIO_DINHEIRO from c000048")).toDouble(), 90.0);
    // Takes the first three columns. With no cash row, value(0) gives an empty string, so the test
    // fails normally instead of reading past the end.
    EXPECT_EQ(cashRows().value(0).section(QLatin1Char('|'), 0, 2), QStringLiteral("3|90|90"));
}

// The pre-sale's 350 less a discount of 50 gives 300, and the one payment follows the total, so
// the difference stays at zero without the cashier typing the cash again.
TEST_F(PreSaleClosingTest, ANewDiscountMovesTheTotalIntoTheSinglePayment)
{
    close(QStringLiteral("12"), [&](Tfrmprevenda_fechamento &w) {
        WindowDriver(w).type(QStringLiteral("rdesconto2"), QStringLiteral("50,00"));
        // Typing alone is not taken as the end of the entry; leaving the field is what applies the
        // discount to the total.
        w.leaveDiscountValue();
        EXPECT_EQ(w.value("rtotal"), 300.0);
        EXPECT_EQ(w.value("rdinheiro"), 300.0);
        EXPECT_EQ(w.value("rdiferenca"), 0.0);
        // The test is about the figures on the screen, so the window is closed without writing a
        // sale.
        w.reject();
    });
}

TEST_F(PreSaleClosingTest, AgreementOnlyWritesKindFortyAndAgreementInstalments)
{
    sql(QStringLiteral("insert into c000071 (CODIGO, NOME) values ('000003', 'SINDICATO')"));
    // The customer must belong to an agreement for this payment. The update has no condition and
    // so reaches each customer in the table.
    sql(QStringLiteral("update c000007 set CODCONVENIO = '000003'"));
    // The instalment window comes up twice, first on leaving the agreement field and again on
    // confirming, and a runner of its own shows that each appearance took place.
    ui::ModalRunner first, second;
    close(QStringLiteral("12"), [&](Tfrmprevenda_fechamento &w) {
        // The cash is set to zero first, so that the 350 of the agreement is the whole payment.
        typeAmount(w, "rdinheiro", QStringLiteral("0"));
        instalmentsIn(first, 2);
        WindowDriver(w).type(QStringLiteral("rconvenio"), QStringLiteral("350,00"));
        w.leaveAgreement();
        EXPECT_TRUE(first.called());
        instalmentsIn(second, 2);
        w.confirmar();
    });
    EXPECT_TRUE(second.called());
    EXPECT_EQ(cashRows().size(), 1);
    // An agreement is recorded as one row of kind 40 with nothing received, on account 1.02, the
    // same account that store credit uses.
    EXPECT_TRUE(cashRows().value(0).startsWith(QStringLiteral("40|0|350|1.02|Venda No. ")));
    // 350 in two parts gives 175 each. There is no /00 row because nothing was paid in cash.
    EXPECT_EQ(rows(QStringLiteral("select CODIGO, VALOR_ATUAL, TIPO from c000049 "
                                  "order by codigo")),
              (QStringList{m_code + "/01|175|CONVENIO", m_code + "/02|175|CONVENIO"}));
}

// A stand-in for the finance-company window: it answers a company as the real one does.
class FinanceWindow : public QDialog
{
public:
    // The answer is handed over through the fields of the shared module, not through the dialog,
    // so they must be filled before the dialog closes.
    FinanceWindow(frame::Tfrmmodulo &modulo, QWidget *owner)
        : QDialog(owner)
    {
        modulo.lanc_codbanco = QStringLiteral("000009");
        modulo.lanc_nome = QStringLiteral("FINANCEIRA X");
        modulo.lanc_proposta = QStringLiteral("P-77");
        modulo.lanc_data_pgto = QStringLiteral("20/01/2027");
        // The zero timer fires once the dialog's event loop is running. Accepting directly in the
        // constructor would come before exec and would not end it.
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

TEST_F(PreSaleClosingTest, AFinanceCompanyGetsItsCreditUnderTheSalesCode)
{
    // The window is found by its registered name, so the test's own one takes its place without
    // any change to the closing.
    m_forms.add(QStringLiteral("Tfrmvenda_financeira"), [this](QWidget *owner) -> QDialog * {
        return new FinanceWindow(*m_modulo, owner);
    });
    close(QStringLiteral("12"), [&](Tfrmprevenda_fechamento &w) {
        typeAmount(w, "rdinheiro", QStringLiteral("50,00"));
        typeAmount(w, "rfinanceira", QStringLiteral("300,00"));
        w.confirmar();
    });
    const QStringList sale = rows(QStringLiteral("select COD_FINANCEIRA, COD_FINANCEIRA_LANCTO, "
                                                 "MEIO_FINANCEIRA from c000048"));
    ASSERT_EQ(sale.size(), 1);
    // The code of the credit is not known beforehand, so it is read from the sale and then looked
    // for in the finance table. That proves the two rows point to each other.
    const QString lancto = sale.first().section(QLatin1Char('|'), 1, 1);
    EXPECT_EQ(sale.first(), QStringLiteral("000009|") + lancto + QStringLiteral("|300"));
    // The date typed as 20/01/2027 must arrive as 20 January, and CODVENDA must hold the code of
    // the sale.
    EXPECT_EQ(rows(QStringLiteral("select CODIGO, CODBANCO, VALOR, CODVENDA, PROPOSTA, "
                                  "cast(DATA_PGTO as date) from c000123")),
              QStringList{lancto + "|000009|300|" + m_code + "|P-77|2027-01-20"});
    // The first cash row is the 50 in cash, so the financed part is the second, and its history
    // text names the finance company.
    EXPECT_EQ(cashRows().value(1).section(QLatin1Char('|'), 4, 4),
              QStringLiteral("Venda Financeira FINANCEIRA X No. ") + m_code
                  + QStringLiteral(" - JOSE DA SILVA"));
}

TEST_F(PreSaleClosingTest, AFaultAtTheSecondMovementLeavesNothingAndThePreSaleListed)
{
    // The condition lets item 001 through and refuses item 002. The fault therefore strikes when
    // part of the movements has already been written, which is what the rollback has to undo.
    failOn(m_modulo->Conexao, QStringLiteral("c000032"), QStringLiteral("falha do teste"),
           QStringLiteral("NEW.CUPOM_ITEM = '002'"));
    setCounter(QStringLiteral("000048"), QStringLiteral("c000048"), 40);
    // Read before the window opens, because opening it already takes a code for the sale.
    const int next = counter(QStringLiteral("000048"));
    close(QStringLiteral("12"), [&](Tfrmprevenda_fechamento &w) {
        m_script.answer(dialogs::Button::Ok);
        w.confirmar();
    });
    EXPECT_EQ(m_outcome, Tfrmprevenda_fechamento::Outcome::Failed);
    EXPECT_EQ(m_script.calls().last().text, Tfrmprevenda_fechamento::failureText());
    // The tables are checked one by one, so a failure names the table that kept a row.
    for (const char *table : {"c000048", "c000044", "c000049", "c000032", "c000123"})
        EXPECT_EQ(count(table), 0) << table;
    // The pre-sale must survive both in the table and on the list, so that the cashier can try the
    // closing again.
    EXPECT_EQ(count("c000074"), 1);
    ASSERT_EQ(m_list->list().rows().size(), 1);
    // The last sale date belongs to the products, not to the sale, and has to be undone along with
    // it.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from c000025 where DATA_ULTIMAVENDA "
                                  "is not null")),
              QStringList{"0"});
    // The sale's code went back to its counter.
    EXPECT_EQ(counter(QStringLiteral("000048")), next);
}

TEST_F(PreSaleClosingTest, CancellingGivesTheSaleCodeBack)
{
    setCounter(QStringLiteral("000048"), QStringLiteral("c000048"), 40);
    const int next = counter(QStringLiteral("000048"));
    close(QStringLiteral("12"), [&](Tfrmprevenda_fechamento &w) {
        // The window already holds a code before anything is confirmed, so cancelling has
        // something to give back.
        EXPECT_FALSE(w.saleCode().isEmpty());
        WindowDriver(w).click(QStringLiteral("bcancelar"));
    });
    // An unchanged counter means that the next sale gets the code the cancelled one had, and no
    // number is lost.
    EXPECT_EQ(counter(QStringLiteral("000048")), next);
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(count("c000074"), 1);
}

// The pre-sale is deleted after the window has read it, so the closing has to notice while writing
// that it is gone. The cashier gets a message of its own for this, not the general failure text.
TEST_F(PreSaleClosingTest, APreSaleClosedElsewhereMeanwhileIsNotClosedTwice)
{
    close(QStringLiteral("12"), [&](Tfrmprevenda_fechamento &w) {
        // Another terminal takes it while this window is open.
        sql(QStringLiteral("delete from c000074 where CODIGO = '000012'"));
        m_script.answer(dialogs::Button::Ok);
        w.confirmar();
    });
    EXPECT_EQ(m_script.calls().last().text, presale::PreSaleTaken::message());
    // No sale, cash row or stock movement may remain, since the other terminal has written its
    // own.
    for (const char *table : {"c000048", "c000044", "c000032"})
        EXPECT_EQ(count(table), 0) << table;
}

// Goes through the shared table of typed amounts, with a new pre-sale of 2000 for each entry. An
// accepted discount must reach the total, the cash and the saved sale; a refused one must name its
// field and write nothing.
TEST_F(PreSaleClosingTest, ATypedDiscountIsReadAloneAndARefusalNamesItsBoxAndSavesNothing)
{
    int n = 30;
    for (const TypedAmount &c : kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        // The number is raised before use, so the first code is 000031. The fixed zeros give six
        // digits only while the number has two, which limits the table to 69 entries.
        const QString code = QStringLiteral("0000%1").arg(++n);
        addPreSale(code, 2000.0);
        addItem(QStringLiteral("0009%1").arg(n), code, QStringLiteral("000030"), 1, 2000);
        close(QString::number(n), [&](Tfrmprevenda_fechamento &w) {
            QLineEdit *discount = w.edit("rdesconto2");
            typeInto(discount, QString::fromLatin1(c.typed), !c.refused);
            if (c.refused) {
                // Queued for the message that confirmar shows about the amount it could not
                // accept.
                m_script.answer(dialogs::Button::Ok);
                EXPECT_EQ(w.confirmar(), Tfrmprevenda_fechamento::Outcome::Editing);
                EXPECT_TRUE(lastMessageNames(m_script, QStringLiteral("Desconto:")));
                w.reject();
                // Leaves only the lambda; the loop goes on to check the outcome below.
                return;
            }
            EXPECT_EQ(w.value("rtotal"), 2000 - c.value);
            // The cash has to follow the discounted total, otherwise the confirmation below would
            // be refused for a payment that does not match.
            EXPECT_EQ(w.value("rdinheiro"), 2000 - c.value);
            w.confirmar();
        });
        if (c.refused) {
            EXPECT_EQ(m_outcome, Tfrmprevenda_fechamento::Outcome::Editing);
            // The refused pre-sale stays pending, which does not disturb the next round because
            // that one has a code of its own.
            continue;
        }
        ASSERT_EQ(m_outcome, Tfrmprevenda_fechamento::Outcome::Written);
        // The sale is picked by its code, since the sales of earlier rounds are still in the
        // table.
        EXPECT_EQ(
            rows(QStringLiteral("select DESCONTO, TOTAL from c000048 where CODIGO = ?"), {m_code}),
            QStringList{QString::number(c.value) + QLatin1Char('|')
                        + QString::number(2000 - c.value)});
    }
    // The number of accepted entries in the shared table. Adding an accepted amount there means
    // raising this figure too.
    EXPECT_EQ(sales(), 4);
}

// The cheques typed in their form go with the sale: written beside it, or not at all when the
// sale's own row is refused after them.
class PreSaleChequesTest : public PreSaleClosingTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the statement and the form registration below use what it
        // prepares.
        PreSaleClosingTest::SetUp();
        // Turns on the typing of cheques during a sale, so that the closing asks for the form
        // registered on the next line.
        sql(QStringLiteral("update c000001 set VENDA_CADASTRO_CHEQUE = 1"));
        addChequeForm(m_forms, *m_modulo);
    }

    // The pre-sale of 350,00 paid by two post-dated cheques typed in their form; the cheque
    // rows of its sale.
    QStringList closeWithTwoCheques()
    {
        // A local runner is enough because close does not return until the closing is over.
        ui::ModalRunner cheques;
        cheques.whenShown<bank::Tfrmcheque_avulso>([](bank::Tfrmcheque_avulso &f) {
            // The cheques come to 200 + 150 = 350, the whole payment. The dates are typed as day,
            // month and year without separators, so 10032027 is 10 March 2027.
            typeCheques(f, {{QStringLiteral("200,00"), QStringLiteral("10032027")},
                            {QStringLiteral("150,00"), QStringLiteral("10042027")}});
        });
        close(QStringLiteral("12"), [&](Tfrmprevenda_fechamento &w) {
            typeAmount(w, "rdinheiro", QStringLiteral("0"));
            typeAmount(w, "rchequeap", QStringLiteral("350,00"));
            WindowDriver(w).click(QStringLiteral("bconfirmar"));
        });
        EXPECT_TRUE(cheques.called());
        // The code was stored by close, so this must come after it. When the closing was rolled
        // back, no row has that code and the list is empty.
        return rows(QStringLiteral("select CODCLIENTE, VALOR, cast(VENCIMENTO as date), SITUACAO "
                                   "from c000040 where CODVENDA = ? order by VENCIMENTO"),
                    {m_code});
    }
};

TEST_F(PreSaleChequesTest, TheChequesAreWrittenWithTheSale)
{
    const QStringList cheques = closeWithTwoCheques();
    ASSERT_EQ(m_outcome, Tfrmprevenda_fechamento::Outcome::Written);
    // Each cheque carries the customer of the pre-sale and its own due date, and the order is by
    // due date.
    EXPECT_EQ(cheques, (QStringList{"000001|200|2027-03-10|1", "000001|150|2027-04-10|1"}));
    EXPECT_EQ(sales(), 1);
}

TEST_F(PreSaleChequesTest, ASaleRefusedAfterItsChequesLeavesNoCheque)
{
    // No condition is given here, so any new row in the sales table is refused, whatever it
    // contains.
    failOn(m_modulo->Conexao, QStringLiteral("c000048"), QStringLiteral("venda recusada"));
    // The failure message appears inside the closing, so its answer has to be waiting before the
    // helper is called.
    m_script.answer(dialogs::Button::Ok);
    EXPECT_EQ(closeWithTwoCheques(), QStringList{});
    EXPECT_EQ(m_outcome, Tfrmprevenda_fechamento::Outcome::Failed);
    EXPECT_EQ(m_script.calls().last().text, Tfrmprevenda_fechamento::failureText());
    // The helper looks only for cheques under this sale's code; counting the whole table also
    // rules out one left under another code or none.
    EXPECT_EQ(count("c000040"), 0);
    EXPECT_EQ(sales(), 0);
    // The pre-sale is still there, so the sale can be closed again with the cheques typed anew.
    EXPECT_EQ(count("c000074"), 1);
}

} // namespace
} // namespace kd::testing
