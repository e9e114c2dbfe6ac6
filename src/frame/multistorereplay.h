#pragma once

// The replay of a change in the other branches' databases: the form that made the change
// queues it, the user ticks the branches, and each ticked branch gets the same change in its
// own database, committed there. Records are found by their whole key, never by a prefix of
// it, and the connections always go back to the database in use, also after an error.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {

class BranchSwitch;

// Kind of a queued operation.
enum Ttipoop { tdtinserir = 0, tdtexcluir = 1, tdteditar = 2, tdtler = 3 };

// One queued operation: the caller's query positioned on the record, the kind, the key
// field names (aux1, several joined by ";") and the key values as text (aux2, likewise).
struct TOperacao
{
    db::Dataset *TQr = nullptr;
    Ttipoop TOp = tdtler;
    QString aux1;
    QString aux2;
};

// A line of the branch list: the name and CNPJ of the main window's order, ticked or not.
struct ReplayBranch
{
    QString name;
    QString cnpj;
    bool ticked = false;
};

struct ReplayOutcome
{
    bool ok = true;
    // The database's text of the failure that stopped the replay.
    QString error;
    // Branches switched to and written (or searched) in.
    int touched = 0;
    // Switches of the main connection, the one back included.
    int switches = 0;
    // CNPJs of the ticked branches for a read (multiloja_cnpjs_sel), in list order.
    QStringList selected;
};

class MultiStoreReplay
{
public:
    explicit MultiStoreReplay(BranchSwitch &branches);

    // Queues an operation; a read passes empty keys. The query must stay alive until the
    // replay ran.
    void AddQuery(db::Dataset &query, Ttipoop kind, const QString &keyFields = {},
                  const QString &keyValue = {});
    const QList<TOperacao> &operations() const { return m_operations; }

    // Replays every operation in every ticked branch, in order. currentIndex is the branch
    // in use (an insert is not repeated there: the caller made it). Asks the user when an
    // inserted record already exists or a changed one is missing; says "Procedimento
    // concluído com sucesso!" when something was replayed without error. The first error
    // stops the replay; it is in the outcome, not shown. Whatever happens, the connections
    // end on the database they were on, and the queued queries are reopened there.
    ReplayOutcome replay(const QList<ReplayBranch> &branches, int currentIndex);

private:
    struct Snapshot
    {
        QString table;
        QStringList columns;
        QVariantList values;
        QStringList keyColumns;
        QVariantList keyValues;
    };

    Snapshot snapshotOf(const TOperacao &operation) const;
    bool exists(const Snapshot &snapshot) const;
    void insertRow(const Snapshot &snapshot) const;
    void updateRow(const Snapshot &snapshot) const;
    void deleteRow(const Snapshot &snapshot) const;

    BranchSwitch &m_branches;
    QList<TOperacao> m_operations;
};

} // namespace kd::frame
