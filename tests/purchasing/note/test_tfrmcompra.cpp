// The note window and its list offscreen: "Gravar" on a stored note, a transport document,
// the typed and computed totals with their questions, the payables page, leaving, and the
// list's month, number filter, rights and deletion.
#include "purchasetest.h"

#include "platform/db/dataset.h"
#include "platform/ui/lookupwindow.h"
#include "purchasing/note/notesave.h"
#include "purchasing/note/notetotals.h"
#include "purchasing/note/tfrmcompra.h"
#include "purchasing/note/tfrmcompra_menu.h"
#include "support/failure.h"
#include "support/typedamounts.h"
#include "support/windowdriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using dialogs::Button;
using purchasing::PurchaseItem;
using purchasing::PurchaseNote;
using purchasing::Tfrmcompra;
using purchasing::Tfrmcompra_menu;

// The day the windows take as today. It fixes the month the list opens on, 1 to 31 March, and the
// date filled into an empty date box.
const QDate kToday(2026, 3, 15);

// Drives the note window through its list without running a modal loop: the list hands the window
// to a runner, which types, clicks and checks. Questions are answered from m_script in the order
// queued, so an answer must be queued before the click that asks.
class NoteWindowTest : public PurchaseTest
{
protected:
    // The services the windows run on, with the log in, the forms, the date and the item form
    // replaced by the test's own. The functions capture the fixture, so they must not be used
    // after it is gone.
    purchasing::PurchaseServices services()
    {
        purchasing::PurchaseServices s(*m_modulo);
        s.autentica = [this](const QString &funcao, int nivel) {
            return m_services->authorise(funcao, nivel);
        };
        s.forms = &m_forms;
        s.today = [] { return kToday; };
        // Takes the place of the item form: it copies m_typedItem into the item and reports it as
        // accepted. The counter shows whether the window got as far as opening the form.
        s.itemEditor = [this](QDialog *, PurchaseNote &, PurchaseItem &item, bool) {
            ++m_itemForms;
            for (auto it = m_typedItem.constBegin(); it != m_typedItem.constEnd(); ++it)
                item.set(it.key(), it.value());
            return true;
        };
        return s;
    }

    // Note 000050, number 001234 of supplier 000012, model 55, issued 02/03 and entered 03/03,
    // typed totals 78,00, with two items not yet posted: 2 boxes of 12 pens for 48,00 and 3
    // notebooks for 30,00.
    void storedNote(const QString &code = QStringLiteral("000050"))
    {
        Row(QStringLiteral("C000087"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("NUMERO"), QStringLiteral("001234"))
            .set(QStringLiteral("CODEMPRESA"), QStringLiteral("000001"))
            .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"))
            .set(QStringLiteral("MODELO"), QStringLiteral("55"))
            .set(QStringLiteral("ESPECIE"), QStringLiteral("NF"))
            .set(QStringLiteral("SERIE"), QStringLiteral("1"))
            .set(QStringLiteral("CFOP"), QStringLiteral("2102"))
            .set(QStringLiteral("TIPO"), QStringLiteral("COMPRA P/ REVENDA"))
            .set(QStringLiteral("SITUACAO"), 2)
            .set(QStringLiteral("DATA_EMISSAO"), QDate(2026, 3, 2).startOfDay())
            .set(QStringLiteral("DATA_LANCAMENTO"), QDate(2026, 3, 3).startOfDay())
            .set(QStringLiteral("CONF_TOTALPRODUTOS"), 78.0)
            .set(QStringLiteral("CONF_TOTALNOTA"), 78.0)
            .insert(db());
        storedItem(code, QStringLiteral("000101"), QStringLiteral("001"), QStringLiteral("000030"),
                   2, 48, 12, QStringLiteral("UN"));
        storedItem(code, QStringLiteral("000102"), QStringLiteral("002"), QStringLiteral("000031"),
                   3, 30, 1, QString());
        // Moves the counter past the codes written by hand here, 000101 and on, so a code drawn
        // during the test cannot meet one of them.
        setCounter(QStringLiteral("000032"), QStringLiteral("C000032"), 200);
    }
    // Writes the item with CODLANCAMENTO equal to its own code but writes no entry. The entry
    // comes into being, under that code, when the note is saved.
    void storedItem(const QString &note, const QString &code, const QString &item,
                    const QString &product, double qtde, double total, double fracao,
                    const QString &unFracao)
    {
        Row(QStringLiteral("C000088"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("CODLANCAMENTO"), code)
            .set(QStringLiteral("CODNOTA"), note)
            .set(QStringLiteral("ITEM"), item)
            .set(QStringLiteral("CODPRODUTO"), product)
            .set(QStringLiteral("QTDE"), qtde)
            .set(QStringLiteral("FRACAO"), fracao)
            .set(QStringLiteral("UN_COMPRA"), QStringLiteral("CX"))
            .set(QStringLiteral("UN_FRACAO"), unFracao)
            .set(QStringLiteral("TOTAL"), total)
            .set(QStringLiteral("SUBTOTAL"), total)
            .set(QStringLiteral("CST"), QStringLiteral("090"))
            .set(QStringLiteral("CFOP"), QStringLiteral("2102"))
            .insert(db());
    }

    // F3 on the list's row of the note; the window is driven by `act`.
    // Whether the window was shown.
    bool changeNote(const QString &code, const std::function<void(Tfrmcompra &)> &act)
    {
        // A new list is made for each call, so it shows what the database holds at that moment,
        // including rows changed by SQL between two calls.
        Tfrmcompra_menu list(services());
        bool opened = false;
        list.setNoteRunner([&](Tfrmcompra &w) {
            opened = true;
            act(w);
        });
        for (int r = 0; r < list.rows().size(); ++r)
            if (list.rows().at(r).codigo == code)
                list.selectRow(r);
        list.balterarClick();
        // False when the runner was never called. The checks inside `act` did not run in that
        // case, so callers test the result.
        return opened;
    }

    // The label is used without a check, so the name must be that of a label in the window.
    QString text(Tfrmcompra &w, const char *name)
    {
        return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }

    // Columns the replaced item form fills in. Left empty, an accepted item keeps the values the
    // window gave it.
    QVariantMap m_typedItem;
    int m_itemForms = 0;
};

TEST_F(NoteWindowTest, SavingAStoredNotePostsItsItemsAndASecondSaveKeepsThemInPlace)
{
    storedNote();
    EXPECT_TRUE(changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        // The total comes from the items as soon as the window opens: 48,00 + 30,00.
        EXPECT_EQ(text(w, "edprodutos"), "78,00");
        EXPECT_TRUE(w.bgravarClick());
    }));
    QSqlQuery q = db::exec(db(), QStringLiteral("select CODIGO, CODNOTA, MOVIMENTO, QTDE, "
                                                "UNITARIO, UNIDADE, CST from C000032 order by "
                                                "CODIGO"));
    ASSERT_TRUE(q.next());
    // The entries take the codes the items already carried, not new ones from the counter at 200.
    EXPECT_EQ(q.value(0).toString(), "000101");
    EXPECT_EQ(q.value(1).toString(), "000050NE");
    EXPECT_EQ(q.value(2).toInt(), 1);
    // 2 boxes of 12 pens, at 48,00 / 24 = 2,00 each.
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 24);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 2.0);
    EXPECT_EQ(q.value(5).toString(), "UN");
    EXPECT_EQ(q.value(6).toString(), "090");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "000102");
    EXPECT_FALSE(q.next());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000030")), 34);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select CONF_TOTALPRODUTOS from C000087")).toDouble(),
                     78);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTAL_NOTA from C000087")).toDouble(), 78);

    // The notebooks deleted and the note saved again (typed products now 48,00).
    sql(QStringLiteral("update C000087 set CONF_TOTALPRODUTOS = 48, CONF_TOTALNOTA = 48"));
    EXPECT_TRUE(changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        w.selectItem(1);
        m_script.answer(Button::Yes);
        w.bexcluirClick();
        EXPECT_EQ(text(w, "edprodutos"), "48,00");
        EXPECT_TRUE(w.bgravarClick());
    }));
    // The entry of the deleted item goes with it, while 000101 keeps its code.
    EXPECT_EQ(joined(db(), QStringLiteral("select CODIGO from C000032 order by CODIGO")),
              "000101");
    // 34 again and not 58: saving a second time replaces the pens' entry instead of adding another
    // 24.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000030")), 34);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000031")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000088")), 1);
}

