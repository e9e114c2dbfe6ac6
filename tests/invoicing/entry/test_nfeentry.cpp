/*
 * Drives the invoice entry form, its item editor and its payment dialog as a clerk would, then
 * reads the tables to see what was stored. A typical test opens the form, chooses the customer,
 * adds items and clicks save, which opens the payment dialog inside that same click. What a dialog
 * needs must therefore be arranged first: answers in m_script, and a ModalRunner for the payment
 * dialog. Refusals are checked by their message and by the tables left as they were. Loops within
 * a test share one database, so rows and the counter carry over between rounds.
 */
#include "entrytest.h"

#include "platform/db/connection.h"
#include "platform/ui/datebox.h"
#include "support/failure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace kd::testing {
namespace {

using dialogs::Button;

// Follows one sale from the clicks to the tables. Products of 10,00 and 30,00 make 40,00; the
// discount of 8,00 goes half to each item, giving 6 and 26 and a total of 32.
TEST_F(NfeEntryTest, ANewInvoiceIsWrittenWholeWithItsBranchNumberAndCommittedOnce)
{
    auto form = open();
    WindowDriver driver(*form, &m_script);
    // The branch's counter is proposed as the number, but opening the form doesn't use it up: the
    // second form below is saved as 125 too.
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("enumero"))->text(),
              QStringLiteral("000125"));
    driver.click(QStringLiteral("bcliente"));
    EXPECT_EQ(form->cfop(), QStringLiteral("5102"));
    addItem(*form, QStringLiteral("000030"));
    addItem(*form, QStringLiteral("7891000100110")); // by barcode
    // Queued first, because leaving the discount box asks a question at once, inside the signal.
    m_script.answer(Button::Yes);
    leave(*form, QStringLiteral("edesconto"), QStringLiteral("8,00"));
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("etotal_nota"))->text(),
              QStringLiteral("32,00"));

    // Until the commit another workstation sees none of it.
    std::unique_ptr<db::Connection> other = std::make_unique<db::Connection>(
        QStringLiteral("other"), m_modulo->Conexao.params());
    // A connection of its own is needed: the form's connection would see its own uncommitted rows
    // and prove nothing.
    other->open();
    QStringList seen;
    // Runs at each step of the writer and counts header, item and receivable rows together, as the
    // other workstation sees them.
    m_hook = [&](invoicing::NfeEntryWriter::Step) {
        seen << db::scalar(*other, QStringLiteral("select count(*) from (select 1 as n from "
                                                  "c000061 union all select 1 from c000062 "
                                                  "union all select 1 from c000049) written"))
                    .toString();
    };
    // The first form was built before the hook was set, so it is dropped and the same entry is
    // made again on a new one.
    form.reset();
    form = open();
    WindowDriver again(*form, &m_script);
    again.click(QStringLiteral("bcliente"));
    addItem(*form, QStringLiteral("000030"));
    addItem(*form, QStringLiteral("7891000100110"));
    m_script.answer(Button::Yes);
    leave(*form, QStringLiteral("edesconto"), QStringLiteral("8,00"));
    // Has to be in place before the save click, since the payment dialog opens and closes within
    // it.
    ui::ModalRunner runner;
    confirmPaymentAtOnce(runner);
    again.click(QStringLiteral("bgravar"));
    EXPECT_TRUE(runner.called());
    // Three entries, one for each step, all "0": the rows become visible at the commit and not
    // before.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(m_refreshed, 1);

    const QString codigo = form->nfe_codigo;
    EXPECT_EQ(text(QStringLiteral("select NUMERO from c000061 where CODIGO = ?"), {codigo}),
              QStringLiteral("000125"));
    // The series 1 at the end is the branch's CONHECIMENTO, not its SERIE_CTE, which is 7.
    EXPECT_EQ(text(QStringLiteral("select NFE_SITUACAO || '/' || SITUACAO || '/' || MOVIMENTO || "
                                  "'/' || CODFILIAL || '/' || SERIE_NF from c000061")),
              QStringLiteral("3/1/S/000001/1"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTAL_NOTA from c000061")).toDouble(), 32.0);
    EXPECT_EQ(joined(m_modulo->Conexao,
                     QStringLiteral("select DESCONTO || ':' || TOTAL from c000062 where CODNOTA "
                                    "= ? order by ITEM"),
                     QStringLiteral(" "), {codigo}),
              QStringLiteral("4.00:6.0000 4.00:26.0000"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select FORMA_DINHEIRO from c000061_1 where CODNOTA = "
                                          "?"),
                           {codigo})
                         .toDouble(),
                     32.0);
    // A receivable of an invoice carries the invoice's code with "NF" in front; the count below,
    // without a condition, shows that no other was written.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049 where SITUACAO = 1 and "
                                   "CODVENDA = ? and VALOR_ATUAL = 32"),
                    {QStringLiteral("NF") + codigo})
                  .toInt(),
              1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049")).toInt(), 1);
    EXPECT_EQ(text(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")),
              QStringLiteral("126"));
    // Branch 000002 counts by itself, so a save in 000001 must leave its 40 alone.
    EXPECT_EQ(text(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000002'")),
              QStringLiteral("40"));
}

// Makes the database refuse the payment row, so the header, the items, the receivable and the
// counter must all be as before the click: either the whole invoice is stored or nothing.
TEST_F(NfeEntryTest, AFaultAtThePaymentRowWritesNothingAndKeepsTheFormOpen)
{
    failOn(m_modulo->Conexao, QStringLiteral("c000061_1"), QStringLiteral("pagamento recusado"));
    auto form = open();
    WindowDriver driver(*form, &m_script);
    driver.click(QStringLiteral("bcliente"));
    addItem(*form, QStringLiteral("000030"));
    ui::ModalRunner runner;
    confirmPaymentAtOnce(runner);
    m_script.answer(Button::Ok);
    driver.click(QStringLiteral("bgravar"));
    // last() on an empty list is undefined, so the test stops here if no message came up.
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("pagamento recusado")));
    // The form stays open with its entry, so the clerk can try again.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(value(QStringLiteral("select count(*) from (select 1 as n from c000061 union all "
                                   "select 1 from c000062 union all select 1 from c000049) "
                                   "written"))
                  .toInt(),
              0);
    EXPECT_EQ(text(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")),
              QStringLiteral("125"));
}

