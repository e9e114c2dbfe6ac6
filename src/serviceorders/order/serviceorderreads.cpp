/*
 * Answers the order forms' questions with fixed SQL over one borrowed connection. The private
 * helpers run a query and turn its result into plain Qt values, while the public reads choose the
 * SQL and bind what was typed. Nothing is cached, so each call goes to the database. The static
 * open functions work differently: they refill a dataset the caller passes in, and it keeps the
 * new rows until it is opened again with other SQL.
 */
#include "serviceorders/order/serviceorderreads.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::serviceorders {

namespace {

// Closes before changing the SQL, so the dataset never stands open on rows that belong to another
// query. Its earlier rows and position are gone afterwards.
void reopen(db::Dataset &dataset, const QString &sql)
{
    dataset.close();
    dataset.setSql(sql);
    dataset.open();
}

} // namespace

ServiceOrderReads::ServiceOrderReads(db::Connection &connection)
    : m_connection(connection)
{
}

bool ServiceOrderReads::exists(OsRegister which, const QString &code) const
{
    QString sql;
    switch (which) {
    case OsRegister::Customer:
        sql = QStringLiteral("select count(*) from c000007 where codigo = ?");
        break;
    case OsRegister::Employee:
        sql = QStringLiteral("select count(*) from c000008 where codigo = ?");
        break;
    case OsRegister::Technician:
        sql = QStringLiteral("select count(*) from c000008 where codigo = ? and situacao = 1 and "
                             "f_tecnico = 1");
        break;
    case OsRegister::Sector:
        sql = QStringLiteral("select count(*) from c000052 where codigo = ?");
        break;
    case OsRegister::Vehicle:
        sql = QStringLiteral("select count(*) from c000054 where codigo = ?");
        break;
    }
    // count(*) answers one row even when nothing matches, so an unknown code reads as 0 and gives
    // false.
    return db::scalar(m_connection, sql, {code}).toInt() > 0;
}

QStringList ServiceOrderReads::column(const QString &sql) const
{
    QStringList values;
    QSqlQuery query = db::exec(m_connection, sql);
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// Keys each row by the upper-cased column name, so callers can ask for CODIGO whatever case the
// driver reports. Two columns of the same name would leave only the later one in the map.
QList<QVariantMap> ServiceOrderReads::rows(const QString &sql, const QVariantList &params) const
{
    QList<QVariantMap> rows;
    QSqlQuery query = db::exec(m_connection, sql, params);
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toUpper(), query.value(i));
        rows.append(row);
    }
    return rows;
}

QStringList ServiceOrderReads::brands() const
{
    return column(QStringLiteral("select nome from c000019 order by nome"));
}

QStringList ServiceOrderReads::serviceNames() const
{
    return column(QStringLiteral("select servico from c000011 order by servico"));
}

// The database upper-cases both sides, but only the typed name is trimmed, not the stored one.
// Ordering by code and keeping one row fixes the answer when two services share a description: of
// codes 000003 and 000010 it gives 000003.
std::optional<QString> ServiceOrderReads::serviceCodeByName(const QString &name) const
{
    const QVariant code = db::scalar(
        m_connection,
        db::Dialect(m_connection)
            .firstRows(QStringLiteral("select codigo from c000011 where "
                                      "upper(servico) = upper(?) order by codigo"),
                       1),
        {name.trimmed()});
    if (code.isNull())
        return std::nullopt;
    return code.toString();
}

std::optional<OsService> ServiceOrderReads::service(const QString &code) const
{
    const QList<QVariantMap> found = rows(
        QStringLiteral("select codigo, servico, valor from c000011 where codigo = ?"), {code});
    if (found.isEmpty())
        return std::nullopt;
    // Only the code, description and value are filled; the other fields of the row keep their
    // defaults.
    OsService service;
    service.codservico = found.first().value(QStringLiteral("CODIGO")).toString();
    service.servico = found.first().value(QStringLiteral("SERVICO")).toString();
    service.valor = found.first().value(QStringLiteral("VALOR")).toDouble();
    return service;
}

