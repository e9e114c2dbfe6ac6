/*
 * Drives the payment form windows as a user would and compares the result with the rows of
 * C000014. The entry dialog is tested alone and then opened from the list window, and the look-up
 * is tested for what it leaves in the shared m_modulo fields. Replies to message boxes are queued
 * in m_script before the action that raises the box, and the same object records the texts shown.
 * The tests read stored rows back through forms() or committed().
 */
#include "treasury/cards/tfrm_forma_incluir.h"
#include "treasury/cards/tfrmformapgto.h"
#include "treasury/cards/tfrmxloc_admin_cartao.h"

#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modalrunner.h"
#include "support/windowdriver.h"
#include "treasury/treasuryworkstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

class PaymentFormWindowsTest : public kd::testing::TreasuryWorkstation
{
protected:
    // Joining a null to text gives null in SQL, and LIST skips nulls, so a form without a kind
    // would vanish from the result. The -9 keeps it visible and distinct from the -1 that the
    // entry dialog stores when no kind was chosen.
    QString forms()
    {
        return committed(QStringLiteral("SELECT LIST(CODIGO || ':' || FORMAPGTO || ':' || "
                                        "COALESCE(TIPO, -9), ' ') FROM (SELECT * FROM C000014 "
                                        "ORDER BY CODIGO)"))
            .toString();
    }
};

} // namespace

TEST_F(PaymentFormWindowsTest, EntryDialogWritesTheFormAndSaysSo)
{
    kd::cards::Tfrm_forma_incluir dialog(*m_modulo);
    activate(dialog);
    WindowDriver driver(dialog, &m_script);
    // The position in the box is what gets stored: index 3 comes back as TIPO 3.
    driver.child<QComboBox>(QStringLiteral("cbtipo"))->setCurrentIndex(3);
    driver.type(QStringLiteral("eforma"), QStringLiteral("Rede Debito"));
    // The fee is typed with a decimal comma and must arrive in the database as 2.5.
    driver.type(QStringLiteral("etaxa"), QStringLiteral("2,5"));
    driver.type(QStringLiteral("edias"), QStringLiteral("30"));
    // The reply has to be queued before the click, because the message box opens while the click
    // is being handled.
    driver.answer(Button::Ok);
    driver.click(QStringLiteral("bconfirmar"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Forma Criada com Sucesso!"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(forms(), QStringLiteral("000001:REDE DEBITO:3"));
    // No WHERE is needed while the table holds a single form, so this check has to stay ahead of
    // the second dialog.
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT TX_ADMIN FROM C000014")).toDouble(), 2.5);
    EXPECT_EQ(committed(QStringLiteral("SELECT DIAS_REC FROM C000014")).toInt(), 30);

    // No kind chosen is stored as -1; cancelling writes nothing.
    kd::cards::Tfrm_forma_incluir plain(*m_modulo);
    activate(plain);
    WindowDriver second(plain, &m_script);
    second.type(QStringLiteral("eforma"), QStringLiteral("VALE"));
    second.answer(Button::Ok);
    second.click(QStringLiteral("bconfirmar"));
    kd::cards::Tfrm_forma_incluir cancelled(*m_modulo);
    activate(cancelled);
    WindowDriver third(cancelled, &m_script);
    // A name is entered before cancelling, so that a dialog that wrote anyway would add a visible
    // row.
    third.type(QStringLiteral("eforma"), QStringLiteral("NADA"));
    third.click(QStringLiteral("bcancelar"));
    EXPECT_EQ(forms(), QStringLiteral("000001:REDE DEBITO:3 000002:VALE:-1"));
}

TEST_F(PaymentFormWindowsTest, ListAddsRowsUpperCasedWithCodesAndDeletesAfterTheQuestion)
{
    exec(QStringLiteral("INSERT INTO C000014 (CODIGO, FORMAPGTO, TIPO) VALUES "
                        "('000001', 'DINHEIRO', 0)"));
    // Row 000001 was inserted by hand without drawing on the counter. Setting it to 2 makes the
    // next added form 000002 instead of a duplicate.
    setCounter(QStringLiteral("000014"), QStringLiteral("FORMAS"), 2);
    kd::cards::TfrmFormaPgto list(*m_modulo);
    activate(list);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("FORMAS DE PAGAMENTO | Relação"));
    kd::db::Dataset &rows = list.formas();
    rows.append();
    // The code is left unset and the name is in lower case; post() on the window's dataset has to
    // supply the one and convert the other.
    rows.field(QStringLiteral("FORMAPGTO")).setValue(QStringLiteral("carteira"));
    rows.field(QStringLiteral("TIPO")).setValue(4);
    ASSERT_TRUE(rows.post());
    EXPECT_EQ(forms(), QStringLiteral("000001:DINHEIRO:0 000002:CARTEIRA:4"));

    // The entry dialog's row shows at once.
    kd::ui::ModalRunner runner;
    // The handler must be registered before incluir(), which opens the dialog modally and does not
    // return until it closes.
    runner.whenShown<kd::cards::Tfrm_forma_incluir>([this](kd::cards::Tfrm_forma_incluir &d) {
        WindowDriver driver(d, &m_script);
        driver.type(QStringLiteral("eforma"), QStringLiteral("PIX"));
        driver.answer(Button::Ok);
        driver.click(QStringLiteral("bconfirmar"));
    });
    list.incluir();
    EXPECT_TRUE(runner.called());
    // Counts DINHEIRO, CARTEIRA and the new PIX in the grid's own model, without the test
    // reopening the dataset.
    EXPECT_EQ(list.grid()->model()->rowCount(), 3);

    // excluir() acts on the current row, so the cursor is put on the form to delete. After the
    // answer No it is still there, and the second call needs no new search.
    ASSERT_TRUE(rows.locate(QStringLiteral("CODIGO"), QStringLiteral("000001")));
    m_script.answer(Button::No);
    list.excluir();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Confirma a exclusão desta forma de pagamento?"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Aviso"));
    EXPECT_EQ(m_script.calls().last().icon, kd::dialogs::Icon::Warning);
    m_script.answer(Button::Yes);
    list.excluir();
    EXPECT_EQ(forms(), QStringLiteral("000002:CARTEIRA:4 000003:PIX:-1"));
}

