// The quote window driven offscreen: a quote typed from the customer to the save, a cancelled
// new quote that leaves nothing, a save refused because another workstation billed the quote,
// and the workstation without a terminal number.
#include "quotetest.h"

#include "catalogue/product/productforms.h"
#include "catalogue/product/tfrmloc_produto_auto.h"
#include "catalogue/product/tfrmxloc_produto.h"
#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "quotes/tfrmorcamento.h"
#include "quotes/tfrmos_item.h"
#include "registers/lookups/tfrmloc_funci.h"
#include "sales/counter/registerforms.h"
#include "sales/counter/tfrmloc_venda_produto_auto.h"
#include "support/fakemainwindowaccess.h"
#include "support/typedamounts.h"
#include "support/windowdriver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using quotes::TfrmOrcamento;
using quotes::TfrmOS_item;

// Drives the real window against the test database. window() opens it, addItems() and leave() do
// what a clerk's typing would, and the tests read the result back from the draft or from the
// tables. Message boxes take their answers from m_script, so an answer has to be queued before the
// step that raises the message.
class QuoteWindowTest : public QuoteTest
{
protected:
    // Builds the window over the workstation's own data module and shows it at once. Showing
    // already reads the settings and the first quote, so rows, settings and registered forms that
    // a test needs must be in place before this call.
    std::unique_ptr<TfrmOrcamento> window()
    {
        quotes::QuoteServices s(*m_modulo);
        // Notes each log-in request as "function/level" and answers with m_authorised, so no
        // log-in dialog opens. The lambda holds the test object, which outlives the window because
        // the window is a local of the test body.
        s.autentica = [this](const QString &funcao, int nivel) {
            m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
            return m_authorised;
        };
        s.forms = &m_forms;
        // A fixed day keeps the due dates asserted below the same on whatever day the tests run.
        s.today = [] { return kQuoteDate; };
        auto w = std::make_unique<TfrmOrcamento>(s, *m_services);
        w->show();
        return w;
    }

    // Each text is typed into the item form's product field and confirmed with its quantity.
    static void addItems(TfrmOrcamento &w, const QList<std::pair<QString, QString>> &typed)
    {
        // The runner takes the place of the form's modal loop, so it has to be set before
        // incluirItem() opens the form. Inside it the form is driven directly.
        w.setItemFormRunner([&](TfrmOS_item &form) {
            WindowDriver d(form);
            // One form takes all the pairs, as when a clerk confirms one item after another
            // without closing it. The items therefore get their numbers in the order of the list.
            for (const auto &[product, qtde] : typed) {
                d.type(QStringLiteral("eproduto"), product);
                form.findProduct();
                // An empty quantity leaves the form's own value alone, which the first test reads
                // back as 1.
                if (!qtde.isEmpty())
                    d.type(QStringLiteral("rqtde"), qtde);
                form.confirmar();
            }
        });
        // Opens the form and returns once the runner is through, so the draft already holds the
        // items when addItems() ends.
        w.incluirItem();
    }

    // Sets a field and reports it as left. QLineEdit::setText() does not emit editingFinished, so
    // without the explicit emit the window would not recalculate. The name must be that of a
    // QLineEdit inside the widget.
    static void leave(QWidget &w, const char *field, const QString &text)
    {
        auto *edit = w.findChild<QLineEdit *>(QString::fromLatin1(field));
        edit->setText(text);
        emit edit->editingFinished();
    }

    QStringList m_asked;
    // Set it to false before the step under test to have the log-in refused.
    bool m_authorised = true;
};