// The issue and exit dates are typed by keys, with or without separators; an impossible or a
// missing one is refused by its caption before the payment dialog, and nothing is written.
TEST_F(NfeEntryTest, TheDatesAreStoredAsTypedOrRefusedByTheirCaption)
{
    // One date box, the keys typed into it, and either the date stored or the message of the
    // refusal.
    struct Case
    {
        const char *box;
        const char *typed;
        QDate stored; // null: refused
        QString refusal;
    };
    const auto invalid = [](const char *caption, const char *typed) {
        return QStringLiteral(u"A data digitada em \"%1\" não é uma data válida: \"%2\"!")
            .arg(QString::fromUtf8(caption), QString::fromLatin1(typed));
    };
    // The digits 15032027 are read as 15/03/2027. 31/02 is no day of the calendar, 20262 has a
    // digit too many, and an empty box has a message of its own.
    const Case cases[] = {
        {"eemissao", "15032027", QDate(2027, 3, 15), {}},
        {"esaida", "15032027", QDate(2027, 3, 15), {}},
        {"eemissao", "31/02/2027", QDate(), invalid("Emissão:", "31/02/2027")},
        {"esaida", "28/12/20262", QDate(), invalid("Saída:", "28/12/20262")},
        {"esaida", "", QDate(), QStringLiteral(u"Informe a data em \"Saída:\"!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // Clears the earlier calls so that last() can't return a message from a previous round.
        m_script.clear();
        // Accepted rounds leave their invoice in the shared database, so a refusal is measured
        // against the count before it, not against zero.
        const int before = value(QStringLiteral("select count(*) from c000061")).toInt();
        auto form = open();
        WindowDriver driver(*form, &m_script);
        driver.click(QStringLiteral("bcliente"));
        addItem(*form, QStringLiteral("000030"));
        auto *box = driver.child<ui::DateBox>(QString::fromLatin1(c.box));
        // The box may already hold a date; without clearing it, the typed digits would mix with
        // it.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        ui::ModalRunner runner;
        confirmPaymentAtOnce(runner);
        // An accepted date asks nothing, so an answer is queued just for the refusals.
        if (!c.refusal.isEmpty())
            m_script.answer(Button::Ok);
        driver.click(QStringLiteral("bgravar"));
        if (!c.stored.isValid()) {
            // The dates are checked before the payment dialog, so it must not have opened, and the
            // typed text stays in the box to be corrected.
            EXPECT_FALSE(runner.called());
            EXPECT_EQ(m_script.calls().last().text, c.refusal);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(value(QStringLiteral("select count(*) from c000061")).toInt(), before);
            continue;
        }
        ASSERT_TRUE(runner.called());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        // The issue date is stored in DATA and the exit date in DATA_SAIDA; the cast below drops
        // any time of day.
        const QString column = QLatin1String(c.box) == QLatin1String("eemissao")
                                   ? QStringLiteral("DATA")
                                   : QStringLiteral("DATA_SAIDA");
        EXPECT_EQ(value(QStringLiteral("select cast(%1 as date) from c000061 where CODIGO = ?")
                            .arg(column),
                        {form->nfe_codigo})
                      .toDate(),
                  c.stored);
    }
}

// The missing customer is reported before the missing items: this form has neither, and the
// message names the customer.
TEST_F(NfeEntryTest, ASaveWithoutCustomerIsRefused)
{
    auto form = open();
    WindowDriver driver(*form, &m_script);
    m_script.answer(Button::Ok);
    driver.click(QStringLiteral("bgravar"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar o cliente!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061")).toInt(), 0);
}

// A number above the counter pulls it along: 000200 leaves 201. One below doesn't pull it back:
// 000100 is stored as typed and the counter stays at 201. The rounds share one database, so their
// order matters.
TEST_F(NfeEntryTest, TheCounterFollowsAnOvertypedNumber)
{
    for (const auto &[typed, counter] : {std::pair{"000200", "201"}, {"000100", "201"}}) {
        SCOPED_TRACE(typed);
        auto form = open();
        WindowDriver driver(*form, &m_script);
        driver.click(QStringLiteral("bcliente"));
        addItem(*form, QStringLiteral("000030"));
        driver.type(QStringLiteral("enumero"), QString::fromLatin1(typed));
        ui::ModalRunner runner;
        confirmPaymentAtOnce(runner);
        driver.click(QStringLiteral("bgravar"));
        EXPECT_EQ(text(QStringLiteral("select NUMERO from c000061 where CODIGO = ?"),
                       {form->nfe_codigo}),
                  QString::fromLatin1(typed));
        EXPECT_EQ(text(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")),
                  QString::fromLatin1(counter));
    }
}

// Saving an invoice again replaces its receivables, found by "NF" plus its code. A sale can have
// the same bare code, so its receivable of 75,00, inserted between the two saves, must remain.
TEST_F(NfeEntryTest, ASaleReceivableOfTheSameCodeSurvivesTwoConfirmations)
{
    auto form = open();
    WindowDriver driver(*form, &m_script);
    driver.click(QStringLiteral("bcliente"));
    addItem(*form, QStringLiteral("000030"));
    ui::ModalRunner first;
    confirmPaymentAtOnce(first);
    driver.click(QStringLiteral("bgravar"));
    const QString codigo = form->nfe_codigo;
    instalment(QStringLiteral("000900/01"), QStringLiteral("000001"), 75.0)
        .set(QStringLiteral("CODVENDA"), codigo)
        .insert(m_modulo->Conexao);

    // Reopened by its code, the invoice already has its customer and first item; adding the 30,00
    // product makes 10 + 30 = 40.
    auto change = open(codigo);
    WindowDriver changing(*change, &m_script);
    addItem(*change, QStringLiteral("7891000100110"));
    ui::ModalRunner second;
    confirmPaymentAtOnce(second);
    changing.click(QStringLiteral("bgravar"));
    // One payment row and one receivable of 40 after two saves: the second save replaced those of
    // the first instead of adding 10 and 40 up to 50.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061_1")).toInt(), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(VALOR_ATUAL) from c000049 where CODVENDA = "
                                          "?"),
                           {QStringLiteral("NF") + codigo})
                         .toDouble(),
                     40.0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049 where CODVENDA = ?"),
                    {QStringLiteral("NF") + codigo})
                  .toInt(),
              1);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000049 where CODVENDA = ?"), {codigo}).toInt(),
        1);
    // A change keeps the invoice's number and takes no new one, so the counter has moved just
    // once, from 125 to 126.
    EXPECT_EQ(text(QStringLiteral("select NUMERO from c000061")), QStringLiteral("000125"));
    EXPECT_EQ(text(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")),
              QStringLiteral("126"));
}

// Inserts an invoice straight into the tables, so that loading is tested without relying on a
// save.
TEST_F(NfeEntryTest, ReopeningShowsWhatWasStored)
{
    Row(QStringLiteral("C000061"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000050"))
        .set(QStringLiteral("NUMERO"), QStringLiteral("000090"))
        .set(QStringLiteral("CODFILIAL"), QStringLiteral("000001"))
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000001"))
        .set(QStringLiteral("CFOP"), QStringLiteral("5102"))
        .set(QStringLiteral("MODELO_NF"), QStringLiteral("55"))
        .set(QStringLiteral("FAT_TIPO"), 0)
        .set(QStringLiteral("INDPRES"), 9)
        .set(QStringLiteral("CUSTO_VENDA"), QStringLiteral("C"))
        .set(QStringLiteral("OBS1"), QStringLiteral("ENTREGAR PELA MANHA"))
        .set(QStringLiteral("INF5"), QStringLiteral("PEDIDO 77"))
        .insert(m_modulo->Conexao);
    Row(QStringLiteral("C000062"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
        .set(QStringLiteral("CODNOTA"), QStringLiteral("000050"))
        .set(QStringLiteral("ITEM"), 1)
        .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000030"))
        .set(QStringLiteral("QTDE"), 2)
        .set(QStringLiteral("UNITARIO"), 1.2345)
        .insert(m_modulo->Conexao);
    auto form = open(QStringLiteral("000050"));
    WindowDriver driver(*form);
    // Stored codes come back as the texts of the boxes: FAT_TIPO 0 is "Prazo", and INDPRES 9 picks
    // the entry that begins with 9.
    EXPECT_EQ(driver.child<QComboBox>(QStringLiteral("cboperacao"))->currentText(),
              QStringLiteral("Prazo"));
    EXPECT_EQ(driver.child<QComboBox>(QStringLiteral("cbpresenca"))->currentText(),
              QStringLiteral("9 = Operação não presencial, outros."));
    auto *grid = driver.child<QTableWidget>(QStringLiteral("Grid1"));
    // The unit price keeps its four decimals; rounded to cents it would show as 1,23.
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("1,2345"));
    // The item inserted above has just the product's code, so its name has to come from the
    // product.
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("CANETA AZUL"));
    EXPECT_TRUE(driver.child<QCheckBox>(QStringLiteral("check_custovenda"))->isChecked());
    EXPECT_EQ(driver.child<QPlainTextEdit>(QStringLiteral("memo_obs"))->toPlainText(),
              QStringLiteral("ENTREGAR PELA MANHA"));
    EXPECT_EQ(driver.child<QPlainTextEdit>(QStringLiteral("memo_inf"))->toPlainText(),
              QStringLiteral("PEDIDO 77"));
    // The sequence is the number for the next item: the stored one has ITEM 1.
    EXPECT_EQ(form->nfe_item_seq, 2);
}

// The branch is in SP and MARIA in RJ, so the sale starts on 6102. Choosing the return turns the
// CFOP of both items to 6202, and the return stores its references and no payment row.
TEST_F(NfeEntryTest, AReturnToAnotherStateTakesItsCfopAndReferencesWithoutPayment)
{
    chooseInLookups(QStringLiteral("MARIA"));
    auto form = open();
    WindowDriver driver(*form, &m_script);
    driver.click(QStringLiteral("bcliente"));
    EXPECT_EQ(form->cfop(), QStringLiteral("6102"));
    addItem(*form, QStringLiteral("000030"));
    addItem(*form, QStringLiteral("000031"));
    auto *purpose = driver.child<QComboBox>(QStringLiteral("cbfinalidade"));
    purpose->setCurrentIndex(3);
    // setCurrentIndex doesn't emit activated, the signal a user's choice gives, so it is emitted
    // here.
    emit purpose->activated(3);
    // Each click appends a row, which has to exist before its cells are filled: row k gets 00001k
    // and 3526k.
    for (int k = 0; k < 3; ++k) {
        driver.click(QStringLiteral("bref_incluir"));
        auto *refs = driver.child<QTableWidget>(QStringLiteral("Grid2"));
        refs->item(k, 0)->setText(QStringLiteral("00001%1").arg(k));
        refs->item(k, 1)->setText(QStringLiteral("3526%1").arg(k));
    }
    driver.click(QStringLiteral("bgravar")); // no payment dialog: nothing to act on it
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(joined(m_modulo->Conexao,
                     QStringLiteral("select distinct CFOP from c000062 order by CFOP")),
              QStringLiteral("6202"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from NFE_COMPLEMENTAR where NUMNOTA = "
                                   "'000125'"))
                  .toInt(),
              3);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061_1")).toInt(), 0);
    // The index chosen in the box is the value stored.
    EXPECT_EQ(value(QStringLiteral("select TIPO_FINALIDADE from c000061")).toInt(), 3);
}

// Takes one editor through three refusals in turn: no product, no stock, no quantity. None of them
// adds an item, and the editor stays usable afterwards.
TEST_F(NfeEntryTest, TheItemEditorRefusesAnItemWithoutProductOrStock)
{
    auto form = open();
    WindowDriver(*form).click(QStringLiteral("bincluir_item"));
    WindowDriver item(*form->itemEditor(), &m_script);
    m_script.answer(Button::Ok);
    item.click(QStringLiteral("bgravar"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar o produto!"));

    // The balance is emptied while the editor is open, so the stock has to be read at the look-up;
    // the refusal comes on Return, before any save.
    setBalance(m_modulo->Conexao, QStringLiteral("000030"), 0);
    item.type(QStringLiteral("eproduto"), QStringLiteral("000030"));
    m_script.answer(Button::Ok);
    emit item.child<QLineEdit>(QStringLiteral("eproduto"))->returnPressed();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Este produto não possue ESTOQUE!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
    EXPECT_TRUE(form->entry().items.isEmpty());

    // Product 000031 still has its stock of 50, so the quantity of 0 is the one thing left to
    // refuse.
    item.type(QStringLiteral("eproduto"), QStringLiteral("000031"));
    emit item.child<QLineEdit>(QStringLiteral("eproduto"))->returnPressed();
    item.type(QStringLiteral("eqtde"), QStringLiteral("0"));
    m_script.answer(Button::Ok);
    item.click(QStringLiteral("bgravar"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar a quantidade!"));
    EXPECT_TRUE(form->entry().items.isEmpty());
}

// Works the item in both directions. Forward: 3 x 2,50 = 7,50, less 1,00 is 6,50, and 18% of that
// is 1,17. Backward, with check_total on: a typed total of 100,00 at 40,00 gives the quantity 2,5.
TEST_F(NfeEntryTest, TheItemEditorProposesTaxesAndTakesATotal)
{
    auto form = open();
    WindowDriver(*form).click(QStringLiteral("bcliente"));
    WindowDriver(*form).click(QStringLiteral("bincluir_item"));
    invoicing::Tfrm_nfe_item &editor = *form->itemEditor();
    WindowDriver item(editor, &m_script);
    item.type(QStringLiteral("eproduto"), QStringLiteral("caneta"));
    emit item.child<QLineEdit>(QStringLiteral("eproduto"))->returnPressed();
    EXPECT_EQ(item.child<QLineEdit>(QStringLiteral("ecodigo"))->text(), QStringLiteral("000030"));
    leave(editor, QStringLiteral("eqtde"), QStringLiteral("3"));
    leave(editor, QStringLiteral("eunitario"), QStringLiteral("2,50"));
    leave(editor, QStringLiteral("edesc_valor"), QStringLiteral("1,00"));
    EXPECT_EQ(item.child<QLineEdit>(QStringLiteral("esubtotal"))->text(), QStringLiteral("7,50"));
    EXPECT_EQ(item.child<QLineEdit>(QStringLiteral("etotal"))->text(), QStringLiteral("6,50"));
    EXPECT_EQ(item.child<QLineEdit>(QStringLiteral("evalor_icms"))->text(),
              QStringLiteral("1,17"));

    item.child<QCheckBox>(QStringLiteral("check_total"))->setChecked(true);
    // The discount is cleared first; left at 1,00, it would stand between the total and quantity
    // times price.
    leave(editor, QStringLiteral("edesc_valor"), QStringLiteral("0"));
    leave(editor, QStringLiteral("eunitario"), QStringLiteral("40,00"));
    leave(editor, QStringLiteral("etotal"), QStringLiteral("100,00"));
    EXPECT_EQ(item.child<QLineEdit>(QStringLiteral("eqtde"))->text(), QStringLiteral("2,5000"));
    item.click(QStringLiteral("bgravar"));
    ASSERT_EQ(form->entry().items.size(), 1);
    EXPECT_DOUBLE_EQ(form->entry().items[0].qtde, 2.5);
    EXPECT_EQ(form->nfe_item_seq, 2);
}

// The "..." of "Modelo/Espécie": the model chosen in the look-up gives its code and kind.
TEST_F(NfeEntryTest, TheModelLookUpGivesTheModelsCodeAndKind)
{
    // Empties the table so that the look-up's first row can be no other than the one inserted.
    sql(QStringLiteral("delete from c000082"));
    sql(QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000007', "
                       "'NOTA FISCAL DE CONSUMIDOR ELETRONICA', 'NFCE', '65')"));
    auto form = open();
    WindowDriver driver(*form, &m_script);
    // Replaces the fixture's choice of customer. This works on a form already open because the
    // look-up is run through m_forms when the button is clicked.
    chooseInLookups(QStringLiteral("NOTA FISCAL DE CONSUMIDOR"));
    driver.click(QStringLiteral("bmodelo"));
    // The box shows SINTEGRA and the label SIGLA; neither CODIGO 000007 nor the long name appears
    // in them.
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("emodelo"))->text(), QStringLiteral("65"));
    EXPECT_EQ(driver.child<QLabel>(QStringLiteral("lespecie"))->text(), QStringLiteral("NFCE"));
    EXPECT_EQ(form->focusWidget(), driver.child<QLineEdit>(QStringLiteral("eserie")));
}

// A product that bears PIS and COFINS takes them on its total whatever its CST: a
// substitution CST, an exempt one at rate 0 or a reduced base leave the ICMS figures to their
// rules, not the PIS and COFINS of the last quantity.
TEST_F(NfeEntryTest, TheItemEditorTakesPisAndCofinsOfTheProductOnEveryQuantityAndTotal)
{
    // The product has no rates of its own here, so the branch's apply, 1,65% and 7,6%. They are
    // set before the form is opened.
    sql(QStringLiteral("update c000004 set PIS = 1.65, COFINS = 7.6 where CODIGO = '000001'"));
    struct Case
    {
        const char *cst;
        const char *icms;
        const char *reducao;
    };
    // Three CSTs with different ICMS treatment, and the same PIS and COFINS figures expected of
    // them all.
    for (const Case &c :
         {Case{"060", "18", "0"}, Case{"040", "0", "0"}, Case{"020", "18", "20"}}) {
        SCOPED_TRACE(c.cst);
        sql(QStringLiteral("update c000025 set PISCOFINS = 'S', CST = ?, ALIQUOTA = ? where "
                           "CODIGO = '000030'"),
            {QString::fromLatin1(c.cst), QString::fromLatin1(c.icms).toDouble()});
        auto form = open();
        WindowDriver(*form).click(QStringLiteral("bcliente"));
        WindowDriver(*form).click(QStringLiteral("bincluir_item"));
        invoicing::Tfrm_nfe_item &editor = *form->itemEditor();
        WindowDriver item(editor, &m_script);
        item.type(QStringLiteral("eproduto"), QStringLiteral("000030"));
        emit item.child<QLineEdit>(QStringLiteral("eproduto"))->returnPressed();
        leave(editor, QStringLiteral("ereducao"), QString::fromLatin1(c.reducao));
        leave(editor, QStringLiteral("eqtde"), QStringLiteral("3"));
        // Reads the boxes anew at each call, so that the figures can be checked before and after
        // the typed total.
        const auto shown = [&item] {
            QStringList figures;
            for (const char *name : {"epis_base", "epis_valor", "ecofins_base", "ecofins_valor"})
                figures << item.child<QLineEdit>(QString::fromLatin1(name))->text();
            return figures.join(u' ');
        };
        // 3 x 10,00 = 30,00; 1,65% of it is 0,495 and 7,6% is 2,280. The base stays whole even in
        // the round with a reduction of 20.
        EXPECT_EQ(shown(), QStringLiteral("30,00 0,495 30,00 2,280"));
        item.child<QCheckBox>(QStringLiteral("check_total"))->setChecked(true);
        leave(editor, QStringLiteral("etotal"), QStringLiteral("50,00"));
        // The typed total becomes the new base: 1,65% of 50,00 is 0,825 and 7,6% is 3,800. A base
        // still at 30,00 would be that of the last quantity.
        EXPECT_EQ(shown(), QStringLiteral("50,00 0,825 50,00 3,800"));
        item.click(QStringLiteral("bgravar"));
        ASSERT_EQ(form->entry().items.size(), 1);
        // The item keeps the value to the cent, as the box reads it.
        EXPECT_DOUBLE_EQ(form->entry().items[0].pisValor, 0.83);
        EXPECT_DOUBLE_EQ(form->entry().items[0].cofinsValor, 3.8);
    }
}

// What a clerk types into the item editor and the form's totals: the one reader, a refusal
// by the caption and nothing taken.
TEST_F(NfeEntryTest, TheItemEditorAndTheFormReadTypedAmountsAndRefuseByCaption)
{
    auto form = open();
    WindowDriver driver(*form, &m_script);
    driver.click(QStringLiteral("bcliente"));
    struct Case
    {
        const char *field;
        const char *typed;
        double unitario; // the item taken; 0: refused with `refusal`
        const char *refusal;
    };
    // With a comma present, the point groups thousands: 1.500,50 is 1500.50. Without one, the
    // point is the decimal mark: 10.25 is ten and a quarter, not 1025.
    const Case cases[] = {
        {"eunitario", "1.500,50", 1500.50, nullptr},
        {"eunitario", "1500,50", 1500.50, nullptr},
        {"eunitario", "1500.50", 1500.50, nullptr},
        {"eunitario", "10.25", 10.25, nullptr},
        {"eunitario", "abc", 0,
         "O valor digitado em \"Valor Unitário:\" não é um número válido: \"abc\"!"},
        {"eqtde", "-5", 0, "O valor digitado em \"Quantidade:\" não pode ser negativo: \"-5\"!"},
    };
    // Items accepted so far. A refusal must leave the list at this size, and an accepted amount
    // must add exactly one.
    qsizetype taken = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        driver.click(QStringLiteral("bincluir_item"));
        invoicing::Tfrm_nfe_item &editor = *form->itemEditor();
        WindowDriver item(editor, &m_script);
        item.type(QStringLiteral("eproduto"), QStringLiteral("000030"));
        emit item.child<QLineEdit>(QStringLiteral("eproduto"))->returnPressed();
        item.type(QString::fromLatin1(c.field), QString::fromUtf8(c.typed));
        if (c.refusal)
            m_script.answer(Button::Ok);
        item.click(QStringLiteral("bgravar"));
        if (c.refusal) {
            EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(form->entry().items.size(), taken);
            // A refused editor stays open, so it is closed here before the next round clicks
            // bincluir_item again.
            editor.close();
            continue;
        }
        // The macro evaluates its arguments once, so the increment inside it counts one item.
        ASSERT_EQ(form->entry().items.size(), ++taken);
        EXPECT_DOUBLE_EQ(form->entry().items.last().unitario, c.unitario);
        editor.close();
    }
    // A total typed as no number stops the save before anything is written.
    driver.type(QStringLiteral("efrete"), QStringLiteral("abc"));
    // The customer and four items are already there, so the freight is the one thing this save can
    // refuse.
    m_script.answer(Button::Ok);
    driver.click(QStringLiteral("bgravar"));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O valor digitado em \"Frete\" não é um número válido: \"abc\"!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061")).toInt(), 0);
}

