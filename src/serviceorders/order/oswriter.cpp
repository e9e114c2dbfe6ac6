/*
 * Writes an order held in memory to the database as one unit: its row, its services, the reversal
 * of product lines taken out, and the new product lines with their serials, grid cells and stock
 * movements. Both entry points run the same writeRows inside a transaction; save also repeats the
 * unit on a conflict, while write runs it once and returns the new movement codes. The set is read
 * but not changed while rows are written, so a repeated attempt starts from the same state. It is
 * marked as written only after a commit that no outer transaction can still undo.
 */
#include "serviceorders/order/oswriter.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "serviceorders/order/osworkingset.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/retryonconflict.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::serviceorders {

namespace {

// The columns c000051 has, so that only those of the row are written.
QSet<QString> orderColumns(db::Connection &connection)
{
    // The condition is never true, so the query brings no rows, only the column names. They are
    // upper-cased to match the keys of the set's row.
    QSqlQuery query = db::exec(connection, QStringLiteral("select * from c000051 where 1 = 0"));
    QSet<QString> columns;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        columns.insert(record.fieldName(i).toUpper());
    return columns;
}

// Only values held as doubles are rounded; texts, dates, integers and nulls pass through
// unchanged.
QVariant storedValue(const QString &column, const QVariant &value)
{
    // Money columns keep two decimals, rounded halves away from zero.
    if (value.typeId() == QMetaType::Double)
        return text::Arredondar(2, value.toDouble());
    Q_UNUSED(column);
    return value;
}

// An empty text is bound as a null of string type, so an absent technician, customer or complement
// is stored as null and not as an empty string.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

SerialTaken::SerialTaken(const QString &product, const QString &serial)
    : Error(OsWriter::takenText(serial) + QStringLiteral(" (") + product + QLatin1Char(')'))
{
}

OsWriter::OsWriter(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

void OsWriter::save(OsWorkingSet &set)
{
    // Asked before the unit opens its own transaction, since afterwards the answer would be true
    // in every case. Inside a caller's transaction the set stays unmarked, because that caller may
    // still roll back.
    const bool alone = !m_connection.inTransaction();
    QStringList codes;
    stock::retryOnConflict(m_connection, [&] {
        db::Transaction unit(m_connection);
        // Each attempt replaces the codes of the one before, so only those of the committed
        // attempt reach markWritten.
        codes = writeRows(set);
        unit.commit();
    });
    if (alone)
        set.markWritten(codes);
}

// A caller with its own transaction must keep the returned codes and pass them to markWritten
// after its commit; until then the new lines still count as unwritten.
QStringList OsWriter::write(OsWorkingSet &set)
{
    db::Transaction unit(m_connection);
    const QStringList codes = writeRows(set);
    const bool outer = unit.isOuter();
    unit.commit();
    // Marked only once the rows are committed: a retried or failed unit leaves the set as it
    // was, and a caller's unit marks it after its own commit.
    if (outer)
        set.markWritten(codes);
    return codes;
}

// Removed lines are undone before new ones are written, and the codes returned follow the order of
// the set's unwritten lines, which markWritten relies on.
QStringList OsWriter::writeRows(const OsWorkingSet &set)
{
    const QString code = set.code();
    const QString customer = set.customer();
    // The order's own date goes on the services, the sold serials and the movements, so they agree
    // with the order even when it is saved on a later day.
    const QDateTime date = set.value(QStringLiteral("DATA")).toDateTime();

    // The order's row.
    const QSet<QString> known = orderColumns(m_connection);
    // Columns and values grow together, so position n of one belongs to position n of the other in
    // both statements below. Row keys the table does not have are skipped.
    QStringList columns;
    QVariantList values;
    for (auto it = set.row().constBegin(); it != set.row().constEnd(); ++it) {
        if (!known.contains(it.key()))
            continue;
        columns << it.key();
        values << storedValue(it.key(), it.value());
    }
    // The column names are the table's own, never typed text; every value is bound. An
    // update first, then an insert of a new order (both engines take the two).
    QStringList assignments;
    QStringList marks;
    for (const QString &column : std::as_const(columns)) {
        assignments << column + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    // The code is bound once more after the column values, for the where clause.
    QSqlQuery updated = db::exec(m_connection,
                                 QStringLiteral("update c000051 set %1 where codigo = ?")
                                     .arg(assignments.join(QStringLiteral(", "))),
                                 values + QVariantList{code});
    if (updated.numRowsAffected() < 1)
        db::exec(m_connection,
                 QStringLiteral("insert into c000051 (%1) values (%2)")
                     .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 values);
    step(QStringLiteral("os"));

    // The services as the set holds them.
    db::exec(m_connection, QStringLiteral("delete from c000053 where codos = ?"), {code});
    // The services are all deleted and inserted again, so changed and removed ones need no
    // tracking, unlike the product lines.
    for (const OsService &service : set.services())
        db::exec(m_connection,
                 QStringLiteral("insert into c000053 (codservico, servico, complemento, valor, "
                                "codtecnico, data, codos, codcliente) values (?, ?, ?, ?, ?, ?, "
                                "?, ?)"),
                 {service.codservico, service.servico, orNull(service.complemento),
                  text::Arredondar(2, service.valor), orNull(service.codtecnico), date, code,
                  orNull(customer)});
    step(QStringLiteral("services"));

    // Lines taken out: what their write did, undone.
    for (const OsProductLine &line : set.removedProducts()) {
        // The serial becomes available again only if it is still sold to this order. Doing this
        // before the new lines lets a serial that was taken out and added again in the same save
        // pass the availability check below.
        if (!line.serial.isEmpty())
            db::exec(m_connection,
                     QStringLiteral("update c000022 set situacao = 1, cliente = null, codcliente "
                                    "= null, datavenda = null, codvenda = null, precovenda = 0 "
                                    "where codproduto = ? and serial = ? and codvenda = ?"),
                     {line.codproduto, line.serial, code});
        // The cell gets its quantity back, a null stock counting as zero: a cell at 5 with a
        // removed line of 2 goes to 7.
        if (!line.codgrade.isEmpty())
            db::exec(m_connection,
                     QStringLiteral("update c000021 set estoque = coalesce(estoque, 0) + ? where "
                                    "codigo = ?"),
                     {line.qtde, line.codgrade});
        stock::Ledger(m_connection, {}).removeMovement(line.movementCode);
    }

    // New lines: serial sold (only while still available), cell lowered, movement written.
    const QString customerName = set.lookup(QStringLiteral("cliente"));
    QList<stock::MovementRow> rows;
    for (const OsProductLine &line : set.products()) {
        // Lines already written took their stock and serial in an earlier save; handling them
        // again would count them twice.
        if (line.isWritten())
            continue;
        if (!line.serial.isEmpty()) {
            // The check and the sale are one statement. If two orders picked the same serial, the
            // first to write moves it from 1 to 2, and the second finds no row at 1 to update.
            QSqlQuery sold = db::exec(
                m_connection,
                QStringLiteral("update c000022 set situacao = 2, codvenda = ?, codcliente = ?, "
                               "cliente = ?, datavenda = ?, precovenda = ? where codproduto = ? "
                               "and serial = ? and situacao = 1"),
                {code, orNull(customer), orNull(customerName), date, line.unitario,
                 line.codproduto, line.serial});
            // Throwing here leaves before the commit, so the order is not saved in part with the
            // other lines.
            if (sold.numRowsAffected() < 1)
                throw SerialTaken(line.codproduto, line.serial);
        }
        if (!line.codgrade.isEmpty())
            db::exec(m_connection,
                     QStringLiteral("update c000021 set estoque = coalesce(estoque, 0) - ? where "
                                    "codigo = ?"),
                     {line.qtde, line.codgrade});
        stock::MovementRow row;
        // The order's code is stored as the movement's note; together with kind 9 it is how
        // OsWorkingSet::read finds the lines again.
        row.codnota = code;
        row.numeronota = code;
        row.codproduto = line.codproduto;
        row.produto = line.produto;
        row.unidade = line.unidade;
        row.cst = line.cst;
        row.qtde = line.qtde;
        row.unitario = line.unitario;
        row.total = text::Arredondar(2, line.total);
        row.desconto = line.desconto;
        row.acrescimo = line.acrescimo;
        row.aliquota = line.aliquota;
        row.movimento = 9;
        row.data = date;
        row.hora = QDateTime::currentDateTime();
        // The customer and the serial are set only when there is one; otherwise the movement row
        // keeps its own defaults.
        if (!customer.isEmpty())
            row.codcliente = customer;
        if (!line.serial.isEmpty())
            row.serial = line.serial;
        row.codgrade = line.codgrade;
        rows.append(row);
    }
    QStringList codes;
    // With no new lines the ledger is not called and the returned list is empty, which markWritten
    // accepts.
    if (!rows.isEmpty())
        codes = stock::Ledger(m_connection, m_codes).insert(rows);
    step(QStringLiteral("products"));
    return codes;
}

} // namespace kd::serviceorders