TEST_F(QuoteWindowTest, AQuoteTypedFromTheCustomerToTheSaveIsWrittenWhole)
{
    auto w = window();
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));
    // The code is kept while the draft is open, because the rows are looked up by it after the
    // save.
    const QString code = w->draft().codigo;
    d.type(QStringLiteral("ecliente"), QStringLiteral("7"));
    w->customerEntered();
    // The typed "7" is filled with zeros to the six digits of the key, and the customer brings the
    // seller 000003 along.
    EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("ecliente"))->text(), "000007");
    EXPECT_EQ(w->draft().codvendedor, "000003");
    // The first text is a bar code and finds 000124, the second a short code and finds 000123.
    // Both ways of naming a product are covered by one form run.
    addItems(*w, {{QStringLiteral("7891000000024"), {}}, {QStringLiteral("123"), "2"}});
    // rdesconto1 takes a percentage: 10,00 here means 4.50 off 45. The field rdesconto, used
    // further down, takes an amount.
    leave(*w, "rdesconto1", QStringLiteral("10,00"));
    // Comes after the discount, since the instalments are shares of the total as it stands at that
    // moment.
    w->conditionLeft();
    // Ticks the second entry of the list. CHKLST stores one digit per entry, so the row below
    // reads 010.
    w->findChild<QListWidget *>(QStringLiteral("chklst"))->item(1)->setCheckState(Qt::Checked);
    d.click(QStringLiteral("bgravar"));

    EXPECT_EQ(rows(QStringLiteral("select CODIGO, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, "
                                  "TOTAL, CONDPAGTOCLIENTE, CHKLST, GERA_NF from c000056")),
              QStringList{code + "|000007|000003|45|4.5|40.5|30/30/40|010|0"});
    EXPECT_EQ(rows(QStringLiteral("select ITEM, CODPRODUTO, QTDE, TOTAL, TERMINAL from c000057 "
                                  "where CODORCAMENTO = ? order by ITEM"),
                   {code}),
              (QStringList{"001|000124|1|25|0001", "002|000123|2|20|0001"}));
    // The due dates lie 30 days apart, and the last instalment carries 40% of 40.50.
    EXPECT_EQ(rows(QStringLiteral("select PRESTACAO, VENCIMENTO, VALOR, TIPO from c000060 "
                                  "where CODORCAMENTO = ? order by PRESTACAO"),
                   {code}),
              (QStringList{"1|10/01/2023|12.15|CARTEIRA", "2|09/02/2023|12.15|CARTEIRA",
                           "3|11/03/2023|16.2|CARTEIRA"}));
    EXPECT_FALSE(w->isEditing());
}

// "Data:" typed by keys: a date without separators is the quote's date; a five-digit year
// is refused by the box's caption, stays as typed and saves nothing.
TEST_F(QuoteWindowTest, TheDateTypedByKeysIsTheQuotesAndAFiveDigitYearIsRefused)
{
    struct Case
    {
        const char *typed;
        QDate saved; // null: refused
    };
    // The refused case comes first because it asserts that c000056 is empty, and the accepted one
    // leaves a row there. 05012023 is read as day, month and year, giving 5 January 2023.
    const Case cases[] = {{"28/12/20262", QDate()}, {"05012023", QDate(2023, 1, 5)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        auto w = window();
        WindowDriver d(*w, &m_script);
        d.click(QStringLiteral("bincluir"));
        const QString code = w->draft().codigo;
        d.type(QStringLiteral("ecliente"), QStringLiteral("7"));
        w->customerEntered();
        addItems(*w, {{QStringLiteral("123"), "1"}});
        w->conditionLeft();
        auto *date = d.child<kd::ui::DateBox>(QStringLiteral("edata"));
        // The box already shows a date, and typed keys go in at the cursor. Selecting all and
        // deleting empties it the way a person would.
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::keyClicks(date, QString::fromLatin1(c.typed));
        // Drops earlier calls, so that the count and the index 0 below refer to the save alone.
        m_script.clear();
        // An answer is queued just for the case that must raise a message.
        if (!c.saved.isValid())
            m_script.answer(kd::dialogs::Button::Ok);
        d.click(QStringLiteral("bgravar"));
        if (c.saved.isValid()) {
            EXPECT_FALSE(w->isEditing());
            // The cast removes the time of day, so the cell compares with a plain ISO date.
            EXPECT_EQ(rows(QStringLiteral("select cast(DATA as date) from c000056 where CODIGO "
                                          "= ?"),
                           {code}),
                      QStringList{c.saved.toString(Qt::ISODate)});
        } else {
            // Must be an ASSERT, since the next line indexes the first call.
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text,
                      QStringLiteral("A data digitada em \"Data:\" não é uma data válida: "
                                     "\"28/12/20262\"!"));
            EXPECT_TRUE(w->isEditing());
            EXPECT_EQ(date->text(), QStringLiteral("28/12/20262"));
            EXPECT_TRUE(rows(QStringLiteral("select CODIGO from c000056")).isEmpty());
            // Ends the open edit here, so the next case starts without a draft left over from this
            // one.
            w->cancelar();
        }
    }
}