// The rounding matters here: 1,00 over 150 items is about 0,0067 each, which rounds to 0,01.
// Giving that to the first 149 would hand out 1,49 and leave -0,49 for the last. So 100 items
// carry one cent and 50 carry none.
TEST(NfeEntrySpread, ADiscountOverManyItemsGivesNoNegativeShare)
{
    invoicing::NfeEntry entry;
    for (int k = 0; k < 150; ++k) {
        invoicing::InvoiceItem item;
        item.qtde = 1;
        item.unitario = item.subtotal = item.total = 9.90;
        entry.items << item;
    }
    ASSERT_TRUE(entry.spreadDiscount(1.00));
    double sum = 0;
    for (const invoicing::InvoiceItem &item : entry.items) {
        EXPECT_TRUE(item.desconto == 0.0 || item.desconto == 0.01) << item.desconto;
        sum += item.desconto;
    }
    // A tolerance is needed, as adding 0.01 a hundred times in binary needn't give exactly 1.
    EXPECT_NEAR(sum, 1.00, 1e-9);
}

// Amounts typed into the payment dialog's lines and boxes: the one reader, a refusal by the
// caption and nothing saved.
TEST_F(NfeEntryTest, ThePaymentDialogReadsTypedAmountsAndRefusesTheRestByCaption)
{
    auto form = open();
    WindowDriver driver(*form, &m_script);
    driver.click(QStringLiteral("bcliente"));
    addItem(*form, QStringLiteral("000030"));
    ui::ModalRunner runner;
    runner.whenShown<invoicing::Tfrm_nfe_pgto>([this](invoicing::Tfrm_nfe_pgto &dialog) {
        WindowDriver pgto(dialog, &m_script);
        // An amount that can be read is shown again in the one format; one that can't keeps its
        // text, so the refusal can quote it. "abc" has to come last, as it must still be in the
        // cell at the save below.
        const std::pair<const char *, const char *> lines[] = {{"1.500,50", "1.500,50"},
                                                               {"1500,50", "1.500,50"},
                                                               {"1500.50", "1.500,50"},
                                                               {"10.25", "10,25"},
                                                               {"abc", "abc"}};
        for (const auto &[typed, shown] : lines) {
            dialog.grid()->item(0, 1)->setText(QString::fromLatin1(typed));
            EXPECT_EQ(dialog.grid()->item(0, 1)->text(), QString::fromLatin1(shown)) << typed;
        }
        m_script.answer(dialogs::Button::Ok);
        pgto.click(QStringLiteral("bgravar"));
        EXPECT_EQ(
            m_script.calls().last().text,
            QStringLiteral("O valor digitado em \"Valor\" não é um número válido: \"abc\"!"));
        EXPECT_TRUE(dialog.isVisible());
        // The line is put right first, so that the surcharge is now the one wrong amount.
        dialog.grid()->item(0, 1)->setText(QStringLiteral("10,00"));
        // No Return follows the typing, so the save itself has to read the box.
        pgto.type(QStringLiteral("eacres_valor"), QStringLiteral("-5"));
        m_script.answer(dialogs::Button::Ok);
        pgto.click(QStringLiteral("bgravar"));
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("O valor digitado em \"Acréscimo:\" não pode ser negativo: "
                                 "\"-5\"!"));
        EXPECT_TRUE(dialog.isVisible());
        // Ends the dialog without a confirmation, so that the save click below can return.
        dialog.reject();
    });
    driver.click(QStringLiteral("bgravar"));
    ASSERT_TRUE(runner.called());
    // The split refused: nothing is saved and the form stays with what was typed.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061_1")).toInt(), 0);
    EXPECT_EQ(form->entry().items.size(), 1);
}

