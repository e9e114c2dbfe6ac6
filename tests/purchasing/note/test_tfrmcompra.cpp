// The note window and its list offscreen: "Gravar" on a stored note, a transport document,
// the typed and computed totals with their questions, the payables page, leaving, and the
// list's month, number filter, rights and deletion.
#include "purchasetest.h"

#include "purchasing/note/notesave.h"
#include "purchasing/note/notetotals.h"
#include "purchasing/note/tfrmcompra.h"
#include "purchasing/note/tfrmcompra_menu.h"
#include "support/windowdriver.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using dialogs::Button;
using purchasing::PurchaseItem;
using purchasing::PurchaseNote;
using purchasing::Tfrmcompra;
using purchasing::Tfrmcompra_menu;

const QDate kToday(2026, 3, 15);

class NoteWindowTest : public PurchaseTest
{
protected:
    purchasing::PurchaseServices services()
    {
        purchasing::PurchaseServices s(*m_modulo);
        s.autentica = [this](const QString &funcao, int nivel) {
            return m_services->authorise(funcao, nivel);
        };
        s.forms = &m_forms;
        s.today = [] { return kToday; };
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
        setCounter(QStringLiteral("000032"), QStringLiteral("C000032"), 200);
    }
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
    void changeNote(const QString &code, const std::function<void(Tfrmcompra &)> &act)
    {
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
        EXPECT_TRUE(opened);
    }

    QString text(Tfrmcompra &w, const char *name)
    {
        return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }

    QVariantMap m_typedItem;
    int m_itemForms = 0;
};

TEST_F(NoteWindowTest, SavingAStoredNotePostsItsItemsAndASecondSaveKeepsThemInPlace)
{
    storedNote();
    changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        EXPECT_EQ(text(w, "edprodutos"), "78,00");
        EXPECT_TRUE(w.bgravarClick());
    });
    QSqlQuery q = db::exec(db(), QStringLiteral("select CODIGO, CODNOTA, MOVIMENTO, QTDE, "
                                                "UNITARIO, UNIDADE, CST from C000032 order by "
                                                "CODIGO"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "000101");
    EXPECT_EQ(q.value(1).toString(), "000050NE");
    EXPECT_EQ(q.value(2).toInt(), 1);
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
    changeNote(QStringLiteral("000050"), [&](Tfrmcompra &w) {
        w.selectItem(1);
        m_script.answer(Button::Yes);
        w.bexcluirClick();
        EXPECT_EQ(text(w, "edprodutos"), "48,00");
        EXPECT_TRUE(w.bgravarClick());
    });
    EXPECT_EQ(value(QStringLiteral("select list(CODIGO) from C000032")).toString(), "000101");
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000030")), 34);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000031")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000088")), 1);
}

TEST_F(NoteWindowTest, ANewTransportDocumentStoresItsTypedTotalAsOtherIcms)
{
    Tfrmcompra_menu list(services());
    list.setNoteRunner([&](Tfrmcompra &w) {
        WindowDriver d(w, &m_script);
        const std::pair<const char *, const char *> typed[] = {{"MODELO", "8"},
                                                               {"SERIE", "1-A"},
                                                               {"NUMERO", "555"},
                                                               {"CODFORNECEDOR", "12"},
                                                               {"DATA_EMISSAO", "10/03/2026"},
                                                               {"CFOP", "2102"},
                                                               {"CONF_TOTALNOTA", "350,00"}};
        for (const auto &[name, text] : typed) {
            d.type(QString::fromLatin1(name), QString::fromLatin1(text));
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
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 350);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble() + q.value(4).toDouble() + q.value(5).toDouble(), 0);
    EXPECT_EQ(q.value(6).toString(), "1");
    EXPECT_EQ(q.value(7).toString(), "000555");
    EXPECT_EQ(q.value(8).toString(), "CTRC");
    EXPECT_EQ(q.value(9).toString(), "000001");
    EXPECT_EQ(list.rows().size(), 1);
}

} // namespace
} // namespace kd::testing