// In an auto-parts shop a description matching several products opens the program's
// auto-parts search with what was typed, and the product chosen there is the item.
TEST_F(QuoteWindowTest, APartsShopPicksTheProductInTheAutoPartsSearch)
{
    // The setting alone selects the auto-parts search. It is reloaded before the window opens, so
    // the window works with the new value.
    sql(QStringLiteral("update c000001 set CADASTRO_PRODUTO = 'PECAS'"));
    reloadConfig();
    // With this second PARAFUSO the typed description no longer names one product, which is what
    // makes a search open.
    addProduct(QStringLiteral("000125"), QStringLiteral("PARAFUSO SEXTAVADO"), 12,
               QStringLiteral("7891000000031"));
    // access and frame are declared ahead of the window, so they are destroyed after it and stay
    // valid while its forms use them.
    frame::test::FakeAccess access;
    frame::FrameServices frame{*m_modulo, access};
    sales::registerForms(m_forms, frame);
    QString caption, typed;
    // Runs instead of the dialog's exec(): it reads the form, chooses and hands back the result
    // without an event loop that would wait for a person.
    m_forms.setModalRunner([&](QDialog &form) {
        caption = form.windowTitle();
        // The cast to a reference throws when another kind of form was opened, so a wrong search
        // ends the test instead of being driven.
        auto &search = dynamic_cast<catalogue::Tfrmloc_produto_auto &>(form);
        typed = WindowDriver(search).child<QLineEdit>(QStringLiteral("eproduto"))->text();
        // locate() puts the search on 000125, and choose() then takes the row it stands on.
        // Picking the product added above shows that the choice is carried over.
        EXPECT_TRUE(search.query().locate(QStringLiteral("CODIGO"), QStringLiteral("000125")));
        search.choose();
        return form.result();
    });
    auto w = window();
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));
    d.type(QStringLiteral("ecliente"), QStringLiteral("7"));
    w->customerEntered();
    addItems(*w, {{QStringLiteral("parafuso"), {}}});

    EXPECT_EQ(caption, sales::Tfrmloc_venda_produto_auto::caption());
    // "parafuso" was typed in lower case and reaches the search in capitals.
    EXPECT_EQ(typed, QStringLiteral("PARAFUSO"));
    ASSERT_EQ(w->draft().items.size(), 1);
    EXPECT_EQ(w->draft().items[0].codproduto, QStringLiteral("000125"));
}

// Elsewhere a description matching several products opens the general product search
// already holding what was typed, and the product chosen there is the item.
TEST_F(QuoteWindowTest, SeveralProductsOfADescriptionOpenTheSearchWithTheTextTyped)
{
    addProduct(QStringLiteral("000125"), QStringLiteral("PARAFUSO SEXTAVADO"), 12,
               QStringLiteral("7891000000031"));
    frame::test::FakeAccess access;
    frame::FrameServices frame{*m_modulo, access};
    // Registers the general product forms, where the previous test registered those of the
    // counter. The shop type keeps its default here.
    catalogue::registerProductForms(m_forms, frame);
    auto w = window();
    QString typed, listed;
    // This search is run through the window's own runner, not the one of m_forms, so the hook has
    // to be set on the window before the item is typed.
    w->setProductSearchRunner([&](QDialog &form) {
        auto &search = dynamic_cast<catalogue::Tfrmxloc_produto &>(form);
        form.show(); // as exec() would: the search runs on the text it holds
        typed = WindowDriver(search).child<QLineEdit>(QStringLiteral("loc"))->text();
        // Counted after show(), because showing the form is what runs the query. The expected 2
        // are the product of the base data and 000125.
        listed = QString::number(search.query().recordCount());
        EXPECT_TRUE(search.query().locate(QStringLiteral("CODIGO"), QStringLiteral("000125")));
        search.chooseCurrent();
        return form.result();
    });
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));
    d.type(QStringLiteral("ecliente"), QStringLiteral("7"));
    w->customerEntered();
    addItems(*w, {{QStringLiteral("parafuso"), {}}});

    // Compared without regard to case, unlike in the parts shop, so this test does not fix how the
    // text is capitalised on its way.
    EXPECT_EQ(typed.toUpper(), QStringLiteral("PARAFUSO"));
    EXPECT_EQ(listed, QStringLiteral("2")); // the search ran on what was typed
    ASSERT_EQ(w->draft().items.size(), 1);
    EXPECT_EQ(w->draft().items[0].codproduto, QStringLiteral("000125"));
}

