/*
 * Repeats queued record changes in the databases of the ticked branches. AddQuery only fills the
 * queue; replay first copies each record into a Snapshot, then moves the shared Conexao from
 * branch to branch and runs insert, update or delete statements built from the copies, one
 * transaction per statement. Afterwards it moves the connection back and reopens the queued
 * queries. The row methods act on whatever database Conexao points to, so they must run after the
 * switch. The queue is not emptied, so a second replay repeats the same operations.
 */
#include "frame/multistorereplay.h"

#include "frame/branchswitch.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"

#include <QRegularExpression>

namespace kd::frame {

namespace {

// Names reach the statements only when they are plain identifiers of the dataset itself.
bool isIdentifier(const QString &name)
{
    // Table and column names cannot be bound as parameters and are joined into the SQL text, hence
    // this filter: "PRECO_1" passes, while "1PRECO" and "A.B" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// "CODIGO; LOJA" gives "CODIGO" and "LOJA". An empty text still gives one empty part, which
// snapshotOf rejects as a key name because it is no identifier.
QStringList splitList(const QString &text)
{
    QStringList parts = text.split(QLatin1Char(';'));
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

// Keys A and B give " where A = ? and B = ?", so the key values must be bound in the same order as
// the names.
QString whereByKey(const QStringList &keys)
{
    QStringList terms;
    for (const QString &key : keys)
        terms << key + QStringLiteral(" = ?");
    return QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}

QString position(int index, const ReplayBranch &branch)
{
    return QString::number(index + 1) + QStringLiteral(" - ") + branch.name;
}

} // namespace

MultiStoreReplay::MultiStoreReplay(BranchSwitch &branches)
    : m_branches(branches)
{
}

void MultiStoreReplay::AddQuery(db::Dataset &query, Ttipoop kind, const QString &keyFields,
                                const QString &keyValue)
{
    // Only the query's address is stored; its record is read when replay starts, so the query must
    // still stand on the intended row then.
    m_operations.append({&query, kind, keyFields, keyValue});
}

// Copies all that the statements need, because the query belongs to the database in use while the
// statements run in others. Any doubt about table, key or row throws before the first switch, so
// no branch has been changed yet.
MultiStoreReplay::Snapshot MultiStoreReplay::snapshotOf(const TOperacao &operation) const
{
    const db::Dataset &query = *operation.TQr;
    Snapshot snapshot;
    snapshot.table = query.table();
    if (!isIdentifier(snapshot.table))
        throw db::Error(QStringLiteral("A consulta não indica a tabela do registro."));
    const QStringList keys = splitList(operation.aux1);
    const QStringList values = splitList(operation.aux2);
    // Names and values pair up by position: "A;B" with "1" is refused, as is a value that itself
    // contains ";", since it splits into too many parts.
    if (keys.isEmpty() || keys.size() != values.size())
        throw db::Error(QStringLiteral("Chave do registro incompleta: ") + operation.aux1);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const int index = query.fieldIndex(keys.at(i));
        if (index < 0 || !isIdentifier(keys.at(i)))
            throw db::Error(QStringLiteral("Campo de chave desconhecido: ") + keys.at(i));
        snapshot.keyColumns << query.field(index).name();
        snapshot.keyValues << values.at(i);
    }
    // A delete works from table and key alone, so it skips the check for a current row and copies
    // no columns.
    if (operation.TOp == tdtinserir || operation.TOp == tdteditar) {
        if (!query.isOpen() || query.isEmpty())
            throw db::Error(QStringLiteral("Nenhum registro para repetir nas lojas."));
        for (int i = 0; i < query.fieldCount(); ++i) {
            const db::Field field = query.field(i);
            // Calculated fields have no column to write to. Skipping name and value together keeps
            // both lists parallel.
            if (field.isCalculated() || !isIdentifier(field.name()))
                continue;
            snapshot.columns << field.name();
            snapshot.values << field.value();
        }
    }
    return snapshot;
}

bool MultiStoreReplay::exists(const Snapshot &snapshot) const
{
    db::Connection &conexao = m_branches.modulo().Conexao;
    const QVariant count = db::scalar(conexao,
                                      QStringLiteral("select count(*) from ") + snapshot.table
                                          + whereByKey(snapshot.keyColumns),
                                      snapshot.keyValues);
    return count.toInt() > 0;
}

void MultiStoreReplay::insertRow(const Snapshot &snapshot) const
{
    db::Connection &conexao = m_branches.modulo().Conexao;
    QStringList marks;
    for (qsizetype i = 0; i < snapshot.columns.size(); ++i)
        marks << QStringLiteral("?");
    db::Transaction transaction(conexao);
    db::exec(conexao,
             QStringLiteral("insert into ") + snapshot.table + QStringLiteral(" (")
                 + snapshot.columns.join(QStringLiteral(", ")) + QStringLiteral(") values (")
                 + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
             snapshot.values);
    transaction.commit();
}

// Writes the copied columns except the key. With key CODIGO and columns CODIGO, NOME, PRECO the
// statement is "set NOME = ?, PRECO = ? where CODIGO = ?".
void MultiStoreReplay::updateRow(const Snapshot &snapshot) const
{
    db::Connection &conexao = m_branches.modulo().Conexao;
    QStringList sets;
    QVariantList values;
    for (qsizetype i = 0; i < snapshot.columns.size(); ++i) {
        if (snapshot.keyColumns.contains(snapshot.columns.at(i), Qt::CaseInsensitive))
            continue;
        sets << snapshot.columns.at(i) + QStringLiteral(" = ?");
        values << snapshot.values.at(i);
    }
    // A record made of key columns alone has nothing to set, and an empty set list would be
    // invalid SQL.
    if (sets.isEmpty())
        return;
    // The key values go last because the marks of the where clause follow those of the set list.
    values << snapshot.keyValues;
    db::Transaction transaction(conexao);
    db::exec(conexao,
             QStringLiteral("update ") + snapshot.table + QStringLiteral(" set ")
                 + sets.join(QStringLiteral(", ")) + whereByKey(snapshot.keyColumns),
             values);
    transaction.commit();
}

void MultiStoreReplay::deleteRow(const Snapshot &snapshot) const
{
    db::Connection &conexao = m_branches.modulo().Conexao;
    db::Transaction transaction(conexao);
    db::exec(conexao,
             QStringLiteral("delete from ") + snapshot.table + whereByKey(snapshot.keyColumns),
             snapshot.keyValues);
    transaction.commit();
}

ReplayOutcome MultiStoreReplay::replay(const QList<ReplayBranch> &branches, int currentIndex)
{
    ReplayOutcome outcome;
    const QString inUse = m_branches.currentDatabase();
    bool moved = false;
    try {
        // Every snapshot is taken in the database in use, before the first switch.
        QList<Snapshot> snapshots;
        // A read gets an empty snapshot so that both lists keep the same indexes.
        for (const TOperacao &operation : m_operations)
            snapshots << (operation.TOp == tdtler ? Snapshot() : snapshotOf(operation));

        // Each operation goes through the whole branch list before the next one starts. Two
        // changes and three ticked branches make touched 6 and switches 7, the return included.
        for (qsizetype op = 0; op < m_operations.size(); ++op) {
            const TOperacao &operation = m_operations.at(op);
            const Snapshot &snapshot = snapshots.at(op);
            for (int b = 0; b < branches.size(); ++b) {
                const ReplayBranch &branch = branches.at(b);
                if (!branch.ticked)
                    continue;
                if (operation.TOp == tdtler) {
                    outcome.selected << branch.cnpj;
                    continue;
                }
                // Set before the switch is tried, so that a switch failing halfway is also
                // followed by the return below.
                moved = true;
                ++outcome.switches;
                m_branches.TrocaBaseLoja(branch.cnpj);
                ++outcome.touched;
                switch (operation.TOp) {
                case tdtinserir:
                    // The caller has already inserted it in the branch in use.
                    if (b == currentIndex)
                        break;
                    if (!exists(snapshot)) {
                        // A "no" to the question below leaves the record as it is, and the replay
                        // goes on with the next branch.
                        insertRow(snapshot);
                    } else if (dialogs::ExibirDialogo(
                                   QStringLiteral("Já existe um registro com esse código na loja ")
                                       + position(b, branch)
                                       + QStringLiteral(", Deseja atualizar os dados?"),
                                   QString(), dialogs::tdtPergunta)) {
                        updateRow(snapshot);
                    }
                    break;
                case tdtexcluir:
                    deleteRow(snapshot);
                    break;
                case tdteditar:
                    if (exists(snapshot)) {
                        updateRow(snapshot);
                    } else if (dialogs::ExibirDialogo(
                                   QStringLiteral("Não existe esse registro na loja ")
                                       + position(b, branch)
                                       + QStringLiteral(", Deseja realizar uma inclusão?"),
                                   QString(), dialogs::tdtPergunta)) {
                        insertRow(snapshot);
                    }
                    break;
                // Reads have already left through the continue above; the case only completes the
                // enumeration.
                case tdtler:
                    break;
                }
            }
        }
    } catch (const db::Error &error) {
        // Statements committed before the error stay in their branches; only the remaining
        // operations and branches are dropped.
        outcome.ok = false;
        outcome.error = error.text();
    }

    if (moved) {
        ++outcome.switches;
        try {
            m_branches.switchToDatabase(inUse);
        } catch (const db::Error &error) {
            // The first error is the one reported; a failure on the way back must not replace its
            // text.
            if (outcome.ok) {
                outcome.ok = false;
                outcome.error = error.text();
            }
        }
    }
    // This has to follow the switch back, otherwise the queries would load another branch's rows.
    // Each has its own try, so one that fails to open does not keep the rest closed.
    for (const TOperacao &operation : m_operations) {
        if (operation.TOp == tdtler || !operation.TQr)
            continue;
        try {
            operation.TQr->close();
            operation.TQr->open();
        } catch (const db::Error &error) {
            if (outcome.ok) {
                outcome.ok = false;
                outcome.error = error.text();
            }
        }
    }
    if (outcome.ok && outcome.touched > 0)
        dialogs::ExibirDialogo(QStringLiteral("Procedimento concluído com sucesso!"), QString(),
                               dialogs::tdtInfo);
    return outcome;
}

} // namespace kd::frame