TEST_F(NoteWindowTest, ANewTransportDocumentStoresItsTypedTotalAsOtherIcms)
{
    Tfrmcompra_menu list(services());
    list.setNoteRunner([&](Tfrmcompra &w) {
        WindowDriver d(w, &m_script);
        // The fields are typed and left in this order, as a user would go through them. Several
        // values are completed on the way: 555 becomes 000555, series 1-A becomes 1, and model 8
        // brings the type and the ESPECIE "CTRC".
        const std::pair<const char *, const char *> typed[] = {{"MODELO", "8"},
                                                               {"SERIE", "1-A"},
                                                               {"NUMERO", "555"},
                                                               {"CODFORNECEDOR", "12"},
                                                               {"DATA_EMISSAO", "10/03/2026"},
                                                               {"CFOP", "2102"},
                                                               {"CONF_TOTALNOTA", "350,00"}};
        for (const auto &[name, text] : typed) {
            d.type(QString::fromLatin1(name), QString::fromLatin1(text));
            // Leaving a field is what runs its rule; typing alone sets only the text of the box.
            EXPECT_TRUE(w.fieldLeft(QString::fromLatin1(name))) << name;
        }
        EXPECT_EQ(w.note().header.text(QStringLiteral("TIPO")), "CONHEC. TRANSPORTE");
        EXPECT_TRUE(w.bgravarClick());
    });
    list.bincluirClick();

    QSqlQuery q = db::exec(db(), QStringLiteral("select TIPO, TOTAL_NOTA, ICMS_OUTRAS, BASE_ICMS,"
                                                " VALOR_ICMS, ICMS_ISENTO, SERIE, NUMERO, "
                                                "ESPECIE, CODEMPRESA from C000087"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "CONHEC. TRANSPORTE");
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 350);
    // A transport document has no items to sum, so the typed 350,00 becomes the note's total and
    // goes whole into ICMS_OUTRAS.
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 350);
    // Base, value and exempt amount are added up to show that nothing of the 350,00 went there.
    EXPECT_DOUBLE_EQ(q.value(3).toDouble() + q.value(4).toDouble() + q.value(5).toDouble(), 0);
    EXPECT_EQ(q.value(6).toString(), "1");
    EXPECT_EQ(q.value(7).toString(), "000555");
    EXPECT_EQ(q.value(8).toString(), "CTRC");
    // The company was never typed: a new note starts with it filled in.
    EXPECT_EQ(q.value(9).toString(), "000001");
    // The list reads its rows again after the window closes, so the new note is already there.
    EXPECT_EQ(list.rows().size(), 1);
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

