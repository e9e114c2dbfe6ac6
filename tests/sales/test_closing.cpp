// The counter closing: the payment split through the real windows, its checks in order, the
// change, and a failure inside the unit of work leaving nothing behind.
#include "closingtest.h"

#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/modalrunner.h"
#include "receivables/tfrmcontasreceber_pgto2.h"
#include "receivables/tfrmvenda_contasreceber.h"
#include "sales/closing/exchangeclosing.h"
#include "sales/counter/tfrmformas.h"
#include "salesdocs/printing/textreceipts.h"
#include "salesdocs/printing/tfrmvenda_impressaocp.h"
#include "support/failure.h"
#include "support/golden.h"
#include "treasury/cash/tfrmvenda_troco.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using kd::dialogs::Button;
using kd::sales::SaleWriter;

namespace kd::testing {
namespace {

using SaleClosingTest = ClosingTest;

TEST_F(SaleClosingTest, CashAndStoreCreditInTwoInstalmentsThroughTheWindows)
{
    auto sale = saleWith({{"000030", 10, 10.0}, {"000031", 2, 25.0}});
    auto closing = closingOf(*sale);
    closing->show();
    EXPECT_EQ(closing->value("rsubtotal"), 150.0);
    type(*closing, "rdinheiro", QStringLiteral("50,00"));
    type(*closing, "rcrediario", QStringLiteral("100,00"));
    EXPECT_EQ(closing->edit("rsoma")->text(), QStringLiteral("150,00"));
    EXPECT_EQ(closing->edit("rdiferenca")->text(), QStringLiteral("0,00"));

    // The 50,00 typed in cash stays; the plan spreads the 100,00 left, its third down in cash.
    // Before the commit nothing is visible to another workstation.
    QString seenBeforeCommit;
    // The hook only records what it sees, and the comparison comes after the click. Were the step
    // never reached, the string would stay empty and that comparison would fail, so it also proves
    // that the hook ran.
    closing->writer().setStepHook([&](SaleWriter::Step step) {
        if (step == SaleWriter::Step::Movements)
            seenBeforeCommit = saleRows();
    });
    // Both runners have to be armed before `bgravarClick`, because the windows open inside that
    // call and it returns only once they have been answered.
    ui::ModalRunner plan;
    ui::ModalRunner kind;
    plan.whenShown<receivables::Tfrmvenda_contasreceber>(
        [&](receivables::Tfrmvenda_contasreceber &w) {
            // Armed before the condition is left and confirmed, so that the second window finds
            // its answer ready whichever of the two calls opens it.
            kind.whenShown<sales::TfrmFormas>(
                [](sales::TfrmFormas &f) { f.escolher(QStringLiteral("1")); });
            w.findChild<QComboBox *>(QStringLiteral("combocondpgto"))
                ->setEditText(QStringLiteral("0/30/60"));
            // `setEditText` changes the text without moving the focus, so the step that follows
            // leaving the field is called by hand, ahead of `confirm`.
            w.leaveCondition();
            w.confirm();
        });
    EXPECT_TRUE(closing->bgravarClick());
    EXPECT_TRUE(plan.called());
    EXPECT_TRUE(kind.called());
    EXPECT_EQ(seenBeforeCommit, QStringLiteral("c000044:0 c000049:0 c000048:0 c000123:0 c000124:0 "
                                               "c000032:0 c000115:0"));
    EXPECT_TRUE(sale->session().vendaConcluida);
    ASSERT_EQ(m_printed.size(), 1);
    EXPECT_EQ(m_printed[0].vendaCodigo, QStringLiteral("000777"));

    // Movement 3 is the cash, with `ENTRADA` equal to `VALOR`. Movement 4 is the store credit: its
    // value is 66.67 but its `ENTRADA` is 0, since that money has not come in yet.
    EXPECT_EQ(
        rows(QStringLiteral("select MOVIMENTO, ENTRADA, VALOR, CODCONTA, HISTORICO, CODCAIXA "
                            "from c000044 order by MOVIMENTO")),
        "3|83.33|83.33|1.01|Venda No. 000777 - JOSE DA SILVA|000001\n"
        "4|0|66.67|1.02|Venda Crediario No. 000777 - JOSE DA SILVA|000001");
    // The down payment is `/00`, written as already settled: situation 2, paid in full, nothing
    // left. The other two are open in situation 1, due 30 and 60 days after 2026-12-17. The odd
    // cent falls on the last one, 33.33 + 33.34 = 66.67.
    EXPECT_EQ(
        rows(QStringLiteral("select CODIGO, SITUACAO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, "
                            "DOCUMENTO, TIPO, CODREGIAO, cast(DATA_VENCIMENTO as date) "
                            "from c000049 order by CODIGO")),
        "000777/00|2|83.33|83.33|0|ENTRADA|CARTEIRA|000002|2026-12-17\n"
        "000777/01|1|33.33|0|33.33|000777/1|CARTEIRA|000002|2027-01-16\n"
        "000777/02|1|33.34|0|33.34|000777/2|CARTEIRA|000002|2027-02-15");
    // The payment columns hold the split after the plan, not what was typed: 83.33 + 66.67 = 150.
    EXPECT_EQ(rows(QStringLiteral("select TOTAL, SUBTOTAL, MEIO_DINHEIRO, MEIO_CREDIARIO, "
                                  "MEIO_CARTAOCRED, SIT_NFE, SAT, SITUACAO, CUPOM_FISCAL, "
                                  "CODVENDEDOR, DATA from c000048")),
              "150|150|83.33|66.67|0|0|0|1|0|000005|2026-12-17T10:30:00.000");
    // Stock moves by the quantity with its sign turned: 10 sold is written as -10, and 2 as -2.
    EXPECT_EQ(rows(QStringLiteral("select CUPOM_ITEM, CUPOM_MODELO, CODPRODUTO, QTDE, TOTAL, "
                                  "MOVIMENTO, MOVIMENTO_ESTOQUE, PIS, COFINS, NUMERONOTA "
                                  "from c000032 order by CUPOM_ITEM")),
              "001|2D|000030|10|100|2|-10|0|0|000000\n"
              "002|2D|000031|2|50|2|-2|0|0|000000");
    EXPECT_EQ(value(QStringLiteral("select cast(DATA_ULTIMACOMPRA as date) from c000007 "
                                   "where codigo = '000001'"))
                  .toDate(),
              QDate(2026, 12, 17));
    // The terminal's work lines go with the sale. They are read through `committed`, so a deletion
    // still pending in the closing's own transaction would not be enough.
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from cl00001 where terminal = '0001'")).toInt(),
        0);
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from cl00002 where terminal = '0001'")).toInt(),
        0);
}

