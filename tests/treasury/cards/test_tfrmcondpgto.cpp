/*
 * Tests the payment condition window, where the instalments are generated inside the same
 * transaction as the condition being edited. Generated rows appear in parcelas() at once, while
 * rows() reads what is committed, and comparing the two shows when the data becomes permanent.
 * gravar() commits the condition and its rows together, and cancelar() brings back the saved rows.
 * The remaining tests cover the payment form picker, the required fields and the deletion.
 */
#include "treasury/cards/tfrmcondpgto.h"

#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "support/windowdriver.h"
#include "treasury/treasuryworkstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using kd::cards::Tfrmcondpgto;
using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

class CondPgtoTest : public kd::testing::TreasuryWorkstation
{
protected:
    // The rows are sorted in the inner select because LIST keeps no order of its own. A condition
    // with nothing committed gives a null, which toString() turns into an empty string.
    QString rows(const QString &condition)
    {
        return committed(QStringLiteral("SELECT LIST(NUMERO || '/' || DIAS || '/' || PERCENTUAL "
                                        "|| '/' || TIPO, ' ') FROM (SELECT * FROM C000016 WHERE "
                                        "CODCONDPGTO = ? ORDER BY NUMERO)"),
                         {condition})
            .toString();
    }
};

} // namespace

TEST_F(CondPgtoTest, GeneratedRowsAreSavedWithTheConditionAndACancelledEditRollsThemBack)
{
    Tfrmcondpgto window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    window.incluir();
    // The code is taken from the box while the row is still unsaved, as the committed rows are
    // looked up by it before and after the save.
    const QString code = driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text();
    ASSERT_EQ(code.size(), 6);
    driver.type(QStringLiteral("econdpgto"), QStringLiteral("30/60/90"));
    driver.type(QStringLiteral("eparcelas"), QStringLiteral("3"));
    // The interval is not typed, so the expected days 30, 60 and 90 come from the window's initial
    // value of 30.
    driver.click(QStringLiteral("bgerar"));
    EXPECT_EQ(window.parcelas().recordCount(), 3);
    EXPECT_EQ(rows(code), QString()); // nothing is committed before the save
    window.gravar();
    EXPECT_FALSE(window.isEditing());
    EXPECT_EQ(rows(code),
              QStringLiteral("1/30/33.333/CARTEIRA 2/60/33.333/CARTEIRA 3/90/33.334/CARTEIRA"));
    EXPECT_EQ(committed(QStringLiteral("SELECT CONDPGTO || '|' || PARCELAS FROM C000015 WHERE "
                                       "CODIGO = ?"),
                        {code})
                  .toString(),
              QStringLiteral("30/60/90|3"));
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Condicao de Pagamento - 30/60/90"), 1), 1);

    // A down payment generated and then cancelled leaves the saved rows.
    window.alterar();
    driver.child<QCheckBox>(QStringLiteral("centrada"))->setChecked(true);
    driver.click(QStringLiteral("bgerar"));
    // After generating, the current row is the first one, which is the row a down payment turns
    // into DINHEIRO.
    EXPECT_EQ(window.parcelas().field(QStringLiteral("TIPO")).asString(),
              QStringLiteral("DINHEIRO"));
    window.cancelar();
    EXPECT_EQ(rows(code),
              QStringLiteral("1/30/33.333/CARTEIRA 2/60/33.333/CARTEIRA 3/90/33.334/CARTEIRA"));
    // The window's own dataset has to show the saved rows again as well, not just the database.
    EXPECT_EQ(window.parcelas().recordCount(), 3);
    // A transaction left open here would carry over into the next edit, so the cancel must have
    // ended it.
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());

    // Repeats the cancelled steps but saves, so the two results differ only through gravar(). The
    // down payment moves the days from 30, 60, 90 to 0, 30, 60.
    window.alterar();
    driver.child<QCheckBox>(QStringLiteral("centrada"))->setChecked(true);
    driver.click(QStringLiteral("bgerar"));
    window.gravar();
    EXPECT_EQ(rows(code),
              QStringLiteral("1/0/33.333/DINHEIRO 2/30/33.333/CARTEIRA 3/60/33.334/CARTEIRA"));
    EXPECT_TRUE(m_script.calls().isEmpty());
}

TEST_F(CondPgtoTest, ARowsPaymentFormIsPickedFromTheFormsNames)
{
    exec(QStringLiteral("INSERT INTO C000014 (CODIGO, FORMAPGTO, TIPO) VALUES "
                        "('000001', 'DINHEIRO', 0)"));
    exec(QStringLiteral("INSERT INTO C000014 (CODIGO, FORMAPGTO, TIPO) VALUES "
                        "('000002', 'CARTEIRA', 4)"));
    // start() is not called in this test, so the form names are available from construction on,
    // and the forms must be in the table before this line.
    Tfrmcondpgto window(*m_modulo, *m_services);
    QAbstractItemDelegate *delegate = window.gridParcelas()->itemDelegateForColumn(4);
    ASSERT_NE(delegate, nullptr);
    // createEditor() hands ownership to the caller. The unique_ptr is declared after the window
    // and so is destroyed first, while the grid that is the editor's parent still exists.
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(window.gridParcelas(), QStyleOptionViewItem(), QModelIndex()));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    // The names are sorted alphabetically, not by code: CARTEIRA comes first although its code is
    // 000002.
    EXPECT_EQ(combo->itemText(0), QStringLiteral("CARTEIRA"));
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("ctipo"))->currentText(),
              QStringLiteral("CARTEIRA"));
}

TEST_F(CondPgtoTest, NameAndNumbersAreAskedForAndDeletionTakesTheRows)
{
    Tfrmcondpgto window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    window.incluir();
    driver.answer(Button::Ok);
    // The name is still empty, so the save is refused and the window stays in the edit that the
    // next steps continue.
    window.gravar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Favor informar a condição de pagamento!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    EXPECT_TRUE(window.isEditing());

    driver.type(QStringLiteral("econdpgto"), QStringLiteral("a vista"));
    // The days are cleared while the number of instalments is valid, so the message can only be
    // about the days.
    driver.type(QStringLiteral("edias"), QString());
    driver.type(QStringLiteral("eparcelas"), QStringLiteral("1"));
    driver.answer(Button::Ok);
    driver.click(QStringLiteral("bgerar"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar um número válido!"));
    // Zero is a valid number of days, unlike an empty box. One instalment then gives 1/0/100.000,
    // and it stays CARTEIRA because the down payment box is not ticked.
    driver.type(QStringLiteral("edias"), QStringLiteral("0"));
    driver.click(QStringLiteral("bgerar"));
    window.gravar();
    const QString code = m_modulo->dataset(QStringLiteral("qrcondpgto"))
                             .field(QStringLiteral("CODIGO"))
                             .asString();
    EXPECT_EQ(rows(code), QStringLiteral("1/0/100.000/CARTEIRA"));

    window.excluir();
    // The deletion asks for authorisation under this name and number, which the test services
    // record.
    EXPECT_EQ(m_services->authorisations.last(),
              QStringLiteral("Excluir Condição de Pagamento/4"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000015")).toInt(), 0);
    // The instalment rows must go with their condition, or they would be left pointing at a code
    // that no longer exists.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000016")).toInt(), 0);
    // The name was typed as "a vista"; the log shows it in upper case.
    EXPECT_EQ(userLogEntries(QStringLiteral("Excluiu Condicoes de Pagamento - A VISTA"), 3), 1);
}