TEST_F(NoteWindowTest, PayablesAreGeneratedOnTheDocumentAndStoredOnlyByGravar)
{
    storedNote();
    EXPECT_TRUE(changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        WindowDriver d(w, &m_script);
        // The account is typed as 5. Leaving the box looks it up, shows its name beside it and
        // completes the code to the 000005 stored later.
        d.type(QStringLiteral("OBS5"), QStringLiteral("5"));
        EXPECT_TRUE(w.fieldLeft(QStringLiteral("OBS5")));
        EXPECT_EQ(text(w, "lconta"), "FORNECEDORES");
        w.findChild<QSpinBox *>(QStringLiteral("eparcelas"))->setValue(3);
        w.bgerarClick();
        auto *grid = w.findChild<QTableWidget *>(QStringLiteral("gpagar"));
        ASSERT_EQ(grid->rowCount(), 3);
        // The document is the note's number and the position, and 78,00 in three gives 26,00 each.
        EXPECT_EQ(grid->item(2, 1)->text(), "001234/3");
        EXPECT_EQ(grid->item(2, 4)->text(), "26,00");
        // Generation changes the document in memory alone, so the table is still empty at this
        // point.
        EXPECT_EQ(count(QStringLiteral("select count(*) from C000046")), 0);

        // Leaving asks first; No keeps the window and its work.
        m_script.answer(Button::No);
        w.bcancelarClick();
        EXPECT_EQ(m_script.calls().last().text,
                  "Existem alterações nesta nota que não foram gravadas. Deseja sair sem "
                  "gravar?");
        // A result of 0 means the dialog was not closed by the click, so the three payables are
        // still there for "Gravar".
        EXPECT_EQ(w.result(), 0);
        EXPECT_TRUE(w.bgravarClick());
    }));
    EXPECT_EQ(joined(db(),
                     QStringLiteral("select DOCUMENTO || ':' || cast(VALOR as decimal(15, 2)) || "
                                    "':' || CODCONTA from C000046 order by DATA_VENCIMENTO"),
                     QStringLiteral(" ")),
              "001234/1:26.00:000005 001234/2:26.00:000005 001234/3:26.00:000005");
    // The number of payables is kept on the note as three digits.
    EXPECT_EQ(value(QStringLiteral("select OBS8 from C000087")).toString(), "003");

    // A changed note with payables offers no new generation until its last one goes.
    EXPECT_TRUE(changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        auto *panel = w.findChild<QWidget *>(QStringLiteral("pfatura"));
        // While payables exist the panel is disabled, so a second set cannot be generated over
        // them.
        EXPECT_FALSE(panel->isEnabled());
        for (int i = 0; i < 3; ++i) {
            // Row 0 in each pass, because a deletion moves the following payables up. Three passes
            // empty the list, which enables the panel again.
            w.selectPayable(0);
            m_script.answer(Button::Yes);
            w.AdvGlowButton2Click();
        }
        EXPECT_TRUE(panel->isEnabled());
        m_script.answer(Button::Yes);
        w.bcancelarClick();
    }));
    // The three deletions were made in the window and left without "Gravar", so the stored
    // payables are untouched.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000046")), 3);
}

TEST_F(NoteWindowTest, AnIncludedItemTakesTheNextNumberAndNeedsANoteTotalAndNumber)
{
    storedNote();
    storedItem(QStringLiteral("000050"), QStringLiteral("000103"), QStringLiteral("003"),
               QStringLiteral("000031"), 1, 10, 1, QString());
    sql(QStringLiteral("update C000087 set CONF_TOTALPRODUTOS = 98, CONF_TOTALNOTA = 98"));
    // What the replaced item form will enter: 2 notebooks for 20,00. On top of the stored 48 + 30
    // + 10, the products come to 108,00.
    m_typedItem = {{QStringLiteral("CODPRODUTO"), QStringLiteral("000031")},
                   {QStringLiteral("QTDE"), 2.0},
                   {QStringLiteral("TOTAL"), 20.0},
                   {QStringLiteral("SUBTOTAL"), 20.0}};
    EXPECT_TRUE(changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        WindowDriver d(w, &m_script);
        w.bincluirClick();
        ASSERT_EQ(w.note().items.size(), 4);
        const PurchaseItem &added = w.note().items.last();
        // One past the highest stored item, 003.
        EXPECT_EQ(added.text(QStringLiteral("ITEM")), "004");
        // A new item gets one code that also serves for its entry, as the stored items have.
        EXPECT_EQ(added.codigo(), added.codlancamento());
        EXPECT_EQ(added.text(QStringLiteral("NOTAFISCAL")), "001234");
        EXPECT_EQ(added.text(QStringLiteral("IPI_TIPO")), "0.Não Tem IPI");
        EXPECT_EQ(text(w, "edprodutos"), "108,00");
        EXPECT_EQ(text(w, "rtproduto"), "108,00");

        d.type(QStringLiteral("CONF_TOTALNOTA"), QStringLiteral("0"));
        m_script.answer(Button::Ok);
        w.bincluirClick();
        EXPECT_EQ(m_script.calls().last().text, "Favor informar o Valor da Nota Fiscal!");
        // The total is put right before the number is spoiled, so that the second refusal can come
        // only from the number.
        d.type(QStringLiteral("CONF_TOTALNOTA"), QStringLiteral("98,00"));
        d.type(QStringLiteral("NUMERO"), QStringLiteral("000000"));
        m_script.answer(Button::Ok);
        w.bincluirClick();
        EXPECT_EQ(m_script.calls().last().text,
                  "Favor informar um número válido para Nota Fiscal!");
        // The form opened for the first click alone: both refusals come before an item is made or
        // the form is shown.
        EXPECT_EQ(m_itemForms, 1);
        m_script.answer(Button::Yes);
        w.bcancelarClick();
    }));
    // The fourth item lived in the window only, and leaving without saving drops it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000088")), 3);
}

TEST_F(NoteWindowTest, DeletingAnItemWithABoxThatHoldsNoNumberRefusesAndKeepsTheItem)
{
    storedNote();
    EXPECT_TRUE(changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        WindowDriver d(w, &m_script);
        // The grid names each item's product, stored or not.
        const auto *grid = w.findChild<QTableWidget *>(QStringLiteral("gitens"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("CANETA AZUL"));
        EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("CADERNO"));

        // Deleting an item makes the window read its boxes, and this one holds no number. The
        // click must answer with a message instead of letting an exception out of the handler.
        d.type(QStringLiteral("CONF_DESCONTO"), QStringLiteral("abc"));
        w.selectItem(0);
        m_script.answer(Button::Ok);
        EXPECT_NO_THROW(w.bexcluirClick());
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
        // The refusal comes before the item is taken out, so the document still has both.
        EXPECT_EQ(w.note().items.size(), 2);
        d.type(QStringLiteral("CONF_DESCONTO"), QStringLiteral("0"));
        // With a readable discount the deletion gets as far as its confirmation. The later Yes is
        // for leaving with unsaved changes.
        m_script.answer(Button::Yes);
        w.bexcluirClick();
        EXPECT_EQ(w.note().items.size(), 1);
        m_script.answer(Button::Yes);
        w.bcancelarClick();
    }));
}