// Covers two ways a save ends before writing: no items, and the payment dialog left by Esc after a
// surcharge was applied in it.
TEST_F(NfeEntryTest, NoItemsNoSaveAndACancelledPaymentLeavesTheFormAsItWas)
{
    auto form = open();
    WindowDriver driver(*form, &m_script);
    driver.click(QStringLiteral("bcliente"));
    m_script.answer(dialogs::Button::Ok);
    driver.click(QStringLiteral("bgravar"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Nenhum item lançado na nota!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061")).toInt(), 0);

    addItem(*form, QStringLiteral("000030"));
    // Taken before the dialog: the surcharge of 9,00 would turn 10,00 into 19,00, and Esc has to
    // bring back the 10,00.
    const double total = form->totalNota();
    ui::ModalRunner runner;
    runner.whenShown<invoicing::Tfrm_nfe_pgto>([this](invoicing::Tfrm_nfe_pgto &dialog) {
        WindowDriver pgto(dialog, &m_script);
        m_script.answer(dialogs::Button::Yes);
        pgto.type(QStringLiteral("eacres_valor"), QStringLiteral("9,00"));
        emit pgto.child<QLineEdit>(QStringLiteral("eacres_valor"))->returnPressed();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    driver.click(QStringLiteral("bgravar"));
    ASSERT_TRUE(runner.called());
    EXPECT_TRUE(form->isVisible());
    EXPECT_DOUBLE_EQ(form->totalNota(), total);
    // nfe_ajuste_pgto has to be off as well, or a trace of the cancelled surcharge would stay in
    // the form.
    EXPECT_FALSE(form->nfe_ajuste_pgto);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061")).toInt(), 0);
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

// The surcharge comes on top of three items of 10,00: 30 + 9 = 39, with 3,00 put in the OUTRAS of
// each item.
TEST_F(NfeEntryTest, ThePaymentDialogSpreadsASurchargeAndAsksAboutUnbalancedLines)
{
    auto form = open();
    WindowDriver driver(*form, &m_script);
    driver.click(QStringLiteral("bcliente"));
    for (int k = 0; k < 3; ++k)
        addItem(*form, QStringLiteral("000030"));
    ui::ModalRunner runner;
    runner.whenShown<invoicing::Tfrm_nfe_pgto>([this](invoicing::Tfrm_nfe_pgto &dialog) {
        WindowDriver pgto(dialog, &m_script);
        m_script.answer(dialogs::Button::Yes);
        pgto.type(QStringLiteral("eacres_valor"), QStringLiteral("9,00"));
        emit pgto.child<QLineEdit>(QStringLiteral("eacres_valor"))->returnPressed();
        EXPECT_EQ(pgto.child<QLineEdit>(QStringLiteral("etotal"))->text(),
                  QStringLiteral("39,00"));
        // A second line of the rest, then a first line made smaller: they miss the total.
        dialog.grid()->item(0, 1)->setText(QStringLiteral("20,00"));
        // The new line takes what is missing: 39,00 less 20,00 is 19,00.
        pgto.click(QStringLiteral("bincluir"));
        EXPECT_EQ(dialog.grid()->item(1, 1)->text(), QStringLiteral("19,00"));
        dialog.grid()->item(0, 1)->setText(QStringLiteral("10,00"));
        // 10,00 + 19,00 = 29,00 misses 39,00, so the save asks. No keeps the dialog open; with
        // 20,00 back in the first line the sum fits and the save goes through.
        m_script.answer(dialogs::Button::No);
        pgto.click(QStringLiteral("bgravar"));
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("A soma dos pagamentos difere do total da nota! Deseja "
                                 "prosseguir?"));
        EXPECT_TRUE(dialog.isVisible());
        dialog.grid()->item(0, 1)->setText(QStringLiteral("20,00"));
        pgto.click(QStringLiteral("bgravar"));
    });
    driver.click(QStringLiteral("bgravar"));
    ASSERT_TRUE(runner.called());
    EXPECT_EQ(joined(m_modulo->Conexao,
                     QStringLiteral("select cast(OUTRAS as varchar(20)) from c000062"),
                     QStringLiteral(" ")),
              QStringLiteral("3.00 3.00 3.00"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTAL_NOTA from c000061")).toDouble(), 39.0);
    const QString codigo = form->nfe_codigo;
    // The two columns are added up, so the check doesn't depend on which of them the second line
    // falls in.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select FORMA_DINHEIRO + FORMA_OUTROS from c000061_1")).toDouble(),
        39.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ACRESCIMO from c000061_1")).toDouble(), 9.0);
    // One receivable for each payment line.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049 where CODVENDA = ?"),
                    {QStringLiteral("NF") + codigo})
                  .toInt(),
              2);
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

// "Parcelas:" splits the total into lines a month apart from the exit date plus the days; a
// line's date is its own to change and must be a date. On credit ("Prazo") the lines are
// the invoice's instalments (the NF-e's duplicates) and each receivable falls on its line's
// date; a cash invoice keeps none.
TEST_F(NfeEntryTest, ThePaymentDialogPlansInstalmentsAndACreditInvoiceKeepsThemAsDuplicates)
{
    // Makes the same sale of 40,00 leaving on 18/12/2026, once on credit and once for cash; `pay`
    // is what is done in the payment dialog. The returned code tells the two invoices apart in the
    // shared database.
    const auto save = [this](int operacao, std::function<void(invoicing::Tfrm_nfe_pgto &)> pay) {
        auto form = open();
        WindowDriver driver(*form, &m_script);
        driver.click(QStringLiteral("bcliente"));
        driver.type(QStringLiteral("esaida"), QStringLiteral("18/12/2026"));
        // The index isn't the stored value: the credit sale passes index 1, and its FAT_TIPO is
        // read back below as 0.
        driver.child<QComboBox>(QStringLiteral("cboperacao"))->setCurrentIndex(operacao);
        addItem(*form, QStringLiteral("000030"));
        addItem(*form, QStringLiteral("000031"));
        ui::ModalRunner runner;
        runner.whenShown<invoicing::Tfrm_nfe_pgto>(pay);
        driver.click(QStringLiteral("bgravar"));
        EXPECT_TRUE(runner.called());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        return form->nfe_codigo;
    };
    // Shows a line as text: form of payment, amount, date. The form of payment sits in a combo box
    // placed in the cell, so it has to be read from the widget and not from an item.
    const auto lines = [](const invoicing::Tfrm_nfe_pgto &dialog) {
        QStringList shown;
        const QTableWidget *grid = dialog.grid();
        for (int r = 0; r < grid->rowCount(); ++r)
            shown << qobject_cast<QComboBox *>(grid->cellWidget(r, 0))->currentText() + u' '
                         + grid->item(r, 1)->text() + u' ' + grid->item(r, 2)->text();
        return shown;
    };

    const QString prazo = save(1, [this, &lines](invoicing::Tfrm_nfe_pgto &dialog) {
        WindowDriver pgto(dialog, &m_script);
        // The days go in before the number of instalments, so the split starts from them:
        // 18/12/2026 plus 30 days is 17/01/2027, and the next lines fall on the 17th of the
        // following months.
        pgto.type(QStringLiteral("edias"), QStringLiteral("30"));
        emit pgto.child<QLineEdit>(QStringLiteral("edias"))->returnPressed();
        pgto.type(QStringLiteral("eparcelas"), QStringLiteral("3"));
        emit pgto.child<QLineEdit>(QStringLiteral("eparcelas"))->returnPressed();
        // 40,00 in three is 13,33 each, with the last line taking the odd cent: 13,34.
        EXPECT_EQ(lines(dialog), (QStringList{QStringLiteral("DINHEIRO 13,33 17/01/2027"),
                                              QStringLiteral("DINHEIRO 13,33 17/02/2027"),
                                              QStringLiteral("DINHEIRO 13,34 17/03/2027")}));
        // The cell takes a date that doesn't exist; it is F2 that refuses it and keeps the dialog
        // open. The corrected date, 20/03, is then looked for in the duplicate and the receivable.
        dialog.grid()->item(2, 2)->setText(QStringLiteral("31/02/2027"));
        m_script.answer(dialogs::Button::Ok);
        QTest::keyClick(&dialog, Qt::Key_F2);
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Data Inválida!"));
        EXPECT_TRUE(dialog.isVisible());
        dialog.grid()->item(2, 2)->setText(QStringLiteral("20/03/2027"));
        QTest::keyClick(&dialog, Qt::Key_F2);
    });
    EXPECT_EQ(text(QStringLiteral("select FAT_TIPO || '/' || FAT_QTDE_PRESTACAO from c000061 "
                                  "where CODIGO = ?"),
                   {prazo}),
              QStringLiteral("0/3"));
    // The document is the invoice's number with the instalment's after it: 000125/1 to 000125/3.
    EXPECT_EQ(joined(m_modulo->Conexao,
                     QStringLiteral("select NUMERO || ':' || cast(VENCIMENTO as date) || ':' || "
                                    "cast(VALOR as decimal(15, 2)) || ':' || DOCUMENTO || ':' || "
                                    "TIPO from c000117 where COD_NOTA = ? order by NUMERO"),
                     QStringLiteral(" "), {prazo}),
              QStringLiteral("01:2027-01-17:13.33:000125/1:DUPLICATA "
                             "02:2027-02-17:13.33:000125/2:DUPLICATA "
                             "03:2027-03-20:13.34:000125/3:DUPLICATA"));
    // The receivables must match the duplicates line by line, in date and amount.
    EXPECT_EQ(joined(m_modulo->Conexao,
                     QStringLiteral("select cast(DATA_VENCIMENTO as date) || ':' || "
                                    "cast(VALOR_ORIGINAL as decimal(15, 2)) from c000049 where "
                                    "CODVENDA = ? order by DATA_VENCIMENTO"),
                     QStringLiteral(" "), {QStringLiteral("NF") + prazo}),
              QStringLiteral("2027-01-17:13.33 2027-02-17:13.33 2027-03-20:13.34"));

    // For cash the dialog is confirmed as it opens: no duplicate, and one receivable due on the
    // exit date itself.
    const QString vista = save(
        0, [](invoicing::Tfrm_nfe_pgto &dialog) { QTest::keyClick(&dialog, Qt::Key_F2); });
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000117 where COD_NOTA = ?"), {vista}).toInt(),
        0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049 where CODVENDA = ? and "
                                   "DATA_VENCIMENTO = '2026-12-18'"),
                    {QStringLiteral("NF") + vista})
                  .toInt(),
              1);
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

// An instalment's due date is typed in its cell as in a date box: without separators it is read
// and shown with them, and the duplicate and the receivable fall on it.
TEST_F(NfeEntryTest, AnInstalmentsDueDateTypedWithoutSeparatorsIsRead)
{
    auto form = open();
    WindowDriver driver(*form, &m_script);
    driver.click(QStringLiteral("bcliente"));
    // On credit, because a cash invoice writes no row in c000117, where the date is looked for.
    driver.child<QComboBox>(QStringLiteral("cboperacao"))->setCurrentIndex(1);
    addItem(*form, QStringLiteral("000030"));
    ui::ModalRunner runner;
    runner.whenShown<invoicing::Tfrm_nfe_pgto>([](invoicing::Tfrm_nfe_pgto &dialog) {
        QTableWidget *grid = dialog.grid();
        // The dialog has to come with a line already in it; the cell edited below would otherwise
        // not exist.
        ASSERT_GE(grid->rowCount(), 1);
        grid->setCurrentCell(0, 2);
        // Editing has to start before findChild looks for the date box, which is the editor that
        // the grid opens in the cell.
        grid->editItem(grid->item(0, 2));
        auto *box = grid->findChild<ui::DateBox *>();
        ASSERT_NE(box, nullptr);
        // Cleared first, so that the digits replace a date the line already has.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QStringLiteral("15032027"));
        QTest::keyClick(box, Qt::Key_Return);
        // The view commits the cell once the key is handled.
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("15/03/2027"));
        QTest::keyClick(&dialog, Qt::Key_F2);
    });
    driver.click(QStringLiteral("bgravar"));
    ASSERT_TRUE(runner.called());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(
        text(QStringLiteral("select cast(VENCIMENTO as date) from c000117 where COD_NOTA = ?"),
             {form->nfe_codigo}),
        QStringLiteral("2027-03-15"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049 where CODVENDA = ? and "
                                   "DATA_VENCIMENTO = '2027-03-15'"),
                    {QStringLiteral("NF") + form->nfe_codigo})
                  .toInt(),
              1);
}

} // namespace
} // namespace kd::testing
