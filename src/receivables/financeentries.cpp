/*
 * Stores and retrieves the amounts finance companies owe, kept in C000123, and works out when a
 * company pays. An entry is inserted in situation 1 with nothing paid, receive moves it to 2 and
 * reverse brings it back. These moves, and change, carry the expected situation in the WHERE
 * clause and count the affected rows, so an entry altered meanwhile raises FinanceEntryChanged
 * before the commit. Reading goes through one shared SELECT and one function that turns its rows
 * into entries.
 */
#include "receivables/financeentries.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"

#include <QSqlQuery>

namespace kd::receivables {

namespace {

// entryOf reads these columns by position, so both must change together. The LEFT JOINs keep an
// entry in the list when its customer or bank row no longer exists.
const char *const kSelect
    = "SELECT F.CODIGO, F.CODBANCO, B.BANCO, F.DATA, F.CODCLIENTE, C.NOME, F.VALOR, "
      "F.SITUACAO, F.DATA_PGTO, F.VALOR_PAGO, F.BORDERO, F.PROPOSTA, F.OBS, F.CODVENDA "
      "FROM C000123 F LEFT JOIN C000007 C ON C.CODIGO = F.CODCLIENTE "
      "LEFT JOIN C000013 B ON B.NUMERO = F.CODBANCO";

// Database nulls turn into empty texts, zeros and invalid dates. Codes and names are trimmed,
// while bordero, proposta and obs keep their spaces.
FinanceEntry entryOf(const QSqlQuery &q)
{
    FinanceEntry e;
    e.codigo = q.value(0).toString().trimmed();
    e.codbanco = q.value(1).toString().trimmed();
    e.banco = q.value(2).toString().trimmed();
    e.data = q.value(3).toDate();
    e.codcliente = q.value(4).toString().trimmed();
    e.nome = q.value(5).toString().trimmed();
    e.valor = q.value(6).toDouble();
    e.situacao = q.value(7).toInt();
    e.dataPgto = q.value(8).toDate();
    e.valorPago = q.value(9).toDouble();
    e.bordero = q.value(10).toString();
    e.proposta = q.value(11).toString();
    e.obs = q.value(12).toString();
    e.codvenda = q.value(13).toString().trimmed();
    return e;
}

// An invalid date becomes a null that still has the date-time type, so the column is stored as
// NULL; a valid one is stored at the start of its day.
QVariant dateOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(date.startOfDay())
                          : QVariant(QMetaType(QMetaType::QDateTime));
}

} // namespace

// A bank that exists but is not marked FINANCEIRA = 1 is answered as not found. The last two
// values stay QVariant because reimbursementDate must tell null from zero.
std::optional<FinanceCompany> findFinanceCompany(db::Connection &connection, const QString &numero)
{
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("SELECT NUMERO, BANCO, RESSARCIMENTO, PRAZO FROM C000013 "
                       "WHERE FINANCEIRA = 1 AND NUMERO = ?"),
        {numero});
    if (!q.next())
        return std::nullopt;
    return FinanceCompany{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                          q.value(2), q.value(3)};
}

// Answers `current` unchanged when the company has no rule or the rule lacks its days. Kind 1
// reads prazo as a day of the month; other non-empty kinds read it as a number of days from today.
QDate reimbursementDate(const QVariant &ressarcimento, const QVariant &prazo, const QDate &today,
                        const QDate &current)
{
    const QString kind = ressarcimento.isNull() ? QString() : ressarcimento.toString().trimmed();
    if (kind.isEmpty())
        return current;
    const bool hasDays = !prazo.isNull() && !prazo.toString().trimmed().isEmpty();
    const int days = prazo.toInt();
    if (kind == QLatin1String("1")) {
        if (!hasDays || days < 1)
            return current;
        // The day is held to the length of today's month: prazo 31 on 10 February 2025 gives 28
        // February 2025.
        return QDate(today.year(), today.month(), qMin(days, today.daysInMonth()));
    }
    // Prazo 30 on 10 March gives 9 April, and 0 gives today.
    return hasDays ? today.addDays(days) : current;
}

FinanceEntries::FinanceEntries(frame::Tfrmmodulo &modulo)
    : m_modulo(modulo)
    , m_connection(modulo.Conexao)
{
}