TEST_F(NoteWindowTest, TheHeaderFieldsKeepTheirRules)
{
    sql(QStringLiteral("insert into C000010 (CODIGO, NOME, PLACA, CIDADE, UF) values ('000001', "
                       "'TRANSPORTES RAPIDO', 'ABC1D23', 'CAMPINAS', 'SP')"));
    Tfrmcompra_menu list(services());
    list.setNoteRunner([&](Tfrmcompra &w) {
        WindowDriver d(w, &m_script);
        // The window must fit a screen of 1366 by 768.
        EXPECT_LE(w.width(), 1366);
        EXPECT_LE(w.height(), 768);
        EXPECT_EQ(w.findChild<QPushButton *>(QStringLiteral("bcancelar"))->text(), "Cancelar");
        d.type(QStringLiteral("CODFORNECEDOR"), QStringLiteral("12"));
        EXPECT_TRUE(w.fieldLeft(QStringLiteral("CODFORNECEDOR")));
        EXPECT_EQ(w.note().fornecedor(), "000012");
        // Edit1 shows the supplier's state and Edit2 the company's. They differ, so a CFOP
        // starting with 2 is the one that fits.
        EXPECT_EQ(text(w, "Edit1"), "MG");
        EXPECT_EQ(text(w, "Edit2"), "SP");

        // 1102 is an entry CFOP but for a supplier of the same state, and here MG sells to SP.
        // 5102 fails earlier, since it is not for entries at all.
        const struct
        {
            const char *field, *typed, *message;
        } refusals[] = {
            {"SERIE", "00", "Série Inválida, Verifique..."},
            {"NUMERO", "0", "Favor informar um número válido!"},
            {"CFOP", "1102", "CFOP Invalido para essa Operação com Empresa de Dentro do Estado!"},
            {"CFOP", "5102", "CFOP não cadastrado ou não é de entrada!"},
            {"CODFORNECEDOR", "99", "Fornecedor não cadastrado!"},
        };
        for (const auto &r : refusals) {
            SCOPED_TRACE(r.field + std::string(" ") + r.typed);
            d.type(QString::fromLatin1(r.field), QString::fromLatin1(r.typed));
            m_script.answer(Button::Ok);
            // A false result tells the window to keep the cursor in the field.
            EXPECT_FALSE(w.fieldLeft(QString::fromLatin1(r.field)));
            EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(r.message));
        }
        // An impossible date is refused by its caption, not blanked.
        d.type(QStringLiteral("DATA_EMISSAO"), QStringLiteral("31/02/2026"));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(w.fieldLeft(QStringLiteral("DATA_EMISSAO")));
        EXPECT_TRUE(lastMessageNames(m_script, QString::fromUtf8("Emissão:")));
        d.type(QStringLiteral("DATA_EMISSAO"), QStringLiteral("28/02/2026"));
        EXPECT_TRUE(w.fieldLeft(QStringLiteral("DATA_EMISSAO")));
        // Withheld ICMS 30 over typed ICMS 150: 20 %, and the total takes the 30.
        d.type(QStringLiteral("CONF_TOTALPRODUTOS"), QStringLiteral("1.000,00"));
        EXPECT_TRUE(w.fieldLeft(QStringLiteral("CONF_TOTALPRODUTOS")));
        // The ST of 50 is typed as well, to show that it stays out while there is withheld ICMS:
        // 1.030,00 and not 1.080,00.
        d.type(QStringLiteral("CONF_VALORSUB"), QStringLiteral("50"));
        d.type(QStringLiteral("CONF_VALORICMS"), QStringLiteral("150"));
        d.type(QStringLiteral("CONF_ICMSRETIDO"), QStringLiteral("30"));
        EXPECT_TRUE(w.fieldLeft(QStringLiteral("CONF_ICMSRETIDO")));
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("CONF_ICMSREDITO_PERC"))->text(), "20,00");
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("CONF_TOTALNOTA"))->text(), "1.030,00");
        // A total typed plainly is shown as the others once left.
        d.type(QStringLiteral("CONF_TOTALNOTA"), QStringLiteral("1030"));
        EXPECT_TRUE(w.fieldLeft(QStringLiteral("CONF_TOTALNOTA")));
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("CONF_TOTALNOTA"))->text(), "1.030,00");
        // Freight 100 without base at 12 %: base 100, ICMS 12,00.
        d.type(QStringLiteral("ITEM_FRETE_VALOR"), QStringLiteral("100"));
        d.type(QStringLiteral("ITEM_FRETE_ALIQUOTA"), QStringLiteral("12"));
        EXPECT_TRUE(w.fieldLeft(QStringLiteral("ITEM_FRETE_ALIQUOTA")));
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("ITEM_FRETE_BASE"))->text(), "100,00");
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("ITEM_FRETE_ICMS"))->text(), "12,00");
        EXPECT_EQ(text(w, "edespecial"), "12,00");
        // A registered carrier's name brings its plate and address.
        d.type(QStringLiteral("TRANSP_NOME"), QStringLiteral("transportes rapido"));
        EXPECT_TRUE(w.fieldLeft(QStringLiteral("TRANSP_NOME")));
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("TRANSP_PLACA"))->text(), "ABC1D23");
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("TRANSP_CIDADE"))->text(), "CAMPINAS");
        w.bcancelarClick();
    });
    list.bincluirClick();
    // Everything was typed into a new note that was then cancelled, so no header may have been
    // stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000087")), 0);
}

