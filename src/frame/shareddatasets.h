#pragma once

// The data module's shared datasets, one per main table ("select * from" the table), and
// the rules some of them apply on every post: codes for new rows, derived fields, the stock
// sign rule of the movements, and each write of the small registers edited in a grid as a
// unit of work of its own (or the caller's, when one is open).

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::frame {

// Hands out the next code of a counter (the data module's codifica).
using CodeSource = std::function<QString(const QString &counter)>;

// Which connection of the data module a shared dataset runs on.
enum class DatasetConnection { Conexao, ConexaoAdic, ConexaoEcfServer, ConexaoLocal, Global };

struct SharedDatasetConnections
{
    db::Connection &conexao;
    db::Connection &conexaoAdic;
    db::Connection &conexaoEcfServer;
    db::Connection &conexaoLocal;
    db::Connection &global;
};

// Owns the shared datasets as children of parent (objectName = the dataset's name, so
// findChild finds them). None is opened here. The rules take their codes from codes.
class SharedDatasets
{
public:
    SharedDatasets(const SharedDatasetConnections &connections, CodeSource codes, QObject *parent);

    // By name, without regard to case; nullptr when there is no such shared dataset.
    db::Dataset *dataset(const QString &name) const;
    // Throws kd::db::Error naming the dataset when there is none.
    db::Dataset &get(const QString &name) const;
    const QList<db::Dataset *> &all() const { return m_all; }

private:
    db::Dataset *add(const QString &name, const QString &table, DatasetConnection connection);
    db::Connection &connectionFor(DatasetConnection connection) const;
    void installRules();

    SharedDatasetConnections m_connections;
    CodeSource m_codes;
    QObject *m_parent;
    QHash<QString, db::Dataset *> m_byName; // lower-case name
    QList<db::Dataset *> m_all;
};

// The stock sign rule on a movement row being posted: MOVIMENTO_ESTOQUE from MOVIMENTO and
// QTDE; codes outside the rule (or no code) keep what the form set.
void applyStockSign(db::Dataset &movement);

} // namespace kd::frame