// "2X 30/60": two halves on the customer's account, no down payment.
class TwoHalvesTest : public ClosingTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the inserts below need the database it prepares.
        ClosingTest::SetUp();
        sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) "
                           "values ('000902', '2X 30/60', 2)"));
        // Makes instalment 1 as 800101 at 30 days and instalment 2 as 800102 at 60 days. Each
        // takes 50 percent with no interest, so the two cover the whole amount and nothing falls
        // due on the day of the sale.
        for (int i = 0; i < 2; ++i)
            sql(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, "
                               "PERCENTUAL, JUROS, TIPO) values (?, '000902', ?, ?, 50, 0, "
                               "'CARTEIRA')"),
                {QStringLiteral("80010%1").arg(i + 1), i + 1, 30 * (i + 1)});
    }
};

// Chooses the condition in the instalment window and confirms, keeping what it was opened on.
void planIn(ui::ModalRunner &plan, const QString &condition, double *openedOn)
{
    // The amount is read before the condition is touched, so it is the one the closing handed
    // over. The write through `openedOn` happens later, when the window is shown, so the caller's
    // variable must still exist then.
    plan.whenShown<receivables::Tfrmvenda_contasreceber>(
        [condition, openedOn](receivables::Tfrmvenda_contasreceber &w) {
            *openedOn = w.rsoma();
            w.findChild<QComboBox *>(QStringLiteral("combocondpgto"))->setEditText(condition);
            w.leaveCondition();
            w.confirm();
        });
}

