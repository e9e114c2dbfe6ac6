// The item form and its step windows offscreen: an item typed from the invoice and written
// by the note's save, the price step with its buttons and the brand group, grid quantities,
// serials and the yield split with their counters.
#include "itemstest.h"

#include "catalogue/product/priceformation.h"

#include "platform/text/numberformat.h"
#include "purchasing/items/pricestep.h"
#include "purchasing/items/stepwindows.h"
#include "purchasing/items/tfrmcompra_item.h"
#include "purchasing/items/tfrmproduto_preco.h"
#include "purchasing/note/tfrmcompra.h"
#include "purchasing/note/tfrmcompra_menu.h"
#include "support/typedamounts.h"
#include "support/windowdriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using dialogs::Button;
using purchasing::PurchaseItem;
using purchasing::PurchaseNote;
namespace items = purchasing::items;
namespace price = purchasing::items::price;

// The windows and services are given this date as today, so a date they write, such as
// DATA_REMARCACAO_VENDA, can be compared with a known value whatever day the tests run.
const QDate kToday(2026, 3, 15);

// No dialog here waits for a user. A test puts its keystrokes and checks in m_drive, then opens
// the form through services(); the injected runDialog passes the dialog to m_drive and takes the
// returned number as the dialog's result. Messages raised on the way are answered from m_script,
// so an answer has to be queued before the step that brings the message up. Tests that need just
// the price, grid, serial or yield window build it directly.
class ItemWindowTest : public ItemsTest
{
protected:
    // The base fixture comes first because the rows below go into its database. The pack of 12
    // matters in the stock checks: a typed quantity of 2 enters stock as 24.
    void SetUp() override
    {
        ItemsTest::SetUp();
        product(QStringLiteral("000045"), QStringLiteral("CAIXA DE PARAFUSOS"))
            .set(QStringLiteral("QTDE_EMBALAGEM"), 12.0)
            .set(QStringLiteral("PRECOCUSTO"), 30.0)
            .insert(db());
        // Stock starts at zero, so later checks can name absolute balances, such as 48 after two
        // entries of 24.
        setBalance(db(), QStringLiteral("000045"), 0);
        // The row behind the CST 000 that the tests type into the item form.
        Row(QStringLiteral("C000083"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000"))
            .set(QStringLiteral("SITUACAO"), QStringLiteral("TRIBUTADA INTEGRALMENTE"))
            .insert(db());
    }

    // The note of the invoice: supplier 000013 in the company's state, CFOP 1102, products
    // 1000,00 and freight 100,00.
    PurchaseNote invoiceNote()
    {
        PurchaseNote note = newNote();
        note.header.set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000013"));
        note.header.set(QStringLiteral("CFOP"), QStringLiteral("1102"));
        // Products and freight are chosen for easy shares: an item worth 1000,00 is the whole of
        // the products and so carries all of the 100,00 freight, which lifts its ICMS base to
        // 1100.
        note.header.set(QStringLiteral("CONF_TOTALPRODUTOS"), 1000.0);
        note.header.set(QStringLiteral("CONF_FRETE"), 100.0);
        note.header.set(QStringLiteral("CONF_TOTALNOTA"), 1100.0);
        return note;
    }

    // The new item as the note window presets it.
    PurchaseItem presetItem(const PurchaseNote &note)
    {
        PurchaseItem item;
        // The code is drawn once and used for both CODIGO and CODLANCAMENTO, so the two agree.
        // Tests later find the saved rows of the item through it.
        const QString code = m_modulo->codifica(QStringLiteral("000032"));
        item.set(QStringLiteral("CODIGO"), code);
        item.set(QStringLiteral("CODLANCAMENTO"), code);
        item.set(QStringLiteral("CODNOTA"), note.codigo());
        item.set(QStringLiteral("CFOP"), note.header.text(QStringLiteral("CFOP")));
        item.set(QStringLiteral("ITEM"), note.nextItemNumber());
        item.set(QStringLiteral("ICMS_RETIDO"), QStringLiteral("N"));
        item.set(QStringLiteral("IPI_TIPO"), QStringLiteral("0.Não Tem IPI"));
        return item;
    }

    // The lambdas set here hold the fixture's this pointer, so the returned services must not
    // outlive the test that asked for them.
    purchasing::PurchaseServices services()
    {
        purchasing::PurchaseServices s(*m_modulo);
        s.today = [] { return kToday; };
        // m_drive is looked up each time a dialog runs, so a test may set or replace it after
        // calling services(). With no driver set the dialog counts as cancelled instead of
        // blocking the run.
        s.runDialog = [this](QDialog &d) { return m_drive ? m_drive(d) : int(QDialog::Rejected); };
        items::installItemEditor(s);
        return s;
    }

    // Plays the user for a dialog and returns its result. Tests capture their locals by reference,
    // so a driver is good just while the test body runs. As it returns int, checks inside it must
    // be EXPECT_ ones: the ASSERT_ macros compile only in functions returning void.
    std::function<int(QDialog &)> m_drive;
};

// The same entry runs with altera_custo at 1 and then at 0. Both passes must book stock and the
// last purchase, but the first alone may change the product's cost.
TEST_F(ItemWindowTest, AnItemTypedFromTheInvoiceIsWrittenByTheNotesSave)
{
    for (const int alteraCusto : {1, 0}) {
        SCOPED_TRACE(alteraCusto);
        // The first pass leaves 41.667 as the cost. Without putting 30 back, the second pass could
        // not show that the cost was left alone.
        sql(QStringLiteral("update C000025 set PRECOCUSTO = 30 where CODIGO = '000045'"));
        m_modulo->altera_custo = alteraCusto;
        PurchaseNote note = invoiceNote();
        // The first note is already in the database, so the second needs a number of its own. The
        // check on NOTAFISCAL then also proves that the product points to the later note.
        if (alteraCusto == 0)
            note.header.set(QStringLiteral("NUMERO"), QStringLiteral("001235"));
        PurchaseItem item = presetItem(note);
        m_drive = [&](QDialog &d) {
            auto &w = dynamic_cast<items::Tfrmcompra_item &>(d);
            w.type(QStringLiteral("CODPRODUTO"), QStringLiteral("45"));
            // Typing the code does not by itself complete the entry in these tests;
            // productEntered() looks the product up and brings its pack size and purchase unit
            // into the item. The short code 45 finds 000045.
            EXPECT_TRUE(w.productEntered());
            EXPECT_EQ(w.item().number("FRACAO"), 12);
            EXPECT_EQ(w.item().text("UN_COMPRA"), QStringLiteral("UN"));
            EXPECT_TRUE(w.type(QStringLiteral("QTDE"), QStringLiteral("2")));
            EXPECT_TRUE(w.type(QStringLiteral("UNITARIO"), QStringLiteral("500,00")));
            EXPECT_TRUE(w.type(QStringLiteral("CST"), QStringLiteral("000")));
            EXPECT_TRUE(w.type(QStringLiteral("ICMS_ALIQUOTA"), QStringLiteral("18")));
            EXPECT_DOUBLE_EQ(w.item().number("SUBTOTAL"), 1000);
            // The item's 1000 is all of the invoice's products, so its freight share is 100 * 1000
            // / 1000 = 100. The ICMS base is then 1000 + 100 = 1100, and 18 % of it gives 198.
            EXPECT_DOUBLE_EQ(w.item().number("FRETE"), 100);
            EXPECT_DOUBLE_EQ(w.item().number("ICMS_BASE"), 1100);
            EXPECT_DOUBLE_EQ(w.item().number("ICMS_VALOR"), 198);
            EXPECT_TRUE(w.bgravarClick()); // continuous entry: a fresh item follows
            EXPECT_TRUE(w.item().text("CODPRODUTO").isEmpty());
            EXPECT_EQ(w.item().number("ICMS_ALIQUOTA"), 18); // remembered
            // In continuous entry a save does not close the form, so the driver has to leave it by
            // cancelling the empty item that follows.
            w.bcancelarClick();
            return int(QDialog::Rejected);
        };
        purchasing::PurchaseServices s = services();
        // The dialog ended as Rejected, yet the editor answers true, because an item had been
        // saved before the cancel. That saved item comes back in the item argument, and the test
        // adds it to the note itself.
        ASSERT_TRUE(s.itemEditor(nullptr, note, item, true));
        note.items << item;
        purchasing::PurchaseNoteWriter writer = this->writer();
        // The item parts have to join the writer before save() runs, since the stock movement and
        // product update checked below are theirs.
        s.writerParts(writer);
        writer.save(note);

        // The movement is counted in units, not packs: 2 packs of 12 make 24.
        EXPECT_EQ(count(QStringLiteral("select count(*) from C000032 where CODNOTA = ? and "
                                       "QTDE = 24 and MOVIMENTO = 1"),
                        {note.movementDocument()}),
                  1);
        QSqlQuery q = db::exec(db(),
                               QStringLiteral("select PRECOCUSTO, NOTAFISCAL, DATA_ULTIMACOMPRA "
                                              "from C000025 where CODIGO = '000045'"),
                               {});
        ASSERT_TRUE(q.next());
        // The cost per unit leaves the freight out: 1000 / (2 * 12) = 41.667 to three places,
        // where including it would give 45.833. With altera_custo at 0 the 30 set at the start of
        // the pass remains.
        EXPECT_NEAR(q.value(0).toDouble(), alteraCusto ? 41.667 : 30, 1e-9);
        EXPECT_EQ(q.value(1).toString(), note.numero());
        EXPECT_EQ(q.value(2).toDate(), kEntered);
    }
    // Both passes book their 24 units, whatever altera_custo says about the cost.
    EXPECT_DOUBLE_EQ(stock("000045"), 48);
}

TEST_F(ItemWindowTest, EnterMovesThroughTheItemFormAsItsPartSays)
{
    PurchaseNote note = invoiceNote();
    PurchaseItem item = presetItem(note);
    // The checks sit inside the driver, so if the form never opened the test would pass without
    // checking a thing. This flag, tested at the end, rules that out.
    bool driven = false;
    m_drive = [&](QDialog &d) {
        auto &w = dynamic_cast<items::Tfrmcompra_item &>(d);
        w.show();
        // Keyboard focus follows the active window. Until this one is active,
        // QApplication::focusWidget() may be null and the focus checks would mean nothing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        w.type(QStringLiteral("CODPRODUTO"), QStringLiteral("45"));
        EXPECT_TRUE(w.productEntered());
        const auto box = [&](const char *name) {
            return w.findChild<QLineEdit *>(QString::fromLatin1(name));
        };
        // Puts the cursor in a box, presses Enter and returns the widget that has the focus
        // afterwards, so each check reads as a pair of from and to.
        const auto enterIn = [&](QWidget *from) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            return QApplication::focusWidget();
        };
        // A typed quantity is taken at Enter and the cursor moves on.
        box("QTDE")->setFocus();
        // Selecting the old text makes the typed 2 replace it instead of being inserted into it.
        box("QTDE")->selectAll();
        QTest::keyClicks(box("QTDE"), QStringLiteral("2"));
        QTest::keyClick(box("QTDE"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), box("UNITARIO"));
        EXPECT_DOUBLE_EQ(w.item().number("QTDE"), 2);
        // The route is not simply the next box on the form: these checks pin where Enter leads
        // from chosen boxes, with OUTRAS and ITEM_ESPECIAL_VALOR both ending on the save button.
        EXPECT_EQ(enterIn(box("FRACAO")), box("CST"));
        EXPECT_EQ(enterIn(w.findChild<QComboBox *>(QStringLiteral("combo_retido"))),
                  box("ICMS_ALIQUOTA"));
        EXPECT_EQ(enterIn(box("OUTRAS")), w.findChild<QPushButton *>(QStringLiteral("bgravar")));
        EXPECT_EQ(enterIn(box("ITEM_ESPECIAL_VALOR")),
                  w.findChild<QPushButton *>(QStringLiteral("bgravar")));
        driven = true;
        w.bcancelarClick();
        return int(QDialog::Rejected);
    };
    purchasing::PurchaseServices s = services();
    // The result is not needed here, as the driver cancels without saving an item.
    s.itemEditor(nullptr, note, item, true);
    EXPECT_TRUE(driven);
}

// The full path through nested windows: the list opens the note, the note opens the item form, and
// the saved item travels back into the note before the note itself is written.
TEST_F(ItemWindowTest, IncluirInTheNoteWindowOpensTheItemFormAndGravarWritesIt)
{
    // CFOP 1102 is for purchases inside the state, so the supplier typed below must be in the
    // company's state or the form would refuse the code.
    sql(QStringLiteral("update C000009 set UF = 'SP' where CODIGO = '000012'"));
    m_modulo->altera_custo = 1;
    m_drive = [&](QDialog &d) {
        auto &w = dynamic_cast<items::Tfrmcompra_item &>(d);
        // The form has to fit a screen of 1366 by 768. The size hint can be read without showing
        // the window.
        EXPECT_LE(w.sizeHint().width(), 1366);
        EXPECT_LE(w.sizeHint().height(), 768);
        w.type(QStringLiteral("CODPRODUTO"), QStringLiteral("45"));
        w.productEntered();
        w.type(QStringLiteral("QTDE"), QStringLiteral("2"));
        w.type(QStringLiteral("UNITARIO"), QStringLiteral("500,00"));
        w.type(QStringLiteral("CST"), QStringLiteral("000"));
        w.type(QStringLiteral("ICMS_ALIQUOTA"), QStringLiteral("18"));
        EXPECT_TRUE(w.bgravarClick());
        w.bcancelarClick();
        return int(QDialog::Rejected);
    };
    purchasing::Tfrmcompra_menu list(services());
    // Takes the place of running the note window. While it is at work, bincluirClick() calls back
    // into m_drive for the item form and returns when that form is done.
    list.setNoteRunner([&](purchasing::Tfrmcompra &w) {
        WindowDriver d(w, &m_script);
        const std::pair<const char *, const char *> typed[] = {
            {"MODELO", "55"},         {"NUMERO", "1234"},
            {"CODFORNECEDOR", "12"},  {"DATA_EMISSAO", "10/03/2026"},
            {"CFOP", "1102"},         {"CONF_TOTALPRODUTOS", "1000,00"},
            {"CONF_FRETE", "100,00"}, {"CONF_TOTALNOTA", "1100,00"}};
        // Order matters in that the header is filled before an item is added: the item takes its
        // CFOP from the header and its freight share from the control totals. Each box is typed
        // and then left, as leaving is where a value is completed, for instance 1234 to 001234.
        for (const auto &[name, text] : typed) {
            d.type(QString::fromLatin1(name), QString::fromLatin1(text));
            EXPECT_TRUE(w.fieldLeft(QString::fromLatin1(name))) << name;
        }
        w.bincluirClick();
        // A failing ASSERT_ leaves this lambda alone, not the whole test, so the database checks
        // after bincluirClick() would still run. Here it keeps items[0] from being read on an
        // empty list.
        ASSERT_EQ(w.note().items.size(), 1);
        EXPECT_EQ(w.note().header.text(QStringLiteral("NUMERO")), QStringLiteral("001234"));
        EXPECT_DOUBLE_EQ(w.note().items[0].number("ICMS_VALOR"), 198);
        EXPECT_TRUE(w.bgravarClick());
    });
    list.bincluirClick();

    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032 where QTDE = 24 and "
                                   "MOVIMENTO = 1 and CODPRODUTO = '000045'")),
              1);
    EXPECT_DOUBLE_EQ(stock("000045"), 24);
    QSqlQuery q = db::exec(db(),
                           QStringLiteral("select PRECOCUSTO, NOTAFISCAL, DATA_ULTIMACOMPRA "
                                          "from C000025 where CODIGO = '000045'"),
                           {});
    ASSERT_TRUE(q.next());
    // With altera_custo at 1 the cost is again 1000 / 24, this time reached through the windows'
    // own save.
    EXPECT_NEAR(q.value(0).toDouble(), 41.667, 1e-9);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("001234"));
    EXPECT_TRUE(q.value(2).toDate().isValid());
}

