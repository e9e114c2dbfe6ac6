/*
 * Numbers, reads and deletes the rows of the chart of accounts. New numbers come from reading the
 * classifications under a parent and adding one to the highest direct child; the free functions do
 * this on plain lists, and the class feeds them from the database. A row about to be saved has its
 * kind, classification and level made consistent. For deletion, the refusal check and the removal
 * are separate calls: removal does not repeat the check, so the caller has to ask first, and it
 * requires an open transaction.
 */
#include "treasury/payables/chartofaccounts.h"

#include "frame/schema/catalogue.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QRegularExpression>

namespace kd::payables {

namespace {

// The highest number among the children "parent.NN..." of the given width, or 0.
int highestChild(const QString &parent, int width, const QStringList &children)
{
    // The anchors and the exact digit count admit direct children alone: for root "2" and width 2,
    // "2.07" matches while "2.07.001" does not. Escaping makes the point inside a parent such as
    // "1.03" literal.
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.(\\d{%2})$").arg(QRegularExpression::escape(parent)).arg(width));
    int highest = 0;
    for (const QString &child : children) {
        const QRegularExpressionMatch match = pattern.match(child.trimmed());
        if (match.hasMatch())
            highest = qMax(highest, match.captured(1).toInt());
    }
    return highest;
}

QString nextChild(const QString &parent, int width, int limit, const QStringList &children)
{
    // With 2.07 and 2.09 present the highest is 9, so the result is "2.10". After 99 the next
    // would be 100, which no longer fits the width, and an empty string reports the parent as
    // full.
    const int next = highestChild(parent, width, children) + 1;
    if (next > limit)
        return {};
    return parent + QLatin1Char('.') + QStringLiteral("%1").arg(next, width, 10, QLatin1Char('0'));
}

// The default-account columns of the configuration row.
QStringList settingColumns()
{
    // The columns are taken from the schema catalogue, so a PLANO_ column added there joins the
    // deletion check by itself. The list is empty when the table is not in the catalogue.
    QStringList columns;
    if (const schema::Table *config = schema::findTable("C000001")) {
        for (const schema::Column &c : config->columns) {
            const QString name = QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
            if (name.startsWith(QLatin1String("PLANO_")))
                columns << name;
        }
    }
    return columns;
}

// Reads by position, so the order here must match kColumns.
ChartRow rowOf(const QSqlQuery &q)
{
    ChartRow r;
    r.code = q.value(0).toString();
    r.name = q.value(1).toString();
    r.classification = q.value(2).toString().trimmed();
    r.groupCode = q.value(3).toString();
    r.kind = q.value(4).toInt();
    r.level = q.value(5).toInt();
    return r;
}

const QString kColumns = QStringLiteral("CODIGO, CONTA, CLASSIFICACAO, CODGRUPO, TIPO, NIVEL");

} // namespace

QString nextGroupClassification(const QString &root, const QStringList &groups)
{
    return nextChild(root, 2, 99, groups);
}

QString nextAccountClassification(const QString &group, const QStringList &accounts)
{
    return nextChild(group, 3, 999, accounts);
}

int levelOf(const QString &classification)
{
    // "2.07" has 4 characters and gives Grupo, "1.03.009" has 8 and gives Conta. Raiz is not an
    // answer: "1" would come back as Grupo.
    return classification.size() < 5 ? Grupo : Conta;
}

// Works in one pass and needs the rows sorted by classification, since a parent has to be in the
// list before its children can point to its index.
QList<ChartTreeNode> chartTree(const QList<ChartRow> &rows)
{
    QList<ChartTreeNode> nodes;
    int root = -1;
    int selected = -1;
    for (const ChartRow &r : rows) {
        ChartTreeNode node;
        node.text = r.classification + QLatin1Char(' ') + r.name;
        node.kind = r.kind;
        node.code = r.code;
        switch (r.classification.size()) {
        case 1:
            node.level = Raiz;
            node.parent = -1;
            nodes << node;
            // Resetting both indexes means an account met before any group of this root hangs
            // under the root, not under the last group of the previous one.
            root = selected = int(nodes.size()) - 1;
            break;
        case 4:
            node.level = Grupo;
            node.parent = root;
            nodes << node;
            selected = int(nodes.size()) - 1;
            break;
        case 8:
            node.level = Conta;
            node.parent = selected;
            nodes << node;
            break;
        default:
            break;
        }
    }
    return nodes;
}

ChartOfAccounts::ChartOfAccounts(db::Connection &connection)
    : m_connection(connection)
{
}

// Returns descendants at every depth; highestChild filters out the deeper ones. The point in the
// pattern keeps parent "1" from matching a classification like "10.01".
QStringList ChartOfAccounts::classificationsUnder(const QString &parent)
{
    QStringList found;
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("SELECT CLASSIFICACAO FROM C000035 "
                                          "WHERE CLASSIFICACAO LIKE ?"),
                           {parent + QStringLiteral(".%")});
    while (q.next())
        found << q.value(0).toString();
    return found;
}

QString ChartOfAccounts::nextGroup(int kind)
{
    // Any kind other than Receita is numbered under the Despesa root.
    const QString root = QString::number(kind == Receita ? Receita : Despesa);
    return nextGroupClassification(root, classificationsUnder(root));
}

QString ChartOfAccounts::nextAccount(const QString &groupClassification)
{
    const QString group = groupClassification.trimmed();
    return nextAccountClassification(group, classificationsUnder(group));
}