// The cart is 2 x 12.90 + 25.00 = 50.80. Taking off the 10.80 in cash leaves 40.00 for the plan,
// which makes two halves of 20.00. The test then follows the sale further than the closing: to the
// printed receipt, and to the first instalment being received.
TEST_F(TwoHalvesTest, CashTypedBesideStoreCreditStaysAndThePlanSpreadsTheRest)
{
    auto sale = saleWith({{"000030", 2, 12.90}, {"000031", 1, 25.00}});
    auto closing = closingOf(*sale);
    closing->show();
    type(*closing, "rdinheiro", QStringLiteral("10,80"));
    type(*closing, "rcrediario", QStringLiteral("40,00"));
    EXPECT_EQ(closing->edit("rsoma")->text(), QStringLiteral("50,80"));
    EXPECT_EQ(closing->edit("rdiferenca")->text(), QStringLiteral("0,00"));

    // This condition has no part at 0 days, and unlike the 0/30/60 test no second window is armed
    // here.
    ui::ModalRunner plan;
    double openedOn = 0;
    planIn(plan, QStringLiteral("2X 30/60"), &openedOn);
    ASSERT_TRUE(closing->bgravarClick());
    EXPECT_TRUE(plan.called());
    EXPECT_EQ(openedOn, 40.0);

    // Both sides go through `Money`, so amounts are compared and not the raw doubles.
    EXPECT_EQ(text::Money(value(QStringLiteral("select TOTAL from c000048")).toDouble()),
              text::Money(50.80));
    EXPECT_EQ(rows(QStringLiteral("select MEIO_DINHEIRO, MEIO_CREDIARIO from c000048")),
              "10.8|40");
    // The cash is the down payment, received at once.
    EXPECT_EQ(rows(QStringLiteral("select CODIGO, VALOR_ORIGINAL, DOCUMENTO, TIPO, "
                                  "cast(DATA_VENCIMENTO as date) from c000049 order by CODIGO")),
              "000777/00|10.8|ENTRADA|CARTEIRA|2026-12-17\n"
              "000777/01|20|000777/1|CARTEIRA|2027-01-16\n"
              "000777/02|20|000777/2|CARTEIRA|2027-02-15");
    // The same pair of movements as for any cash and store credit sale: 3 takes in the 10.80, and
    // 4 carries the 40 with nothing received.
    EXPECT_EQ(rows(QStringLiteral("select MOVIMENTO, ENTRADA, VALOR, CODCAIXA from c000044 "
                                  "order by MOVIMENTO")),
              "3|10.8|10.8|000001\n"
              "4|0|40|000001");

    // The roll receipt shows both.
    ASSERT_EQ(m_printed.size(), 1);
    // `compareWithGolden` gives back an empty string when the bytes agree. Otherwise its text
    // appears in the failure, which is why it is compared with `QString()` and not tested as a
    // flag.
    EXPECT_EQ(kd::testing::compareWithGolden(
                  QStringLiteral(KARDOMIR_FIXTURES "/printing/bobina-dinheiro-e-crediario.prn"),
                  salesdocs::bobina(m_printed[0], 1).bytes(),
                  artifactFolder(QStringLiteral("CashTypedBesideStoreCreditStays"))),
              QString());

    // /01 received late: with no interest rate set the cashier types 1,50 of interest, and
    // what the window shows is what it records.
    receivables::ReceiptLine first;
    // The line is built by hand to match the row the closing has just written: code `000777/01`,
    // sale 000777, 20.00 still owed. If the split above changes, these figures have to change with
    // it.
    first.key = {QStringLiteral("000777/01"), QStringLiteral("000001"), QStringLiteral("000777")};
    first.documento = QStringLiteral("000777/1");
    first.valorAtual = 20;
    first.restante = 20;
    receivables::Tfrmcontasreceber_pgto2 receipt(*m_modulo, {first}, nullptr);
    receipt.show();
    receipt.mudarJuros();
    // Setting the interest has to refresh the total by itself, 20.00 + 1.50 = 21.50. It is checked
    // before `gravar`, so the window's figure and the stored one are each proved.
    receipt.findChild<QDoubleSpinBox *>(QStringLiteral("rjuros"))->setValue(1.50);
    EXPECT_EQ(receipt.findChild<QDoubleSpinBox *>(QStringLiteral("rtotal"))->value(), 21.50);
    receipt.gravar();
    ASSERT_TRUE(receipt.received());
    EXPECT_EQ(rows(QStringLiteral("select VALOR_PARCELA, VALOR_JUROS, VALOR_PAGO from c000050")),
              "20|1.5|21.5");
    // Situation 2 is the value the down payment got at once. This instalment reaches it only by
    // being received.
    EXPECT_EQ(rows(QStringLiteral("select SITUACAO from c000049 where CODIGO = '000777/01'")),
              "2");
}