// The draft is filled with an item, instalments and a photo first, so that each kind of row could
// have been left behind by a cancel that forgot one.
TEST_F(QuoteWindowTest, CancellingANewQuoteLeavesNoRowAndGivesTheCodeBack)
{
    auto w = window();
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));
    const QString code = w->draft().codigo;
    d.type(QStringLiteral("ecliente"), QStringLiteral("7"));
    w->customerEntered();
    addItems(*w, {{QStringLiteral("123"), {}}});
    w->conditionLeft();
    w->addPhoto(QByteArray("jpeg"));
    // Proves that there were instalments to drop. Without it the zero count of c000060 below could
    // pass for a quote that had none.
    ASSERT_EQ(w->draft().instalments.size(), 3);
    d.answer(dialogs::Button::Yes);
    d.click(QStringLiteral("bcancelar"));
    EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8("Cancelar as alterações?"));
    EXPECT_EQ(count(QStringLiteral("c000056")), 0);
    EXPECT_EQ(count(QStringLiteral("c000057")), 0);
    EXPECT_EQ(count(QStringLiteral("c000060")), 0);
    EXPECT_EQ(count(QStringLiteral("c000140")), 0);
    // The list must hold this code once and nothing else, so giving it back twice would fail as
    // well.
    EXPECT_EQ(m_services->givenBack, QStringList{code});
    EXPECT_FALSE(w->isEditing());
}

// Two checks stand between the click and the write, and the test passes them in order. The added
// item raises the total from 10 to 20 while the instalment stays at 10, so the amounts are refused
// first; a discount of 10 then makes them agree, and the billing is what refuses.
TEST_F(QuoteWindowTest, ASaveAfterAnotherWorkstationBilledTheQuoteIsRefused)
{
    quote(QStringLiteral("000045"), 10)
        .item(QStringLiteral("000123"), QStringLiteral("PARAFUSO"), 1, 10)
        .payment(10, QStringLiteral("DINHEIRO"), kQuoteDate)
        .insert();
    auto w = window();
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("balterar"));
    ASSERT_TRUE(w->isEditing());
    addItems(*w, {{QStringLiteral("123"), {}}});
    // Written through the second connection while the window is editing, as another workstation
    // would do it. The draft was read before this, so the save can notice it only by asking the
    // database again.
    db::exec(m_modulo->econexao2,
             QStringLiteral("update c000056 set CODVENDA = '000777' where CODIGO = '000045'"));
    d.answer(dialogs::Button::Ok);
    d.click(QStringLiteral("bgravar"));
    // The instalments no longer cover 20,00: the check speaks first; once they do, the
    // billing elsewhere refuses the save.
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QString::fromUtf8("Valor total das parcelas difere do total da Venda.!!"));
    // rdesconto is an amount: 20 minus 10 is 10, the value of the one instalment, so the first
    // check passes this time.
    leave(*w, "rdesconto", QStringLiteral("10,00"));
    d.answer(dialogs::Button::Ok);
    d.click(QStringLiteral("bgravar"));
    // Only the beginning of the message is compared, so what follows it is left open.
    EXPECT_TRUE(m_script.calls().last().text.startsWith(
        QString::fromUtf8("Já Foi Gerado Venda, não é permitido Alterar!")));
    // The condition travels inside the table name that count() takes. One row means the item added
    // in the window was not written.
    EXPECT_EQ(count(QStringLiteral("c000057 where CODORCAMENTO = '000045'")), 1);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select DESCONTO from c000056 where CODIGO = '000045'")).toDouble(),
        0);

    // Changing it again is refused at once.
    d.answer(dialogs::Button::Yes);
    // Yes confirms the cancel. The next click then starts from a closed edit and meets the billed
    // quote afresh.
    d.click(QStringLiteral("bcancelar"));
    d.answer(dialogs::Button::Ok);
    d.click(QStringLiteral("balterar"));
    EXPECT_FALSE(w->isEditing());
}