// Adds notes made of a header row alone, which is all the list needs for its columns, filters and
// totals.
class NoteListTest : public NoteWindowTest
{
protected:
    // The entry date decides whether the range of the list includes the note, and the situation
    // whether it may be changed.
    void note(const char *code, const char *numero, const char *supplier, const QDate &entered,
              int situacao, double total)
    {
        Row(QStringLiteral("C000087"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("NUMERO"), QString::fromLatin1(numero))
            .set(QStringLiteral("CODFORNECEDOR"), QString::fromLatin1(supplier))
            .set(QStringLiteral("CODEMPRESA"), QStringLiteral("000001"))
            .set(QStringLiteral("MODELO"), QStringLiteral("55"))
            .set(QStringLiteral("DATA_LANCAMENTO"), entered.startOfDay())
            .set(QStringLiteral("SITUACAO"), situacao)
            .set(QStringLiteral("TOTAL_NOTA"), total)
            .insert(db());
    }
    // The codes in the order shown, so a comparison checks the sorting as well as the filter.
    static QStringList codes(const Tfrmcompra_menu &list)
    {
        QStringList out;
        for (const purchasing::NoteListRow &r : list.rows())
            out << r.codigo;
        return out;
    }
};

TEST_F(NoteListTest, TheSupplierButtonLooksUpTheNamesBeginningWithTheBox)
{
    // A second supplier whose name begins with ATACADO, so the look-up has two names to offer.
    supplier(QStringLiteral("000014"), QStringLiteral("ATACADO DO NORTE"), "PA");
    ui::SearchSpec spec;
    spec.table = QStringLiteral("c000009");
    spec.items = {{QStringLiteral("NOME"), QStringLiteral("NOME")}};
    spec.locSql = ui::LocSqlUse::Filter;
    spec.returns = {{QStringLiteral("codigo")}, {QStringLiteral("nome")}};
    spec.columns = {{QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO")},
                    {QStringLiteral("NOME"), 40, QStringLiteral("NOME")}};
    // The channel points at the module's own variables: the window reads its filter from loc_sql
    // and puts the chosen code and name into the first two returns, where the list picks them up.
    ui::LookupChannel channel{&m_modulo->loc_sql,
                              {&m_modulo->loc_retorno1, &m_modulo->loc_retorno2,
                               &m_modulo->loc_retorno3, &m_modulo->loc_retorno4,
                               &m_modulo->loc_retorno5, &m_modulo->loc_retorno6,
                               &m_modulo->loc_retorno7, &m_modulo->loc_retorno8,
                               &m_modulo->loc_retorno9, &m_modulo->loc_retorno10}};
    m_forms.add(QStringLiteral("Tfrmxloc_fornecedor"), [&](QWidget *owner) {
        return new ui::SearchWindow(m_modulo->Conexao, channel, spec, owner);
    });
    QStringList offered;
    purchasing::PurchaseServices s = services();
    // Takes the place of running the dialog: it prepares the search, notes the names offered and
    // chooses the first. The query has rows to walk through only after prepare().
    s.runDialog = [&](QDialog &d) {
        auto &search = dynamic_cast<ui::SearchWindow &>(d);
        search.prepare();
        offered.clear();
        for (search.query().first(); !search.query().eof(); search.query().next())
            offered << search.query().field(QStringLiteral("NOME")).asString();
        // The loop left the query past its last row, so it goes back to the first before choosing.
        search.query().first();
        search.chooseCurrent();
        return int(QDialog::Accepted);
    };
    Tfrmcompra_menu list(s);
    WindowDriver d(list, &m_script);
    auto *box = d.child<QLineEdit>(QStringLiteral("efornecedor"));
    box->setText(QStringLiteral("atacado"));
    d.child<QToolButton>(QStringLiteral("bfornecedor"))->click();
    // The box holds "atacado" in small letters and both names are found, in alphabetical order.
    EXPECT_EQ(offered, (QStringList{"ATACADO DO NORTE", "ATACADO PAULISTA"}));
    EXPECT_EQ(box->text(), QStringLiteral("000014 ATACADO DO NORTE"));

    // "Localizar / Filtro" (F6) takes the cursor to the box.
    QAction *locate = nullptr;
    for (QAction *a : list.actions())
        if (a->text() == QStringLiteral("Localizar / Filtro"))
            locate = a;
    ASSERT_NE(locate, nullptr);
    EXPECT_EQ(locate->shortcut(), QKeySequence(Qt::Key_F6));
    bool importMenu = false;
    for (QAction *a : list.actions())
        importMenu = importMenu || a->text() == QStringLiteral("Importa Nota Fiscal Eletrônica");
    EXPECT_TRUE(importMenu);
}

TEST_F(NoteListTest, TheBorderlessListIsMovedByDraggingItsTitlePanel)
{
    Tfrmcompra_menu list(services());
    EXPECT_TRUE(list.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_LE(list.width(), 1366);
    EXPECT_LE(list.height(), 768);
    static_cast<QWidget &>(list).show();
    // A known starting place, from which the drag is measured.
    list.move(100, 80);
    auto *panel = list.findChild<QLabel *>(QStringLiteral("ptitulo"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("NOTAS FISCAIS DE ENTRADA | Relação"));
    // Sends a mouse event straight to the title panel, with the global position worked out from
    // the panel's present place.
    const auto mouse = [&](QEvent::Type type, QPoint local, Qt::MouseButton button,
                           Qt::MouseButtons held) {
        QMouseEvent e(type, local, panel->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(panel, &e);
    };
    const QPoint start(20, 5);
    // Taken before the drag, because the panel moves with the window and the same local point
    // would then give another global one.
    const QPoint startGlobal = panel->mapToGlobal(start);
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Built by hand so that the global position is 40 to the right and 30 down from the press: 100
    // + 40 and 80 + 30 give the 140, 110 expected.
    QMouseEvent moved(QEvent::MouseMove, start, startGlobal + QPoint(40, 30), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &moved);
    mouse(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(list.pos(), QPoint(140, 110));
    // A move without the button held leaves it where it is.
    QMouseEvent hover(QEvent::MouseMove, start, startGlobal + QPoint(200, 200), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &hover);
    EXPECT_EQ(list.pos(), QPoint(140, 110));
}

TEST_F(NoteListTest, TheMonthIsListedAndANumberFindsItEverywhereOnce)
{
    // The first and last day of March both belong to the range, and 1 April is just outside it.
    // Number 000123 exists for two suppliers, once in March and once in January.
    note("000001", "000123", "000012", QDate(2026, 3, 1), 2, 100);
    note("000002", "000123", "000013", QDate(2026, 1, 10), 2, 50);
    note("000003", "000777", "000012", QDate(2026, 3, 31), 1, 25.5);
    note("000004", "000778", "000013", QDate(2026, 4, 1), 2, 10);
    Tfrmcompra_menu list(services());
    WindowDriver d(list, &m_script);
    EXPECT_EQ(d.child<QDateEdit>(QStringLiteral("DateEdit1"))->date(), QDate(2026, 3, 1));
    EXPECT_EQ(d.child<QDateEdit>(QStringLiteral("DateEdit2"))->date(), QDate(2026, 3, 31));
    EXPECT_EQ(codes(list), (QStringList{"000001", "000003"}));
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("rqde"))->text(), "2");
    // The sum of the rows shown, 100,00 + 25,50, whatever their situation.
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("rtotal"))->text(), "125,50");
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("lempresa"))->text(), "LOJA CENTRO");