// Calls `openInstalments` directly and does not confirm the closing afterwards, so it looks at the
// boxes and not at the tables. Each case gets a new sale of 50.80 and a new closing window, so no
// typed value carries over to the next.
TEST_F(TwoHalvesTest, F2SpreadsWhatTheTypedPaymentsLeave)
{
    // The plan opens on the total less every typed payment except store credit, which it replaces.
    // In the second case the 30.00 typed gives way to 50.80. In the last one 50.80 - 0.80 - 30.00
    // = 20.00.
    const struct
    {
        const char *name;
        // An `initializer_list` is only a view of an array, which here lives as long as `cases`.
        // The loop takes each case by reference; a copy kept beyond this function would point at
        // nothing.
        std::initializer_list<std::pair<const char *, const char *>> typed;
        double openedOn;
        double dinheiro, chequeav, crediario;
    } cases[] = {
        {"nothing typed: the whole total", {}, 50.80, 0, 0, 50.80},
        {"store credit alone: still the whole total",
         {{"rcrediario", "30,00"}},
         50.80,
         0,
         0,
         50.80},
        {"cash stays", {{"rdinheiro", "10,80"}}, 40.00, 10.80, 0, 40.00},
        {"cheque and cash stay",
         {{"rdinheiro", "0,80"}, {"rchequeav", "30,00"}, {"rcrediario", "20,00"}},
         20.00,
         0.80,
         30.00,
         20.00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto sale = saleWith({{"000030", 2, 12.90}, {"000031", 1, 25.00}});
        auto closing = closingOf(*sale);
        closing->show();
        for (const auto &[field, text] : c.typed)
            type(*closing, field, QString::fromLatin1(text));
        ui::ModalRunner plan;
        double openedOn = 0;
        planIn(plan, QStringLiteral("2X 30/60"), &openedOn);
        EXPECT_TRUE(closing->openInstalments());
        EXPECT_EQ(openedOn, c.openedOn);
        EXPECT_EQ(closing->value("rdinheiro"), c.dinheiro);
        EXPECT_EQ(closing->value("rchequeav"), c.chequeav);
        EXPECT_EQ(closing->value("rcrediario"), c.crediario);
        // Whatever was typed, the boxes must add up to the total once the plan is confirmed.
        EXPECT_EQ(closing->edit("rdiferenca")->text(), QStringLiteral("0,00"));
    }
}

// Three closings of the same 90.00 cart: nothing typed, 100.00 in cash, and 100.00 by card. The
// first two are written with 90.00 in cash, and the third is refused.
TEST_F(SaleClosingTest, NothingTypedClosesInCashAndTheChangeComesOnlyOutOfTheCash)
{
    {
        auto sale = saleWith({{"000030", 9, 10.0}});
        auto closing = closingOf(*sale);
        EXPECT_TRUE(closing->bgravarClick());
        EXPECT_EQ(value(QStringLiteral("select MEIO_DINHEIRO from c000048")).toDouble(), 90.0);
        // The next blocks read single values without naming a sale, and the last one expects every
        // count to be zero, so the rows of this closing have to go first.
        sql(QStringLiteral("delete from c000048"));
        sql(QStringLiteral("delete from c000044"));
        sql(QStringLiteral("delete from c000032"));
    }
    {
        auto sale = saleWith({{"000030", 9, 10.0}});
        auto closing = closingOf(*sale);
        type(*closing, "rdinheiro", QStringLiteral("100,00"));
        ui::ModalRunner troco;
        QString shown;
        // The change window is modal as well: its callback reads the figure and must then accept,
        // or the click would not return.
        troco.whenShown<cash::Tfrmvenda_troco>([&](cash::Tfrmvenda_troco &w) {
            shown = w.ltroco()->text();
            w.accept();
        });
        EXPECT_TRUE(closing->bgravarClick());
        EXPECT_EQ(shown, QStringLiteral("10,00"));
        // What is stored is the cash kept, 100.00 - 10.00 = 90.00, and not the note handed over.
        // The cash movement below says the same.
        EXPECT_EQ(value(QStringLiteral("select MEIO_DINHEIRO from c000048")).toDouble(), 90.0);
        EXPECT_EQ(
            value(QStringLiteral("select ENTRADA from c000044 where MOVIMENTO = 3")).toDouble(),
            90.0);
        sql(QStringLiteral("delete from c000048"));
        sql(QStringLiteral("delete from c000044"));
        sql(QStringLiteral("delete from c000032"));
    }
    {
        // An excess paid by card would be change out of the drawer: refused.
        auto sale = saleWith({{"000030", 9, 10.0}});
        auto closing = closingOf(*sale);
        type(*closing, "rcartaocred", QStringLiteral("100,00"));
        // The answer is queued before the click, because the message is shown and answered inside
        // it.
        m_script.answer(Button::Ok);
        EXPECT_FALSE(closing->bgravarClick());
        EXPECT_EQ(m_script.calls().last().text, sales::Tfrmvenda_fechamento::mismatchText());
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
        EXPECT_EQ(saleRows(), QStringLiteral("c000044:0 c000049:0 c000048:0 c000123:0 c000124:0 "
                                             "c000032:0 c000115:0"));
        // A refusal leaves the window ready for another try, with the confirm button enabled and
        // the typed amount still in its box.
        EXPECT_TRUE(closing->bgravar()->isEnabled());
        EXPECT_EQ(closing->value("rcartaocred"), 100.0);
    }
}

// Runs a 100.00 sale through each check and compares the last message shown. Where two checks
// could refuse the same input, the expected text tells which one came first.
TEST_F(SaleClosingTest, TheChecksRefuseInTheirOrder)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<const char *, const char *>> typed;
        bool written;
        // The loop tests the first character, so an empty text means that the sale must be written
        // without a single message.
        const char *message; // empty: none
        const char *asked = "";
    };
    // Puts the discount limit at 5, so that 5 passes unasked and 6 needs a log-in.
    sql(QStringLiteral("update c000001 set DESCONTO_TOTALNOTA = 5"));
    // The amounts are picked so that one check alone decides. 100.05 and 100.11 sit on either side
    // of the credit cap: the first gets past it and falls to the general mismatch, the second
    // stops there. The agreement and negative cases add up to exactly 100.00, as in -10.00 +
    // 110.00, so no check on the sum can answer for them. The discount cases pay what is left,
    // 95.00 and 94.00, and are written.
    const Case cases[] = {
        {"credit 0.05 over the total passes the cap",
         {{"rcrediario", "100,05"}},
         false,
         "Os valores informados nas formas de pagamento não confere com o valor total desta "
         "venda! "
         "Favor verificar!"},
        {"credit 0.11 over the total fails the cap",
         {{"rcrediario", "100,11"}},
         false,
         "Os lançamentos em crediário/convênio não pode ultrapassar o valor total da venda! Favor "
         "verificar!"},
        {"a shortfall of a cent",
         {{"rdinheiro", "99,99"}},
         false,
         "O Somatório dos valores pagos é inferior ao total da venda!"},
        {"a discount at the limit needs no log-in",
         {{"rdesconto1", "5"}, {"rdinheiro", "95,00"}},
         true,
         ""},
        {"a discount above the limit asks for one",
         {{"rdesconto1", "6"}, {"rdinheiro", "94,00"}},
         true,
         "",
         "Desconto Nota/3"},
        {"credit with agreement",
         {{"rcrediario", "50,00"}, {"rconvenio", "50,00"}},
         false,
         "Não é possível efetuar pagamento de convênio em conjunto com crediário! Favor "
         "verificar"},
        {"negative cash beside a cheque",
         {{"rdinheiro", "-10,00"}, {"rchequeav", "110,00"}},
         false,
         "Não é permitido valor negativo nas formas de pagamento! Favor verificar!"},
        {"a negative card beside cash",
         {{"rcartaodeb", "-0,01"}, {"rdinheiro", "100,01"}},
         false,
         "Não é permitido valor negativo nas formas de pagamento! Favor verificar!"},
        {"a finance company amount without its entry",
         {{"rfinanceira", "100,00"}},
         false,
         "É necessário informar a Instituição Financeira para prosseguir com esta forma de "
         "pagamento!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages and log-in requests pile up in the fixture. Without clearing them, a case that
        // expects none would find those of the case before.
        m_script.clear();
        m_asked.clear();
        auto sale = saleWith({{"000030", 10, 10.0}});
        auto closing = closingOf(*sale);
        for (const auto &[field, text] : c.typed)
            type(*closing, field, QString::fromUtf8(text));
        // An answer is queued only where a message is expected, so that none is left over from a
        // case that shows nothing.
        if (*c.message)
            m_script.answer(Button::Ok);
        EXPECT_EQ(closing->bgravarClick(), c.written);
        if (*c.message) {
            ASSERT_FALSE(m_script.calls().isEmpty());
            EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(m_script.calls().isEmpty());
        }
        // Joining turns an empty list into an empty string, so one comparison covers both the
        // cases that ask for a log-in and those that must not.
        EXPECT_EQ(m_asked.join(u','), QString::fromUtf8(c.asked));
        EXPECT_TRUE(closing->bgravar()->isEnabled());
        if (!c.written) {
            EXPECT_EQ(saleRows(), QStringLiteral("c000044:0 c000049:0 c000048:0 c000123:0 "
                                                 "c000124:0 c000032:0 c000115:0"));
        }
        // Cases that succeed leave rows behind, and the refused ones after them expect zero in
        // every table.
        sql(QStringLiteral("delete from c000048"));
        sql(QStringLiteral("delete from c000044"));
        sql(QStringLiteral("delete from c000032"));
    }
}