// With check_atualiza set, each saved item goes into the open note at once. The risk to watch is
// the last one being added again when the form closes.
TEST_F(ItemWindowTest, AtualizarNotaJoinsEachItemAtOnceAndTheNoteShowsItsTotals)
{
    sql(QStringLiteral("update C000009 set UF = 'SP' where CODIGO = '000012'"));
    // Lets the item driver look at the note window behind it. It is null until the note runner
    // stores the window, which happens before bincluirClick() opens the item form.
    purchasing::Tfrmcompra *noteWindow = nullptr;
    m_drive = [&](QDialog &d) {
        auto &w = dynamic_cast<items::Tfrmcompra_item &>(d);
        w.findChild<QCheckBox *>(QStringLiteral("check_atualiza"))->setChecked(true);
        // Two items at 100,00 each: 2 * 100 + 1 * 100 = 300,00, the sum the note must show and the
        // one typed as its control total.
        for (const char *qtde : {"2", "1"}) {
            w.type(QStringLiteral("CODPRODUTO"), QStringLiteral("45"));
            w.productEntered();
            w.type(QStringLiteral("QTDE"), QString::fromLatin1(qtde));
            w.type(QStringLiteral("UNITARIO"), QStringLiteral("100,00"));
            w.type(QStringLiteral("CST"), QStringLiteral("000"));
            EXPECT_TRUE(w.bgravarClick());
            // The next item starts empty: no subtotal of the last one.
            EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("SUBTOTAL"))->text(),
                      QStringLiteral("0,00"));
            // The percentage box must be cleared along with the subtotal, or the next item would
            // open showing a figure of the one before.
            EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("edperc"))->text(), QString());
        }
        // While the form stays open for the next item, the note holds both and shows them.
        EXPECT_EQ(noteWindow->note().items.size(), 2);
        EXPECT_EQ(noteWindow->findChild<QLabel *>(QStringLiteral("edprodutos"))->text(),
                  QStringLiteral("300,00"));
        w.bcancelarClick();
        return int(QDialog::Rejected);
    };
    purchasing::Tfrmcompra_menu list(services());
    list.setNoteRunner([&](purchasing::Tfrmcompra &w) {
        noteWindow = &w;
        WindowDriver d(w, &m_script);
        const std::pair<const char *, const char *> typed[] = {{"MODELO", "55"},
                                                               {"NUMERO", "1234"},
                                                               {"CODFORNECEDOR", "12"},
                                                               {"DATA_EMISSAO", "10/03/2026"},
                                                               {"CFOP", "1102"},
                                                               {"CONF_TOTALPRODUTOS", "300,00"},
                                                               {"CONF_TOTALNOTA", "300,00"}};
        for (const auto &[name, text] : typed) {
            d.type(QString::fromLatin1(name), QString::fromLatin1(text));
            EXPECT_TRUE(w.fieldLeft(QString::fromLatin1(name))) << name;
        }
        w.bincluirClick();
        ASSERT_EQ(w.note().items.size(), 2); // not twice
        // The second item gets its own number though the form was never closed between the two, so
        // numbering has to move on with each item joined.
        EXPECT_EQ(w.note().items[1].text(QStringLiteral("ITEM")), QStringLiteral("002"));
        EXPECT_EQ(w.note().items[0].text(QStringLiteral("PRODUTO")),
                  QStringLiteral("CAIXA DE PARAFUSOS"));
        EXPECT_TRUE(w.bgravarClick());
    });
    list.bincluirClick();
    // Two packs and one pack of 12: (2 + 1) * 12 = 36. An item added twice would show here as
    // well.
    EXPECT_DOUBLE_EQ(stock("000045"), 36);
}

