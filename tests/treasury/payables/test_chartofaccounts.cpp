/*
 * Checks how chart-of-accounts classifications are numbered, when a deletion is refused, and how
 * the flat chart becomes a tree. The numbering is tried first as plain functions over lists of
 * sibling strings, then through ChartOfAccounts on the fixture's database, where the roots 1 and 2
 * already exist. A classification carries its own place: one digit for a root, two more for a
 * group and three more for an account, as in 1, 1.03 and 1.03.010. Row counts are read from
 * committed data, so a deletion shows only after its transaction commits.
 */
#include "treasury/payables/chartofaccounts.h"

#include "platform/db/transaction.h"
#include "treasury/treasuryworkstation.h"

using kd::payables::ChartOfAccounts;
using kd::payables::ChartRow;

namespace {

// Both ends are included: parent 1.03 from 1 to 9 with width 3 gives 1.03.001 to 1.03.009.
QStringList range(const QString &parent, int from, int to, int width)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << parent + QLatin1Char('.')
                   + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
    return out;
}

class ChartTest : public kd::testing::TreasuryWorkstation
{
protected:
    // Counts the seeded roots as well, so a test should compare a difference and not an absolute
    // number.
    int rows() { return committed(QStringLiteral("SELECT COUNT(*) FROM C000035")).toInt(); }
};

} // namespace

TEST(ChartNumbering, ContinuesAfterTheHighestNumberOfTheParent)
{
    struct Case
    {
        const char *name;
        QString parent;
        QStringList siblings;
        QString next;
    };
    // 2.01 to 2.06, then 2.08 and 2.09. The freed 2.07 isn't handed out again: the next number is
    // the highest plus one, 2.10.
    QStringList gap = range(QStringLiteral("2"), 1, 6, 2);
    gap << QStringLiteral("2.08") << QStringLiteral("2.09");
    // Siblings are filtered before counting: under root 1, 2.05 has another root and 1.01.007 is
    // an account, which leaves 1.02 and so 1.03. Two digits end at 99; beyond that the answer is
    // an empty string, not 1.100.
    const Case groups[] = {
        {"first group of the expense root", "2", {}, "2.01"},
        {"after 2.01 and 2.02", "2", {"2.01", "2.02"}, "2.03"},
        {"2.07 deleted, 2.09 the highest", "2", gap, "2.10"},
        {"groups of the other root and accounts do not count",
         "1",
         {"2.05", "1.01.007", "1.02"},
         "1.03"},
        {"a full root", "1", range("1", 1, 99, 2), ""},
    };
    for (const Case &c : groups) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kd::payables::nextGroupClassification(c.parent, c.siblings), c.next);
    }
    // The same rules with three digits, so a group is full at 999.
    const Case accounts[] = {
        {"first account of 1.03", "1.03", {}, "1.03.001"},
        {"after 1.03.009", "1.03", range("1.03", 1, 9, 3), "1.03.010"},
        {"another group's accounts do not count", "1.03", {"1.04.020", "1.03.002"}, "1.03.003"},
        {"a full group", "1.03", range("1.03", 990, 999, 3), ""},
    };
    for (const Case &c : accounts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kd::payables::nextAccountClassification(c.parent, c.siblings), c.next);
    }
    // An empty classification is taken as a group, level 2.
    EXPECT_EQ(kd::payables::levelOf(QString()), 2);
    EXPECT_EQ(kd::payables::levelOf(QStringLiteral("2.01")), 2);
    EXPECT_EQ(kd::payables::levelOf(QStringLiteral("2.01.001")), 3);
}