    d.type(QStringLiteral("ENUMERO"), QStringLiteral("000123"));
    list.bfiltrarClick();
    // The number is searched without the date range, so January's note appears too, and first
    // because it is older.
    EXPECT_EQ(codes(list), (QStringList{"000002", "000001"}));
    // The box is emptied after the search, so the next click on the filter returns to the month.
    EXPECT_TRUE(d.child<QLineEdit>(QStringLiteral("ENUMERO"))->text().isEmpty());
    list.bfiltrarClick();
    EXPECT_EQ(codes(list), (QStringList{"000001", "000003"}));

    // Only a note in situation 2 may be changed.
    auto *balterar = d.child<QPushButton>(QStringLiteral("balterar"));
    // Row 1 is 000003, which is in situation 1, and row 0 is in situation 2.
    list.selectRow(1);
    EXPECT_FALSE(balterar->isEnabled());
    list.selectRow(0);
    EXPECT_TRUE(balterar->isEnabled());

    // The supplier box narrows the range; a title click keeps it.
    d.type(QStringLiteral("efornecedor"), QStringLiteral("13"));
    // Runs what Enter does in the box: it completes 13 to the code and the supplier's name.
    list.fornecedorEnter();
    EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("efornecedor"))->text(),
              "000013 ATACADO PAULISTA");
    list.bfiltrarClick();
    // The notes of supplier 000013 are from January and April, so none falls in March.
    EXPECT_TRUE(codes(list).isEmpty());
    // Sorting reads the list again. If it dropped the supplier, the two notes of March would come
    // back.
    list.sortBy(purchasing::NoteOrder::Total);
    EXPECT_TRUE(codes(list).isEmpty());
}

TEST_F(NoteListTest, TheListsButtonsAreControlsOfItsRightsGroup)
{
    QStringList asked;
    purchasing::PurchaseServices s = services();
    // Answers whether the user may use a control. Refusing one of the three shows that the answer
    // is applied to its own button and not to the group.
    s.registerControl = [&](const QString &group, const QString &name, const QString &) {
        asked << group + "/" + name;
        return name != QLatin1String("bexcluir");
    };
    Tfrmcompra_menu list(s);
    // The buttons are announced while the list is built, in this order, so the rights are in force
    // before the window can be shown.
    EXPECT_EQ(asked, (QStringList{"Form.Menu NF Entrada/bincluir", "Form.Menu NF Entrada/balterar",
                                  "Form.Menu NF Entrada/bexcluir"}));
    EXPECT_FALSE(list.findChild<QPushButton *>(QStringLiteral("bexcluir"))->isEnabled());
    EXPECT_TRUE(list.findChild<QPushButton *>(QStringLiteral("bincluir"))->isEnabled());
}

TEST_F(NoteListTest, F3OpensTheSelectedNoteAgainAfterItsWindowClosed)
{
    storedNote();
    Tfrmcompra_menu list(services());
    int opened = 0;
    // Nothing is changed in the window, so it closes without a question and needs no scripted
    // answer.
    list.setNoteRunner([&](Tfrmcompra &w) {
        ++opened;
        w.bcancelarClick();
    });
    static_cast<QWidget &>(list).show();
    // The shortcut works only in the active window, so the test waits for that before pressing a
    // key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.selectRow(0);
    for (int n = 1; n <= 2; ++n) {
        // The key goes to whatever has the focus, and to the list when nothing has it. The second
        // press shows that the list still takes F3 after the note window has closed.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &list,
                        Qt::Key_F3);
        EXPECT_EQ(opened, n);
    }
}

TEST_F(NoteListTest, ADeletionNeedsTheConfirmationAndALogIn)
{
    storedNote();
    // Saving first posts the entries, so the deletion has stock to take back: 34 pens, of which 24
    // belong to this note.
    EXPECT_TRUE(changeNote(QStringLiteral("000050"),
                           [&](Tfrmcompra &w) { EXPECT_TRUE(w.bgravarClick()); }));
    ASSERT_EQ(count(QStringLiteral("select count(*) from C000032")), 2);
    Tfrmcompra_menu list(services());
    list.selectRow(0);

    m_script.answer(Button::No);
    list.bexcluirClick();
    // The confirmation comes before the log in: after a No nobody is asked to identify himself.
    EXPECT_TRUE(m_services->authorisations.isEmpty());

    // The user says Yes but the log in fails, and the note and its stock must stay as they are.
    m_services->authorised = false;
    m_script.answer(Button::Yes);
    list.bexcluirClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000087")), 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000030")), 34);

    m_services->authorised = true;
    m_script.answer(Button::Yes);
    list.selectRow(0);
    list.bexcluirClick();
    EXPECT_EQ(m_script.calls().last().text, "Confirma a exclusão desta nota fiscal?");
    EXPECT_EQ(m_script.calls().last().title, "Excluir");
    // Two requests for the two confirmed attempts, none for the first. The name is compared as the
    // list passes it, together with the level 4.
    EXPECT_EQ(m_services->authorisations, (QStringList{"Exluir NF/4", "Exluir NF/4"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000087")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032")), 0);
    // 34 - 24 leaves the 10 pens from before the note, and the list is empty without being
    // filtered again.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000030")), 10);
    EXPECT_TRUE(list.rows().isEmpty());
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

