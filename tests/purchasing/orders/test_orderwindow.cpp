// The order window and its item and grid windows offscreen: a new order filled from the
// purchase suggestion and by typed codes, saved in one unit or dropped whole; the grid split;
// the state changes, the duplicate number and the deletion.
#include "ordertest.h"

#include "purchasing/orders/purchaseorderwriter.h"
#include "purchasing/orders/tfrmproduto_pedido.h"
#include "support/windowdriver.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/ui/datebox.h"
#include "support/typeddates.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using dialogs::Button;
using purchasing::orders::OrderItem;
using purchasing::orders::SuggestionRow;
using purchasing::orders::Tfrmproduto_grade_pedido;
using purchasing::orders::Tfrmproduto_pedido;
using purchasing::orders::Tfrmproduto_pedido_item;

// The index returned serves both for suggestions() and as a row of grid_sugestao. It is -1 for a
// product not listed, and it holds until the list is read again, so it is looked up anew after a
// change of period.
int rowOf(const Tfrmproduto_pedido_item &w, const QString &code)
{
    for (int i = 0; i < w.suggestions().size(); ++i)
        if (w.suggestions().at(i).codigo == code)
            return i;
    return -1;
}

// Stored orders are inserted straight into the tables, past the order writer, so they leave no
// entry in the user log and a test can compare the whole log with what its window did.
class OrderWindowTest : public OrderTest
{
protected:
    // A new order of supplier 000012 in edit mode.
    void startOrder(Tfrmproduto_pedido &w)
    {
        // The typed "12" becomes 000012 when fornecedorLeft checks it. A failed ASSERT leaves just
        // this helper, not the test that called it.
        w.incluir();
        WindowDriver(w).type(QStringLiteral("efornecedor"), QStringLiteral("12"));
        ASSERT_TRUE(w.fornecedorLeft());
    }