// Lot and serials are typed in the item form but reach their tables when the note is saved, so the
// item has to carry them until then.
TEST_F(ItemWindowTest, APharmacyItemCarriesItsLotAndItsSerialsToTheSave)
{
    // The FARMA setting must be in place before the form is built; the lot group is checked as
    // soon as the driver starts.
    sql(QStringLiteral("update C000001 set CADASTRO_PRODUTO = 'FARMA'"));
    PurchaseNote note = invoiceNote();
    PurchaseItem item = presetItem(note);
    m_drive = [&](QDialog &d) {
        // The item form's bserialClick() opens a second dialog through the same runDialog, so this
        // driver is entered again while its first call is still running. The serial window has to
        // be recognised first, because the reference cast below throws on any other kind of
        // dialog.
        if (auto *serials = dynamic_cast<items::Tfrmproduto_serial *>(&d)) {
            EXPECT_TRUE(serials->addSerial(QStringLiteral("IMEI-1")));
            EXPECT_TRUE(serials->addSerial(QStringLiteral("IMEI-2")));
            EXPECT_TRUE(serials->bgravarClick());
            return int(QDialog::Accepted);
        }
        auto &w = dynamic_cast<items::Tfrmcompra_item &>(d);
        // isHidden() is asked instead of isVisible() because the form is never shown here: a child
        // of an unshown window is not visible even when nothing hid it.
        EXPECT_FALSE(w.findChild<QWidget *>(QStringLiteral("rlote_fabricacao"))->isHidden());
        w.type(QStringLiteral("CODPRODUTO"), QStringLiteral("41"));
        w.productEntered();
        EXPECT_FALSE(w.findChild<QWidget *>(QStringLiteral("bserial"))->isHidden());
        w.type(QStringLiteral("QTDE"), QStringLiteral("2"));
        w.type(QStringLiteral("UNITARIO"), QStringLiteral("100,00"));
        w.type(QStringLiteral("CST"), QStringLiteral("000"));
        w.type(QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("L9"));
        // The serials are given before the item is saved, and as many as its quantity: two serials
        // for a quantity of 2.
        w.bserialClick();
        EXPECT_TRUE(w.bgravarClick());
        w.bcancelarClick();
        return int(QDialog::Rejected);
    };
    purchasing::PurchaseServices s = services();
    ASSERT_TRUE(s.itemEditor(nullptr, note, item, true));
    note.items << item;
    purchasing::PurchaseNoteWriter writer = this->writer();
    s.writerParts(writer);
    writer.save(note);
    EXPECT_DOUBLE_EQ(lot(QStringLiteral("000041"), QStringLiteral("L9")), 2);
    // One row per serial, tied to the item by its code and each with the unit price of 100 as its
    // cost.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000022 where CODPRODUTO = '000041' "
                                   "and CODITEM = ? and PRECOCUSTO = 100"),
                    {item.codigo()}),
              2);
}

