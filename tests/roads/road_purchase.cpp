// A purchase note typed from the supplier's paper: the supplier through its register, two
// products through the standard register, then the note with the seeded fiscal model chosen
// in its look-up, two items through the item form, the payables generated and "Gravar".

#include "catalogue/product/tfrmproduto.h"
#include "catalogue/tools/tfrmproduto_consultaserial.h"
#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/tfrmprincipal.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/lookupwindow.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/ribbon.h"
#include "purchasing/items/stepwindows.h"
#include "purchasing/items/tfrmcompra_item.h"
#include "purchasing/items/tfrmproduto_preco.h"
#include "purchasing/note/tfrmcompra.h"
#include "purchasing/note/tfrmcompra_menu.h"
#include "registers/companies/tfrmempresa.h"
#include "registers/lookups/lookupforms.h"
#include "registers/partners/fornecedor.h"
#include "roaddrive.h"
#include "roadmessages.h"
#include "roadpicture.h"
#include "support/fakemainwindowaccess.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using kd::dialogs::Button;

namespace {

// Plays purchases through the real windows and reads the results back from the database. Helpers
// register the company, the supplier and the products and return the codes the windows assigned,
// which are then typed into the note. The windows nest: the list opens the note, the note opens
// the item form, and the item form opens the serial and price steps. A click that opens a modal
// window does not return until that window closes, so the work inside it is handed to a
// ModalRunner before the click, and called() confirms afterwards that it appeared. The second test
// goes on to search for a purchased serial from the main window.
class PurchaseRoad : public kd::testing::roads::ProgramMadeRoad
{
protected:
    // Joined into the failure messages below, so that a refused save also shows what the program
    // said.
    QStringList shownTexts() const { return kd::testing::roads::shownTexts(m_script); }

    // A window shown modally takes the keys only once it is the active one.
    static void activate(QWidget &w)
    {
        // activateWindow() is only a request to the window system, so Qt is told directly as well;
        // the wait then runs the event loop until the window is active.
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // Focus, the keys, then the key that leaves the box.
    static void typeKeys(QWidget *w, const QString &text, Qt::Key leave = Qt::Key_Tab)
    {
        // A fatal check leaves this helper only, not its caller, which goes on with its next step.
        ASSERT_NE(w, nullptr);
        // A look-up that closed leaves no window active.
        if (!w->window()->isActiveWindow())
            activate(*w->window());
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(w->hasFocus()) << w->objectName().toStdString();
        // With the old content selected, the typed keys replace it instead of being added to it.
        // Widgets other than a QLineEdit get the keys as they stand.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        QTest::keyClicks(w, text);
        // Leaving the box is part of the entry. Tab is the default; the product code is left with
        // Return instead.
        QTest::keyClick(w, leave);
    }

    static QLineEdit *box(QWidget &window, const char *name)
    {
        auto *e = window.findChild<QLineEdit *>(QString::fromLatin1(name));
        // A missing box is reported here by name but null is still returned; typeKeys() then stops
        // at its own null check.
        EXPECT_NE(e, nullptr) << "no box " << name;
        return e;
    }

    // The shop itself, the new shop's first register: its code, which the note's header takes.
    QString saveCompany()
    {
        // Declared before the window so that it outlives the two callbacks holding it by
        // reference, one reading the flag and one setting it.
        bool multiloja = false;
        kd::companies::Tfrmempresa window(
            *m_services, *m_modulo,
            {[&multiloja] { return multiloja; }, [&multiloja] { multiloja = true; }});
        window.start();
        window.show();
        QApplication::setActiveWindow(&window);
        kd::testing::WindowDriver driver(window, &m_script);
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
        EXPECT_TRUE(window.isEditing());
        // The window assigns the code on "Incluir"; the test never types it, so it has to be read
        // here to be returned.
        const QString code = driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text();
        driver.type(QStringLiteral("efilial"), QStringLiteral("mercadinho bom preco"));
        driver.type(QStringLiteral("ecnpj"), QStringLiteral("11222333000181"));
        driver.type(QStringLiteral("eendereco"), QStringLiteral("rua das flores"));
        driver.child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("SP"));
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgravar")), Qt::LeftButton);
        EXPECT_FALSE(window.isEditing()) << shownTexts().join(u'|').toStdString();
        return code;
    }