// The other side of the discount case above, where the log-in was granted. Typing 20 fills
// `rdesconto2` with 20.00 and brings the total from 100.00 to 80.00 at once, but the confirmation
// ends at the refused log-in.
TEST_F(SaleClosingTest, ARefusedDiscountLogInStops)
{
    m_authorised = false;
    auto sale = saleWith({{"000030", 10, 10.0}});
    auto closing = closingOf(*sale);
    type(*closing, "rdesconto1", QStringLiteral("20"));
    EXPECT_EQ(closing->value("rdesconto2"), 20.0);
    EXPECT_EQ(closing->value("rtotal"), 80.0);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(closing->bgravarClick());
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Desconto Nota/3")});
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
}

// The payments add up, 40.00 + 60.00 = 100.00, so the checks pass and the failure comes from the
// write itself. Zero rows in all seven tables then means that whatever had been written before the
// failing table was undone with it.
TEST_F(SaleClosingTest, AFailureAtTheMovementsLeavesNothingAndF5Again)
{
    failOn(m_modulo->Conexao, QStringLiteral("c000032"), QStringLiteral("falha injetada"));
    auto sale = saleWith({{"000030", 10, 10.0}});
    auto closing = closingOf(*sale);
    type(*closing, "rdinheiro", QStringLiteral("40,00"));
    type(*closing, "rcartaodeb", QStringLiteral("60,00"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(closing->bgravarClick());
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("falha injetada")));
    EXPECT_EQ(saleRows(), QStringLiteral("c000044:0 c000049:0 c000048:0 c000123:0 c000124:0 "
                                         "c000032:0 c000115:0"));
    // Three things make another try possible: the button is enabled, the session is not marked as
    // concluded, and the cart line is still committed. Nothing may have been printed either.
    EXPECT_TRUE(closing->bgravar()->isEnabled());
    EXPECT_FALSE(sale->session().vendaConcluida);
    // The lines are still there for another try.
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from cl00001 where terminal = '0001'")).toInt(),
        1);
    EXPECT_TRUE(m_printed.isEmpty());
}