// Editing saved items: moving to another item must keep what was typed, and saving must close the
// form, unlike the continuous entry of new items.
TEST_F(ItemWindowTest, NavigationSavesTheItemItLeavesAndTheChangeClosesTheForm)
{
    PurchaseNote note = invoiceNote();
    for (const char *p : {"000030", "000031"}) {
        // Quantity 2 for a total of 20, so the unit price is 10. That is what turns the later
        // quantity of 5 into a subtotal of 50.
        PurchaseItem it = item(note, QString::fromLatin1(p), 2, 20);
        it.set(QStringLiteral("CFOP"), QStringLiteral("1102"));
        it.set(QStringLiteral("UN_COMPRA"), QStringLiteral("UN"));
        note.items << it;
    }
    // The note is saved first so that the form works on items that already exist.
    writer().save(note);
    // A copy, not a reference into the note's list. The editor must therefore bring the change to
    // both, which is why the quantity of 3 is checked twice below.
    PurchaseItem first = note.items.at(0);
    m_drive = [&](QDialog &d) {
        auto &w = dynamic_cast<items::Tfrmcompra_item &>(d);
        EXPECT_TRUE(w.findChild<QWidget *>(QStringLiteral("bitbtn4"))->isEnabled());
        EXPECT_TRUE(w.type(QStringLiteral("QTDE"), QStringLiteral("3")));
        EXPECT_TRUE(w.navigate(2)); // next: the first is saved on the way
        EXPECT_EQ(w.item().text("CODPRODUTO"), QStringLiteral("000031"));
        EXPECT_TRUE(w.type(QStringLiteral("QTDE"), QStringLiteral("5")));
        EXPECT_TRUE(w.bgravarClick());
        return int(QDialog::Accepted);
    };
    purchasing::PurchaseServices s = services();
    // The false marks this as a change to an existing item. Although the form ends on the second
    // item, the one handed back is still the first.
    ASSERT_TRUE(s.itemEditor(nullptr, note, first, false));
    EXPECT_DOUBLE_EQ(first.number("QTDE"), 3);
    EXPECT_DOUBLE_EQ(note.items.at(0).number("QTDE"), 3);
    EXPECT_DOUBLE_EQ(note.items.at(1).number("QTDE"), 5);
    EXPECT_DOUBLE_EQ(note.items.at(1).number("SUBTOTAL"), 50);
}

