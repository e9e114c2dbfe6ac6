// The cashier's pre-sale list: what it lists, how it keeps the current pre-sale, the checks
// of the closing start, the customer change and the deletion.
#include "presaletest.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "presale/presaledesk.h"
#include "presale/tfrmprevenda_fechamento.h"

#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using presale::PreSaleDesk;
using presale::TfrmPrevenda;
using presale::Tfrmprevenda_fechamento;

// Fixture for the tests on the list window and its desk. They count on what the base fixture has
// stored, above all pre-sale 000012 with its two items, which is why the expected lists and counts
// hold one entry more than the test itself inserts.
class PreSaleListTest : public PreSaleTest
{
protected:
    // Asks a newly made desk on each call, so nothing kept from an earlier read can colour the
    // codes.
    QStringList listed()
    {
        QStringList codes;
        for (const presale::PreSaleHeader &h : PreSaleDesk(db()).pending())
            codes << h.codigo;
        return codes;
    }
    // The list as Qt's values of the joined query the whole read stands for give it.
    void expectWhatTheJoinedQueryGives(const QVector<presale::PreSaleHeader> &list)
    {
        // The rows are paired with the list by position, so the order by CODIGO matters. The left
        // joins keep a header whose customer or seller has no register row and give a null name
        // for it. A null TIPO is dropped along with 9, because in SQL a comparison with null is
        // not true.
        QSqlQuery q(db().sql());
        ASSERT_TRUE(q.exec(QStringLiteral(
            "select h.CODIGO, h.DATA, h.CODCLIENTE, c.NOME, h.CODVENDEDOR, f.NOME, h.SUBTOTAL, "
            "h.DESCONTO, h.ACRESCIMO, h.TOTAL, h.MEIO_DINHEIRO, h.MEIO_CHEQUEAV, h.MEIO_CHEQUEAP, "
            "h.MEIO_CARTAOCRED, h.MEIO_CARTAODEB, h.MEIO_CREDIARIO, h.MEIO_CONVENIO, h.OBS, "
            "h.RETIRADO from c000074 h left join c000007 c on c.CODIGO = h.CODCLIENTE left join "
            "c000008 f on f.CODIGO = h.CODVENDEDOR where h.TIPO <> 9 order by h.CODIGO")));
        int r = 0;
        for (; q.next(); ++r) {
            // Stops before list[r] is read past the end. An ASSERT leaves just this helper and not
            // the test that called it, so callers check the size again before they index the list.
            ASSERT_LT(r, list.size());
            const presale::PreSaleHeader &h = list[r];
            SCOPED_TRACE(h.codigo.toStdString());
            // QString treats a null and an empty string as equal, so the null state needs a
            // comparison of its own.
            const auto sameText = [&](const QString &got, int column) {
                const QString want = q.value(column).toString();
                EXPECT_EQ(got, want) << "column " << column;
                EXPECT_EQ(got.isNull(), want.isNull()) << "column " << column;
            };
            sameText(h.codigo, 0);
            EXPECT_EQ(h.data, q.value(1).toDateTime());
            sameText(h.codcliente, 2);
            sameText(h.cliente, 3);
            sameText(h.codvendedor, 4);
            sameText(h.vendedor, 5);
            // The order must follow columns 6 to 16 of the select: i = 0 is SUBTOTAL in column 6
            // and i = 10 is MEIO_CONVENIO in column 16.
            const double amounts[] = {h.subtotal,  h.desconto,  h.acrescimo, h.total,
                                      h.dinheiro,  h.chequeav,  h.chequeap,  h.cartaocred,
                                      h.cartaodeb, h.crediario, h.convenio};
            // The doubles are compared exactly, so the list must hold the value rounded to cents
            // and not merely one close to it.
            for (int i = 0; i < 11; ++i)
                EXPECT_EQ(amounts[i], text::roundToCents(q.value(6 + i).toDouble()))
                    << "column " << 6 + i;
            sameText(h.obs, 17);
            sameText(h.retirado, 18);
        }
        // Catches a list with more rows than the query, which the check inside the loop cannot
        // see.
        EXPECT_EQ(r, list.size());
    }
    // F2 on the first pre-sale; whether a closing window opened.
    bool closingOpens(TfrmPrevenda &list)
    {
        // The runner stands in for showing the closing window: it notes that it was reached and
        // rejects, so the pre-sale stays unclosed. Each call installs its own runner before the
        // click, since the lambda writes to this call's local variable.
        bool opened = false;
        list.setClosingRunner([&](Tfrmprevenda_fechamento &w) {
            opened = true;
            w.reject();
        });
        WindowDriver(list).click(QStringLiteral("bfechamento"));
        return opened;
    }
};