QList<FinanceEntry> FinanceEntries::list(const FinanceFilter &filter) const
{
    // The condition that is always true lets each filter add itself with AND. Only fixed column
    // names are joined into the text; values are bound, so params must grow in the same order as
    // the question marks.
    QString sql = QLatin1String(kSelect) + QStringLiteral(" WHERE 1 = 1");
    QVariantList params;
    if (!filter.codbanco.isEmpty()) {
        sql += QStringLiteral(" AND F.CODBANCO = ?");
        params << filter.codbanco;
    }
    if (!filter.codcliente.isEmpty()) {
        sql += QStringLiteral(" AND F.CODCLIENTE = ?");
        params << filter.codcliente;
    }
    // Zero means no filter on the situation.
    if (filter.situacao != 0) {
        sql += QStringLiteral(" AND F.SITUACAO = ?");
        params << filter.situacao;
    }
    const QString column = filter.byPayment ? QStringLiteral("F.DATA_PGTO")
                                            : QStringLiteral("F.DATA");
    if (filter.from.isValid()) {
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" >= ?");
        params << filter.from.startOfDay();
    }
    if (filter.to.isValid()) {
        // The whole last day counts, whatever time a row carries.
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" < ?");
        // With 31 March as the last day the limit is before 1 April 00:00, so a row at 31 March
        // 18:30 is included.
        params << filter.to.addDays(1).startOfDay();
    }
    // CODIGO settles ties, so entries of the same date keep a fixed order between calls.
    sql += QStringLiteral(" ORDER BY ")
           + (filter.orderByPeriod ? column : QStringLiteral("F.DATA"))
           + QStringLiteral(", F.CODIGO");
    QSqlQuery q = db::exec(m_connection, sql, params);
    QList<FinanceEntry> out;
    while (q.next())
        out << entryOf(q);
    return out;
}

std::optional<FinanceEntry> FinanceEntries::find(const QString &codigo) const
{
    QSqlQuery q = db::exec(
        m_connection, QLatin1String(kSelect) + QStringLiteral(" WHERE F.CODIGO = ?"), {codigo});
    if (!q.next())
        return std::nullopt;
    return entryOf(q);
}

// The situation, paid value and codigo in `entry` are ignored: the row starts open with 0 paid,
// under a newly drawn code that is returned to the caller.
QString FinanceEntries::insert(const FinanceEntry &entry)
{
    const QString codigo = m_modulo.codifica(QStringLiteral("000123"));
    db::Transaction unitOfWork(m_connection);
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000123 (CODIGO, CODBANCO, DATA, CODCLIENTE, VALOR, "
                            "SITUACAO, DATA_PGTO, VALOR_PAGO, BORDERO, PROPOSTA, OBS, CODVENDA) "
                            "VALUES (?, ?, ?, ?, ?, 1, ?, 0, ?, ?, ?, ?)"),
             {codigo, entry.codbanco, dateOrNull(entry.data), entry.codcliente,
              text::roundToCents(entry.valor), dateOrNull(entry.dataPgto), entry.bordero,
              entry.proposta, entry.obs, entry.codvenda});
    unitOfWork.commit();
    return codigo;
}

void FinanceEntries::change(const FinanceEntry &entry)
{
    db::Transaction unitOfWork(m_connection);
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("UPDATE C000123 SET DATA_PGTO = ?, BORDERO = ?, "
                                          "PROPOSTA = ?, OBS = ?, VALOR = ? "
                                          "WHERE CODIGO = ? AND SITUACAO = 1"),
                           {dateOrNull(entry.dataPgto), entry.bordero, entry.proposta, entry.obs,
                            text::roundToCents(entry.valor), entry.codigo});
    // The condition on the situation makes test and write one statement, so a receipt made since
    // the entry was read cannot be overwritten. A code that does not exist ends in the same
    // exception.
    if (q.numRowsAffected() != 1)
        throw FinanceEntryChanged(
            QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));
    unitOfWork.commit();
}

void FinanceEntries::remove(const QString &codigo)
{
    db::Transaction unitOfWork(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000123 WHERE CODIGO = ?"), {codigo});
    unitOfWork.commit();
}

// Overwrites the planned DATA_PGTO with the day of receipt. A second receipt of the same entry
// matches no row and throws, so the first paid value stands.
void FinanceEntries::receive(const QString &codigo, const QDate &date, double valor)
{
    db::Transaction unitOfWork(m_connection);
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("UPDATE C000123 SET SITUACAO = 2, VALOR_PAGO = ?, "
                                          "DATA_PGTO = ? WHERE CODIGO = ? AND SITUACAO = 1"),
                           {text::roundToCents(valor), date.startOfDay(), codigo});
    if (q.numRowsAffected() != 1)
        throw FinanceEntryChanged(QStringLiteral("Este lançamento já foi baixado!"));
    unitOfWork.commit();
}

// Accepts only an entry in situation 2 and clears the paid value. DATA_PGTO keeps the day the
// receipt wrote; the date planned before it is not restored.
void FinanceEntries::reverse(const QString &codigo)
{
    db::Transaction unitOfWork(m_connection);
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("UPDATE C000123 SET SITUACAO = 1, VALOR_PAGO = 0 "
                                          "WHERE CODIGO = ? AND SITUACAO = 2"),
                           {codigo});
    if (q.numRowsAffected() != 1)
        throw FinanceEntryChanged(QStringLiteral("Este lançamento não está baixado!"));
    unitOfWork.commit();
}

} // namespace kd::receivables