// Ten units at 10 make 100, split into 30, 30 and 40. The last row balances the others, so a key
// typed there is refused and the cursor goes back to the first row.
TEST_F(QuoteWindowTest, TheInstalmentGridKeepsTheLastRowForItself)
{
    auto w = window();
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));
    d.type(QStringLiteral("ecliente"), QStringLiteral("7"));
    w->customerEntered();
    addItems(*w, {{QStringLiteral("123"), "10"}});
    w->conditionLeft(); // 30,00 30,00 40,00
    auto *grid = d.child<QTableWidget>(QStringLiteral("wwDBGrid2"));
    // Row 2 is the last instalment and column 2 its value; column 1 is the due date and column 3
    // the form of payment.
    grid->setCurrentCell(2, 2);
    d.answer(dialogs::Button::Ok);
    // The key is handed straight to the window's handler, so the test needs neither keyboard focus
    // nor an active window.
    w->instalmentKey(Qt::Key_5);
    EXPECT_EQ(m_script.calls().last().text,
              QString::fromUtf8("A Ultima parcela é gerada automaticamente!"));
    EXPECT_EQ(grid->currentRow(), 0);
    // Raising the first instalment to 50 leaves 50 of the 100 for the two after it, 25 each. The
    // sharing happens on Return, which also moves to the next row.
    grid->item(0, 2)->setText(QStringLiteral("50,00"));
    w->instalmentKey(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(w->draft().instalments.at(1).valor, 25);
    EXPECT_DOUBLE_EQ(w->draft().instalments.at(2).valor, 25);
    EXPECT_EQ(grid->currentRow(), 1);
    d.answer(dialogs::Button::Ok);
    // The change of the cell raises the message by itself, so its answer is queued on the line
    // before.
    grid->item(1, 3)->setText(QStringLiteral("PIX"));
    EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8("Forma de Pagamento Inválida!"));
    grid->item(1, 3)->setText(QStringLiteral("DINH"));
    EXPECT_EQ(w->draft().instalments.at(1).tipo, "DINH");
}

// The condition cannot be read (the database out of reach): the clerk is told, and the
// instalments stay those of before.
TEST_F(QuoteWindowTest, AConditionThatCannotBeReadIsToldAndTheInstalmentsStay)
{
    auto w = window();
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));
    d.type(QStringLiteral("ecliente"), QStringLiteral("7"));
    w->customerEntered();
    addItems(*w, {{QStringLiteral("123"), "10"}});
    w->conditionLeft(); // 30,00 30,00 40,00
    // Earlier steps may have logged calls, so the test counts from here and expects exactly one
    // more.
    const int before = int(m_script.calls().size());
    // Closing the connection makes the second reading of the condition fail, while the draft in
    // memory keeps its instalments.
    db().close();
    d.answer(dialogs::Button::Ok);
    w->conditionLeft();
    // Opened again ahead of the assertions, so a failed ASSERT does not leave the rest of the
    // test's teardown without a database.
    db().open();
    ASSERT_EQ(m_script.calls().size(), before + 1);
    EXPECT_EQ(m_script.calls().last().title, "Erro");
    EXPECT_FALSE(m_script.calls().last().text.isEmpty());
    ASSERT_EQ(w->draft().instalments.size(), 3);
    // Still 40, so the failed reading did not replace or clear the instalments even in part.
    EXPECT_DOUBLE_EQ(w->draft().instalments.at(2).valor, 40);
}

// Each text of kTypedAmounts is put into the first value cell. An accepted one reaches the draft
// as its number; a refused one raises a message naming the column and brings back the 30,00 that
// stood there.
TEST_F(QuoteWindowTest, AnInstalmentTypedIsReadAloneAndARefusalNamesItsColumnAndSavesNothing)
{
    auto w = window();
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));
    const QString code = w->draft().codigo;
    d.type(QStringLiteral("ecliente"), QStringLiteral("7"));
    w->customerEntered();
    addItems(*w, {{QStringLiteral("123"), "10"}});
    w->conditionLeft(); // 30,00 30,00 40,00
    auto *grid = d.child<QTableWidget>(QStringLiteral("wwDBGrid2"));
    for (const TypedAmount &c : kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        // Starts each case from the same value, so an amount accepted in one case is not what the
        // next one falls back to.
        grid->item(0, 2)->setText(QStringLiteral("30,00"));
        if (c.refused)
            d.answer(dialogs::Button::Ok);
        grid->item(0, 2)->setText(QString::fromLatin1(c.typed));
        // Lets work posted to the event loop run before the cell is read back.
        QCoreApplication::processEvents();
        if (c.refused) {
            EXPECT_TRUE(lastMessageNames(m_script, QStringLiteral("Valor")));
            EXPECT_EQ(grid->item(0, 2)->text(), "30,00");
        }
        EXPECT_DOUBLE_EQ(w->draft().instalments.at(0).valor, c.refused ? 30 : c.value);
    }
    // An impossible due date is refused by its column, not dropped.
    d.answer(dialogs::Button::Ok);
    grid->item(1, 1)->setText(QStringLiteral("31/02/2023"));
    EXPECT_TRUE(lastMessageNames(m_script, QStringLiteral("Vencimento")));
    d.click(QStringLiteral("bgravar"));
    // 30, 30 and 40 in the table show that neither a refused amount nor the impossible date
    // changed what is stored.
    EXPECT_EQ(rows(QStringLiteral("select PRESTACAO, VALOR from c000060 where CODORCAMENTO = ? "
                                  "order by PRESTACAO"),
                   {code}),
              (QStringList{"1|30", "2|30", "3|40"}));
}