// Of the three added rows just the one with TIPO 0 may appear, next to 000012 from the fixture. A
// TIPO of 0 is a kind like others and must not be mistaken for a missing one.
TEST_F(PreSaleListTest, QuotesAndPreSalesWithoutKindAreNotListed)
{
    preSale(QStringLiteral("000013"), 10).set(QStringLiteral("TIPO"), 9).insert(db());
    preSale(QStringLiteral("000014"), 10).without(QStringLiteral("TIPO")).insert(db());
    preSale(QStringLiteral("000015"), 10).set(QStringLiteral("TIPO"), 0).insert(db());
    EXPECT_EQ(listed(), (QStringList{"000012", "000015"}));
}

TEST_F(PreSaleListTest, ItemsOfAnotherDateAreNeitherShownNorClosed)
{
    // Carries the number of 000012 but a date three days earlier. Its quantity of 9 would be easy
    // to spot among the items if the date were ignored.
    item(QStringLiteral("000103"), QStringLiteral("000012"), QStringLiteral("000030"), 9, 1)
        .set(QStringLiteral("DATA"), kPreSaleDate.addDays(-3))
        .insert(db());
    PreSaleDesk desk(db());
    // The desk is given the whole header and not just the number, because the number alone would
    // also bring in the row of the other date.
    const QVector<presale::PreSaleItem> items = desk.items(desk.pending().first());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].produto, QStringLiteral("CANETA"));
    EXPECT_EQ(items[0].cst, QStringLiteral("060"));
    EXPECT_EQ(items[1].qtde, 3.0);
}

// With 000012 and 000120 in the list, "12" is filled to 000012 and gives index 0. It must not
// match 000120, which also contains those digits. A number that is not listed gives -1.
TEST_F(PreSaleListTest, TheTypedNumberIsZeroFilled)
{
    addPreSale(QStringLiteral("000120"), 10);
    const QVector<presale::PreSaleHeader> list = PreSaleDesk(db()).pending();
    EXPECT_EQ(PreSaleDesk::findByNumber(list, QStringLiteral("12")), 0);
    EXPECT_EQ(PreSaleDesk::findByNumber(list, QStringLiteral("120")), 1);
    EXPECT_EQ(PreSaleDesk::findByNumber(list, QStringLiteral("99")), -1);
}

// The timer's read reads again only what moved: it must still see every addition, change,
// deletion and change into a quote that a whole read sees.
TEST_F(PreSaleListTest, APollSeesWhatAWholeReadSees)
{
    addPreSale(QStringLiteral("000020"), 10);
    addPreSale(QStringLiteral("000030"), 10);
    PreSaleDesk desk(db());
    // The result is dropped on purpose: this first read gives the desk the state that the later
    // poll starts from. Without it the poll would have nothing older to bring up to date.
    desk.pending();
    // The code falls between 000020 and 000030, so the poll must put the new row in its place by
    // number and not simply append it.
    addPreSale(QStringLiteral("000025"), 10);
    db::exec(db(), QStringLiteral(
                       "update c000074 set TOTAL = 77, OBS = 'TROCA' where CODIGO = '000020'"));
    // The row still exists after this, yet it must leave the list, so a poll that looked for
    // deleted rows alone would miss it.
    db::exec(db(), QStringLiteral("update c000074 set TIPO = 9 where CODIGO = '000030'"));
    db::exec(db(), QStringLiteral("delete from c000074 where CODIGO = '000012'"));
    // Puts total and remark beside the code, so that a changed row with the same code shows up as
    // a difference.
    const auto codes = [](const QVector<presale::PreSaleHeader> &list) {
        QStringList out;
        for (const presale::PreSaleHeader &h : list)
            out << h.codigo + QLatin1Char(' ') + QString::number(h.total) + QLatin1Char(' ')
                       + h.obs;
        return out;
    };
    const QStringList polled = codes(desk.poll());
    // A second desk has no earlier read to lean on, so its list is the measure for the polled one.
    EXPECT_EQ(polled, codes(PreSaleDesk(db()).pending()));
    EXPECT_EQ(polled, (QStringList{"000020 77 TROCA", "000025 10 "}));
    // With nothing changed in between, the poll must still return the full list and not an empty
    // set of changes.
    EXPECT_EQ(codes(desk.poll()), polled);
}