TEST_F(NoteWindowTest, ANoteWithoutItemsGetsThemBackFromItsEntriesUnderTheirCodes)
{
    storedNote();
    // Leaves a header without items, the state that makes the window look for the note's entries.
    sql(QStringLiteral("delete from C000088"));
    for (const auto &[code, product, qtde] :
         {std::tuple{"000301", "000030", 24.0}, std::tuple{"000302", "000031", 3.0}})
        movement(QString::fromLatin1(code), QString::fromLatin1(product), 1, qtde)
            .set(QStringLiteral("CODNOTA"), QStringLiteral("OUTRO"))
            .set(QStringLiteral("NUMERONOTA"), QStringLiteral("001234"))
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000012"))
            .set(QStringLiteral("CUPOM_MODELO"), QStringLiteral("55"))
            .set(QStringLiteral("DATA"), QDateTime(QDate(2026, 3, 2), QTime(9, 0)))
            .set(QStringLiteral("TOTAL"), qtde * 2)
            .insert(db());
    // Filling in the items takes the place of opening the note, so the window is not shown this
    // time and the function given is never called.
    EXPECT_FALSE(changeNote(QStringLiteral("000050"), [](Tfrmcompra &) {}));
    // The entries carry a foreign CODNOTA, so they were found by number, supplier, model and date.
    // The new items point to the entries' own codes and are numbered from 001.
    EXPECT_EQ(joined(db(),
                     QStringLiteral("select ITEM || ':' || CODLANCAMENTO || ':' || CODPRODUTO "
                                    "from C000088 order by ITEM"),
                     QStringLiteral(" ")),
              "001:000301:000030 002:000302:000031");
}

TEST_F(NoteWindowTest, AFailedSaveShowsTheErrorAndKeepsTheWindowAndItsWork)
{
    storedNote();
    // The payables can no longer be written, while the rest of the note is in order.
    failOn(db(), QStringLiteral("C000046"), QStringLiteral("payables refused"));
    EXPECT_TRUE(changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        w.findChild<QSpinBox *>(QStringLiteral("eparcelas"))->setValue(2);
        w.bgerarClick();
        m_script.answer(Button::Ok);
        // False keeps the window open. The Ok queued before it answers the error message, whose
        // text must include what the database reported.
        EXPECT_FALSE(w.bgravarClick());
        EXPECT_EQ(m_script.calls().last().title, "Erro");
        EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("payables refused")));
        EXPECT_EQ(w.note().payables.size(), 2);
        // The note still counts as having unsaved work, which is why leaving asks and a Yes is
        // queued next.
        EXPECT_TRUE(w.note().pending);
        m_script.answer(Button::Yes);
        w.bcancelarClick();
    }));
    // The entries of the note's two items were undone together with the payables.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000046")), 0);
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

TEST_F(NoteWindowTest, CancellingFromAnEmptyCompanyBoxLeavesWithoutItsLookUp)
{
    int lookups = 0;
    // Counts how often the company look-up is created. The runner below closes it as rejected, so
    // the company box stays empty.
    m_forms.add(QStringLiteral("Tfrmxloc_empresa"), [&](QWidget *owner) {
        ++lookups;
        return new QDialog(owner);
    });
    m_forms.setModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    Tfrmcompra_menu list(services());
    bool left = false;
    list.setNoteRunner([&](Tfrmcompra &w) {
        w.show();
        // Boxes are left by real focus changes here, and those need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto *empresa = w.findChild<QLineEdit *>(QStringLiteral("CODEMPRESA"));
        empresa->clear();
        empresa->setFocus();
        // Going to another box runs the box's rule (the look-up for an empty company)...
        w.findChild<QLineEdit *>(QStringLiteral("MODELO"))->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(lookups, 1);
        // The box is emptied and entered again, so the same rule is waiting to run when the button
        // is clicked.
        empresa->clear();
        empresa->setFocus();
        // ...going to "Cancelar" by the mouse leaves at once.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bcancelar")), Qt::LeftButton);
        // Still 1: the click moved the focus away from the empty box, but the look-up did not come
        // between the user and "Cancelar".
        EXPECT_EQ(lookups, 1);
        left = !w.isVisible();
    });
    list.bincluirClick();
    // An ASSERT inside the runner ends the runner alone, so this flag also shows that it ran to
    // its end.
    EXPECT_TRUE(left);
}

TEST_F(NoteWindowTest, EnterLeavesABoxAndItsRuleRunsOnce)
{
    Tfrmcompra_menu list(services());
    list.setNoteRunner([&](Tfrmcompra &w) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        WindowDriver d(w, &m_script);
        auto *numero = d.child<QLineEdit>(QStringLiteral("NUMERO"));
        numero->setFocus();
        // The letter is not accepted by the box; the 123 left is filled with zeros once Enter
        // leaves it.
        QTest::keyClicks(numero, QStringLiteral("12a3"));
        QTest::keyClick(numero, Qt::Key_Return);
        EXPECT_EQ(numero->text(), "000123");
        EXPECT_FALSE(numero->hasFocus());
        // The model's kind is copied, not typed: Enter goes on to the series; the kind
        // list moves on with Enter as the boxes do.
        auto *modelo = d.child<QLineEdit>(QStringLiteral("MODELO"));
        modelo->setFocus();
        modelo->clear();
        QTest::keyClicks(modelo, QStringLiteral("55"));
        QTest::keyClick(modelo, Qt::Key_Return);
        // The focus goes past the kind that the model brings with it and lands on the series.
        EXPECT_TRUE(d.child<QLineEdit>(QStringLiteral("SERIE"))->hasFocus());
        auto *tipo = d.child<QComboBox>(QStringLiteral("TIPO"));
        tipo->setFocus();
        QTest::keyClick(tipo, Qt::Key_Return);
        EXPECT_TRUE(numero->hasFocus());
        // Entering an empty date fills in today.
        auto *emissao = d.child<QLineEdit>(QStringLiteral("DATA_EMISSAO"));
        emissao->setFocus();
        // The date given by the services, 15/03/2026, so the result does not depend on the
        // computer's clock.
        EXPECT_EQ(emissao->text(), "15/03/2026");
        w.hide();
        w.bcancelarClick();
    });
    list.bincluirClick();
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