    // A stored order 000900 number 000900 of 000012 in the given state, one item of ARROZ.
    void storedOrder(int situacao, const QString &code = QStringLiteral("000900"),
                     const QString &item = QStringLiteral("000800"))
    {
        // DATA stays unset, and a test that searches by date fills it in itself. The code is also
        // used as the number, which the duplicate-number test relies on.
        Row(QStringLiteral("C000037"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("NUMERO"), code)
            .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"))
            .set(QStringLiteral("SITUACAO"), situacao)
            .set(QStringLiteral("ITENS"), 1)
            .set(QStringLiteral("TOTAL_NOTA"), 25.0)
            .insert(db());
        Row(QStringLiteral("C000038"))
            .set(QStringLiteral("CODIGO"), item)
            .set(QStringLiteral("CODNOTA"), code)
            .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000040"))
            .set(QStringLiteral("QTDE"), 2.0)
            .set(QStringLiteral("UNITARIO"), 12.5)
            .set(QStringLiteral("TOTAL"), 25.0)
            .set(QStringLiteral("RECEBIDO"), 0.0)
            .insert(db());
        // The grid row's code is the item's with its fourth digit replaced by 7: item 000800 gives
        // 000700 and 000801 gives 000701. Two stored orders thus get different grid codes as long
        // as their items differ in another digit.
        Row(QStringLiteral("C000039"))
            .set(QStringLiteral("CODIGO"), item.left(3) + QStringLiteral("7") + item.mid(4))
            .set(QStringLiteral("CODNOTA"), code)
            .set(QStringLiteral("CODITEM"), item)
            .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000040"))
            .set(QStringLiteral("CODGRADE"), QStringLiteral("000501"))
            .set(QStringLiteral("QTDE"), 2.0)
            .set(QStringLiteral("QTDE_REC"), 0.0)
            .insert(db());
    }

    // Reads the table and not the window, so it tells what was really stored.
    int state(const QString &code = QStringLiteral("000900"))
    {
        return value(QStringLiteral("select SITUACAO from C000037 where CODIGO = ?"), {code})
            .toInt();
    }
};

TEST_F(OrderWindowTest, TheSuggestionIsSalesOfThePeriodLessStockAndNeverBelowZero)
{
    Tfrmproduto_pedido w(services());
    startOrder(w);
    EXPECT_EQ(w.field(QStringLiteral("CODFORNECEDOR"))->text(), "000012");
    bool opened = false;
    m_onItem = [&](Tfrmproduto_pedido_item &item) {
        opened = true;
        struct Case
        {
            const char *code;
            double vendas, estoque, sugestao;
        };
        // ARROZ: 4 + 6 of the last afternoon; the sale the day before the period and the
        // purchase do not count. FEIJAO: the period's first day counts.
        for (const Case &c :
             {Case{"000040", 10, 4, 6}, Case{"000041", 10, 12, 0}, Case{"000042", 0, -3, 3}}) {
            // The suggestion is sales less stock, cut off at zero: 10 - 4 = 6 for ARROZ, 10 - 12 =
            // -2 and so 0 for FEIJAO, and 0 - (-3) = 3 for MACARRAO, whose negative stock adds to
            // what is to be bought.
            SCOPED_TRACE(c.code);
            const int row = rowOf(item, QString::fromLatin1(c.code));
            ASSERT_GE(row, 0);
            const SuggestionRow &s = item.suggestions().at(row);
            EXPECT_DOUBLE_EQ(s.vendas, c.vendas);
            EXPECT_DOUBLE_EQ(s.estoque, c.estoque);
            EXPECT_DOUBLE_EQ(s.sugestao, c.sugestao);
        }
        EXPECT_LT(rowOf(item, QStringLiteral("000043")), 0) << "inactive at opening";
        EXPECT_LT(rowOf(item, QStringLiteral("000050")), 0) << "another supplier's";
        // The days are the difference between the two dates, 15/12/2025 and 15/03/2026: 16 + 31 +
        // 28 + 15 = 90. The first day is not counted in this figure, although its sales are.
        EXPECT_EQ(item.findChild<QLabel *>(QStringLiteral("ldias"))->text(), "90");
        // A change of the period start lists the inactive products too.
        item.findChild<QDateEdit *>(QStringLiteral("dinicio"))->setDate(QDate(2026, 1, 1));
        // Setting the date in code does not stand for the user leaving the box, so the handler is
        // called for the list to be read again with the new start.
        item.periodoLeft();
        const int oleo = rowOf(item, QStringLiteral("000043"));
        ASSERT_GE(oleo, 0);
        EXPECT_DOUBLE_EQ(item.suggestions().at(oleo).vendas, 2);
        EXPECT_DOUBLE_EQ(item.suggestions().at(rowOf(item, QStringLiteral("000040"))).vendas, 10);
        // The one sale of FEIJAO was on 15/12/2025, which the new start of 01/01/2026 leaves out.
        // ARROZ keeps its 10, as its sales of 10/01 and 15/03 are still inside.
        EXPECT_DOUBLE_EQ(item.suggestions().at(rowOf(item, QStringLiteral("000041"))).vendas, 0);
        item.cancelar();
    };
    w.incluirItem();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(w.order().items.isEmpty());
}

TEST_F(OrderWindowTest, SavingANewOrderWritesHeaderItemsAndTheUserLogInOneUnit)
{
    Tfrmproduto_pedido w(services());
    WindowDriver(w).click(QStringLiteral("bincluir"));
    // The code is given out when the order is begun, not when it is saved, and the number starts
    // as the same value. The code is kept here to find the stored rows later.
    const QString codigo = w.order().codigo();
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(w.field(QStringLiteral("NUMERO"))->text(), codigo);
    EXPECT_EQ(w.status(), "Aberto");
    WindowDriver(w).type(QStringLiteral("efornecedor"), QStringLiteral("12"));
    ASSERT_TRUE(w.fornecedorLeft());

    m_onItem = [&](Tfrmproduto_pedido_item &item) {
        WindowDriver d(item);
        // Enter on the list's row takes the suggestion at the product's cost.
        auto *list = item.findChild<QTableWidget *>(QStringLiteral("grid_sugestao"));
        // The list acts on its current row, so the row is made current before Enter is sent to the
        // table itself.
        list->setCurrentCell(rowOf(item, QStringLiteral("000040")), 2);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(item.fromList());
        // The fields show the suggestion of 10 - 4 = 6 at the cost of 12,50, which makes 75,00, in
        // the Brazilian format with a decimal comma.
        EXPECT_EQ(item.findChild<QLineEdit *>(QStringLiteral("eqtde"))->text(), "6,00");
        EXPECT_EQ(item.findChild<QLineEdit *>(QStringLiteral("eunitario"))->text(), "12,50");
        EXPECT_EQ(item.findChild<QLineEdit *>(QStringLiteral("etotal"))->text(), "75,00");
        // Saving a new item leaves the window ready for the next one, so three items go in through
        // a single opening, and saved() counts them. A changed item closes the window instead.
        ASSERT_TRUE(item.gravar());
        // "123" is a code: 000123, one unit at its cost; the price typed as the user does.
        d.type(QStringLiteral("eproduto"), QStringLiteral("123"));
        ASSERT_TRUE(item.produtoLeft());
        EXPECT_EQ(item.item().produto(), "000123");
        EXPECT_DOUBLE_EQ(item.item().qtde(), 1);
        EXPECT_DOUBLE_EQ(item.item().unitario(), 1.99);
        d.type(QStringLiteral("eqtde"), QStringLiteral("2"));
        d.type(QStringLiteral("eunitario"), QStringLiteral("1500,50"));
        ASSERT_TRUE(item.valuesLeft());
        // "1500,50" is read with a decimal comma: 2 x 1500.50 = 3001. The total is worked out when
        // the value fields are left.
        EXPECT_DOUBLE_EQ(item.item().total(), 3001);
        ASSERT_TRUE(item.gravar());
        // Thirteen digits are a barcode.
        d.type(QStringLiteral("eproduto"), QStringLiteral("7891234567895"));
        ASSERT_TRUE(item.produtoLeft());
        EXPECT_EQ(item.item().produto(), "000045");
        ASSERT_TRUE(item.gravar());
        // A code that is not there.
        d.type(QStringLiteral("eproduto"), QStringLiteral("999"));
        // This is the single answer queued for the whole item window. The count of one box below
        // thus also proves that the three good products were taken without a question.
        m_script.answer(Button::Ok);
        EXPECT_FALSE(item.produtoLeft());
        item.cancelar();
        EXPECT_EQ(item.saved(), 3);
    };
    WindowDriver(w).click(QStringLiteral("bincluir_item"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, "Produto não encontrado!");
    EXPECT_EQ(m_script.calls().at(0).title, "Aviso");
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000037")), 0) << "nothing before Gravar";

    WindowDriver(w).click(QStringLiteral("bgravar"));
    EXPECT_FALSE(w.editing());
    QSqlQuery h = db::exec(db(),
                           QStringLiteral("select NUMERO, CODFORNECEDOR, ITENS, TOTAL_NOTA,"
                                          " SITUACAO, DATA from C000037 where CODIGO = ?"),
                           {codigo});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toString(), codigo);
    EXPECT_EQ(h.value(1).toString(), "000012");
    EXPECT_EQ(h.value(2).toInt(), 3);
    // The parts are 6 x 12,50 = 75, 2 x 1500,50 = 3001 and one ACUCAR at its cost of 3,10,
    // together 3079,10.
    EXPECT_DOUBLE_EQ(h.value(3).toDouble(), 75 + 3001 + 3.1);
    EXPECT_EQ(h.value(4).toInt(), 1);
    QSqlQuery items = db::exec(
        db(),
        QStringLiteral("select CODPRODUTO, QTDE, UNITARIO, TOTAL from C000038"
                       " where CODNOTA = ? order by CODIGO"),
        {codigo});
    // The rows are read by item code, so the expected list, in the order of entry, also relies on
    // the item codes rising as the items are added.
    QStringList rows;
    while (items.next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(items.value(0).toString())
                    .arg(items.value(1).toDouble())
                    .arg(items.value(2).toDouble())
                    .arg(items.value(3).toDouble());
    EXPECT_EQ(rows, QStringList({"000040 6 12.5 75", "000123 2 1500.5 3001", "000045 1 3.1 3.1"}));
    // The log is compared whole: one entry of kind 1 for the saving, and none for the items or for
    // the product that was not found.
    EXPECT_EQ(userLog(), QStringList({"1:Incluiu Pedido Compra - " + codigo}));
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(w.status(), "Aberto");

    // A change logs as such and keeps the one header.
    w.alterar();
    WindowDriver(w).type(QStringLiteral("econdpgto"), QStringLiteral("30/60 DIAS"));
    ASSERT_TRUE(w.gravar());
    EXPECT_EQ(value(QStringLiteral("select CONDPGTO from C000037")).toString(), "30/60 DIAS");
    EXPECT_EQ(userLogEntries("Alterou Pedido Compra - " + codigo, 2), 1);
    // Still three: saving the order again must not insert its unchanged items a second time.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000038")), 3);
}

TEST_F(OrderWindowTest, CancellingAfterTwoItemsLeavesNothingStored)
{
    Tfrmproduto_pedido w(services());
    // The keys of the two modes: F2 includes, F5 adds items, Esc cancels.
    QTest::keyClick(&w, Qt::Key_F2);
    ASSERT_TRUE(w.editing());
    WindowDriver(w).type(QStringLiteral("efornecedor"), QStringLiteral("12"));
    ASSERT_TRUE(w.fornecedorLeft());
    // The handler is set before F5 is pressed, because the key opens the item window at once and
    // the handler runs inside that key press.
    m_onItem = [&](Tfrmproduto_pedido_item &item) {
        item.takeSuggestion(rowOf(item, QStringLiteral("000040")));
        ASSERT_TRUE(item.gravar());
        item.takeSuggestion(rowOf(item, QStringLiteral("000042")));
        ASSERT_TRUE(item.gravar());
        item.cancelar();
    };
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(w.order().items.size(), 2);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.editing());
    // The user log is checked with the order's tables, since an order that was dropped must not be
    // reported as included.
    for (const char *table : {"C000037", "C000038", "C000039", "UCLog"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0)
            << table;
}

// Neither fornecedorLeft nor produtoLeft is called in this test. The buttons' own methods,
// incluirItem and the two gravar, have to check a code that is still only typed.
TEST_F(OrderWindowTest, CodesLeftByAClickAreCheckedBeforeTheyAreUsed)
{
    Tfrmproduto_pedido w(services());
    w.incluir();
    WindowDriver(w).type(QStringLiteral("efornecedor"), QStringLiteral("12"));
    m_onItem = [&](Tfrmproduto_pedido_item &item) {
        EXPECT_GE(rowOf(item, QStringLiteral("000040")), 0) << "the supplier's list";
        WindowDriver d(item);
        d.type(QStringLiteral("eproduto"), QStringLiteral("123"));
        d.type(QStringLiteral("eqtde"), QStringLiteral("3"));
        // The product is looked up during this call, after the quantity was typed. A product just
        // found starts with one unit, and that must not replace the 3 entered: 3 x 1,99 = 5,97.
        ASSERT_TRUE(item.gravar());
        item.cancelar();
    };
    w.incluirItem();
    ASSERT_EQ(w.order().items.size(), 1);
    EXPECT_EQ(w.order().items[0].produto(), "000123");
    EXPECT_DOUBLE_EQ(w.order().items[0].qtde(), 3);
    EXPECT_DOUBLE_EQ(w.order().items[0].total(), 5.97);

    // The supplier is changed after the item went in, and 98 does not exist. The window must
    // refuse to save, not keep the 000012 it had accepted before.
    WindowDriver(w).type(QStringLiteral("efornecedor"), QStringLiteral("98"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.gravar());
    EXPECT_EQ(m_script.calls().last().text, "Registro não encontrado!!");
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000037")), 0);
}

TEST_F(OrderWindowTest, ChangingAndDeletingItemsKeepTheTotalsUntilGravar)
{
    storedOrder(1);
    Row(QStringLiteral("C000038"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000810"))
        .set(QStringLiteral("CODNOTA"), QStringLiteral("000900"))
        .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000123"))
        .set(QStringLiteral("QTDE"), 10.0)
        .set(QStringLiteral("UNITARIO"), 1.99)
        .set(QStringLiteral("TOTAL"), 19.9)
        .set(QStringLiteral("RECEBIDO"), 0.0)
        .insert(db());
    Tfrmproduto_pedido w(services());
    w.showOrder(QStringLiteral("000900"));
    w.alterar();
    // Item 1 is SAL, code 000810, which follows 000800. Its change from 10 to 20 units takes the
    // item from 19,90 to 39,80 and the order from 44,90 to 64,80.
    w.selectItem(1);
    bool closed = false;
    m_onItem = [&](Tfrmproduto_pedido_item &item) {
        // The product of an existing item cannot be exchanged; the other values can.
        EXPECT_TRUE(item.findChild<QLineEdit *>(QStringLiteral("eproduto"))->isReadOnly());
        WindowDriver(item).type(QStringLiteral("eqtde"), QStringLiteral("20"));
        ASSERT_TRUE(item.gravar());
        closed = item.result() == QDialog::Accepted;
    };
    w.alterarItem();
    EXPECT_TRUE(closed) << "a changed item closes the window";
    EXPECT_DOUBLE_EQ(w.order().header.number(QStringLiteral("TOTAL_NOTA")), 25 + 39.8);
    // Deleting an item asks for a log-in first.
    m_services->authorised = false;
    m_script.answer(Button::Ok);
    w.selectItem(0);
    w.excluirItem();
    EXPECT_EQ(m_script.calls().last().text, "Acesso não permitido!");
    EXPECT_EQ(w.order().items.size(), 2);
    m_services->authorised = true;
    // The same item is still selected after the refused log-in, so the second attempt removes
    // ARROZ and leaves SAL with its 39,80.
    w.excluirItem();
    // The services record each request as function and level, here the level 4 that the window
    // asks for.
    EXPECT_EQ(m_services->authorisations.last(), "Excluir Item do Pedido/4");
    ASSERT_EQ(w.order().items.size(), 1);
    EXPECT_EQ(w.order().header.value(QStringLiteral("ITENS")).toInt(), 1);
    EXPECT_DOUBLE_EQ(w.order().header.number(QStringLiteral("TOTAL_NOTA")), 39.8);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000038")), 2) << "nothing before Gravar";
    // Until this call the change and the deletion exist in the window's order alone. The save has
    // to delete the removed item's row as well as update the one that stayed.
    ASSERT_TRUE(w.gravar());
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000038")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000039")), 0) << "the item's grid went";
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTAL_NOTA from C000037")).toDouble(), 39.8);
}

// The order's date and delivery forecast are typed by keys, with or without separators, or
// left blank; an impossible one is refused by its caption on Enter and at "Gravar", and
// nothing of the order is stored.
TEST_F(OrderWindowTest, TheDatesAreStoredAsTypedOrRefusedByTheirCaption)
{
    struct Case
    {
        const char *box;
        const char *column;
        const char *typed;
        QDate stored; // null: none stored, or refused when there is a refusal
        const char *refusal;
    };
    // The separators are left out in the first two cases. A blank forecast is allowed and stored
    // as null, while 31/02 does not exist in any year and "20262" has a digit too many.
    const Case cases[] = {
        {"edata", "DATA", "15032027", QDate(2027, 3, 15), nullptr},
        {"eprevisao", "PREVISAO", "15032027", QDate(2027, 3, 15), nullptr},
        {"eprevisao", "PREVISAO", "", QDate(), nullptr},
        {"edata", "DATA", "31/02/2027", QDate(), "Data:"},
        {"eprevisao", "PREVISAO", "28/12/20262", QDate(), "Previsão de Entrega:"},
    };
    // An order without items is refused for that reason, so each case adds one product first;
    // otherwise the refusal of a date could not be told from that of an empty order.
    m_onItem = [](Tfrmproduto_pedido_item &item) {
        WindowDriver(item).type(QStringLiteral("eproduto"), QStringLiteral("123"));
        ASSERT_TRUE(item.produtoLeft());
        ASSERT_TRUE(item.gravar());
        item.cancelar();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        m_script.clear();
        // Orders saved by the earlier cases stay in the table, so a refusal is measured against
        // this count and not against zero.
        const int before = count(QStringLiteral("select count(*) from C000037"));
        Tfrmproduto_pedido w(services());
        startOrder(w);
        WindowDriver(w).click(QStringLiteral("bincluir_item"));
        auto *box = w.findChild<kd::ui::DateBox *>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        // The box is emptied and filled by single keys, so that its own key handling takes part,
        // as it would not if the text were set in code.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        if (c.refusal) {
            // The message quotes the caption and the text exactly as typed. The caption is read as
            // UTF-8 because "Previsão" has an accent; the typed text is plain ASCII.
            const QString refusal
                = QStringLiteral(u"A data digitada em \"%1\" não é uma data válida: \"%2\"!")
                      .arg(QString::fromUtf8(c.refusal), QString::fromLatin1(c.typed));
            m_script.answer(Button::Ok);
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(m_script.calls().last().text, refusal);
            // Enter and Gravar each refuse the date with a box of their own, so a second answer is
            // needed.
            m_script.answer(Button::Ok);
            EXPECT_FALSE(w.gravar());
            EXPECT_EQ(m_script.calls().last().text, refusal);
            EXPECT_TRUE(w.editing());
            // What was typed stays in the box, so the user can correct it instead of starting
            // again.
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(count(QStringLiteral("select count(*) from C000037")), before);
            EXPECT_EQ(count(QStringLiteral("select count(*) from C000038 where CODNOTA = ?"),
                            {w.order().codigo()}),
                      0);
            continue;
        }
        ASSERT_TRUE(w.gravar()) << (m_script.calls().isEmpty()
                                        ? std::string()
                                        : m_script.calls().last().text.toStdString());
        const QVariant stored = value(
            QStringLiteral("select %1 from C000037 where CODIGO = ?").arg(QLatin1String(c.column)),
            {w.order().codigo()});
        // A null column gives a null QDate, which equals the QDate() of the blank case.
        EXPECT_EQ(stored.toDate(), c.stored);
    }
}

TEST_F(OrderWindowTest, AnOrderWithoutItemsIsRefused)
{
    Tfrmproduto_pedido w(services());
    startOrder(w);
    // The window keeps the order in edit mode after the refusal, so that the items can still be
    // added.
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.gravar());
    EXPECT_EQ(m_script.calls().last().text,
              "Não há nenhum produto lançado para esta nota! Impossível GRAVAR!");
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000037")), 0);
}