// The whole read takes the rows from the client library and the names once per code: it must
// give what Qt's values of the joined query give, row by row, in nulls, names a code of
// trailing blanks reaches, accents and amounts whose cent lies on a half.
TEST_F(PreSaleListTest, TheWholeReadGivesWhatTheJoinedQueryGivesThroughQt)
{
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000002', 'MARIA CONCEIÇÃO')"));
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('00007', 'SEM NOME')"));
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000003', '')"));
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('', 'SEM CODIGO')"));
    // Sets no more than the code and the kind, so the read also meets a header without customer,
    // seller, date or amounts of its own.
    sql(QStringLiteral("insert into c000074 (CODIGO, TIPO) values ('000040', 1)"));
    preSale(QStringLiteral("000002"), 10)
        .set(QStringLiteral("CODCLIENTE"), QString(""))
        .insert(db());
    // No customer 000099 is inserted here, so the name must come out null. The accents in OBS and
    // RETIRADO check the decoding of text taken straight from the client library.
    preSale(QStringLiteral("000041"), 10)
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000099"))
        .set(QStringLiteral("OBS"), QStringLiteral("observação ção"))
        .set(QStringLiteral("RETIRADO"), QStringLiteral("João"))
        .insert(db());
    // The stored customer code has a trailing blank and the register has '00007' without it. SQL
    // pads the shorter text in such a comparison, so the join finds the name, and a lookup by code
    // in memory must do the same.
    preSale(QStringLiteral("000042"), 10)
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("00007 "))
        .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000077"))
        .set(QStringLiteral("OBS"), QString())
        .insert(db());
    preSale(QStringLiteral("000043"), 10)
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000002"))
        .insert(db());
    preSale(QStringLiteral("000044"), 10)
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000003"))
        .insert(db());
    // These amounts probe the rounding to cents. 1.005 has no exact double and lies just below the
    // half, 0.125 is exactly on it, 0.004 and -0.0049 fall short of it, and 999999999999.995
    // carries through all its digits to 1e12. The negative ones check the other side of zero.
    sql(QStringLiteral(
        "update c000074 set SUBTOTAL = 1.005, DESCONTO = 2.675, ACRESCIMO = -0.005, "
        "TOTAL = 999999999999.995, MEIO_DINHEIRO = 0.004, MEIO_CHEQUEAV = -1.015, "
        "MEIO_CHEQUEAP = 0.125, MEIO_CARTAOCRED = 1234.565, MEIO_CARTAODEB = -0.0049, "
        "MEIO_CREDIARIO = 8.345, MEIO_CONVENIO = 12.34 where CODIGO = '000043'"));
    // The last millisecond of February: a conversion that rounded the time up would land on the
    // first of March.
    sql(QStringLiteral(
        "update c000074 set DATA = '2026-02-28 23:59:59.999', MEIO_CONVENIO = -0.01 "
        "where CODIGO = '000044'"));

    const QVector<presale::PreSaleHeader> list = PreSaleDesk(db()).pending();
    expectWhatTheJoinedQueryGives(list);
    // Seven rows are the fixture's 000012 and the six added here. By code the order is 000002,
    // 000012, 000040, 000041, 000042, 000043, 000044, which gives the indexes used below.
    ASSERT_EQ(list.size(), 7);
    // The cases the table is for, read as the list shows them.
    EXPECT_EQ(list[0].cliente, QStringLiteral("SEM CODIGO"));
    EXPECT_TRUE(list[3].cliente.isNull());
    EXPECT_EQ(list[4].cliente, QStringLiteral("SEM NOME"));
    EXPECT_EQ(list[5].cliente, QStringLiteral("MARIA CONCEIÇÃO"));
    // 1.005 was stored, and its half cent goes up although the nearest double is slightly less
    // than that.
    EXPECT_EQ(list[5].subtotal, 1.01);
    EXPECT_EQ(list[5].total, 1e12);
}