TEST_F(SaleClosingTest, CardPartsAndAnUnknownAdministrator)
{
    // Set before any closing window is built, so that both blocks run with it.
    sql(QStringLiteral("update c000001 set VENDA_CADASTRO_CARTAO = 1"));
    {
        auto sale = saleWith({{"000030", 10, 10.0}});
        auto closing = closingOf(*sale);
        ASSERT_EQ(closing->cb_credito()->count(), 1);
        EXPECT_EQ(closing->cb_credito()->currentText(), QStringLiteral("007 - VISTACARD"));
        type(*closing, "rcartaocred", QStringLiteral("100,00"));
        closing->spin_credito()->setValue(3);
        EXPECT_TRUE(closing->bgravarClick());
        // The 100.00 is cut in three with the odd cent last, 33.33 + 33.33 + 33.34. Each part
        // loses 1.00 of commission, so the last nets 33.34 - 1.00 = 32.34. They fall due 30, 60
        // and 90 days after the sale.
        EXPECT_EQ(rows(QStringLiteral("select PARCELA, VALOR, COMISSAO, LIQUIDO, "
                                      "cast(DATA_RECEBIMENTO as date), TIPO, VALOR_TOTAL "
                                      "from c000124 order by PARCELA")),
                  "1|33.33|1|32.33|2027-01-16|CREDITO|100\n"
                  "2|33.33|1|32.33|2027-02-15|CREDITO|100\n"
                  "3|33.34|1|32.34|2027-03-17|CREDITO|100");
        // The card movement holds the whole 100.00 in one row; only `c000124` is split into parts.
        EXPECT_EQ(
            value(QStringLiteral("select VALOR from c000044 where MOVIMENTO = 7")).toDouble(),
            100.0);
    }
    // Card parts were written too, so `c000124` is cleared along with the usual three tables
    // before the zero counts below.
    sql(QStringLiteral("delete from c000124"));
    sql(QStringLiteral("delete from c000048"));
    sql(QStringLiteral("delete from c000044"));
    sql(QStringLiteral("delete from c000032"));
    {
        auto sale = saleWith({{"000030", 10, 10.0}});
        auto closing = closingOf(*sale);
        type(*closing, "rcartaocred", QStringLiteral("100,00"));
        // The administrator went away after the window opened.
        sql(QStringLiteral("delete from c000013"));
        // The combo was filled while the administrator still existed, so the missing row comes to
        // light only on confirming. The title is "Erro", as for the injected failure, and not the
        // "Atenção" of a refused payment.
        m_script.answer(Button::Ok);
        EXPECT_FALSE(closing->bgravarClick());
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
        EXPECT_EQ(saleRows(), QStringLiteral("c000044:0 c000049:0 c000048:0 c000123:0 c000124:0 "
                                             "c000032:0 c000115:0"));
    }
}