// The second quote carries an invoice number and so cannot be deleted; the first can. Deleting
// 000045 moves the window on to 000046, the one that remains.
TEST_F(QuoteWindowTest, TheFirstQuoteShowsAtOnceAndTheOthersFollow)
{
    quote(QStringLiteral("000045"), 10).insert();
    quote(QStringLiteral("000046"), 20)
        .set(QStringLiteral("CODNF"), QStringLiteral("000009"))
        .insert();
    auto w = window();
    EXPECT_EQ(w->draft().codigo, "000045");
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bproximo"));
    EXPECT_EQ(w->draft().codigo, "000046");
    EXPECT_DOUBLE_EQ(w->draft().total, 20);
    d.answer(dialogs::Button::Ok);
    d.click(QStringLiteral("bexcluir"));
    EXPECT_TRUE(m_script.calls().last().text.startsWith(
        QString::fromUtf8("Nota Fiscal já emitida, não é permitido excluir!")));
    // The invoice is checked before the log-in is asked for, so the clerk is not made to log in
    // for something that will be refused anyway.
    EXPECT_TRUE(m_services->authorisations.isEmpty()); // refused before any log-in
    d.click(QStringLiteral("banterior"));
    d.click(QStringLiteral("bexcluir"));
    // The request is noted as function and level, and there is just the one from the second
    // delete.
    EXPECT_EQ(m_services->authorisations, QStringList{QString::fromUtf8("Excluir Orçamento/4")});
    EXPECT_EQ(rows(QStringLiteral("select CODIGO from c000056")), QStringList{"000046"});
    EXPECT_EQ(w->draft().codigo, "000046");
}

// A long history is walked by the key, the shown quote and its neighbours read at each step:
// the first, every next one, the last and back, each button idle where the table ends.
TEST_F(QuoteWindowTest, TheButtonsWalkEveryQuoteReadingOnlyItsNeighbours)
{
    QStringList codes;
    for (int n = 41; n <= 46; ++n) {
        // Zero-filled to six digits, 41 becoming 000041, so that the order of the text keys is the
        // order of the numbers. Each quote's total is its own number, which lets the total prove
        // which row is shown.
        codes << QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        quote(codes.last(), n).insert();
    }
    auto w = window();
    WindowDriver d(*w, &m_script);
    const auto enabled = [&](const char *name) {
        return d.child<QPushButton>(QString::fromLatin1(name))->isEnabled();
    };
    QStringList walked{w->draft().codigo};
    EXPECT_FALSE(enabled("banterior"));
    // Six quotes take five steps, the first being shown on opening.
    for (int i = 0; i < 5; ++i) {
        d.click(QStringLiteral("bproximo"));
        walked << w->draft().codigo;
        // At most the shown quote and one neighbour on each side, however long the table is.
        EXPECT_LE(m_modulo->dataset(QStringLiteral("qrorcamento")).recordCount(), 3);
    }
    EXPECT_EQ(walked, codes);
    EXPECT_DOUBLE_EQ(w->draft().total, 46);
    EXPECT_FALSE(enabled("bproximo"));
    d.click(QStringLiteral("bprimeiro"));
    EXPECT_EQ(w->draft().codigo, "000041");
    d.click(QStringLiteral("bultimo"));
    EXPECT_EQ(w->draft().codigo, "000046");
    d.click(QStringLiteral("banterior"));
    EXPECT_EQ(w->draft().codigo, "000045");
    // 000045 has a neighbour on both sides, so both buttons work again after having been idle at
    // the end.
    EXPECT_TRUE(enabled("bproximo") && enabled("banterior"));
}