// Hundreds of customers are looked up in several lists of codes: each finds its own name.
TEST_F(PreSaleListTest, EveryNameOfManyCustomersIsFound)
{
    {
        // Every seventh customer has no register row; pre-sales 651 to 700 are customers 1001
        // to 1050 again.
        db::Transaction fill(db());
        // Both statements are prepared once and run with new values in the loop. They live in this
        // inner block, so they are gone before the list is read.
        QSqlQuery customer = db::prepare(
            db(), QStringLiteral("insert into c000007 (CODIGO, NOME) values (?, ?)"));
        QSqlQuery preSale = db::prepare(
            db(), QStringLiteral("insert into c000074 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, "
                                 "TOTAL, TIPO) values (?, current_timestamp, ?, '000005', ?, 1)"));
        // Fills a number to six digits, for example 1001 to 001001, so that the text order of the
        // codes is also their numeric order.
        const auto code = [](int n) {
            return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        };
        for (int k = 1; k <= 700; ++k) {
            // k = 7 leaves customer 001007 without a row, and so on for each multiple of seven.
            // This puts codes without a name in between those that have one.
            if (k % 7 > 0)
                db::bindAndExec(customer, {code(k + 1000), QStringLiteral("CLIENTE %1").arg(k)});
            // The remainder makes the customers repeat: k = 650 gives 1650, k = 651 starts again
            // at 1001 and k = 700 gives 1050.
            db::bindAndExec(preSale, {code(k + 1000), code((k - 1) % 650 + 1001), k});
        }
        fill.commit();
    }
    const QVector<presale::PreSaleHeader> list = PreSaleDesk(db()).pending();
    expectWhatTheJoinedQueryGives(list);
    // The 700 rows and 000012, which sorts first, so index k in the list is the pre-sale of step
    // k.
    ASSERT_EQ(list.size(), 701);
    EXPECT_EQ(list[1].cliente, QStringLiteral("CLIENTE 1"));
    EXPECT_TRUE(list[7].cliente.isNull()) << "000007 has no register row";
    // Step 700 shares its customer with step 50. As 50 is not a multiple of seven, that customer
    // has a name.
    EXPECT_EQ(list[700].cliente, QStringLiteral("CLIENTE 50")) << "700 is customer 001050";
}

TEST_F(PreSaleListTest, APollKeepsTheSamePreSaleWhenRowsAboveItComeAndGo)
{
    addPreSale(QStringLiteral("000020"), 10);
    TfrmPrevenda list(services());
    ASSERT_TRUE(list.start());
    // Selects 000020, which is the second row at this point. The two rows added next push it to
    // the fourth, and the later deletion brings it to the first, so a selection kept by row index
    // would end on another pre-sale.
    list.localizar(QStringLiteral("20"));
    addPreSale(QStringLiteral("000005"), 10);
    addPreSale(QStringLiteral("000007"), 10);
    list.poll();
    // Checked before the pointer is followed, since a list that lost its current pre-sale would
    // give none.
    ASSERT_TRUE(list.current());
    EXPECT_EQ(list.current()->codigo, QStringLiteral("000020"));
    sql(QStringLiteral("delete from c000074 where CODIGO in ('000005', '000007', '000012')"));
    list.poll();
    EXPECT_EQ(list.current()->codigo, QStringLiteral("000020"));
    // The polls must leave the timer running, or the list would stop following the database.
    EXPECT_TRUE(list.timer()->isActive());
}

TEST_F(PreSaleListTest, TwoRowsOfOneProductAreCheckedAgainstOneBalance)
{
    // The balance of 5 covers either row of 3 taken alone, but not the 6 they come to together. A
    // check made row by row would let the closing start.
    setBalance(db(), QStringLiteral("000031"), 5);
    addItem(QStringLiteral("000104"), QStringLiteral("000012"), QStringLiteral("000031"), 3, 50);
    TfrmPrevenda list(services());
    ASSERT_TRUE(list.start());
    // Answers are queued before the click, because the message box comes up while the click is
    // still being handled.
    m_script.answer(dialogs::Button::Ok);
    EXPECT_FALSE(closingOpens(list));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Estoque"));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O produto 000031 - CADERNO não possue estoque suficiente!\r"
                             "Quantidade vendida: 6\rQuantidade em Estoque: 5"));
    EXPECT_TRUE(list.timer()->isActive());

    // The window is not started again, so the setting has to be read at the time of the click for
    // the second attempt to pass.
    sql(QStringLiteral("update c000001 set ESTOQUE_NEGATIVO = 1"));
    EXPECT_TRUE(closingOpens(list));
}