// Each refusal is provoked in turn on one open form, checking its message and that the form can go
// on to the next step.
TEST_F(ItemWindowTest, TheItemFormRefusesWhatTheInvoiceCannotHold)
{
    PurchaseNote note = invoiceNote();
    PurchaseItem item = presetItem(note);
    m_drive = [&](QDialog &d) {
        auto &w = dynamic_cast<items::Tfrmcompra_item &>(d);
        // The answer is queued ahead of the action, because the message appears and is answered
        // inside the call that raises it.
        m_script.answer(Button::Ok);
        w.type(QStringLiteral("CODPRODUTO"), QStringLiteral("999"));
        EXPECT_FALSE(w.productEntered());
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Produto não cadastrado!"));
        w.type(QStringLiteral("CODPRODUTO"), QStringLiteral("45"));
        w.productEntered();
        m_script.answer(Button::Ok);
        // The 2 at the start of 2102 marks a purchase from another state, which contradicts a
        // supplier in the company's own state.
        EXPECT_FALSE(w.type(QStringLiteral("CFOP"), QStringLiteral("2102")));
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("CFOP Invalido para essa Operação com Empresa de Dentro do "
                                 "Estado!"));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(w.type(QStringLiteral("ICMS_ALIQUOTA"), QStringLiteral("16")));
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Aliquota fora da faixa!"));
        // A refused rate must not stay behind in the item: it keeps the 0 it had before 16 was
        // typed.
        EXPECT_EQ(w.item().number("ICMS_ALIQUOTA"), 0);
        // No CST and no price: the save is refused.
        w.type(QStringLiteral("CST"), QString());
        m_script.answer(Button::Ok);
        EXPECT_FALSE(w.bgravarClick());
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("Os campos em vermelho são obrigatório o seu preenchimento!"));
        w.bcancelarClick();
        return int(QDialog::Rejected);
    };
    purchasing::PurchaseServices s = services();
    EXPECT_FALSE(s.itemEditor(nullptr, note, item, true)); // nothing saved: nothing added
    EXPECT_TRUE(note.items.isEmpty());
}

// The unit price goes through the shared table of typed amounts: an accepted text must give
// exactly the table's value, a refused one must bring a message naming the box.
TEST_F(ItemWindowTest, AUnitPriceIsReadAloneAndARefusalNamesItsBoxAndSavesNothing)
{
    PurchaseNote note = invoiceNote();
    PurchaseItem item = presetItem(note);
    m_drive = [&](QDialog &d) {
        auto &w = dynamic_cast<items::Tfrmcompra_item &>(d);
        w.type(QStringLiteral("CODPRODUTO"), QStringLiteral("45"));
        w.productEntered();
        for (const TypedAmount &c : kTypedAmounts) {
            SCOPED_TRACE(c.typed);
            // An answer is queued just where a message is expected.
            if (c.refused)
                m_script.answer(Button::Ok);
            EXPECT_EQ(w.type(QStringLiteral("UNITARIO"), QString::fromLatin1(c.typed)),
                      !c.refused);
            if (c.refused)
                EXPECT_TRUE(lastMessageNames(m_script, QString::fromUtf8("Unitário")));
            else
                EXPECT_DOUBLE_EQ(w.item().number("UNITARIO"), c.value);
        }
        // An impossible lot date is refused by its caption.
        m_script.answer(Button::Ok);
        // February has no 31st day, so the text looks like a date but cannot become one.
        EXPECT_FALSE(w.type(QStringLiteral("LOTE_VALIDADE"), QStringLiteral("31/02/2027")));
        EXPECT_TRUE(lastMessageNames(m_script, QStringLiteral("Validade")));
        w.bcancelarClick();
        return int(QDialog::Rejected);
    };
    purchasing::PurchaseServices s = services();
    EXPECT_FALSE(s.itemEditor(nullptr, note, item, true));
    EXPECT_TRUE(note.items.isEmpty());
}

TEST_F(ItemWindowTest, ANegativeQuantityIsRefusedByItsCaption)
{
    PurchaseNote note = invoiceNote();
    PurchaseItem item = presetItem(note);
    m_drive = [&](QDialog &d) {
        auto &w = dynamic_cast<items::Tfrmcompra_item &>(d);
        w.type(QStringLiteral("CODPRODUTO"), QStringLiteral("45"));
        w.productEntered();
        m_script.answer(Button::Ok);
        EXPECT_FALSE(w.type(QStringLiteral("QTDE"), QStringLiteral("-2")));
        EXPECT_TRUE(lastMessageNames(m_script, QStringLiteral("Qtde.")));
        // Besides the message, the item itself is checked: the refused -2 must not have been
        // stored.
        EXPECT_GE(w.item().number("QTDE"), 0.0);
        w.bcancelarClick();
        return int(QDialog::Rejected);
    };
    purchasing::PurchaseServices s = services();
    EXPECT_FALSE(s.itemEditor(nullptr, note, item, true));
    EXPECT_TRUE(note.items.isEmpty());
}

// prepare() turns an item's totals into prices per unit. No window is involved, so the plain
// record can be checked directly.
TEST_F(ItemWindowTest, ThePriceStepPreparesTheRecordFromTheItem)
{
    PurchaseItem boxes;
    boxes.set(QStringLiteral("QTDE"), 10.0);
    boxes.set(QStringLiteral("FRACAO"), 12.0);
    boxes.set(QStringLiteral("TOTAL"), 1200.0);
    boxes.set(QStringLiteral("FRETE"), 120.0);
    QVariantMap record;
    // The divisor is 10 packs * 12 = 120 units: 1200 / 120 = 10 for the purchase, 120 / 120 = 1
    // for freight, and 10 + 1 = 11 for the cost.
    price::prepare(record, boxes, {});
    EXPECT_DOUBLE_EQ(price::get(record, "VALOR_ULTIMA_COMPRA"), 10);
    EXPECT_DOUBLE_EQ(price::get(record, "FRETE"), 1);
    EXPECT_DOUBLE_EQ(price::get(record, "CUSTO_COMPRA"), 11);

    PurchaseItem ipi;
    ipi.set(QStringLiteral("QTDE"), 1.0);
    ipi.set(QStringLiteral("TOTAL"), 1000.0);
    ipi.set(QStringLiteral("IPI_VALOR"), 50.0);
    // The first option tells a new record from an existing one. The IPI share is 50 / 1000 = 5 %,
    // and it is filled in for the existing record, while the new one stays at 0.
    for (const bool fresh : {false, true}) {
        QVariantMap r;
        price::prepare(r, ipi, {fresh, false, false, 0, 0});
        EXPECT_DOUBLE_EQ(price::get(r, "IPI_P"), fresh ? 0 : 5) << fresh;
    }
    // Under the simplified regime an existing record keeps its ICMS credit.
    QVariantMap kept{{QStringLiteral("ICMS_ENTRADA_P"), 12.0}};
    ipi.set(QStringLiteral("ICMS_ALIQUOTA"), 18.0);
    // The item's rate of 18 would otherwise be the new credit; with the third option set, the 12
    // already in the record has to win.
    price::prepare(kept, ipi, {false, false, true, 0, 0});
    EXPECT_DOUBLE_EQ(price::get(kept, "ICMS_ENTRADA_P"), 12);
}

