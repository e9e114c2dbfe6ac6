#include "treasury/cash/currentregister.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlError>

namespace kd::cash {

namespace {

RegisterRow rowOf(QSqlQuery &query)
{
    RegisterRow row;
    if (!query.next()) {
        // Firebird takes a row lock as the row is fetched: a lost race shows here, not in
        // the statement, and must not pass for a missing row.
        if (query.lastError().isValid())
            throw db::Error::fromSql(query.lastError(),
                                     QStringLiteral("Could not read the register"));
        return row;
    }
    row.found = true;
    row.code = query.value(0).toString();
    row.date = query.value(1).toDateTime().date();
    row.state = query.value(2).toInt();
    return row;
}

bool isCurrentRowUsable(const db::Dataset &ds)
{
    return ds.isOpen() && !ds.isEmpty();
}

} // namespace

RegisterNotOpen::RegisterNotOpen(const QString &code)
    : db::Error(code.isEmpty()
                    ? QStringLiteral("Nenhum caixa foi aberto nesta estação! Nada foi gravado.")
                    : QStringLiteral("O caixa %1 não está aberto! Ele pode ter sido fechado em "
                                     "outra estação. Nada foi gravado.")
                          .arg(code))
    , m_code(code)
{
}

CurrentRegister::CurrentRegister(frame::Tfrmmodulo &modulo)
    : CurrentRegister(modulo.Conexao, *modulo.qrcaixa_operador)
{
}

CurrentRegister::CurrentRegister(db::Connection &connection, db::Dataset &registers)
    : m_connection(&connection)
    , m_registers(&registers)
{
}

db::Connection &CurrentRegister::connection() const
{
    return *m_connection;
}

db::Dataset &CurrentRegister::dataset() const
{
    return *m_registers;
}

QString CurrentRegister::code() const
{
    const db::Dataset &ds = dataset();
    return isCurrentRowUsable(ds) ? ds.field(QStringLiteral("CODIGO")).asString() : QString();
}

QDate CurrentRegister::businessDate() const
{
    const db::Dataset &ds = dataset();
    return isCurrentRowUsable(ds) ? ds.field(QStringLiteral("DATA")).asDateTime().date() : QDate();
}

int CurrentRegister::state() const
{
    const db::Dataset &ds = dataset();
    return isCurrentRowUsable(ds) ? ds.field(QStringLiteral("SITUACAO")).asInt() : 0;
}

RegisterRow CurrentRegister::generalCash() const
{
    return readRegister(connection(), kGeneralCash);
}

RegisterRow CurrentRegister::requireOpen(db::Transaction &) const
{
    const QString current = code();
    if (current.isEmpty())
        throw RegisterNotOpen({});
    db::Connection &c = connection();
    if (!c.inTransaction())
        throw db::Error(QStringLiteral("A cash write needs an open unit of work"));
    const QString sql = db::Dialect(c).locking(
        QStringLiteral("SELECT CODIGO, DATA, SITUACAO FROM C000045 WHERE CODIGO = ?"));
    // A lock lost to another workstation leaves as the error it is (see rowOf), so that the
    // unit of work runs again and reads the row afresh: only a register that is really not
    // open is refused.
    QSqlQuery query = db::exec(c, sql, {current});
    const RegisterRow row = rowOf(query);
    if (!row.found || row.state != Aberto)
        throw RegisterNotOpen(current);
    return row;
}

RegisterRow readRegister(db::Connection &connection, const QString &code)
{
    QSqlQuery query = db::exec(
        connection, QStringLiteral("SELECT CODIGO, DATA, SITUACAO FROM C000045 WHERE CODIGO = ?"),
        {code});
    return rowOf(query);
}

} // namespace kd::cash