    // The shop is registered in SP, so the supplier's state decides the kind of purchase: SP goes
    // with CFOP 1102, inside the state, and PA with 2102, from another state.
    QString saveSupplier(const QString &uf)
    {
        kd::partners::Tfrmfornecedor window(*m_modulo, *m_services, &m_forms);
        window.start();
        window.show();
        QApplication::setActiveWindow(&window);
        kd::testing::WindowDriver driver(window, &m_script);
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
        EXPECT_TRUE(window.isEditing());
        const QString code = driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text();
        driver.type(QStringLiteral("enome"), QStringLiteral("distribuidora boa compra ltda"));
        driver.child<QComboBox>(QStringLiteral("euf"))->setCurrentText(uf);
        // The last two digits are check digits and must fit the other twelve. The weighted sum of
        // the twelve is 214, which leaves 5 modulo 11, and 11 - 5 = 6; with the 6 included the sum
        // is 230, which leaves 10 and gives 1. Changing any digit means working out this 61 again.
        driver.type(QStringLiteral("ecnpj"), QStringLiteral("11444777000161"));
        // The leaving check of the document is called directly and has to accept the number before
        // the record is saved.
        EXPECT_TRUE(window.sairDocumento());
        kd::testing::roadPicture(window, QStringLiteral("road-purchase-supplier"));
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgravar")), Qt::LeftButton);
        EXPECT_FALSE(window.isEditing()) << shownTexts().join(u'|').toStdString();
        return code;
    }

