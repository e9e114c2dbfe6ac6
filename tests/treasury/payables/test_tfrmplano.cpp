/*
 * Drives the chart of accounts window through its own commands and compares the result with the
 * committed rows of C000035, the user log and the messages shown. Message answers are queued in
 * the shared script before the command that asks, because the question comes up inside that
 * command. The account picker is modal too, so its answer is also prepared beforehand. Inclusion
 * and deletion are checked first, then the tree page built from the same accounts.
 */
#include "treasury/payables/tfrmplano.h"
#include "treasury/payables/tfrmxloc_conta.h"

#include "platform/db/dataset.h"
#include "platform/ui/modalrunner.h"
#include "support/windowdriver.h"
#include "treasury/treasuryworkstation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

using kd::dialogs::Button;
using kd::payables::Tfrmplano;
using kd::payables::Tfrmxloc_CONTA;
using kd::testing::WindowDriver;

namespace {

class PlanoTest : public kd::testing::TreasuryWorkstation
{
protected:
    void SetUp() override
    {
        TreasuryWorkstation::SetUp();
        // Starts the counter well above the codes the tests write by hand, which go up to 000029.
        setCounter(QStringLiteral("000035"), QStringLiteral("PLANO"), 100);
    }

    // "F2 | Incluir" with the kind, the picker answered by choosing the row of that
    // classification (none: closed without a choice), the name, "F2 | Gravar".
    QString include(Tfrmplano &window, const QString &kind, const QString &parent,
                    const QString &name)
    {
        WindowDriver driver(window, &m_script);
        window.incluir();
        // The kind is set before the picker opens: when no parent is chosen, the new number
        // continues under the root of that kind, as 2.03 does for DESPESA.
        driver.child<QComboBox>(QStringLiteral("COMBOGRUPO"))->setCurrentText(kind);
        kd::ui::ModalRunner runner;
        // Registered before escolherSubgrupo(), which does not return until the picker has been
        // answered. The lambda runs inside that call, so holding the parent by reference is sound.
        runner.whenShown<Tfrmxloc_CONTA>([&parent](Tfrmxloc_CONTA &search) {
            if (parent.isEmpty()) {
                search.escape();
                return;
            }
            EXPECT_TRUE(search.query().locate(QStringLiteral("CLASSIFICACAO"), parent));
            search.chooseCurrent();
        });
        window.escolherSubgrupo();
        // Without this check a picker that never appeared would look like one closed without a
        // choice.
        EXPECT_TRUE(runner.called());
        // Taken before saving, so the caller gets the number the window proposed, not what the
        // field holds afterwards.
        const QString classification
            = driver.child<QLineEdit>(QStringLiteral("eclassificacao"))->text();
        // An empty name skips the save and leaves the window in the middle of the inclusion, which
        // the cancellation test relies on.
        if (!name.isEmpty()) {
            driver.type(QStringLiteral("econta"), name);
            window.gravar();
        }
        return classification;
    }

    QString stored(const QString &classification)
    {
        // Joins name, kind, level and parent code, as in "BALCAO|1|3|000003". A group has no
        // parent code, and in SQL a null operand would turn the whole joined text into null, hence
        // the COALESCE.
        return committed(QStringLiteral("SELECT CONTA || '|' || TIPO || '|' || NIVEL || '|' || "
                                        "COALESCE(CODGRUPO, '') FROM C000035 WHERE "
                                        "CLASSIFICACAO = ?"),
                         {classification})
            .toString();
    }
};

} // namespace