TEST_F(ChartTest, TheRootsComeWithTheDatabaseAndNumberTheirGroups)
{
    ChartOfAccounts chart(m_modulo->Conexao);
    // No account has been added yet, so 2.01 follows from the root alone.
    EXPECT_EQ(chart.nextGroup(kd::payables::Despesa), QStringLiteral("2.01"));
    addAccount(QStringLiteral("000001"), QStringLiteral("VENDAS"), 1, QStringLiteral("1.03"));
    // The single digit is pasted into both code and classification, so the loop can't go past 9
    // without changing their width.
    for (int i = 1; i <= 9; ++i) {
        addAccount(QStringLiteral("00001%1").arg(i), QStringLiteral("CONTA %1").arg(i), 1,
                   QStringLiteral("1.03.00%1").arg(i), QStringLiteral("000001"));
    }
    // The nine accounts under 1.03 don't count. The highest group does, and the missing 1.01 and
    // 1.02 aren't filled in.
    EXPECT_EQ(chart.nextGroup(kd::payables::Receita), QStringLiteral("1.04"));

    // The picker: a root is no parent; a group numbers its next account.
    const kd::payables::ParentChoice root = chart.chooseParent(
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    // The arguments are code, level and classification of the chosen row. A root is level 1, and
    // accounts hang only from level 2.
    EXPECT_EQ(root.message, QStringLiteral("Conta inválida para subgrupo!"));
    const kd::payables::ParentChoice group = chart.chooseParent(
        QStringLiteral("000001"), QStringLiteral("2"), QStringLiteral("1.03"));
    // An empty message means the parent was accepted.
    EXPECT_EQ(group.message, QString());
    EXPECT_EQ(group.classification, QStringLiteral("1.03.010"));
    EXPECT_EQ(group.groupCode, QStringLiteral("000001"));

    // Saved without the picker, or with the kind changed after it: a group of the kind.
    ChartRow fresh;
    fresh.kind = kd::payables::Despesa;
    // Completing a row reserves nothing: with no insert in between, the later calls are offered
    // 2.01 again.
    EXPECT_EQ(chart.completeNewRow(fresh).classification, QStringLiteral("2.01"));
    EXPECT_EQ(chart.completeNewRow(fresh).level, 2);
    ChartRow switched;
    // Expense kind with 1.03.010 from the income root: the classification no longer fits the kind,
    // so the picked parent is dropped and the row becomes a new group under root 2.
    switched.kind = kd::payables::Despesa;
    switched.classification = group.classification;
    switched.groupCode = group.groupCode;
    const ChartRow done = chart.completeNewRow(switched);
    EXPECT_EQ(done.classification, QStringLiteral("2.01"));
    EXPECT_EQ(done.groupCode, QString());
    ChartRow account;
    // Here kind and classification agree, so the row stays an account of the picked parent.
    account.kind = kd::payables::Receita;
    account.classification = group.classification;
    account.groupCode = group.groupCode;
    EXPECT_EQ(chart.completeNewRow(account).level, 3);
    EXPECT_EQ(chart.completeNewRow(account).groupCode, QStringLiteral("000001"));
}

TEST_F(ChartTest, DeletingAGroupRemovesItsAccountsAndUsedAccountsStay)
{
    // Three groups for three outcomes: 2.01 has no account in use, 2.02 has one used by a cash
    // movement, and 1.01 has one named in the settings beside a free one.
    addAccount(QStringLiteral("000001"), QStringLiteral("DESPESAS FIXAS"), 2,
               QStringLiteral("2.01"));
    addAccount(QStringLiteral("000002"), QStringLiteral("ALUGUEL"), 2, QStringLiteral("2.01.001"),
               QStringLiteral("000001"));
    addAccount(QStringLiteral("000003"), QStringLiteral("LUZ"), 2, QStringLiteral("2.01.002"),
               QStringLiteral("000001"));
    addAccount(QStringLiteral("000004"), QStringLiteral("AGUA"), 2, QStringLiteral("2.01.003"),
               QStringLiteral("000001"));
    addAccount(QStringLiteral("000005"), QStringLiteral("OUTRAS"), 2, QStringLiteral("2.02"));
    addAccount(QStringLiteral("000006"), QStringLiteral("TAXAS"), 2, QStringLiteral("2.02.001"),
               QStringLiteral("000005"));
    addAccount(QStringLiteral("000007"), QStringLiteral("SERVICOS"), 1, QStringLiteral("1.01"));
    addAccount(QStringLiteral("000008"), QStringLiteral("CONSERTOS"), 1,
               QStringLiteral("1.01.001"), QStringLiteral("000007"));
    addAccount(QStringLiteral("000009"), QStringLiteral("JUROS"), 1, QStringLiteral("1.01.002"),
               QStringLiteral("000007"));
    exec(QStringLiteral("INSERT INTO C000044 (CODIGO, CODOPERADOR, MOVIMENTO, VALOR, CODCONTA, "
                        "SITUACAO) VALUES ('000001', '000099', 2, -5, '000006', 1)"));
    // Makes 000009 a default account in the settings, the second kind of use that blocks a
    // deletion.
    exec(QStringLiteral("UPDATE C000001 SET PLANO_OS_AV = '000009'"));
    const int before = rows();

    ChartOfAccounts chart(m_modulo->Conexao);
    EXPECT_EQ(chart.deletionRefusal(QStringLiteral("2")),
              QStringLiteral("Conta de Nível Superior do Sistema! Impossível excluir!"));
    EXPECT_EQ(chart.deletionRefusal(QStringLiteral("000006")),
              QStringLiteral("A conta 2.02.001 - TAXAS é usada em movimentos de caixa e não pode "
                             "ser excluída!"));
    // A group is kept whole when one of its accounts is in use.
    EXPECT_EQ(chart.deletionRefusal(QStringLiteral("000005")),
              chart.deletionRefusal(QStringLiteral("000006")));
    EXPECT_EQ(chart.deletionRefusal(QStringLiteral("000009")),
              QStringLiteral("A conta 1.01.002 - JUROS é usada em contas padrão das configurações "
                             "e não pode ser excluída!"));
    // Use of 000009 blocks that account but not its sibling 000008. An empty text means the
    // deletion may go ahead.
    EXPECT_EQ(chart.deletionRefusal(QStringLiteral("000008")), QString());
    // ASSERT, since the removal below only makes sense for a group that was not refused.
    ASSERT_EQ(chart.deletionRefusal(QStringLiteral("000001")), QString());

    {
        // remove is given the caller's transaction, which has to be committed here before rows()
        // can see the result.
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        // The group and its three accounts, 000001 to 000004.
        EXPECT_EQ(chart.remove(unitOfWork, QStringLiteral("000001")), 4);
        unitOfWork.commit();
    }
    EXPECT_EQ(rows(), before - 4);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000035 WHERE CODIGO IN "
                                       "('000001', '000002', '000003', '000004')"))
                  .toInt(),
              0);
}