ParentChoice ChartOfAccounts::chooseParent(const QString &code, const QString &level,
                                           const QString &classification)
{
    ParentChoice choice;
    // The level arrives as text; "2" is Grupo. Both refusals return before groupCode is set, so a
    // refused choice carries no parent.
    if (level.trimmed() != QLatin1String("2")) {
        choice.message = invalidParentText();
        return choice;
    }
    choice.classification = nextAccount(classification);
    if (choice.classification.isEmpty()) {
        choice.message = fullText();
        return choice;
    }
    choice.groupCode = code;
    return choice;
}

ChartRow ChartOfAccounts::completeNewRow(ChartRow r)
{
    r.kind = r.kind == Receita ? Receita : Despesa;
    r.classification = r.classification.trimmed();
    // The first character must be the digit of the kind's root. A row of kind 1 carrying
    // "2.07.004" loses that number and its group, and becomes the next group under "1".
    if (r.classification.isEmpty() || r.classification.at(0) != QChar(u'0' + r.kind)) {
        r.classification = nextGroup(r.kind);
        r.groupCode.clear();
    }
    // The level is derived after any renumbering, so it fits the final classification. An empty
    // one, from a full root, also yields Grupo; the caller has to test for it.
    r.level = levelOf(r.classification);
    if (r.level == Grupo)
        r.groupCode.clear();
    return r;
}

ChartRow ChartOfAccounts::row(const QString &code)
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("SELECT %1 FROM C000035 WHERE CODIGO = ?").arg(kColumns),
                           {code});
    // An unknown code gives a default row, recognisable by its empty code.
    return q.next() ? rowOf(q) : ChartRow{};
}

QList<ChartRow> ChartOfAccounts::rowsByClassification()
{
    QList<ChartRow> rows;
    QSqlQuery q = db::exec(m_connection, QStringLiteral("SELECT %1 FROM C000035 "
                                                        "ORDER BY CLASSIFICACAO")
                                             .arg(kColumns));
    while (q.next())
        rows << rowOf(q);
    return rows;
}

QString ChartOfAccounts::usage(const ChartRow &r)
{
    struct Use
    {
        const char *table;
        const char *what;
    };
    static const Use uses[] = {
        {"C000044", "movimentos de caixa"},
        {"C000042", "lançamentos bancários"},
        {"C000046", "contas a pagar"},
    };
    // Stops at the first table that names the account, so the answer gives one use even if there
    // are more.
    for (const Use &use : uses) {
        const QVariant count = db::scalar(
            m_connection,
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODCONTA = ?")
                .arg(QString::fromLatin1(use.table)),
            {r.code});
        if (count.toInt() > 0)
            return QString::fromUtf8(use.what);
    }
    const QStringList columns = settingColumns();
    // Without columns the statement would end in a bare WHERE, hence the test. Each column adds
    // its own placeholder, so the code is bound once per column.
    if (!columns.isEmpty()) {
        QStringList conditions;
        QVariantList values;
        for (const QString &column : columns) {
            conditions << column + QStringLiteral(" = ?");
            values << r.code;
        }
        const QVariant count = db::scalar(m_connection,
                                          QStringLiteral("SELECT COUNT(*) FROM C000001 WHERE ")
                                              + conditions.join(QStringLiteral(" OR ")),
                                          values);
        if (count.toInt() > 0)
            return QStringLiteral("contas padrão das configurações");
    }
    return {};
}

QString ChartOfAccounts::deletionRefusal(const QString &code)
{
    const ChartRow target = row(code);
    // A code with no row is not refused; removing it then deletes nothing.
    if (target.code.isEmpty())
        return {};
    if (target.level == Raiz)
        return rootText();
    // The group itself is checked along with its accounts, because deleting it takes them all: one
    // account in use blocks the whole group.
    QList<ChartRow> rows{target};
    if (target.level == Grupo) {
        QSqlQuery q = db::exec(m_connection,
                               QStringLiteral("SELECT %1 FROM C000035 WHERE CODGRUPO = ? "
                                              "ORDER BY CLASSIFICACAO")
                                   .arg(kColumns),
                               {code});
        while (q.next())
            rows << rowOf(q);
    }
    for (const ChartRow &r : rows) {
        const QString used = usage(r);
        if (!used.isEmpty()) {
            return QStringLiteral("A conta %1 - %2 é usada em %3 e não pode ser excluída!")
                .arg(r.classification, r.name.trimmed(), used);
        }
    }
    return {};
}

int ChartOfAccounts::remove(db::Transaction &, const QString &code)
{
    if (!m_connection.inTransaction())
        throw db::Error(QStringLiteral("A chart deletion needs an open unit of work"));
    // The level must be read before anything is deleted, as it decides whether the accounts go
    // too. They are removed ahead of their group.
    const ChartRow target = row(code);
    int removed = target.level == Grupo ? removeAccountsOf(code) : 0;
    removed += db::exec(m_connection, QStringLiteral("DELETE FROM C000035 WHERE CODIGO = ?"),
                        {code})
                   .numRowsAffected();
    return removed;
}

int ChartOfAccounts::removeAccountsOf(const QString &groupCode)
{
    // Checked here as well because this method can be called directly, without going through
    // remove.
    if (!m_connection.inTransaction())
        throw db::Error(QStringLiteral("A chart deletion needs an open unit of work"));
    return db::exec(m_connection, QStringLiteral("DELETE FROM C000035 WHERE CODGRUPO = ?"),
                    {groupCode})
        .numRowsAffected();
}

} // namespace kd::payables