// Goes in through the sale form's own button, so the choice of closing is tested as well: a cart
// to be paid opens the normal one, a cart in the customer's favour the special one, and an empty
// cart neither.
TEST_F(SaleClosingTest, F5OfTheSaleFormOpensTheClosingsAndTheSaleFormClosesAfterThem)
{
    // The factories below capture `services` by reference, so it has to outlive every dialog they
    // make.
    sales::ClosingServices services(*m_modulo);
    services.forms = &m_forms;
    // The result of the cast is dereferenced without a test, so the owner passed in must be a
    // `Tfrmvenda`.
    m_forms.add(sales::Tfrmvenda::closingForm(), [&](QWidget *owner) -> QDialog * {
        return new sales::Tfrmvenda_fechamento(services, *qobject_cast<sales::Tfrmvenda *>(owner),
                                               owner);
    });
    m_forms.add(sales::Tfrmvenda::specialClosingForm(), [&](QWidget *owner) -> QDialog * {
        return new sales::Tfrmvenda_fechamento_especial(
            services, *qobject_cast<sales::Tfrmvenda *>(owner), owner);
    });
    {
        // The sale form clears the terminal's lines when it opens: lines typed after.
        auto sale = saleWith({});
        sale->show();
        addLines(*sale, {{"000030", 3, 10.0}});
        ui::ModalRunner closing;
        ui::ModalRunner notice;
        closing.whenShown<sales::Tfrmvenda_fechamento>([&](sales::Tfrmvenda_fechamento &w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("PEDIDO DE VENDA | Fechamento"));
            // The receipt dialog of the sale comes after the commit.
            notice.whenShown<salesdocs::Tfrmvenda_impressaoCP>(
                [&](salesdocs::Tfrmvenda_impressaoCP &n) {
                    EXPECT_EQ(committed(QStringLiteral("select count(*) from c000048")).toInt(),
                              1);
                    n.reject();
                });
            w.bgravar()->click();
            // After a successful closing the window is gone. If the click was refused it would
            // stay open and hold the test, so it is rejected and the expectations below report the
            // failure.
            if (w.isVisible())
                w.reject();
        });
        sale->bfinalizarClick();
        EXPECT_TRUE(closing.called());
        EXPECT_TRUE(notice.called());
        EXPECT_TRUE(sale->session().vendaConcluida);
        EXPECT_EQ(sale->result(), QDialog::Accepted);
        // No payment was typed, so the whole 3 x 10.00 counts as cash.
        EXPECT_EQ(value(QStringLiteral("select MEIO_DINHEIRO from c000048")).toDouble(), 30.0);
    }
    sql(QStringLiteral("delete from c000048"));
    sql(QStringLiteral("delete from c000044"));
    {
        auto sale = saleWith({});
        sale->show();
        // One item returned at 25.00 against one sold at 10.00 leaves the customer 15.00 ahead,
        // which is what brings up the special closing.
        addLines(*sale, {{"000031", -1, 25.0, sales::Returned}, {"000030", 1, 10.0}});
        ui::ModalRunner closing;
        closing.whenShown<sales::Tfrmvenda_fechamento_especial>(
            [](sales::Tfrmvenda_fechamento_especial &w) {
                EXPECT_EQ(w.credito(), 15.0);
                // With this choice the 15.00 is paid out: it appears as `SAIDA` of the cash
                // movement, where a normal sale fills `ENTRADA`.
                w.RadioButton3()->setChecked(true);
                w.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
                if (w.isVisible())
                    w.reject();
            });
        sale->bfinalizarClick();
        EXPECT_TRUE(closing.called());
        EXPECT_TRUE(sale->session().vendaConcluida);
        EXPECT_EQ(
            value(QStringLiteral("select SAIDA from c000044 where MOVIMENTO = 3")).toDouble(),
            15.0);
    }
    sql(QStringLiteral("delete from c000048"));
    sql(QStringLiteral("delete from c000044"));
    {
        // An empty cart: no closing opens and nothing is written.
        auto sale = saleWith({});
        sale->show();
        ui::ModalRunner special;
        // Armed although it must not open: should the window appear, it is rejected and `called`
        // reports it, where an unanswered one would block the test.
        special.whenShown<sales::Tfrmvenda_fechamento_especial>(
            [](sales::Tfrmvenda_fechamento_especial &w) { w.reject(); });
        m_script.clear();
        m_script.answer(Button::Ok);
        // The clean-ups above leave `c000032` alone, so the counts are compared with those taken
        // before the click and not with zero.
        const QString before = saleRows();
        sale->bfinalizarClick();
        EXPECT_FALSE(special.called());
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text, sales::Tfrmvenda::nothingToCloseText());
        EXPECT_FALSE(sale->session().vendaConcluida);
        EXPECT_EQ(saleRows(), before);
        EXPECT_EQ(committed(QStringLiteral("select count(*) from c000048")).toInt(), 0);
    }
}

