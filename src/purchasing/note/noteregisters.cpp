/*
 * Looks up the registers a purchase note refers to: suppliers, companies, models, CFOPs, accounts
 * and carriers, plus earlier notes by number. Each call runs its own query on the shared
 * connection and caches nothing, so later calls see changed data. Lookups returning an optional
 * separate a missing row from a row whose field is empty.
 */
#include "purchasing/note/noteregisters.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>

namespace kd::purchasing {

// Checks presence only: a value of blanks counts as missing, and neither the format of the CNPJ
// nor that of the state is examined.
bool SupplierInfo::complete() const
{
    return !cnpj.trimmed().isEmpty() && !uf.trimmed().isEmpty() && !ie.trimmed().isEmpty();
}

// Holds a reference, so the connection must outlive this object.
NoteRegisters::NoteRegisters(db::Connection &connection)
    : m_connection(connection)
{
}

std::optional<SupplierInfo> NoteRegisters::supplier(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODIGO, NOME, UF, CNPJ, IE from C000009 where "
                                          "CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return std::nullopt;
    // Filled by position: the select list has to keep the order of SupplierInfo's members.
    return SupplierInfo{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString()};
}

// No value means the company does not exist; an empty string means it exists without a state.
std::optional<QString> NoteRegisters::companyState(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection, QStringLiteral("select UF from C000004 where CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

QString NoteRegisters::firstCompany() const
{
    return db::scalar(m_connection,
                      db::Dialect(m_connection)
                          .firstRows(QStringLiteral("select CODIGO from C000004 order by "
                                                    "CODIGO"),
                                     1))
        .toString();
}

// If several models share the SINTEGRA value, the first row returned is used, and the query sets
// no order.
std::optional<QString> NoteRegisters::modelSigla(const QString &sintegra) const
{
    QSqlQuery q = db::exec(
        m_connection, QStringLiteral("select SIGLA from C000082 where SINTEGRA = ?"), {sintegra});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool NoteRegisters::entryCfop(const QString &cfop) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from C000030 where CFOP = ? and TIPO = 1"),
                      {cfop})
               .toInt()
           > 0;
}

std::optional<QString> NoteRegisters::accountName(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CONTA from C000035 where CODIGO = ?"), {codigo});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Repeated names are not merged, so two carriers with the same name give two entries.
QStringList NoteRegisters::carrierNames() const
{
    QStringList names;
    QSqlQuery q = db::exec(m_connection, QStringLiteral("select NOME from C000010 order by NOME"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Finds the carrier by name, not code. Case is ignored on both sides, but blanks are trimmed only
// from the argument. Among carriers of equal name the first row returned wins.
std::optional<CarrierInfo> NoteRegisters::carrier(const QString &nome) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select PLACA, UFPLACA, CPF, RG, ENDERECO, CIDADE, UF "
                                          "from C000010 where upper(NOME) = upper(?)"),
                           {nome.trimmed()});
    if (!q.next())
        return std::nullopt;
    return CarrierInfo{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                       q.value(6).toString()};
}

// Asks for at most two rows, enough to tell a unique number from a shared one. One match gives its
// supplier and product total; none, or two or more, gives no value, since the number alone would
// not say which note is meant.
std::optional<std::pair<QString, double>> NoteRegisters::onlyNoteNumbered(
    const QString &numero) const
{
    QSqlQuery q = db::exec(
        m_connection,
        db::Dialect(m_connection)
            .firstRows(QStringLiteral("select CODFORNECEDOR, TOTAL_PRODUTOS from "
                                      "C000087 where NUMERO = ?"),
                       2),
        {numero});
    if (!q.next())
        return std::nullopt;
    // Copied before the second next(), which moves the query off this row.
    std::pair<QString, double> found{q.value(0).toString(), q.value(1).toDouble()};
    if (q.next())
        return std::nullopt;
    return found;
}

} // namespace kd::purchasing