// Follows one price from the typed profit through the window's update to the product and its price
// record, then checks that a cancelled window hands over nothing.
TEST_F(ItemWindowTest, ThePriceWindowMarksUpByDivisionAndUpdatesProductAndRecord)
{
    items::PriceWindowInput input;
    input.record = {{QStringLiteral("VALOR_ULTIMA_COMPRA"), 10.0},
                    {QStringLiteral("ICMS_ENTRADA_P"), 18.0},
                    {QStringLiteral("ICMS_SAIDA_P"), 18.0}};
    input.today = kToday;
    items::Tfrmproduto_preco w(input);
    EXPECT_LE(w.sizeHint().width(), 1366);
    EXPECT_LE(w.sizeHint().height(), 768);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Atualização de Preço de Venda  -  Inclusão"));
    ASSERT_TRUE(w.fieldTyped(QStringLiteral("LUCRO_P"), QStringLiteral("30")));
    // The ICMS credit comes off the cost: 10 - 18 % of 10 = 8.2. The sale price then divides by
    // what profit and sale ICMS leave: 8.2 / (1 - 0.30 - 0.18) = 8.2 / 0.52, about 15.769.
    EXPECT_NEAR(price::get(w.record(), "CUSTO_COMPRA"), 8.2, 1e-9);
    EXPECT_NEAR(price::get(w.record(), "PRECO_VENDA"), 8.2 / 0.52, 1e-9);

    // Profit and sale costs of 100 % or more leave the record as it was.
    m_script.answer(Button::Ok);
    // 85 % profit plus 18 % ICMS makes 103 %, which would leave a divisor below zero. The earlier
    // 30 must survive the refusal.
    EXPECT_FALSE(w.fieldTyped(QStringLiteral("LUCRO_P"), QStringLiteral("85")));
    EXPECT_EQ(m_script.calls().last().text, price::markupRefusal());
    EXPECT_NEAR(price::get(w.record(), "LUCRO_P"), 30, 1e-9);

    // Clicking the button is what makes update() hold a value; it is empty for a window that was
    // cancelled.
    w.batualizaClick();
    const auto update = w.update();
    ASSERT_TRUE(update);
    PurchaseNote note = newNote();
    PurchaseItem item = this->item(note, QStringLiteral("000031"), 1, 10);
    // The window writes nothing to the database. Its result is attached to the item and takes
    // effect when the note is saved.
    items::attach::setPriceUpdate(item, *update);
    note.items << item;
    itemWriter().save(note);
    QSqlQuery q = db::exec(db(),
                           QStringLiteral("select PRECOVENDA, PRECOCUSTO, DATA_REMARCACAO_VENDA "
                                          "from C000025 where CODIGO = '000031'"),
                           {});
    ASSERT_TRUE(q.next());
    // The product gets the price rounded to cents, 15.769 to 15.77, while the window's record
    // keeps the unrounded figure.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 15.77);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 8.2);
    EXPECT_EQ(q.value(2).toDate(), kToday);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000026 where CODPRODUTO = '000031' "
                                   "and PRECO_VENDA = 15.77")),
              1);

    // Cancelling drops the record's changes.
    items::Tfrmproduto_preco cancelled(input);
    cancelled.fieldTyped(QStringLiteral("LUCRO_P"), QStringLiteral("40"));
    cancelled.cancelarClick();
    EXPECT_FALSE(cancelled.update());
}

// Two separate calculations must agree: the price window and the product register's sheet. A
// change to the formula in one of them alone fails here.
TEST_F(ItemWindowTest, ThePriceWindowSellsAtThePriceTheProductRegisterForms)
{
    // The rows cover a plain markup, all the percentages together with freight, no percentages at
    // all, where the price equals the cost of 7, and a negative cost. The values of valor differ,
    // so the trace shows which row failed.
    const struct
    {
        double valor, frete, icmsP, pisEntradaP, icmsSaidaP, comissaoP, lucroP;
    } cases[] = {
        {10, 0, 18, 0, 18, 0, 30},
        {25.4, 3.1, 12, 1.65, 17, 2.5, 41},
        {7, 0, 0, 0, 0, 0, 0},
        // A cost of less than nothing sells at nothing.
        {0, 0, 0, 0, 18, 0, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.valor);
        items::PriceWindowInput input;
        input.record = {{QStringLiteral("VALOR_ULTIMA_COMPRA"), c.valor},
                        {QStringLiteral("FRETE"), c.frete},
                        {QStringLiteral("DESCONTO"), c.valor == 0 ? 1.0 : 0.0},
                        {QStringLiteral("ICMS_ENTRADA_P"), c.icmsP},
                        {QStringLiteral("PIS_ENTRADA_P"), c.pisEntradaP},
                        {QStringLiteral("ICMS_SAIDA_P"), c.icmsSaidaP},
                        {QStringLiteral("COMISSAO_P"), c.comissaoP}};
        input.today = kToday;
        items::Tfrmproduto_preco w(input);
        ASSERT_TRUE(w.fieldTyped(QStringLiteral("LUCRO_P"), QString::number(c.lucroP)));
        const double cost = price::get(w.record(), "CUSTO_COMPRA");
        // The expected cost is worked out here by hand. For the second row: 25.4 + 3.1 - 25.4 *
        // 13.65 / 100 = 25.0329.
        EXPECT_NEAR(cost,
                    c.valor + c.frete - (c.valor == 0 ? 1.0 : 0.0)
                        - c.valor * (c.icmsP + c.pisEntradaP) / 100,
                    1e-9);
        catalogue::PriceFormation sheet;
        // The sheet is given a cost of at least 0, which matches the window selling at 0 when the
        // cost is below nothing.
        sheet.novoPrecoCusto = std::max(cost, 0.0);
        sheet.icmsSaidaP = c.icmsSaidaP;
        sheet.comissaoP = c.comissaoP;
        sheet.lucroP = c.lucroP;
        ASSERT_TRUE(catalogue::price::fromNewCost(sheet));
        EXPECT_NEAR(price::get(w.record(), "PRECO_VENDA"), sheet.precoVenda, 1e-9);
        EXPECT_NEAR(price::get(w.record(), "LUCRO"), sheet.lucro, 1e-9);
        EXPECT_NEAR(price::get(w.record(), "ICMS_SAIDA"), sheet.icmsSaida, 1e-9);
        EXPECT_NEAR(price::get(w.record(), "TOTAL_CUSTO"), sheet.totalCusto, 1e-9);
        // The tolerance above would let a tiny price through, so the zero is also checked exactly.
        if (cost <= 0)
            EXPECT_EQ(price::get(w.record(), "PRECO_VENDA"), 0);
    }
}