// A new number is one above the highest among its siblings, with the width of its level kept: two
// digits for a group, three for an account. The cases cover a plain step, a carry into a second
// digit and a gap.
TEST_F(PlanoTest, NewGroupsAndAccountsContinueAfterTheHighestNumber)
{
    addAccount("000001", "FIXAS", 2, "2.01");
    addAccount("000002", "VARIAVEIS", 2, "2.02");
    addAccount("000003", "VENDAS", 1, "1.03");
    // Fills 1.03.001 to 1.03.009, so the next account has to carry to 1.03.010.
    for (int i = 1; i <= 9; ++i) {
        addAccount(QStringLiteral("00001%1").arg(i), QStringLiteral("VENDA %1").arg(i), 1,
                   QStringLiteral("1.03.00%1").arg(i), "000003");
    }
    Tfrmplano window(*m_modulo, *m_services, nullptr);
    window.start();

    EXPECT_EQ(include(window, "DESPESA", {}, "impostos"), QStringLiteral("2.03"));
    // The name typed in small letters is stored in capitals, and a group directly under a root has
    // an empty parent code.
    EXPECT_EQ(stored("2.03"), QStringLiteral("IMPOSTOS|2|2|"));
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Plano de Contas - IMPOSTOS"), 1), 1);

    EXPECT_EQ(include(window, "RECEITA", "1.03", "balcao"), QStringLiteral("1.03.010"));
    // The parent is kept by its code, 000003, not by its classification 1.03.
    EXPECT_EQ(stored("1.03.010"), QStringLiteral("BALCAO|1|3|000003"));

    // 2.07 deleted, 2.09 the highest.
    exec(QStringLiteral("DELETE FROM C000035 WHERE TIPO = 2 AND NIVEL = 2"));
    // Leaves eight groups with 2.09 as the highest. Counting them would give 2.09 again and
    // filling the gap would give 2.07; only the highest plus one gives 2.10.
    for (int i : {1, 2, 3, 4, 5, 6, 8, 9})
        addAccount(QStringLiteral("00002%1").arg(i), QStringLiteral("G%1").arg(i), 2,
                   QStringLiteral("2.0%1").arg(i));
    EXPECT_EQ(include(window, "DESPESA", {}, "pessoal"), QStringLiteral("2.10"));
    EXPECT_EQ(stored("2.10"), QStringLiteral("PESSOAL|2|2|"));
    // An unexpected question or warning in one of the three inclusions would show up here.
    EXPECT_TRUE(m_script.calls().isEmpty());
}

TEST_F(PlanoTest, ARootIsNoParentAndACancelledInclusionGivesItsCodeBack)
{
    Tfrmplano window(*m_modulo, *m_services, nullptr);
    window.start();
    m_script.answer(Button::Ok);
    // Picks the root itself as parent. The warning leaves the classification empty, and since no
    // name is passed the window stays in the inclusion for the steps below.
    EXPECT_EQ(include(window, "RECEITA", "1", {}), QString());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Conta inválida para subgrupo!"));
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(m_script.calls()[0].icon, kd::dialogs::Icon::Warning);

    // Without a name nothing is saved.
    m_script.answer(Button::Ok);
    window.gravar();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar o nome da conta!"));
    EXPECT_TRUE(window.isEditing());
    // Read while the inclusion is still open, so the code it took is already counted; cancelling
    // must lower the counter by exactly one.
    const int before = counter(QStringLiteral("000035"));
    window.cancelar();
    EXPECT_EQ(counter(QStringLiteral("000035")), before - 1);
    // Only the two roots remain, so neither the refused save nor the cancelled inclusion left a
    // row.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000035")).toInt(), 2);
}