TEST_F(NoteWindowTest, AnOpenPayableIsEditedInTheGridAndAPaidOneRefused)
{
    storedNote();
    // One payable in situation 2, paid, and one in situation 1, open, of 39,00 each, which
    // together make the note's 78,00.
    for (const auto &[code, document, situacao] :
         {std::tuple{"000801", "001234/1", 2}, std::tuple{"000802", "001234/2", 1}})
        Row(QStringLiteral("C000046"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("CODNOTA"), QStringLiteral("001234"))
            .set(QStringLiteral("NOTAFISCAL"), QStringLiteral("001234"))
            .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"))
            .set(QStringLiteral("DOCUMENTO"), QString::fromLatin1(document))
            .set(QStringLiteral("VALOR"), 39.0)
            .set(QStringLiteral("SITUACAO"), situacao)
            .due(QDate(2026, 4, 2))
            .insert(db());
    EXPECT_TRUE(changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        m_script.answer(Button::Ok);
        // Column 4 of the grid is the value and column 0 the due date. Row 0 is the paid payable.
        EXPECT_FALSE(w.payableEdited(0, 4, QStringLiteral("10,00")));
        EXPECT_EQ(m_script.calls().last().text,
                  "Este documento já foi pago! Impossível prosseguir com a edição!");
        EXPECT_TRUE(w.payableEdited(1, 4, QStringLiteral("41,50")));
        EXPECT_TRUE(w.payableEdited(1, 0, QStringLiteral("10/04/2026")));
        m_script.answer(Button::Ok);
        // The impossible date is refused and the 10/04/2026 entered before it remains, which is
        // what the table shows after the save.
        EXPECT_FALSE(w.payableEdited(1, 0, QStringLiteral("31/02/2026")));
        EXPECT_TRUE(lastMessageNames(m_script, QStringLiteral("Vencimento")));
        // The amounts of the grid, read alike; a refusal names the column and changes
        // nothing.
        for (const TypedAmount &c : kTypedAmounts) {
            SCOPED_TRACE(c.typed);
            // A refused text brings up a message, so an Ok is queued for those cases alone; an
            // answer left over would be used by a later question.
            if (c.refused)
                m_script.answer(Button::Ok);
            EXPECT_EQ(w.payableEdited(1, 4, QString::fromLatin1(c.typed)), !c.refused);
            if (c.refused)
                EXPECT_TRUE(lastMessageNames(m_script, QStringLiteral("Valor-R$")));
            else
                EXPECT_DOUBLE_EQ(w.note().payables.at(1).value, c.value);
        }
        // The table of amounts leaves some other value behind, so the one to be saved is typed
        // again.
        EXPECT_TRUE(w.payableEdited(1, 4, QStringLiteral("41,50")));
        EXPECT_TRUE(w.bgravarClick());
    }));
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select VALOR from C000046 where CODIGO = '000802'")).toDouble(),
        41.5);
    EXPECT_EQ(value(QStringLiteral("select DATA_VENCIMENTO from C000046 where CODIGO = "
                                   "'000802'"))
                  .toDateTime()
                  .date(),
              QDate(2026, 4, 10));
    // The save leaves the paid payable at its 39,00.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select VALOR from C000046 where CODIGO = '000801'")).toDouble(), 39);
}

TEST_F(NoteWindowTest, TheAccountButtonPutsTheChosenAccountAndItsNameInTheBox)
{
    QString chosen;
    int opened = 0;
    m_forms.add(QStringLiteral("Tfrmloc_conta"),
                [](QWidget *owner) { return new QDialog(owner); });
    // Stands for the look-up window. It reports Accepted in both cases but writes a return value
    // only when `chosen` has one, so the caller cannot go by the result alone.
    m_forms.setModalRunner([&](QDialog &) {
        ++opened;
        if (!chosen.isEmpty())
            m_modulo->loc_retorno1 = chosen;
        return int(QDialog::Accepted);
    });
    Tfrmcompra_menu list(services());
    bool shown = false;
    list.setNoteRunner([&](Tfrmcompra &w) {
        shown = true;
        WindowDriver d(w, &m_script);
        auto *box = d.child<QLineEdit>(QStringLiteral("OBS5"));
        auto *button = d.child<QPushButton>(QStringLiteral("bconta"));
        // Nothing chosen: what an earlier look-up left behind is not taken for a choice.
        m_modulo->loc_retorno1 = QStringLiteral("000009");
        button->click();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(box->text(), QString());
        EXPECT_EQ(text(w, "lconta"), QString());
        // The account chosen is zero-filled, named beside the box and kept by the note.
        chosen = QStringLiteral("5");
        button->click();
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(box->text(), QStringLiteral("000005"));
        EXPECT_EQ(text(w, "lconta"), QStringLiteral("FORNECEDORES"));
        // The note has the completed code without the box being left first, so the button itself
        // stores it.
        EXPECT_EQ(w.note().header.text(QStringLiteral("OBS5")), QStringLiteral("000005"));
        w.bcancelarClick();
    });
    list.bincluirClick();
    // The checks sit in the runner, so the test also has to know that the window was opened.
    EXPECT_TRUE(shown);
}

TEST_F(NoteWindowTest, ANewNoteLeftUnsavedGivesItsSequenceBack)
{
    Tfrmcompra_menu list(services());
    QStringList shown;
    // Notes the code the new note was given before cancelling it, and is used by both runners.
    const auto leave = [&](Tfrmcompra &w) {
        shown << w.note().header.text(QStringLiteral("CODIGO"));
        w.show();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bcancelar")), Qt::LeftButton);
    };
    list.setNoteRunner(leave);
    list.bincluirClick();
    // The first note gave 000001 back when it was left, so the second gets the same code.
    list.bincluirClick();
    // Once another station took the next one, the number is simply not used.
    list.setNoteRunner([&](Tfrmcompra &w) {
        // Another station takes 000002 while the window is open. Giving 000001 back now would make
        // the sequence hand out 000002 a second time.
        m_modulo->codifica(QStringLiteral("000087"));
        leave(w);
    });
    list.bincluirClick();
    EXPECT_EQ(shown.join(u' '), QStringLiteral("000001 000001 000001"));
    // The counter holds the next code to give, so 3 means that 1 was let go and 2 stays with the
    // other station.
    EXPECT_EQ(counter(QStringLiteral("000087")), 3);
}

} // namespace
} // namespace kd::testing