QString ServiceOrderReads::technicianName(const QString &code) const
{
    return firstValue(QStringLiteral("select nome from c000008 where codigo = ? and situacao = 1 "
                                     "and f_tecnico = 1"),
                      {code})
        .value_or(QVariant())
        .toString();
}

std::optional<QDateTime> ServiceOrderReads::openGeneralCashDay() const
{
    const QList<QVariantMap> found = rows(
        QStringLiteral("select situacao, data from c000045 where codigo = ?"),
        {QStringLiteral("000099")});
    // Only SITUACAO 1 counts as open; a null there reads as 0 and so as closed.
    if (found.isEmpty() || found.first().value(QStringLiteral("SITUACAO")).toInt() != 1)
        return std::nullopt;
    return found.first().value(QStringLiteral("DATA")).toDateTime();
}

// Keeps two cases apart: no row gives nullopt, while a row whose column is null gives an optional
// that holds a null value.
std::optional<QVariant> ServiceOrderReads::firstValue(const QString &sql,
                                                      const QVariantList &params) const
{
    QSqlQuery query = db::exec(m_connection, sql, params);
    if (!query.next())
        return std::nullopt;
    return query.value(0);
}

std::optional<int> ServiceOrderReads::periodicDays(const QString &customer, const QString &brand,
                                                   const QString &model,
                                                   const QString &serial) const
{
    const std::optional<QVariant> days = firstValue(
        QStringLiteral("select periodo from servicos_periodicos where codcliente = ? and "
                       "marca = ? and modelo = ? and serie = ?"),
        {customer, brand, model, serial});
    // An equipment registered with a null periodo gives 0 days, not none, so callers still see it
    // as registered.
    return days ? std::optional<int>(days->toInt()) : std::nullopt;
}

std::optional<QString> ServiceOrderReads::outsourcedContact(const QString &code) const
{
    const std::optional<QVariant> contact = firstValue(
        QStringLiteral("select contato1 from c000009 where codigo = ? and "
                       "assistencia_tecnica = 1"),
        {code});
    // A firm with a blank contact gives an empty string, which the caller can still tell from a
    // firm that was not found.
    return contact ? std::optional<QString>(contact->toString()) : std::nullopt;
}

std::optional<QVariantMap> ServiceOrderReads::product(const QString &code) const
{
    const QList<QVariantMap> found = rows(QStringLiteral("select * from c000025 where codigo = ?"),
                                          {code});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<QVariantMap> ServiceOrderReads::freeSerials(const QString &product) const
{
    return rows(QStringLiteral("select * from c000022 where codproduto = ? and situacao = 1 "
                               "order by codigo"),
                {product});
}

QList<QVariantMap> ServiceOrderReads::gridCells(const QString &product) const
{
    return rows(QStringLiteral("select * from c000021 where codproduto = ? order by codigo"),
                {product});
}

QList<QVariantMap> ServiceOrderReads::customerVehicles(const QString &customer) const
{
    return rows(QStringLiteral("select * from c000063 where codcliente = ? order by veiculo"),
                {customer});
}

void ServiceOrderReads::openActiveEmployees(db::Dataset &funcionarios)
{
    reopen(funcionarios, QStringLiteral("select * from c000008 where situacao = 1 order by nome"));
}

// Given the dataset that holds the active employees, this leaves only the technicians in it, so
// the caller has to open the active employees again before other staff are looked up there.
void ServiceOrderReads::openTechnicians(db::Dataset &funcionarios)
{
    reopen(funcionarios, QStringLiteral("select * from c000008 where situacao = 1 and "
                                        "f_tecnico = 1 order by nome"));
}

void ServiceOrderReads::openSectors(db::Dataset &setores)
{
    reopen(setores, QStringLiteral("select * from c000052 order by setor"));
}

void ServiceOrderReads::openFirms(db::Dataset &fornecedores)
{
    reopen(fornecedores, QStringLiteral("select * from c000009 order by nome"));
}

} // namespace kd::serviceorders