TEST_F(PlanoTest, AGroupGoesWithItsAccountsAndAUsedAccountStays)
{
    addAccount("000001", "FIXAS", 2, "2.01");
    addAccount("000002", "ALUGUEL", 2, "2.01.001", "000001");
    addAccount("000003", "LUZ", 2, "2.01.002", "000001");
    addAccount("000004", "AGUA", 2, "2.01.003", "000001");
    addAccount("000005", "TAXAS", 2, "2.02");
    addAccount("000006", "TARIFAS", 2, "2.02.001", "000005");
    // A cash movement pointing at TARIFAS is what makes that account undeletable.
    exec(QStringLiteral("INSERT INTO C000044 (CODIGO, CODOPERADOR, MOVIMENTO, VALOR, CODCONTA, "
                        "SITUACAO) VALUES ('000001', '000099', 2, -5, '000006', 1)"));
    Tfrmplano window(*m_modulo, *m_services, nullptr);
    window.start();
    // The window works on this same dataset, so locating a row here chooses the one excluir() acts
    // on.
    kd::db::Dataset &plano = m_modulo->dataset(QStringLiteral("qrplano"));
    const int before = committed(QStringLiteral("SELECT COUNT(*) FROM C000035")).toInt();

    ASSERT_TRUE(plano.locate(QStringLiteral("CODIGO"), QStringLiteral("000006")));
    m_script.answer(Button::Ok);
    window.excluir();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("A conta 2.02.001 - TARIFAS é usada em movimentos de caixa e não "
                             "pode ser excluída!"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000035")).toInt(), before);

    // No keeps the group; Yes removes it with its three accounts.
    ASSERT_TRUE(plano.locate(QStringLiteral("CODIGO"), QStringLiteral("000001")));
    // The refusal comes first, so the unchanged count proves that the question alone deletes
    // nothing.
    m_script.answer(Button::No);
    window.excluir();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Esta conta é um subgrupo. Caso você exclua esta conta, todas as "
                             "contas dentro dela serão excluídas! Deseja prosseguir?"));
    EXPECT_EQ(m_script.calls().last().defaultButton, Button::No);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000035")).toInt(), before);
    // Located again so that the second attempt does not depend on where the refusal left the
    // cursor.
    ASSERT_TRUE(plano.locate(QStringLiteral("CODIGO"), QStringLiteral("000001")));
    m_script.answer(Button::Yes);
    window.excluir();
    // Four rows go: FIXAS and its three accounts 2.01.001 to 2.01.003.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000035")).toInt(), before - 4);
    // The neighbouring group and its used account must survive, which shows that the deletion
    // keeps to the chosen group.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000035 WHERE CODIGO IN "
                                       "('000005', '000006')"))
                  .toInt(),
              2);
    EXPECT_EQ(userLogEntries(QStringLiteral("Excluiu Plano de Contas - FIXAS"), 3), 1);
    // The window's own dataset must have lost the child rows too, not just the table.
    EXPECT_FALSE(plano.locate(QStringLiteral("CODIGO"), QStringLiteral("000002")));

    // A root is never deleted.
    ASSERT_TRUE(plano.locate(QStringLiteral("CODIGO"), QStringLiteral("2")));
    m_script.answer(Button::Ok);
    window.excluir();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Conta de Nível Superior do Sistema! Impossível excluir!"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000035")).toInt(), before - 4);
}

// The tree has three levels: the roots, the groups under them and the accounts under their group.
// Each item reads as classification, a space and the name.
TEST_F(PlanoTest, TheTreePageShowsGroupsUnderRootsAndAccountsUnderGroups)
{
    addAccount("000001", "FIXAS", 2, "2.01");
    addAccount("000002", "ALUGUEL", 2, "2.01.001", "000001");
    Tfrmplano window(*m_modulo, *m_services, nullptr);
    window.start();
    window.showPage(1);
    QTreeWidget *tree = window.tree();
    // Both roots are shown although no account was added under RECEITAS.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("1 RECEITAS"));
    QTreeWidgetItem *expense = tree->topLevelItem(1);
    EXPECT_EQ(expense->text(0), QStringLiteral("2 DESPESAS"));
    ASSERT_EQ(expense->childCount(), 1);
    EXPECT_EQ(expense->child(0)->text(0), QStringLiteral("2.01 FIXAS"));
    ASSERT_EQ(expense->child(0)->childCount(), 1);
    EXPECT_EQ(expense->child(0)->child(0)->text(0), QStringLiteral("2.01.001 ALUGUEL"));
}
