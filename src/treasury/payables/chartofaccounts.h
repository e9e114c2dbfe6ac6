#pragma once

// The chart of accounts (c000035): a three-level tree of roots ("1" revenue, "2" expense,
// seed rows of every database), groups ("2.07") and accounts ("1.03.009") ordered by their
// dotted classification. This class numbers new rows, tells whether a row may be deleted and
// deletes it, and reads the tree; it shows nothing.

#include <QList>
#include <QString>
#include <QStringList>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::payables {

enum ChartKind { Receita = 1, Despesa = 2 };
enum ChartLevel { Raiz = 1, Grupo = 2, Conta = 3 };

// The next classification after the highest number among the siblings (gaps left by
// deletions are not reused): a group of root "2" after 2.07 and 2.09 is "2.10"; an account
// of group "1.03" after 1.03.009 is "1.03.010". Empty when the parent is full (99 groups,
// 999 accounts). Siblings of another parent are passed over.
QString nextGroupClassification(const QString &root, const QStringList &groups);
QString nextAccountClassification(const QString &group, const QStringList &accounts);

// The level a classification stands for: 2 when shorter than 5 characters, else 3.
int levelOf(const QString &classification);

struct ChartRow
{
    QString code;
    QString name;
    QString classification;
    QString groupCode;
    int kind = 0;
    int level = 0;
};

// A node of the tree page: classification + " " + name, under the node at parent (-1: a
// root). Rows whose classification has no level's length are left out.
struct ChartTreeNode
{
    QString text;
    int parent = -1;
    int level = 0;
    int kind = 0;
    QString code;
};
QList<ChartTreeNode> chartTree(const QList<ChartRow> &rowsByClassification);

// The choice of a parent group for a new account by the picker.
struct ParentChoice
{
    QString message;        // not empty: refused, shown as it stands
    QString classification; // the new account's
    QString groupCode;      // CODGRUPO
};

class ChartOfAccounts
{
public:
    explicit ChartOfAccounts(db::Connection &connection);

    // Classification of a new group of the kind's root.
    QString nextGroup(int kind);
    // Classification of a new account of the group.
    QString nextAccount(const QString &groupClassification);
    // The row the picker returned (its code, level and classification as the look-up hands
    // them): a group gives the new account's number; anything else is refused with
    // "Conta inválida para subgrupo!".
    ParentChoice chooseParent(const QString &code, const QString &level,
                              const QString &classification);

    // A new row about to be saved: the kind from the kind combo, NIVEL from the
    // classification. A row whose picker was never used, or whose kind was changed after,
    // becomes the next group of its kind's root (an empty classification would hide it
    // from the tree and the report). Empty classification back: the root is full.
    ChartRow completeNewRow(ChartRow row);

    ChartRow row(const QString &code);
    QList<ChartRow> rowsByClassification();

    // Why the row may not be deleted (empty: it may): a root, or an account (the group or
    // one of its accounts) that a cash or bank movement, a payable or a default account of
    // the settings names.
    QString deletionRefusal(const QString &code);
    // Deletes the row and, for a group, every account in it, in the caller's unit of work;
    // answers the number of rows deleted.
    int remove(db::Transaction &unitOfWork, const QString &code);
    // The accounts of a group alone, in the open unit of work (the group row is the
    // caller's); answers how many went.
    int removeAccountsOf(const QString &groupCode);

    static QString invalidParentText() { return QStringLiteral("Conta inválida para subgrupo!"); }
    static QString rootText()
    {
        return QStringLiteral("Conta de Nível Superior do Sistema! Impossível excluir!");
    }
    static QString groupQuestionText()
    {
        return QStringLiteral("Esta conta é um subgrupo. Caso você exclua esta conta, todas as "
                              "contas dentro dela serão excluídas! Deseja prosseguir?");
    }
    static QString nameRequiredText() { return QStringLiteral("Favor informar o nome da conta!"); }
    static QString fullText()
    {
        return QStringLiteral("Não há mais numeração livre neste nível do plano de contas!");
    }

private:
    QString usage(const ChartRow &row);
    // The classifications that begin with parent and a point.
    QStringList classificationsUnder(const QString &parent);

    db::Connection &m_connection;
};

} // namespace kd::payables