TEST_F(PaymentFormWindowsTest, LookUpListsEveryFormAndHandsBackCodeAndName)
{
    exec(QStringLiteral("INSERT INTO C000014 (CODIGO, FORMAPGTO, TIPO) VALUES "
                        "('000001', 'DINHEIRO', 0)"));
    exec(QStringLiteral("INSERT INTO C000014 (CODIGO, FORMAPGTO, TIPO, TX_ADMIN, DIAS_REC) "
                        "VALUES ('000002', 'VISA CREDITO', 2, 3.5, 30)"));
    kd::cards::Tfrmxloc_admin_cartao look(*m_modulo);
    activate(look);
    EXPECT_EQ(look.windowTitle(), QStringLiteral("ADMIN CARTAO | Localizar"));
    EXPECT_EQ(look.query().recordCount(), 2);
    WindowDriver driver(look, &m_script);
    driver.type(QStringLiteral("loc"), QStringLiteral("vis"));
    // The lower-case "vis" narrows the two forms to VISA CREDITO as soon as it is typed. A single
    // remaining row also makes it certain which one Return picks.
    ASSERT_EQ(look.query().recordCount(), 1);
    QTest::keyClick(look.searchEdit(), Qt::Key_Return);
    // The choice is handed over through fields of the shared module: the code in the first, the
    // name in the second.
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("000002"));
    EXPECT_EQ(m_modulo->loc_retorno2, QStringLiteral("VISA CREDITO"));
}