// "abc" typed by keys into "Dinheiro/Outros:" and the next payment left: the text stays in
// its box, never turned into 0,00, and confirming refuses it by the box's caption.
TEST_F(SaleClosingTest, ATextThatIsNoNumberInTheCashBoxIsRefusedByItsCaption)
{
    // The keys go through the real event path, since setting the text in code would skip what the
    // box does as it is typed in and left.
    auto sale = saleWith({{"000030", 9, 10.0}});
    auto closing = closingOf(*sale);
    closing->show();
    // Focus and key handling depend on the window being active, so the test waits for that before
    // it types.
    QApplication::setActiveWindow(closing.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(closing.get()));
    QLineEdit *cash = closing->edit("rdinheiro");
    cash->setFocus();
    // Selects what is already in the box, so that the typed letters replace it.
    cash->selectAll();
    QTest::keyClicks(cash, QStringLiteral("abc"));
    QTest::keyClick(cash, Qt::Key_Return);
    QLineEdit *cheque = closing->edit("rchequeav");
    cheque->setFocus();
    QTest::keyClicks(cheque, QStringLiteral("5"));
    QTest::keyClick(cheque, Qt::Key_Return);
    // Lets pending events run before the text is read, so that a late reformatting of the box
    // would be caught.
    QApplication::processEvents();
    EXPECT_EQ(cash->text(), QStringLiteral("abc"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(closing->bgravarClick());
    ASSERT_FALSE(m_script.calls().isEmpty());
    // The cheque of 5 is far short of the 90.00 total, yet the message is about the text: the
    // unreadable box is reported ahead of any shortfall.
    EXPECT_EQ(m_script.calls().last().text,
              text::NumberError(QStringLiteral("Dinheiro/Outros:"), QStringLiteral("abc")).text());
    EXPECT_EQ(saleRows(), QStringLiteral("c000044:0 c000049:0 c000048:0 c000123:0 c000124:0 "
                                         "c000032:0 c000115:0"));
}

} // namespace
} // namespace kd::testing