    // No initial stock is typed, unlike in the production road, so the balance after the note
    // should equal the quantity bought. With serial set, the product is registered for sale by
    // serial number, which the item form later acts on.
    QString saveProduct(const QString &name, const QString &price, bool serial = false)
    {
        kd::catalogue::Tfrmproduto window(*m_modulo, *m_services, &m_forms);
        window.show();
        QApplication::setActiveWindow(&window);
        kd::testing::WindowDriver driver(window, &m_script);
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
        EXPECT_TRUE(window.isEditing());
        const QString code = driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text();
        driver.type(QStringLiteral("eproduto"), name);
        driver.type(QStringLiteral("evenda"), price);
        if (serial) {
            // Sold by serial number: the "4 - Seriais" page and its tick.
            QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("lnavegacao4")),
                              Qt::LeftButton);
            QTest::mouseClick(driver.child<QCheckBox>(QStringLiteral("cserial")), Qt::LeftButton);
            // A click that missed the box would save an ordinary product and show up only much
            // later in the item form, so the tick is confirmed at once.
            EXPECT_TRUE(driver.child<QCheckBox>(QStringLiteral("cserial"))->isChecked());
        }
        // "Tributação Não Encontrada!, Deseja utilizar a Padrão?" on a fresh database.
        m_script.answer(Button::Yes);
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgravar")), Qt::LeftButton);
        // The record may still be open after the first press. Pressing again only while editing
        // lasts keeps a finished save from being followed by a stray click.
        if (window.isEditing())
            QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgravar")),
                              Qt::LeftButton);
        EXPECT_FALSE(window.isEditing()) << shownTexts().join(u'|').toStdString();
        return code;
    }

    // One item typed in the item form, saved with its Gravar; the form stays for the next one.
    static void typeItem(kd::purchasing::items::Tfrmcompra_item &w, const QString &product,
                         const QString &qtde, const QString &unitario,
                         const QStringList &serials = {})
    {
        // Enter in a box presses the item form's default button, which for a product sold
        // by serial is "Editar Serial": closed with nothing typed while the figures are typed.
        QTimer serialStep;
        // The key that opens the serial window does not return until it closes, so nothing after
        // that key could close it. A repeating timer still fires inside the modal event loop and
        // does it from there.
        serialStep.setInterval(50);
        QObject::connect(&serialStep, &QTimer::timeout, [] {
            // The cast gives null when no modal window is open or when it is of another class, so
            // the timer leaves other windows alone.
            auto *step = qobject_cast<kd::purchasing::items::Tfrmproduto_serial *>(
                QApplication::activeModalWidget());
            if (step && step->isVisible())
                QTest::mouseClick(step->findChild<QPushButton *>(QStringLiteral("bgravar")),
                                  Qt::LeftButton);
        });
        serialStep.start();
        auto *codigo = w.findChild<QLineEdit *>(QStringLiteral("ecodproduto"));
        typeKeys(codigo, product, Qt::Key_Return);
        // Typed in array order. The names are the object names of the boxes, and the decimals use
        // the Brazilian comma, as in "12,50".
        const std::pair<const char *, QString> typed[] = {{"QTDE", qtde},
                                                          {"UNITARIO", unitario},
                                                          {"CST", QStringLiteral("000")},
                                                          {"ICMS_ALIQUOTA", QStringLiteral("18")}};
        for (const auto &[name, text] : typed) {
            typeKeys(box(w, name), text);
        }
        // Stopped before the serial window is opened on purpose: a timer still running would press
        // its bgravar before the numbers were typed.
        serialStep.stop();
        // Ordinary products pass no serials and go straight on to "Gravar".
        if (!serials.isEmpty()) {
            // The numbers, each typed with Enter, then "Fechar".
            kd::ui::ModalRunner numbers;
            numbers.whenShown<kd::purchasing::items::Tfrmproduto_serial>(
                [&serials](kd::purchasing::items::Tfrmproduto_serial &step) {
                    activate(step);
                    auto *serial = step.findChild<QLineEdit *>(QStringLiteral("eserial"));
                    // The numbers go one after the other into the same box, each ended by Return.
                    // The list should be as long as the quantity typed: two saws, two numbers.
                    for (const QString &number : serials) {
                        QTest::keyClicks(serial, number);
                        QTest::keyClick(serial, Qt::Key_Return);
                    }
                    kd::testing::roadPicture(step, QStringLiteral("road-purchase-serials"));
                    QTest::mouseClick(step.findChild<QPushButton *>(QStringLiteral("bgravar")),
                                      Qt::LeftButton);
                },
                kd::testing::kRoadWait);
            auto *button = w.findChild<QPushButton *>(QStringLiteral("bserial"));
            ASSERT_NE(button, nullptr);
            // The button has to be on screen for a product sold by serial. If it is not, the
            // helper stops here and the item is not saved.
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(numbers.called());
        }
        // Gravar shows the price step over the new cost: product and record updated.
        kd::ui::ModalRunner priceStep;
        // Set up before "Gravar" is pressed, because that click returns only after the price step
        // has been dealt with. A new runner is made for each item, so called() speaks for this
        // item alone.
        priceStep.whenShown<kd::purchasing::items::Tfrmproduto_preco>(
            [](kd::purchasing::items::Tfrmproduto_preco &step) {
                kd::testing::roadPicture(step, QStringLiteral("road-purchase-price"));
                QTest::mouseClick(step.findChild<QPushButton *>(QStringLiteral("batualiza")),
                                  Qt::LeftButton);
            },
            kd::testing::kRoadWait);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bgravar")), Qt::LeftButton);
        // An item whose "Gravar" brought no price step fails here, even if the item itself was
        // saved.
        EXPECT_TRUE(priceStep.called());
    }

    // The note's header as the supplier's paper has it: the shop's company, the model through
    // its look-up (F6 in the box, the name typed, Enter), series, number, supplier, dates,
    // CFOP and both totals.
    void typeHeader(kd::purchasing::Tfrmcompra &w, const QString &empresa,
                    const QString &fornecedor, const QString &numero, const QString &total,
                    const QString &cfop = QStringLiteral("1102"))
    {
        const QDate hoje = QDate::currentDate();
        typeKeys(box(w, "CODEMPRESA"), empresa);
        // The model through its look-up: F6 in the box, the name typed, Enter.
        {
            // The inner block limits the runner to this one look-up, so it is gone before the
            // remaining boxes are typed.
            kd::ui::ModalRunner modelo;
            modelo.whenShown<kd::ui::SearchWindow>(
                [](kd::ui::SearchWindow &search) {
                    auto *loc = search.findChild<QLineEdit *>(QStringLiteral("loc"));
                    QTest::keyClicks(loc, QStringLiteral("NOTA FISCAL ELETRONICA"));
                    QTest::keyClick(loc, Qt::Key_Return);
                },
                kd::testing::kRoadWait);
            // typeKeys() is not used here because it would type text and then leave the box, while
            // F6 has to reach the box while it holds the focus.
            auto *model = box(w, "MODELO");
            model->setFocus(Qt::TabFocusReason);
            QTest::keyClick(model, Qt::Key_F6);
            EXPECT_TRUE(modelo.called());
        }
        // Only the name was typed in the look-up; the header must now hold the model's code, 55
        // for the electronic invoice (NF-e), and its ESPECIE.
        EXPECT_EQ(w.note().header.text(QStringLiteral("MODELO")), QStringLiteral("55"));
        EXPECT_EQ(w.note().header.text(QStringLiteral("ESPECIE")), QStringLiteral("NFE"));
        typeKeys(box(w, "SERIE"), QStringLiteral("1"));
        typeKeys(box(w, "NUMERO"), numero);
        typeKeys(box(w, "CODFORNECEDOR"), fornecedor);
        // Issue and entry dates differ by a day on purpose, so that a mix-up of the two shows when
        // DATA_EMISSAO is read back.
        typeKeys(box(w, "DATA_EMISSAO"), hoje.addDays(-1).toString(u"dd/MM/yyyy"));
        typeKeys(box(w, "DATA_LANCAMENTO"), hoje.toString(u"dd/MM/yyyy"));
        typeKeys(box(w, "CFOP"), cfop);
        // Both totals get the same figure, the sum of the items: 10 x 5,00 + 4 x 12,50 = 100,00 in
        // the first test and 2 x 850,00 = 1.700,00 in the second.
        typeKeys(box(w, "CONF_TOTALPRODUTOS"), total);
        typeKeys(box(w, "CONF_TOTALNOTA"), total);
        // The number is filled with zeros on the left to six places: "4711" becomes "004711".
        // Later queries must use this padded form. Callers test HasFatalFailure(), since this
        // check ends only typeHeader().
        ASSERT_EQ(w.note().header.text(QStringLiteral("NUMERO")), numero.rightJustified(6, u'0'))
            << shownTexts().join(u'|').toStdString();
    }

    // The payables: `count` instalments generated on the note's billing page.
    void generatePayables(kd::purchasing::Tfrmcompra &w, int count)
    {
        auto *pages = w.findChild<QTabWidget *>(QStringLiteral("pagecontrol"));
        ASSERT_NE(pages, nullptr);
        // The billing page is recognised by the box it holds and not by a fixed position, so
        // moving the tabs does not break the road. The value stays -1 when no page has the box.
        int billing = -1;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->findChild<QSpinBox *>(QStringLiteral("eparcelas")))
                billing = i;
        ASSERT_GE(billing, 0);
        // tabRect() is in the tab bar's own coordinates, so the click has to be sent to the bar
        // and not to the tab widget.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                          pages->tabBar()->tabRect(billing).center());
        ASSERT_EQ(pages->currentIndex(), billing);
        auto *parcelas = w.findChild<QSpinBox *>(QStringLiteral("eparcelas"));
        parcelas->setFocus(Qt::TabFocusReason);
        // Replaces the count already in the box; without it, typing 2 after a 1 could read as 12
        // or 21.
        parcelas->selectAll();
        QTest::keyClicks(parcelas, QString::number(count));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bgerar")), Qt::LeftButton);
        // One row per instalment must be in the grid before the note is saved.
        EXPECT_EQ(w.findChild<QTableWidget *>(QStringLiteral("gpagar"))->rowCount(), count)
            << shownTexts().join(u'|').toStdString();
    }

    double balance(const QString &code)
    {
        return value(QStringLiteral("select ESTOQUE_ATUAL from C000100 where CODPRODUTO = ?"),
                     {code})
            .toDouble();
    }
};

} // namespace