TEST_F(ItemWindowTest, EnterGoesThroughThePriceFieldsToUpdatingTheRecord)
{
    items::PriceWindowInput input;
    // No purchase ICMS is given, so the cost stays at 10 and a profit of 30 with 18 % sale ICMS
    // gives 10 / 0.52, about 19.23.
    input.record = {{QStringLiteral("VALOR_ULTIMA_COMPRA"), 10.0},
                    {QStringLiteral("ICMS_SAIDA_P"), 18.0}};
    input.today = kToday;
    items::Tfrmproduto_preco w(input);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *lucro = w.findChild<QLineEdit *>(QStringLiteral("LUCRO_P"));
    lucro->setFocus();
    lucro->selectAll();
    QTest::keyClicks(lucro, QStringLiteral("30"));
    QTest::keyClick(lucro, Qt::Key_Return);
    // The profit typed is taken on the way to the sale price.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("DBEdit5"));
    EXPECT_NEAR(price::get(w.record(), "PRECO_VENDA"), 10 / 0.52, 1e-9);
    // Pressing Enter on whichever widget now has the focus continues the walk from where the first
    // Enter led, so the steps are tested as a chain.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("batualiza_grade"));
    auto *valor = w.findChild<QLineEdit *>(QStringLiteral("VALOR_ULTIMA_COMPRA"));
    valor->setFocus();
    QTest::keyClick(valor, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("ICMS_ENTRADA_P"));
}

// A price formed for one product is given to all products of its brand group when the user agrees,
// but the purchase's tax credit belongs to the purchased product alone.
TEST_F(ItemWindowTest, TheBrandGroupTakesTheRecordAndItsCost)
{
    for (const char *p : {"000030", "000031", "000045"})
        sql(QStringLiteral("update C000025 set CODMARCA = '000005' where CODIGO = ?"),
            {QString::fromLatin1(p)});
    items::PriceWindowInput input;
    input.record = {{QStringLiteral("VALOR_ULTIMA_COMPRA"), 10.0},
                    {QStringLiteral("FRETE"), 2.0},
                    {QStringLiteral("PIS_ENTRADA_P"), 1.65}};
    input.today = kToday;
    input.brandGroupOffered = true;
    input.codmarca = QStringLiteral("000005");
    // The group is read once, when the window is set up, so the products must already have their
    // CODMARCA by then.
    input.brandProducts = items::ItemRegisters(db()).brandProducts(QStringLiteral("000005"));
    items::Tfrmproduto_preco w(input);
    w.fieldTyped(QStringLiteral("LUCRO_P"), QStringLiteral("50"));
    m_script.answer(Button::Yes);
    w.batualizaGradeClick();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Deseja Atualizar os Produtos do Grupo Remarcação 000005 ?"));
    PurchaseNote note = newNote();
    PurchaseItem item = this->item(note, QStringLiteral("000031"), 1, 10);
    // update() is dereferenced without a check, which relies on the Yes above having produced one.
    items::attach::setPriceUpdate(item, *w.update());
    note.items << item;
    itemWriter().save(note);
    // Freight adds and the PIS credit takes away: 10 + 2 - 0.165 = 11.835. The comparison rounds
    // to three places, as the stored cost does.
    const double custo = 10 + 2 - 10 * 0.0165;
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000025 where CODMARCA = '000005' and "
                                   "PRECOCUSTO = ? and DATA_REMARCACAO_VENDA is not null"),
                    {text::Arredondar(3, custo)}),
              3);
    // One price record for each product of the group, though the note has a single item.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000026")), 3);
    // The others do not take this purchase's PIS credit.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000026 where PIS_ENTRADA_P > 0")), 1);
}

// Deleting a note has to undo the prices it gave, for the whole group and not just the item's
// product, yet leave alone a price someone changed afterwards.
TEST_F(ItemWindowTest, ADeletedNoteGivesTheBrandGroupThePricesItFound)
{
    for (const char *p : {"000030", "000031", "000045"})
        sql(QStringLiteral(
                "update C000025 set CODMARCA = '000005', PRECOCUSTO = 4, PRECOVENDA = 6 "
                "where CODIGO = ?"),
            {QString::fromLatin1(p)});
    // Reads cost and sale price together, so one comparison shows both and neither can be missed.
    const auto prices = [&](const char *product) {
        QSqlQuery q = db::exec(db(),
                               QStringLiteral("select PRECOCUSTO, PRECOVENDA from C000025 where "
                                              "CODIGO = ?"),
                               {QString::fromLatin1(product)});
        EXPECT_TRUE(q.next());
        return std::pair{q.value(0).toDouble(), q.value(1).toDouble()};
    };
    items::PriceWindowInput input;
    input.record = {{QStringLiteral("VALOR_ULTIMA_COMPRA"), 10.0}};
    input.today = kToday;
    input.brandGroupOffered = true;
    input.codmarca = QStringLiteral("000005");
    input.brandProducts = items::ItemRegisters(db()).brandProducts(QStringLiteral("000005"));
    items::Tfrmproduto_preco w(input);
    // Nothing but the profit is set, so the cost is 10 and the price 10 / (1 - 0.50) = 20.
    ASSERT_TRUE(w.fieldTyped(QStringLiteral("LUCRO_P"), QStringLiteral("50")));
    m_script.answer(Button::Yes);
    w.batualizaGradeClick();
    PurchaseNote note = newNote();
    PurchaseItem item = this->item(note, QStringLiteral("000031"), 1, 10);
    items::attach::setPriceUpdate(item, *w.update());
    note.items << item;
    itemWriter().save(note);
    // Saved again: the prices found before the first save are the ones kept.
    note = PurchaseNote::load(db(), note.codigo());
    items::attach::setPriceUpdate(note.items[0], *w.update());
    itemWriter().save(note);
    for (const char *p : {"000030", "000031", "000045"})
        EXPECT_EQ(prices(p), (std::pair{10.0, 20.0})) << p;
    // A price changed since then stands.
    sql(QStringLiteral("update C000025 set PRECOVENDA = 99 where CODIGO = '000045'"));

    itemWriter().remove(note);
    EXPECT_EQ(prices("000030"), (std::pair{4.0, 6.0}));
    EXPECT_EQ(prices("000031"), (std::pair{4.0, 6.0}));
    // Cost and sale price are judged separately: the cost still has the note's 10 and returns to
    // 4, while the 99 no longer matches the note's 20 and stays.
    EXPECT_EQ(prices("000045"), (std::pair{4.0, 99.0}));
    // No record of the replaced prices is left once the note is gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from COMPRA_REMARCACAO")), 0);
}