// Keys as a person presses them: "7" and Enter, Tab after a code, F6 in the two fields;
// then "Sim" to the printout with the customer dataset never opened.
TEST_F(QuoteWindowTest, TheCustomerTypedWithEnterOrTabIsZeroFilledAndShownAndThePrintOpens)
{
    // With this setting at 0 the save ends by asking whether to print, which the last part of the
    // test answers.
    sql(QStringLiteral("update c000001 set IMPRIMI_ORCAMENTO_AUTO = 0"));
    reloadConfig();
    // The address and CPF are there for the labels to show. The null seller is what makes the
    // seller search open once the customer is taken.
    sql(QStringLiteral("update c000007 set ENDERECO = 'RUA A, 10', CPF = '123.456.789-09', "
                       "CODVENDEDOR = null where CODIGO = '000007'"));
    // The printout needs this dataset, so leaving it closed shows that the window opens it when
    // needed.
    m_modulo->qrcliente->close();
    QStringList opened;
    // The searches hand their choice over through the loc_retorno fields of the module. Each
    // factory fills them and returns null, so the choice is made without a dialog to run.
    m_forms.add(QStringLiteral("Tfrmxloc_cliente"), [&](QWidget *) -> QDialog * {
        opened << QStringLiteral("cliente");
        m_modulo->loc_retorno1 = QStringLiteral("000007");
        m_modulo->loc_retorno2 = QStringLiteral("MARIA SOUZA");
        m_modulo->loc_retorno9.clear();
        return nullptr;
    });
    m_forms.add(QStringLiteral("Tfrmloc_funci"), [&](QWidget *) -> QDialog * {
        opened << QStringLiteral("vendedor");
        m_modulo->loc_retorno1 = QStringLiteral("000003");
        m_modulo->loc_retorno2 = QStringLiteral("ANA VENDAS");
        return nullptr;
    });
    m_forms.add(QStringLiteral("Tfrmorcamento_impressao"), [&](QWidget *) -> QDialog * {
        // Notes the customer the dataset stands on at the moment the printout opens, not merely
        // that it was opened.
        opened << QStringLiteral("impressao:") + m_modulo->qrcliente->field("CODIGO").asString();
        return nullptr;
    });
    auto w = window();
    QApplication::setActiveWindow(w.get());
    // Real key events and focus changes need an active window, so the test stops here if it does
    // not become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));
    auto *cliente = d.child<QLineEdit>(QStringLiteral("ecliente"));
    auto *nome = d.child<QLabel>(QStringLiteral("lcliente"));
    auto *vendedor = d.child<QLabel>(QStringLiteral("lvendedor"));

    // Enter: the customer has no seller, so the seller search opens; its name, never the
    // customer's, stands beside the seller.
    cliente->setFocus();
    QTest::keyClicks(cliente, QStringLiteral("7"));
    QTest::keyClick(cliente, Qt::Key_Return);
    EXPECT_EQ(cliente->text(), QStringLiteral("000007"));
    EXPECT_EQ(w->draft().codcliente, QStringLiteral("000007"));
    EXPECT_EQ(nome->text(), QStringLiteral("MARIA SOUZA"));
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("lendereco"))->text(), QStringLiteral("RUA A, 10"));
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("lcpf"))->text(), QStringLiteral("123.456.789-09"));
    // The typed code was found directly, so the customer search stayed shut and the seller search
    // alone opened.
    EXPECT_EQ(opened, QStringList{QStringLiteral("vendedor")});
    EXPECT_EQ(vendedor->text(), QStringLiteral("ANA VENDAS"));

    // Tab after a typed code takes it as Enter does; the field keeps it.
    cliente->setFocus();
    cliente->setText(QStringLiteral("7"));
    // Puts the customer's name where the seller's is handed over. A label filled from that
    // leftover would show MARIA SOUZA and fail the check below.
    m_modulo->loc_retorno2 = QStringLiteral("MARIA SOUZA");
    QTest::keyClick(cliente, Qt::Key_Tab);
    // Leaving the field by Tab may be handled after the key returns, so the test waits for the
    // result.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cliente->text() == QStringLiteral("000007"); }))
        << cliente->text().toStdString();
    EXPECT_EQ(vendedor->text(), QStringLiteral("ANA VENDAS"));

    // F6 in each field opens its search.
    opened.clear();
    cliente->setFocus();
    QTest::keyClick(cliente, Qt::Key_F6);
    auto *evendedor = d.child<QLineEdit>(QStringLiteral("evendedor"));
    evendedor->setFocus();
    QTest::keyClick(evendedor, Qt::Key_F6);
    // The first F6 gives two entries: the customer chosen has no seller, so the seller search
    // follows at once. The third comes from F6 in the seller's own field.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("cliente"), QStringLiteral("vendedor"),
                                   QStringLiteral("vendedor")}));
    EXPECT_EQ(w->draft().codvendedor, QStringLiteral("000003"));

    addItems(*w, {{QStringLiteral("123"), {}}});
    w->conditionLeft();
    // Forgets the searches, so the list checked at the end holds the printout alone.
    opened.clear();
    d.answer(dialogs::Button::Yes);
    d.click(QStringLiteral("bgravar"));
    EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8("Deseja imprimir este orçamento?"));
    EXPECT_EQ(value(QStringLiteral("select CODCLIENTE from c000056")).toString(),
              QStringLiteral("000007"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("impressao:000007")});
}

