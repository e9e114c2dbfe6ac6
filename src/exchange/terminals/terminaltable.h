#pragma once

#include "platform/db/connection.h"

#include <QList>
#include <QString>

namespace kd::exchange::terminals {

// One checkout of the terminal table c000059.
struct TerminalRow
{
    QString descricao;
    QString cx;
    QString hostname;
    QString caminho;
    QString atualizar;

    // The checkout's column of the change log, "C01" to "C30"; empty when CX is no number
    // from 1 to 30 (the column would not exist).
    QString logColumn() const;
    // The export screen counts only exactly "SIM"; the update screen any letter case.
    bool selectedExactly() const { return atualizar == QLatin1String("SIM"); }
    bool selected() const
    {
        return atualizar.trimmed().compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0;
    }
    // "HOSTNAME:CAMINHO", as messages name a checkout.
    QString where() const { return hostname + QLatin1Char(':') + caminho; }
};

// The terminal table as both screens list and edit it; each change committed at once.
class TerminalTable
{
public:
    explicit TerminalTable(db::Connection &connection)
        : m_connection(connection)
    {
    }

    // In the table's own order.
    QList<TerminalRow> rows() const;
    // Saves a row under its old key (empty: a new row). Throws db::Error.
    void save(const QString &oldDescricao, const TerminalRow &row);
    void remove(const QString &descricao);

private:
    db::Connection &m_connection;
};

} // namespace kd::exchange::terminals