TEST_F(ItemWindowTest, GridAndSerialCountersAndTheirCloseChecks)
{
    // The grid has to share out exactly 24 units among the cells of product 000040.
    items::Tfrmproduto_gradeF grid(items::GridEntry(
        24, items::ItemRegisters(db()).gridCells(QStringLiteral("000040"), QStringLiteral("x"))));
    auto *difference = grid.findChild<QLabel *>(QStringLiteral("RDIFERENCA"));
    ASSERT_TRUE(difference);
    grid.typeQuantity(0, QStringLiteral("10"));
    m_script.answer(Button::Ok);
    // With 10 of 24 entered, 14 are still open, so the close is refused and the difference label
    // turns red.
    EXPECT_FALSE(grid.bgravarClick());
    EXPECT_EQ(m_script.calls().last().text, items::GridEntry::closeRefusal());
    EXPECT_TRUE(difference->styleSheet().contains(QStringLiteral("red")));
    grid.typeQuantity(1, QStringLiteral("10"));
    // 10 + 10 + 4 = 24 brings the difference to zero; the label turns blue and the same save is
    // now accepted.
    grid.typeQuantity(2, QStringLiteral("4"));
    EXPECT_EQ(difference->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(difference->styleSheet().contains(QStringLiteral("blue")));
    EXPECT_TRUE(grid.bgravarClick());

    // Three serials for an item of 3; a fourth makes the close refused.
    items::Tfrmproduto_serial serials(items::SerialEntries(3, {}), true);
    for (const char *sn : {"A1", "A2", "A3"})
        EXPECT_TRUE(serials.addSerial(QString::fromLatin1(sn)));
    EXPECT_FALSE(serials.addSerial(QStringLiteral("A3"))); // typed twice
    // A serial beyond the quantity is accepted while typing. The count is checked when closing, so
    // the user may add first and remove the wrong one afterwards.
    EXPECT_TRUE(serials.addSerial(QStringLiteral("A4")));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(serials.bgravarClick());
    EXPECT_EQ(m_script.calls().last().text, items::SerialEntries::closeRefusal());
    // Positions count from zero, so 3 removes the fourth serial, A4, and leaves the three the item
    // needs.
    EXPECT_TRUE(serials.excluirClick(3));
    EXPECT_TRUE(serials.bgravarClick());

    // A sold serial can be neither edited nor deleted.
    items::Tfrmproduto_serial sold(
        items::SerialEntries(1, {{QStringLiteral("000007"), QStringLiteral("B1"), 1, 2}}), false);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(sold.editSerial(0, QStringLiteral("B2")));
    EXPECT_EQ(m_script.calls().last().text, items::SerialEntries::soldEditRefusal());
    m_script.answer(Button::Ok);
    EXPECT_FALSE(sold.excluirClick(0));
    EXPECT_EQ(m_script.calls().last().text, items::SerialEntries::removeRefusal());
    // Both refusals must leave the entry as it was: still present and still B1.
    EXPECT_EQ(sold.entries().serials().first().serial, QStringLiteral("B1"));
}

TEST_F(ItemWindowTest, TheYieldSplitStartsAtTheSumOfItsParts)
{
    QList<items::YieldPart> parts = items::ItemRegisters(db()).yieldParts(
        QStringLiteral("000042"));
    // With this part taken out, the rest come to 60 + 35 = 95 of the 100 being split, which gives
    // the test a difference to work with.
    parts.removeIf([](const items::YieldPart &p) { return p.produto == "OSSO"; });
    items::Tfrmproduto_rentabilidade w(items::YieldSplit(100, 15, parts), "000042",
                                       "CARCACA BOVINA");
    ASSERT_EQ(w.split().parts().size(), 2);
    EXPECT_DOUBLE_EQ(w.split().parts().at(0).quantidade, 60);
    EXPECT_DOUBLE_EQ(w.split().parts().at(1).quantidade, 35);
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("RDIGITADO"))->text(),
              QStringLiteral("95,000"));
    // A difference is put as a question, not refused outright. Answering No keeps the window open
    // and nothing is processed.
    m_script.answer(Button::No);
    EXPECT_FALSE(w.bgravarClick());
    EXPECT_EQ(m_script.calls().last().text, items::YieldSplit::differenceQuestion());
    EXPECT_FALSE(w.processed());

    // 65 + 35 = 100 closes the gap. The part's yield follows the typed quantity: 65 of 100 is 65
    // %.
    w.typeQuantity(0, QStringLiteral("65"));
    EXPECT_DOUBLE_EQ(w.split().parts().at(0).rendimento, 65);
    EXPECT_DOUBLE_EQ(w.split().difference(), 0);
    // With no difference left, a different question is asked, whether to process, and Yes is what
    // sets processed().
    m_script.answer(Button::Yes);
    EXPECT_TRUE(w.bgravarClick());
    EXPECT_EQ(m_script.calls().last().text, items::YieldSplit::processQuestion());
    EXPECT_TRUE(w.processed());
}

} // namespace
} // namespace kd::testing