// The customer's state, the settings and what the closing start asks.
struct CreditCase
{
    // Becomes the last part of the test's name, so it must be unique and consist of letters,
    // digits or underscores.
    const char *name;
    // Going by the cases, 1 raises no question, while 2, 3 and 5 each have their own.
    int situacao;
    // With 0 the questions about the customer's state are left out, but the one about a used-up
    // limit still comes.
    int vendaLimite; // VENDA_LIMITE_CLIENTE
    // 0 stands for no limit at all and not for a limit of nothing: the customer of the first case
    // owes 500 and still passes.
    double limite;
    double owed;       // open instalments
    const char *asked; // the question's first words; nullptr: none
    // Has a meaning just in the cases where a question is expected.
    bool answerYes;
    bool opens;
};

class CreditTest : public PreSaleListTest, public ::testing::WithParamInterface<CreditCase>
{};

TEST_P(CreditTest, TheClosingStartAsksWhatTheCustomersCreditCallsFor)
{
    const CreditCase &cc = GetParam();
    sql(QStringLiteral("update c000001 set VENDA_LIMITE_CLIENTE = ?"), {cc.vendaLimite});
    // There is no where clause, so the state and the limit apply to whichever customer the
    // pre-sale has.
    sql(QStringLiteral("update c000007 set SITUACAO = ?, LIMITE = ?"), {cc.situacao, cc.limite});
    if (cc.owed > 0)
        instalment(QStringLiteral("000900/01"), QStringLiteral("000001"), cc.owed).insert(db());
    TfrmPrevenda list(services());
    ASSERT_TRUE(list.start());
    // An answer is queued just where a question is expected. In the other cases the empty call
    // list at the end shows that no box came up.
    if (cc.asked)
        m_script.answer(cc.answerYes ? dialogs::Button::Yes : dialogs::Button::No);
    EXPECT_EQ(closingOpens(list), cc.opens);
    if (cc.asked) {
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_TRUE(m_script.calls().first().text.startsWith(QString::fromUtf8(cc.asked)))
            << m_script.calls().first().text.toStdString();
        // A yes does not release the sale by itself: it leads to one request for authorisation. A
        // no ends the attempt before anyone is asked.
        EXPECT_EQ(m_asked, cc.answerYes ? QStringList{"Liberar venda/4"} : QStringList{});
    } else {
        EXPECT_TRUE(m_script.calls().isEmpty());
    }
}

// The limit cases turn on what is left: 200 less 200 owed leaves 0,00 and asks, while 200 less 100
// owed leaves 100 and passes.
INSTANTIATE_TEST_SUITE_P(
    Credit, CreditTest,
    ::testing::Values(
        CreditCase{"NoLimitNeverAsks", 1, 1, 0, 500, nullptr, false, true},
        CreditCase{"Blocked", 3, 1, 0, 0, "Cliente com crédito bloqueado!", true, true},
        CreditCase{"BlockedRefused", 3, 1, 0, 0, "Cliente com crédito bloqueado!", false, false},
        CreditCase{"UnderObservation", 2, 1, 0, 0, "Cliente com crédito em Observação!", true,
                   true},
        CreditCase{"Spc", 5, 1, 0, 0, "Cliente com nome no SPC!", false, false},
        CreditCase{"StatesPassWithoutTheSetting", 3, 0, 0, 0, nullptr, false, true},
        CreditCase{"LimitReachedAsksEvenWithoutTheSetting", 1, 0, 200, 200,
                   "Este cliente possue um limite disponível de:\r ---> R$ 0,00", false, false},
        CreditCase{"LimitLeftPasses", 1, 1, 200, 100, nullptr, false, true}),
    [](const ::testing::TestParamInfo<CreditCase> &info) { return std::string(info.param.name); });