TEST_F(ChartTest, TheTreeHangsGroupsUnderRootsAndAccountsUnderGroups)
{
    addAccount(QStringLiteral("000001"), QStringLiteral("VENDAS"), 1, QStringLiteral("1.01"));
    addAccount(QStringLiteral("000002"), QStringLiteral("BALCAO"), 1, QStringLiteral("1.01.001"),
               QStringLiteral("000001"));
    addAccount(QStringLiteral("000003"), QStringLiteral("FIXAS"), 2, QStringLiteral("2.01"));
    // 2.1 has one digit where a group has two, so it has to be absent from the tree.
    addAccount(QStringLiteral("000004"), QStringLiteral("ESTRANHA"), 2, QStringLiteral("2.1"));
    // A node's parent is an index into this same list, with -1 for a root. Rows go in by
    // classification, which puts a parent ahead of its children.
    const QList<kd::payables::ChartTreeNode> nodes = kd::payables::chartTree(
        ChartOfAccounts(m_modulo->Conexao).rowsByClassification());
    QStringList shown;
    for (const kd::payables::ChartTreeNode &n : nodes)
        shown << QStringLiteral("%1<%2").arg(n.text).arg(n.parent);
    // BALCAO<1 points at 1.01 VENDAS, and FIXAS<3 at 2 DESPESAS.
    EXPECT_EQ(shown, (QStringList{"1 RECEITAS<-1", "1.01 VENDAS<0", "1.01.001 BALCAO<1",
                                  "2 DESPESAS<-1", "2.01 FIXAS<3"}));
}
