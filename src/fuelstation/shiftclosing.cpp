#include "fuelstation/shiftclosing.h"

#include "fuelstation/fuelnumbers.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

#include <algorithm>

namespace kd::fuelstation {

namespace {

// The reading before the shift: the highest below the shift's lowest one, from the latest
// day (back to kSearchDays before the shift) that has such a reading up to the shift date.
// Widening the window a day at a time gives the same answer.
bool previousReading(db::Connection &posto, int bico, const QDate &date, double minimo,
                     double *reading)
{
    const QDate oldest = date.addDays(-ShiftClosing::kSearchDays);
    const QVariant latest = db::scalar(
        posto,
        QStringLiteral("select max(a.data) from abastecimentos a join bicos b on a.canal = b.hexa "
                       "where b.bico = ? and a.data between ? and ? and a.Encerrante < ?"),
        {bico, oldest, date, minimo});
    if (latest.isNull() || !latest.isValid())
        return false;
    QDate from = latest.toDate();
    // The first window already spans the day before the shift.
    if (from > date.addDays(-1))
        from = date.addDays(-1);
    const QVariant highest = db::scalar(
        posto,
        QStringLiteral("select max(a.Encerrante) from abastecimentos a join bicos b "
                       "on a.canal = b.hexa where b.bico = ? and a.data between ? and ? "
                       "and a.Encerrante < ?"),
        {bico, from, date, minimo});
    if (highest.isNull() || !highest.isValid())
        return false;
    *reading = highest.toDouble();
    return true;
}

} // namespace

ShiftClosing::ShiftClosing(db::Connection &posto)
    : m_posto(posto)
{
}

QVector<NozzleShift> ShiftClosing::compute(const QDate &date, const QTime &start,
                                           const QTime &end) const
{
    QVector<NozzleShift> rows;
    QSqlQuery q = db::exec(
        m_posto,
        QStringLiteral("select b.bico, max(a.canal), max(b.combustivel), sum(a.Total_R), "
                       "min(a.Encerrante), max(a.Encerrante) from abastecimentos a "
                       "join bicos b on a.canal = b.hexa where a.data = ? and a.hora between ? "
                       "and ? group by b.bico order by b.bico"),
        {date, start, end});
    while (q.next()) {
        NozzleShift row;
        row.bico = q.value(0).toInt();
        row.canal = q.value(1).toString();
        row.combustivel = q.value(2).toString();
        row.total = text::Money(q.value(3).toDouble());
        row.minimo = q.value(4).toDouble();
        row.maximo = q.value(5).toDouble();
        rows << row;
    }
    for (NozzleShift &row : rows) {
        row.hasPrevious = previousReading(m_posto, row.bico, date, row.minimo, &row.previous)
                          && row.previous >= 0;
        row.encInicial = row.hasPrevious ? row.previous : row.minimo;
        row.litros = pumpMeasure(row.maximo - row.encInicial);
    }
    return rows;
}

bool ShiftClosing::alreadyClosed(const QDate &date, const QTime &end,
                                 const QVector<NozzleShift> &rows) const
{
    for (const NozzleShift &row : rows) {
        const int stored = db::scalar(m_posto,
                                      QStringLiteral("select count(*) from encerrantes where "
                                                     "Data = ? and Hora = ? and Bico = ?"),
                                      {date, end, row.bico})
                               .toInt();
        if (stored > 0)
            return true;
    }
    return false;
}

bool ShiftClosing::save(const QDate &date, const QTime &end, const QVector<NozzleShift> &rows,
                        const QString &operador) const
{
    db::Transaction transaction(m_posto);
    // A write to each of the shift's nozzle rows, in one order for every workstation, locks
    // them until this unit ends; the check below then reads what a closing that held them
    // first committed.
    QList<int> bicos;
    for (const NozzleShift &row : rows)
        bicos << row.bico;
    std::sort(bicos.begin(), bicos.end());
    for (int bico : bicos)
        db::exec(m_posto, QStringLiteral("update bicos set bico = bico where bico = ?"), {bico});
    if (alreadyClosed(date, end, rows)) {
        transaction.rollback();
        return false;
    }
    for (const NozzleShift &row : rows) {
        db::exec(m_posto,
                 QStringLiteral("insert into encerrantes (Data, Hora, Bico, Hexa, enc_inicial, "
                                "enc_final, Litros, Reais, Operador) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {date, end, row.bico, row.canal, text::formatFloat(QString(), row.encInicial),
                  text::formatFloat(QString(), row.maximo), row.litros, row.total.toDouble(),
                  operador});
    }
    transaction.commit();
    return true;
}

} // namespace kd::fuelstation