TEST_F(OrderWindowTest, TheGridSplitsTheQuantityAndSumsWhatArrived)
{
    Tfrmproduto_pedido w(services());
    startOrder(w);
    m_onItem = [&](Tfrmproduto_pedido_item &item) {
        WindowDriver d(item);
        // Taken from the list, the sized product becomes the current one: the grid button shows.
        item.takeSuggestion(rowOf(item, QStringLiteral("000044")));
        EXPECT_FALSE(item.findChild<QPushButton *>(QStringLiteral("bgrade"))->isHidden());
        d.type(QStringLiteral("eqtde"), QStringLiteral("6"));
        ASSERT_TRUE(item.valuesLeft());
        // A split that does not add up is refused, then one that does closes.
        m_onGrade = [&](Tfrmproduto_grade_pedido &grade) {
            ASSERT_EQ(grade.item().grid.size(), 2);
            EXPECT_EQ(grade.item().grid.at(0).numeracao, "38");
            // The arguments are the row, the quantity ordered and the quantity received. With 4
            // ordered in size 38 and none in 40, the split is 4 - 6 = -2 short of the item's
            // quantity.
            grade.setCell(0, 4, 3);
            m_script.answer(Button::Ok);
            EXPECT_FALSE(grade.fechar());
            EXPECT_DOUBLE_EQ(grade.diferenca(), -2);
            // The two sizes now make 4 + 2 = 6 and the difference is 0, so the window may close.
            // It passes the sum received, 3 + 2 = 5, on to the item.
            grade.setCell(1, 2, 2);
            EXPECT_DOUBLE_EQ(grade.diferenca(), 0);
            EXPECT_TRUE(grade.fechar());
        };
        item.abrirGrade();
        EXPECT_DOUBLE_EQ(item.item().recebido(), 5);
        EXPECT_EQ(item.findChild<QLineEdit *>(QStringLiteral("erecebido"))->text(), "5,00");
        // More received than ordered.
        d.type(QStringLiteral("erecebido"), QStringLiteral("7"));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(item.recebidoLeft());
        // The value must be brought back to 5 before the item is saved, as more than the 6 ordered
        // is refused.
        d.type(QStringLiteral("erecebido"), QStringLiteral("5"));
        ASSERT_TRUE(item.gravar());
        item.cancelar();
    };
    w.incluirItem();
    const QList<dialogs::DialogCall> &calls = m_script.calls();
    // One box for the split that did not add up and one for the quantity received; the valid steps
    // ask nothing.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(0).text,
              "Os valores digitados nesta grade não confere com a quantidade deste produto! Caso "
              "não queira utilizar esta grade, favor zerar todos os valores no campo \"QTDE\".");
    EXPECT_EQ(calls.at(0).title, "Atenção");
    EXPECT_EQ(calls.at(1).text, "Quantiade recebida está maior que a lançada! Favor corrigir!");
    EXPECT_EQ(calls.at(1).title, "Aviso");
    ASSERT_TRUE(w.gravar());
    // The join sets the item's own RECEBIDO beside its grid rows: the 5 stored on the item must be
    // the 3 and 2 of its sizes.
    QSqlQuery q = db::exec(db(), QStringLiteral("select g.CODGRADE, g.QTDE, g.QTDE_REC, g.CODITEM,"
                                                " i.RECEBIDO from C000039 g join C000038 i on"
                                                " i.CODIGO = g.CODITEM order by g.CODGRADE"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(q.value(0).toString())
                    .arg(q.value(1).toDouble())
                    .arg(q.value(2).toDouble())
                    .arg(q.value(4).toDouble());
    EXPECT_EQ(rows, QStringList({"000501 4 3 5", "000502 2 2 5"}));
}

TEST_F(OrderWindowTest, AGridLeftAtZeroClosesWithTheSumReceived)
{
    OrderItem item;
    item.set(QStringLiteral("CODIGO"), QStringLiteral("000001"));
    item.set(QStringLiteral("CODPRODUTO"), QStringLiteral("000044"));
    item.set(QStringLiteral("QTDE"), 6.0);
    auto s = services();
    Tfrmproduto_grade_pedido grade(s, item);
    EXPECT_EQ(grade.findChild<QLabel *>(QStringLiteral("ldiferenca"))->text(), "-6,00");
    // Nothing is ordered by size, but one unit of the second size has arrived. The difference
    // stays at -6, and yet the window closes: a grid with zero in its ordered quantities counts as
    // not used, and what was received is still summed.
    grade.setCell(1, 0, 1);
    EXPECT_TRUE(grade.fechar());
    EXPECT_DOUBLE_EQ(grade.item().recebido(), 1);
}

TEST_F(OrderWindowTest, StatesChangeOnlyAlongTheirTable)
{
    struct Case
    {
        const char *name;
        int from;
        bool f10; // F10 "Fechar"; else F4 "Cancelar"
        QList<Button> answers;
        int to;
        QString shown;
    };
    // The states are 1 open, 2 received and 3 cancelled. F4 switches between 1 and 3, F10 between
    // 1 and 2, and the way back to 1 asks first. There is no direct way between 2 and 3: the order
    // has to be made open again.
    const QList<Case> cases = {
        {"open to cancelled", 1, false, {}, 3, {}},
        {"cancelled reactivated",
         3,
         false,
         {Button::Yes},
         1,
         QStringLiteral("Este pedido está cancelado! Deseja ativá-lo?")},
        {"cancelled kept",
         3,
         false,
         {Button::No},
         3,
         QStringLiteral("Este pedido está cancelado! Deseja ativá-lo?")},
        {"open to received", 1, true, {}, 2, {}},
        {"received reopened",
         2,
         true,
         {Button::Yes},
         1,
         QStringLiteral("Este pedido está fechado! Deseja ativá-lo?")},
        {"received not cancelled",
         2,
         false,
         {Button::Ok},
         2,
         QStringLiteral("Este pedido não está aberto!")},
        {"cancelled not closed",
         3,
         true,
         {Button::Ok},
         3,
         QStringLiteral("Este pedido não está aberto!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stores order 000900 with the same codes again, so the rows of the last case
        // are removed first, from the grid up to the header.
        sql(QStringLiteral("delete from C000039"));
        sql(QStringLiteral("delete from C000038"));
        sql(QStringLiteral("delete from C000037"));
        storedOrder(c.from);
        // The window shows the last order when it opens. As there is one order, no showOrder is
        // needed, but the row must be stored before the window is built.
        Tfrmproduto_pedido w(services());
        m_script.clear();
        for (Button b : c.answers)
            m_script.answer(b);
        m_services->authorisations.clear();
        c.f10 ? w.fecharPedido() : w.cancelarPedido();
        EXPECT_EQ(state(), c.to);
        // The log-in is asked for in all the cases, even where the state then forbids the change
        // or the user answers No.
        EXPECT_EQ(m_services->authorisations,
                  QStringList({c.f10 ? "Fechar Pedido/4" : "Cancelar Pedido/4"}));
        if (c.shown.isEmpty())
            EXPECT_TRUE(m_script.calls().isEmpty());
        else
            EXPECT_EQ(m_script.calls().value(0).text, c.shown);
        EXPECT_EQ(w.status(), purchasing::orders::stateText(c.to));
    }
}

TEST_F(OrderWindowTest, ARefusedLogInChangesNothing)
{
    storedOrder(1);
    Tfrmproduto_pedido w(services());
    m_services->authorised = false;
    m_script.answer(Button::Ok);
    w.cancelarPedido();
    m_script.answer(Button::Ok);
    w.fecharPedido();
    m_script.answer(Button::Yes); // the deletion's question comes before its log-in
    m_script.answer(Button::Ok);
    w.excluir();
    ASSERT_EQ(m_script.calls().size(), 4);
    // The boxes come in the order cancel refused, close refused, deletion question, deletion
    // refused. Index 2 is the question and has another text, so it is left out.
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(m_script.calls().at(i).text, "Acesso não permitido!");
        EXPECT_EQ(m_script.calls().at(i).title, "Erro!");
    }
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000038")), 1);
}

TEST_F(OrderWindowTest, AStateChangeReadOnAnotherWorkstationIsNotAppliedTwice)
{
    storedOrder(1);
    purchasing::orders::PurchaseOrderWriter writer(db(), {});
    // The arguments are the order, the state the caller had read and the state wanted. The change
    // is made if the row still holds the state read, and the return value tells whether it was.
    EXPECT_TRUE(writer.changeState(QStringLiteral("000900"), 1, 3));
    // The other workstation read state 1 too and closes it: refused, the cancel stands.
    EXPECT_FALSE(writer.changeState(QStringLiteral("000900"), 1, 2));
    EXPECT_EQ(state(), 3);
}

TEST_F(OrderWindowTest, ADuplicateNumberOfTheSupplierAsksAndNoCancelsTheNewOrder)
{
    storedOrder(1, QStringLiteral("000777"));
    // Both answers end with the stored order on the screen and the new one gone. No merely adds a
    // box saying that the new order is cancelled.
    for (const Button answer : {Button::No, Button::Yes}) {
        SCOPED_TRACE(answer == Button::No ? "no" : "yes");
        Tfrmproduto_pedido w(services());
        w.incluir();
        const QString fresh = w.order().codigo();
        WindowDriver(w).type(QStringLiteral("enumero"), QStringLiteral("777"));
        w.numeroLeft();
        EXPECT_EQ(w.field(QStringLiteral("NUMERO"))->text(), "000777");
        // The number alone is no duplicate, since another supplier may use it too. The question
        // comes once the supplier is known, when fornecedorLeft finds 000777 with 000012.
        WindowDriver(w).type(QStringLiteral("efornecedor"), QStringLiteral("12"));
        m_script.clear();
        m_script.answer(answer);
        if (answer == Button::No)
            m_script.answer(Button::Ok);
        // It returns false even for Yes, because there is no longer a new order in which the
        // caller could go on.
        EXPECT_FALSE(w.fornecedorLeft());
        EXPECT_EQ(m_script.calls().at(0).text,
                  "Já existe um número de pedido deste mesmo fornecedor lançado no sistema! "
                  "Deseja visualiza-la?");
        EXPECT_EQ(m_script.calls().at(0).title, "Atenção");
        if (answer == Button::No) {
            EXPECT_EQ(m_script.calls().at(1).text, "Este pedido será cancelada!");
        }
        EXPECT_FALSE(w.editing());
        EXPECT_EQ(w.order().codigo(), "000777");
        EXPECT_NE(fresh, "000777");
        EXPECT_EQ(count(QStringLiteral("select count(*) from C000037")), 1);
    }
}

TEST_F(OrderWindowTest, DeletingAnOrderAsksThenRemovesItsItemsAndGridInOneUnit)
{
    storedOrder(2);
    storedOrder(1, QStringLiteral("000901"), QStringLiteral("000801"));
    Tfrmproduto_pedido w(services());
    // The window opens on the highest code, here 000901, so the order to delete has to be shown
    // first.
    w.showOrder(QStringLiteral("000900"));
    m_script.answer(Button::No);
    w.excluir();
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000037")), 2);
    EXPECT_TRUE(m_services->authorisations.isEmpty()) << "no log-in after No";
    m_script.answer(Button::Yes);
    w.excluir();
    EXPECT_EQ(m_script.calls().last().text, "Confirma a exclusão deste pedido?");
    EXPECT_EQ(m_services->authorisations, QStringList({"Excluir Pedido/4"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000037 where CODIGO = '000900'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000038 where CODNOTA = '000900'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000039 where CODNOTA = '000900'")), 0);
    // The second order is there to prove that the deletion is limited to the rows of the one
    // shown.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000038 where CODNOTA = '000901'")), 1);
    EXPECT_EQ(userLog(), QStringList({"3:Excluiu Pedido Compra - 000900"}));
}

TEST_F(OrderWindowTest, AFailedSaveWritesNothingOfTheOrder)
{
    Tfrmproduto_pedido w(services());
    startOrder(w);
    m_onItem = [&](Tfrmproduto_pedido_item &item) {
        item.takeSuggestion(rowOf(item, QStringLiteral("000040")));
        ASSERT_TRUE(item.gravar());
        item.cancelar();
    };
    w.incluirItem();
    // A copy of the window's order is saved by writers made here, because the step hook is set on
    // the writer and the window is not involved in the failure.
    purchasing::orders::PurchaseOrder order = w.order();
    for (const auto step : {purchasing::orders::PurchaseOrderWriter::Step::Header,
                            purchasing::orders::PurchaseOrderWriter::Step::Items,
                            purchasing::orders::PurchaseOrderWriter::Step::Grid}) {
        purchasing::orders::PurchaseOrderWriter writer(
            db(), [this](const QString &text, int kind) { m_userLog->logUC(text, kind); });
        // The exception stands for a database failure at the given step. Whatever the writer had
        // done by then, the log entry included, has to be undone.
        writer.setStepHook([step](purchasing::orders::PurchaseOrderWriter::Step s) {
            if (s == step)
                throw db::Error(QStringLiteral("stopped"));
        });
        EXPECT_THROW(writer.save(order), db::Error);
        // The order must still count as new after a failure, so that another attempt inserts it.
        // The loop depends on this too, as it saves the same order three times.
        EXPECT_TRUE(order.isNew);
        for (const char *table : {"C000037", "C000038", "UCLog"})
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))),
                      0)
                << table;
    }
}

TEST_F(OrderWindowTest, AnUnknownSupplierOpensTheLocateWindowWhoseChoiceIsTaken)
{
    m_forms.add(QStringLiteral("TfrmLoc_fornecedor"),
                [](QWidget *owner) -> QDialog * { return new QDialog(owner); });
    // This plays the user's part in the locate window: the choice is made by moving the shared
    // supplier dataset to 000013 and accepting. The order window then takes the supplier from that
    // dataset's current row.
    m_forms.setModalRunner([this](QDialog &) {
        m_modulo->dataset(QStringLiteral("qrfornecedor"))
            .locate(QStringLiteral("CODIGO"), QStringLiteral("000013"));
        return int(QDialog::Accepted);
    });
    Tfrmproduto_pedido w(services());
    w.incluir();
    WindowDriver(w).type(QStringLiteral("efornecedor"), QStringLiteral("99"));
    m_script.answer(Button::Ok);
    // The typed 99 is unknown, but the call succeeds because a supplier was chosen instead; the
    // box about the unknown code still comes first.
    EXPECT_TRUE(w.fornecedorLeft());
    EXPECT_EQ(m_script.calls().at(0).text, "Registro não encontrado!!");
    EXPECT_EQ(w.order().fornecedor(), "000013");
    EXPECT_EQ(w.field(QStringLiteral("CODFORNECEDOR"))->text(), "000013");
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lfornecedor"))->text(), "ATACADO PAULISTA");
}

TEST_F(OrderWindowTest, TheFindPanelAndTheTotalsOfTheShownOrder)
{
    // The higher code is inserted first, so the check on the order shown at opening proves that
    // "last" goes by code and not by time of insertion.
    storedOrder(1, QStringLiteral("000901"), QStringLiteral("000801"));
    storedOrder(1);
    sql(QStringLiteral("update C000037 set DATA = ? where CODIGO = '000900'"),
        {kOrderToday.startOfDay()});
    sql(QStringLiteral("update C000038 set QTDE = 5, RECEBIDO = 3 where CODIGO = '000800'"));
    Tfrmproduto_pedido w(services());
    EXPECT_EQ(w.order().codigo(), "000901") << "the last order at opening";
    struct Case
    {
        int kind;
        QString text;
        QStringList codes;
    };
    // The kinds are 0 for the number, 1 for the date and 2 for the supplier, given as code, hyphen
    // and name. Order 000901 has no date, so the search by day finds just 000900. A search without
    // a match leaves the list empty.
    for (const Case &c :
         {Case{0, QStringLiteral("900"), {"000900"}},
          Case{1, QStringLiteral("15/03/2026"), {"000900"}},
          Case{2, QStringLiteral("000012-DISTRIBUIDORA MINAS"), {"000900", "000901"}},
          Case{2, QStringLiteral("000013-ATACADO PAULISTA"), {}}}) {
        SCOPED_TRACE(c.text.toStdString());
        w.localizar(c.kind, c.text);
        QStringList codes;
        for (int r = 0; r < w.foundRows()->rowCount(); ++r)
            codes << w.foundRows()->item(r, 0)->text();
        EXPECT_EQ(codes, c.codes);
    }
    w.localizar(0, QStringLiteral("900"));
    w.chooseFound(0);
    EXPECT_EQ(w.order().codigo(), "000900");
    w.totalizar();
    // The one item has 5 ordered and 3 received after the update above, which leaves 2 missing.
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("ltot_pedido"))->text(), "5,00");
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("ltot_recebido"))->text(), "3,00");
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("ltot_falta"))->text(), "2,00");
}