// A customer without a seller on a workstation that never opened the employee list: the
// seller search lists the active sellers only, and the one the clerk goes to with the keys is
// the quote's seller.
TEST_F(QuoteWindowTest, TheSellerSearchListsTheActiveSellersAndGivesTheOneChosen)
{
    sql(QStringLiteral("update c000007 set CODVENDEDOR = null where CODIGO = '000007'"));
    // One row for each side of the filter: 000004 is an active seller, 000005 is active but no
    // seller, 000006 is a seller no longer active. With ANA VENDAS of the base data, two should be
    // listed.
    for (const char *row : {"('000004', 'BRUNO VENDAS', 1, 1)", "('000005', 'CARLA CAIXA', 1, 0)",
                            "('000006', 'BETO ANTIGO', 2, 1)"})
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME, SITUACAO, F_VENDEDOR) values ")
            + QString::fromLatin1(row));
    // Closed on purpose: the search has to open the list itself.
    m_modulo->dataset(QStringLiteral("qrfunci")).close();
    m_forms.add(QStringLiteral("Tfrmloc_funci"), [this](QWidget *owner) -> QDialog * {
        return new lookups::Tfrmloc_funci(*m_modulo, owner);
    });
    auto w = window();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));

    // Starts at a value no row count can have, so a search that was not reached cannot look like
    // an empty one.
    int listed = -1;
    ui::ModalRunner search;
    // Armed before the key is pressed, because Return does not come back until the modal search is
    // closed. The steps inside run while the dialog is open.
    search.whenShown<lookups::Tfrmloc_funci>(
        [&](lookups::Tfrmloc_funci &s) {
            if (!QTest::qWaitForWindowActive(&s)) {
                ADD_FAILURE() << "the seller search never became active";
                // The dialog must be closed even on failure, otherwise its modal loop would hold
                // the test.
                s.reject();
                return;
            }
            listed = s.grid()->model()->rowCount();
            // "BR" leads to BRUNO VENDAS and Return takes him, all through the search field as a
            // clerk would.
            QTest::keyClicks(s.searchEdit(), QStringLiteral("BR"));
            QTest::keyClick(s.searchEdit(), Qt::Key_Return);
            // If Return did not close the search, this does, and the checks on the seller then
            // fail instead of the test hanging.
            if (s.isVisible())
                s.reject();
        },
        10000);
    auto *cliente = d.child<QLineEdit>(QStringLiteral("ecliente"));
    cliente->setFocus();
    QTest::keyClicks(cliente, QStringLiteral("7"));
    QTest::keyClick(cliente, Qt::Key_Return);
    ASSERT_TRUE(search.called());
    EXPECT_EQ(listed, 2); // ANA VENDAS and BRUNO VENDAS
    EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("evendedor"))->text(), QStringLiteral("000004"));
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("lvendedor"))->text(),
              QStringLiteral("BRUNO VENDAS"));
    EXPECT_EQ(w->draft().codvendedor, QStringLiteral("000004"));
}

// The missing number is reported while the window is being shown, and the window then closes
// itself.
TEST_F(QuoteWindowTest, AWorkstationWithoutTerminalNumberCannotOpenIt)
{
    m_modulo->numero_terminal.clear();
    // Queued on the script directly and before window(), since the message appears before there is
    // a window to attach a driver to.
    m_script.answer(dialogs::Button::Ok);
    auto w = window();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().first().text,
              QString::fromUtf8("Não foi configurado o número do terminal! Orçamento será "
                                "finalizado!"));
    // The closing may go through the event loop, so the window is given time to disappear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }));
}

} // namespace
} // namespace kd::testing