TEST_F(PreSaleListTest, ChangingTheCustomerChangesHeaderAndItemsTogether)
{
    Row(QStringLiteral("C000007"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
        .set(QStringLiteral("NOME"), QStringLiteral("MARIA"))
        .insert(db());
    // Takes the place of the customer search. The choice travels through loc_retorno1 and not
    // through the dialog, so it is set before the dialog is returned. The zero timer accepts the
    // dialog as soon as its event loop runs.
    m_forms.add(QStringLiteral("Tfrmxloc_cliente"), [this](QWidget *owner) -> QDialog * {
        m_modulo->loc_retorno1 = QStringLiteral("000002");
        auto *pick = new QDialog(owner);
        QTimer::singleShot(0, pick, &QDialog::accept);
        return pick;
    });
    TfrmPrevenda list(services());
    ASSERT_TRUE(list.start());
    m_script.answer(dialogs::Button::Yes);
    WindowDriver(list).click(QStringLiteral("btrocar"));
    EXPECT_EQ(m_script.calls().first().text,
              QStringLiteral("CLIENTE ATUAL : JOSE DA SILVA\r      Deseja Realmente Fazer a "
                             "Troca Desse Cliente?"));
    EXPECT_EQ(rows(QStringLiteral("select CODCLIENTE from c000074")), QStringList{"000002"});
    // The distinct select must give one value: had the change reached the header alone, the items
    // would still show the old customer.
    EXPECT_EQ(rows(QStringLiteral("select distinct CODCLIENTE from c000075")),
              QStringList{"000002"});
    // The window must have read the row again, as the name comes from the register and not from
    // the changed header.
    EXPECT_EQ(list.current()->cliente, QStringLiteral("MARIA"));
}

TEST_F(PreSaleListTest, DeletingNeedsTheSupervisorAndTakesEveryItemOfTheNumber)
{
    // An item with the same number but another date, which the list does not show. Deletion goes
    // by the number alone, so this row has to go as well and not stay behind as an orphan.
    item(QStringLiteral("000103"), QStringLiteral("000012"), QStringLiteral("000030"), 1, 1)
        .set(QStringLiteral("DATA"), kPreSaleDate.addDays(-3))
        .insert(db());
    TfrmPrevenda list(services());
    ASSERT_TRUE(list.start());
    m_authorised = false;
    m_script.answer(dialogs::Button::Ok);
    WindowDriver(list).click(QStringLiteral("bexcluir"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(count("c000074"), 1);
    // The two items of the fixture and the one of the other date are untouched after the refusal.
    EXPECT_EQ(count("c000075"), 3);

    m_authorised = true;
    WindowDriver(list).click(QStringLiteral("bexcluir"));
    // Two identical entries: the refused attempt and the granted one each asked, so an earlier
    // answer is not remembered.
    EXPECT_EQ(m_asked, (QStringList{"Excluir PRE-VENDA/4", "Excluir PRE-VENDA/4"}));
    EXPECT_EQ(count("c000074"), 0);
    EXPECT_EQ(count("c000075"), 0);
    EXPECT_TRUE(list.list().rows().isEmpty());
    EXPECT_TRUE(list.timer()->isActive());
}

TEST_F(PreSaleListTest, AnEmptyListHasNothingToCloseOrPrint)
{
    sql(QStringLiteral("delete from c000074"));
    TfrmPrevenda list(services());
    ASSERT_TRUE(list.start());
    // One answer for each of the two messages, the first for the closing and the second for the
    // printing.
    m_script.answer(dialogs::Button::Ok);
    m_script.answer(dialogs::Button::Ok);
    EXPECT_FALSE(closingOpens(list));
    list.imprimir();
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Não Há Informação Para Fechamento!"));
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral("Não Há Informação Para Imprimir!"));
}

TEST_F(PreSaleListTest, WithoutATerminalNumberTheWindowDoesNotStart)
{
    m_modulo->numero_terminal.clear();
    TfrmPrevenda list(services());
    m_script.answer(dialogs::Button::Ok);
    // A false result tells the caller not to go on with the window, which is why the other tests
    // assert start() first.
    EXPECT_FALSE(list.start());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Não foi configurado o número do terminal! Esta venda será "
                             "finalizada!"));
}

} // namespace
} // namespace kd::testing