// The search by date reads what is typed as the order's date boxes do: "15032027" finds the
// order of that day; an impossible day or a fifth digit of the year is refused by the
// search's caption and lists nothing.
TEST_F(OrderWindowTest, TheSearchByDateReadsTheTypedDate)
{
    storedOrder(1);
    sql(QStringLiteral("update C000037 set DATA = ? where CODIGO = '000900'"),
        {QDate(2027, 3, 15).startOfDay()});
    Tfrmproduto_pedido w(services());
    // The window is shown because the choice of the search kind is made by focus and keys, and a
    // hidden widget cannot take the focus.
    w.show();
    auto *kind = w.findChild<QComboBox *>(QStringLiteral("combo_localizar"));
    auto *typed = w.findChild<QLineEdit *>(QStringLiteral("elocalizar"));
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(typed, nullptr);
    kind->setFocus();
    // One step down from the first kind reaches "Data". The text is checked so that a new order of
    // the kinds fails here and not in the searches.
    QTest::keyClick(kind, Qt::Key_Down);
    ASSERT_EQ(kind->currentText(), "Data");
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        m_script.clear();
        typed->selectAll();
        QTest::keyClick(typed, Qt::Key_Delete);
        QTest::keyClicks(typed, QString::fromLatin1(c.typed));
        // A null date in the shared table marks a text that must be refused, and just those cases
        // queue an answer. A readable date must bring up no box at all.
        if (c.read.isNull())
            m_script.answer(Button::Ok);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("blocalizar_ok")),
                          Qt::LeftButton);
        if (c.read.isNull()) {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls().last().text,
                      QStringLiteral(u"A data digitada em \"Data\" não é uma data válida: \"%1\"!")
                          .arg(QString::fromLatin1(c.typed)));
            // The list must be empty after a refusal, whatever an earlier text in this loop had
            // found.
            EXPECT_EQ(w.foundRows()->rowCount(), 0);
            continue;
        }
        EXPECT_TRUE(m_script.calls().isEmpty());
        // There is one order, dated 15/03/2027, so each readable text of the shared table must
        // mean that day. Column 0 holds the code and column 2 the date.
        ASSERT_EQ(w.foundRows()->rowCount(), 1);
        EXPECT_EQ(w.foundRows()->item(0, 0)->text(), "000900");
        EXPECT_EQ(w.foundRows()->item(0, 2)->text(), "15/03/2027");
    }
}

TEST_F(OrderWindowTest, TheWindowsFitTheScreen)
{
    auto s = services();
    Tfrmproduto_pedido w(s);
    // The windows are built on an empty order and an empty item, since the size is all that is
    // measured.
    purchasing::orders::PurchaseOrder order = purchasing::orders::PurchaseOrder::fresh("000001");
    OrderItem item;
    Tfrmproduto_pedido_item itemWindow(s, order, item, true);
    Tfrmproduto_grade_pedido grade(s, item);
    purchasing::orders::Tfrm_email mail(s, {});
    for (QWidget *window : std::initializer_list<QWidget *>{&w, &itemWindow, &grade, &mail}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_LE(window->width(), 1366);
        EXPECT_LE(window->height(), 768 - 40);
        // The minimum size hint is measured as well as the size: by default a window's layout does
        // not let it get smaller than that once shown, so a good initial size alone would not
        // prove that it fits.
        EXPECT_LE(window->minimumSizeHint().width(), 1366);
        EXPECT_LE(window->minimumSizeHint().height(), 768 - 40);
    }
}

} // namespace
} // namespace kd::testing