TEST_F(PurchaseRoad, ATypedNoteWithTheSeededModelRaisesTheStockAndWritesItsPayables)
{
    const QString empresa = saveCompany();
    ASSERT_FALSE(empresa.isEmpty());
    const QString fornecedor = saveSupplier(QStringLiteral("SP"));
    const QString arroz = saveProduct(QStringLiteral("ARROZ TIPO 1 5KG"), QStringLiteral("25"));
    const QString feijao = saveProduct(QStringLiteral("FEIJAO CARIOCA 1KG"), QStringLiteral("9"));
    ASSERT_FALSE(fornecedor.isEmpty());
    // With one code shared by both products, the separate stock checks at the end could not tell
    // rice from beans.
    ASSERT_NE(arroz, feijao);

    // The look-up windows are registered in m_forms, the same registry that services.forms points
    // to, so they are in place before F6 is pressed in the note.
    kd::lookups::registerForms(m_forms, *m_modulo);
    kd::purchasing::PurchaseServices services(*m_modulo);
    // Answers true to whatever it is asked, so that no step of the road is held up by an
    // authorisation.
    services.autentica = [](const QString &, int) { return true; };
    services.forms = &m_forms;
    kd::purchasing::items::installItemEditor(services);

    const QDate hoje = QDate::currentDate();
    kd::purchasing::Tfrmcompra_menu list(services);
    // The qualified call reaches Qt's own show(), which returns at once, and leaves the test free
    // to click in the list.
    list.QDialog::show();
    kd::ui::ModalRunner noteRunner;
    // Kept outside the note's lambda because itemRunner lives inside it and is gone by the time
    // the test checks this.
    bool itemFormShown = false;
    noteRunner.whenShown<kd::purchasing::Tfrmcompra>(
        [&](kd::purchasing::Tfrmcompra &w) {
            activate(w);
            typeHeader(w, empresa, fornecedor, QStringLiteral("4711"), QStringLiteral("100,00"));
            // A fatal check in typeHeader() does not stop this lambda, so the failure is tested
            // here, before items are typed under a wrong header.
            if (HasFatalFailure())
                return;

            // Two items in the item form, one after the other, then its Cancelar.
            {
                kd::ui::ModalRunner itemRunner;
                itemRunner.whenShown<kd::purchasing::items::Tfrmcompra_item>(
                    [&](kd::purchasing::items::Tfrmcompra_item &item) {
                        itemFormShown = true;
                        activate(item);
                        typeItem(item, arroz, QStringLiteral("10"), QStringLiteral("5,00"));
                        typeItem(item, feijao, QStringLiteral("4"), QStringLiteral("12,50"));
                        kd::testing::roadPicture(item, QStringLiteral("road-purchase-item"));
                        // Each item was already saved by its own "Gravar"; "Cancelar" only closes
                        // the form, and both items must still be in the note.
                        QTest::mouseClick(
                            item.findChild<QPushButton *>(QStringLiteral("bcancelar")),
                            Qt::LeftButton);
                    },
                    kd::testing::kRoadWait);
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bincluir")),
                                  Qt::LeftButton);
            }
            ASSERT_EQ(w.note().items.size(), 2) << shownTexts().join(u'|').toStdString();
            // The item form was the active window until now, and the billing page takes keys
            // again.
            activate(w);

            // The payables: two instalments generated on the billing page.
            generatePayables(w, 2);
            kd::testing::roadPicture(w, QStringLiteral("road-purchase-note"));

            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bgravar")),
                              Qt::LeftButton);
            EXPECT_TRUE(w.saved()) << shownTexts().join(u'|').toStdString();
            // The note may close itself once saved. If it is still showing it must be closed here,
            // or the click that opened it would not return.
            if (w.isVisible())
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bcancelar")),
                                  Qt::LeftButton);
        },
        kd::testing::kRoadWait);
    // The whole note is typed, saved and closed within this click; the lambdas may therefore hold
    // the test's local variables by reference.
    QTest::mouseClick(list.findChild<QPushButton *>(QStringLiteral("bincluir")), Qt::LeftButton);
    ASSERT_TRUE(noteRunner.called());
    ASSERT_TRUE(itemFormShown);

    // The note, its items, the stock entries and the payables.
    QSqlQuery note = kd::db::exec(m_modulo->Conexao,
                                  QStringLiteral("select CODIGO, MODELO, ESPECIE, SERIE, "
                                                 "CODFORNECEDOR, DATA_EMISSAO, TOTAL_NOTA "
                                                 "from C000087 where NUMERO = '004711'"));
    ASSERT_TRUE(note.next()) << shownTexts().join(u'|').toStdString();
    // CODIGO is the note's internal code, not the number on the paper; the items and the stock
    // entries are found by it.
    const QString codigo = note.value(0).toString();
    EXPECT_EQ(note.value(1).toString(), QStringLiteral("55"));
    EXPECT_EQ(note.value(2).toString(), QStringLiteral("NFE"));
    // Trimmed so that blanks stored around the series do not count as a difference.
    EXPECT_EQ(note.value(3).toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(note.value(4).toString(), fornecedor);
    EXPECT_EQ(note.value(5).toDate(), hoje.addDays(-1));
    EXPECT_DOUBLE_EQ(note.value(6).toDouble(), 100);
    // A second row would mean that the note had been saved twice.
    EXPECT_FALSE(note.next());

    QSqlQuery items = kd::db::exec(m_modulo->Conexao,
                                   QStringLiteral("select CODPRODUTO, QTDE, TOTAL from C000088 "
                                                  "where CODNOTA = ? order by ITEM"),
                                   {codigo});
    // Ordered by ITEM, the rows come in the order typed. Both totals are 50, from 10 x 5,00 and 4
    // x 12,50, so the product code and the quantity tell them apart.
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.value(0).toString(), arroz);
    EXPECT_DOUBLE_EQ(items.value(1).toDouble(), 10);
    EXPECT_DOUBLE_EQ(items.value(2).toDouble(), 50);
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.value(0).toString(), feijao);
    EXPECT_DOUBLE_EQ(items.value(1).toDouble(), 4);
    EXPECT_DOUBLE_EQ(items.value(2).toDouble(), 50);
    EXPECT_FALSE(items.next());

    EXPECT_DOUBLE_EQ(balance(arroz), 10);
    EXPECT_DOUBLE_EQ(balance(feijao), 4);
    // Matched on the beginning of CODNOTA, so entries whose value goes on after the note's code
    // count too. One entry is expected for each of the two items.
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000032 where MOVIMENTO = 1 and "
                                   "CODNOTA starting with ?"),
                    {codigo})
                  .toInt(),
              2);

    QSqlQuery payables = kd::db::exec(m_modulo->Conexao,
                                      QStringLiteral("select CODFORNECEDOR, VALOR, SITUACAO "
                                                     "from C000046 where NOTAFISCAL = '004711' "
                                                     "order by DATA_VENCIMENTO"));
    double total = 0;
    int count = 0;
    while (payables.next()) {
        ++count;
        EXPECT_EQ(payables.value(0).toString(), fornecedor);
        EXPECT_EQ(payables.value(2).toInt(), 1);
        total += payables.value(1).toDouble();
    }
    EXPECT_EQ(count, 2);
    // The instalments are added up as doubles, so the sum is compared within half a cent and not
    // for exact equality.
    EXPECT_NEAR(total, 100, 0.005);
    kd::testing::expectNoEnglishShown(m_script);
}

// A chainsaw dealer in Santarém buys two saws by serial number; "Consulta Serial" on the
// main window's ribbon finds one of them by its first characters, in stock, with the note.
TEST_F(PurchaseRoad, ASerialTypedInTheNoteIsFoundFromTheRibbon)
{
    // The configuration row is written before the first window opens, so that it is already in the
    // database when the registers start.
    upsert(QStringLiteral("c000001"),
           {{QStringLiteral("CODIGO"), QStringLiteral("000001")},
            {QStringLiteral("CADASTRO_PRODUTO"), QStringLiteral("NORMAL")}});
    const QString empresa = saveCompany();
    const QString fornecedor = saveSupplier(QStringLiteral("PA"));
    const QString serra = saveProduct(QStringLiteral("MOTOSSERRA MS 170"), QStringLiteral("1299"),
                                      true);
    // Confirms that the tick reached the database; the serial button in the item form is expected
    // on the strength of it.
    ASSERT_EQ(
        value(QStringLiteral("select USA_SERIAL from c000025 where CODIGO = ?"), {serra}).toInt(),
        1);

    kd::lookups::registerForms(m_forms, *m_modulo);
    kd::purchasing::PurchaseServices services(*m_modulo);
    services.autentica = [](const QString &, int) { return true; };
    services.forms = &m_forms;
    kd::purchasing::items::installItemEditor(services);
    kd::purchasing::Tfrmcompra_menu list(services);
    list.QDialog::show();
    kd::ui::ModalRunner noteRunner;
    noteRunner.whenShown<kd::purchasing::Tfrmcompra>(
        [&](kd::purchasing::Tfrmcompra &w) {
            activate(w);
            // The dot groups thousands and the comma marks decimals, so this is 1700. CFOP 2102
            // goes with the supplier in PA.
            typeHeader(w, empresa, fornecedor, QStringLiteral("9120"), QStringLiteral("1.700,00"),
                       QStringLiteral("2102"));
            if (HasFatalFailure())
                return;
            {
                kd::ui::ModalRunner itemRunner;
                itemRunner.whenShown<kd::purchasing::items::Tfrmcompra_item>(
                    [&](kd::purchasing::items::Tfrmcompra_item &item) {
                        activate(item);
                        typeItem(
                            item, serra, QStringLiteral("2"), QStringLiteral("850,00"),
                            {QStringLiteral("STH1700PA0091"), QStringLiteral("STH1700PA0092")});
                        QTest::mouseClick(
                            item.findChild<QPushButton *>(QStringLiteral("bcancelar")),
                            Qt::LeftButton);
                    },
                    kd::testing::kRoadWait);
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bincluir")),
                                  Qt::LeftButton);
                EXPECT_TRUE(itemRunner.called());
            }
            activate(w);
            generatePayables(w, 1);
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bgravar")),
                              Qt::LeftButton);
            EXPECT_TRUE(w.saved()) << shownTexts().join(u'|').toStdString();
            if (w.isVisible())
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bcancelar")),
                                  Qt::LeftButton);
        },
        kd::testing::kRoadWait);
    QTest::mouseClick(list.findChild<QPushButton *>(QStringLiteral("bincluir")), Qt::LeftButton);
    ASSERT_TRUE(noteRunner.called());
    list.close();
    // Both numbers must be stored under the saw's code before the search is tried. The order by
    // makes the joined text predictable.
    ASSERT_EQ(committedJoined(QStringLiteral("select SERIAL from c000022 where CODPRODUTO = ? "
                                             "order by SERIAL"),
                              QStringLiteral(","), {serra}),
              QStringLiteral("STH1700PA0091,STH1700PA0092"));

    // The main window after the log-in of a clerk holding the consultation's right.
    m_forms.add(QStringLiteral("TfrmProduto_consultaserial"), [this](QWidget *owner) -> QDialog * {
        auto *window = new kd::catalogue::TfrmProduto_consultaserial(*m_modulo, owner);
        // The window deletes itself when closed, so nothing may touch it after the consultation
        // ends.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    kd::frame::test::FakeAccess access;
    kd::frame::TfrmPrincipal::Options options;
    // The program folder and the registry file both lie in the test's own folder, and startProgram
    // does nothing, so the main window launches no other program.
    options.programFolder = m_folder.path() + QLatin1Char('/');
    options.registryFile = m_folder.path() + QStringLiteral("/registry.ini");
    options.startProgram = [](const QString &) {};
    kd::frame::TfrmPrincipal main(m_forms, &access, options);
    main.setDataModule(m_modulo.get());
    // Queued before FormShow(), which runs the log-in. Action28 is the one right this user is
    // given, and the button btn_Action28 is expected to be enabled by it.
    access.nextLogins << kd::frame::test::FakeUser{QStringLiteral("BALCAO"),
                                                   {QStringLiteral("Action28")}};
    // The workstation's first start asks its terminal number.
    m_script.answerText(QStringLiteral("001"));
    ASSERT_TRUE(main.FormShow());
    main.show();
    activate(main);
    QToolButton *consulta = main.commands().button(QStringLiteral("btn_Action28"));
    ASSERT_NE(consulta, nullptr);
    ASSERT_TRUE(consulta->isEnabled());
    // Its tab first, then the button.
    QTabWidget *tabs = main.findChild<kd::ui::Ribbon *>()->tabWidget();
    // A button on a page that is not in front is not visible and cannot be clicked by a user, so
    // the page that contains it is looked up and its tab clicked first.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(consulta))
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(i).center());
    }
    ASSERT_TRUE(consulta->isVisible());
    // Declared outside the lambda to keep the texts after the window is gone.
    QString produto, situacao, nota;
    kd::ui::ModalRunner consultation;
    consultation.whenShown<kd::catalogue::TfrmProduto_consultaserial>(
        [&](kd::catalogue::TfrmProduto_consultaserial &w) {
            activate(w);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("PRODUTO | Consulta Serial"));
            auto *serial = w.findChild<QLineEdit *>(QStringLiteral("eserial"));
            ASSERT_NE(serial, nullptr);
            QTest::keyClicks(serial, QStringLiteral("STH1700PA0092"));
            QTest::keyClick(serial, Qt::Key_Return);
            kd::testing::roadPicture(w, QStringLiteral("road-serial-consultation"));
            // The labels are read before Escape, which closes the window and with it destroys
            // them.
            produto = w.findChild<QLabel *>(QStringLiteral("lproduto"))->text();
            situacao = w.findChild<QLabel *>(QStringLiteral("lsituacao"))->text();
            nota = w.findChild<QLabel *>(QStringLiteral("lnota"))->text();
            QTest::keyClick(serial, Qt::Key_Escape);
        },
        kd::testing::kRoadWait);
    QTest::mouseClick(consulta, Qt::LeftButton);
    ASSERT_TRUE(consultation.called());
    // The label may hold more than the name, so only the name within it is required.
    EXPECT_TRUE(produto.contains(QStringLiteral("MOTOSSERRA MS 170"))) << produto.toStdString();
    EXPECT_EQ(situacao, QStringLiteral("EM ESTOQUE"));
    // The note's number appears in its padded form: "9120" as typed, "009120" as stored.
    EXPECT_EQ(nota, QStringLiteral("009120"));
    kd::testing::expectNoEnglishShown(m_script);
}
