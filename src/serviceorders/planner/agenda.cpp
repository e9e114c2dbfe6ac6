/*
 * Reads, books, alters, deletes and counts the rows of AGENDA, and prepares what finishing an
 * appointment needs. Rows come in through appointmentFrom and go out through rowValues, which put
 * dates at the start of the day and times on one fixed date. book and alter share one shape: a
 * retried transaction that calls slotTaken first and writes after it. The state, colour and slot
 * functions touch no table and take the current time from the caller. finishingOrder fills an
 * order in memory; the row itself is concluded later, by the hook that concludingHook returns.
 */
#include "serviceorders/planner/agenda.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "platform/error/error.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::serviceorders {

namespace {

// isTaken compares hora_abertura for equality, so the date written and the date asked for must be
// the same; with another date here, rows already stored would no longer match.
const QDate kTimeDate(1899, 12, 30);

// The query must stand on a row. Columns are found by name, so the order that "select *" gives
// does not matter; codes are trimmed so that they compare equal to codes without padding.
Appointment appointmentFrom(const QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    Appointment a;
    a.codigo = q.value(r.indexOf(QStringLiteral("CODIGO"))).toString().trimmed();
    a.data = q.value(r.indexOf(QStringLiteral("DATA_ABERTURA"))).toDateTime().date();
    a.inicio = q.value(r.indexOf(QStringLiteral("HORA_ABERTURA"))).toDateTime().time();
    a.fim = q.value(r.indexOf(QStringLiteral("HORA_ABERTURA2"))).toDateTime().time();
    a.codcli = q.value(r.indexOf(QStringLiteral("CODCLI"))).toString().trimmed();
    a.codfunc = q.value(r.indexOf(QStringLiteral("CODFUNC"))).toString().trimmed();
    a.codserv = q.value(r.indexOf(QStringLiteral("CODSERV"))).toString().trimmed();
    a.valor = q.value(r.indexOf(QStringLiteral("VALOR"))).toDouble();
    a.obs = q.value(r.indexOf(QStringLiteral("OBS"))).toString();
    // A null column leaves conclusao invalid, which is what isConcluded takes for an open
    // appointment.
    const QVariant done = q.value(r.indexOf(QStringLiteral("DATA_CONCLUSAO")));
    if (!done.isNull())
        a.conclusao = done.toDateTime();
    return a;
}

// The order is that of the column lists in book and alter, from DATA_ABERTURA to HORA_ABERTURA2;
// change all three together. The code is left to the callers, since the insert wants it first and
// the update last. DATA_CONCLUSAO is not among the values, so an alteration leaves it as it was.
QVariantList rowValues(const Appointment &a)
{
    return {a.data.startOfDay(), a.codcli,        a.codfunc, a.codserv, a.obs, a.valor,
            timeValue(a.inicio), timeValue(a.fim)};
}

} // namespace

QDateTime timeValue(const QTime &time)
{
    // Seconds are dropped, so 14:30:45 is stored and compared as 14:30:00 and two starts within
    // one minute count as equal.
    return QDateTime(kTimeDate, QTime(time.hour(), time.minute()));
}

QDateTime Appointment::endMoment() const
{
    // From 23:45 to 00:15 on the 10th ends at 00:15 on the 11th; equal start and end stay on the
    // same day.
    return QDateTime(fim < inicio ? data.addDays(1) : data, fim);
}

QTime endTimeOf(const QTime &start, bool ate, const QTime &end)
{
    if (ate && end > start)
        return end;
    // addSecs wraps at midnight: 23:45 gives 00:15, which endMoment then places on the next day. A
    // ticked end that is not after the start also lands here, so 14:00 with an end of 13:00 gives
    // 14:30.
    return start.addSecs(1800);
}

AppointmentState stateOf(const Appointment &appointment, const QDateTime &now)
{
    // Tested before the clock, or a concluded appointment whose end has passed would show as late.
    if (appointment.isConcluded())
        return AppointmentState::Concluded;
    // The comparison is strict: an appointment ending exactly now is still pending.
    return appointment.endMoment() < now ? AppointmentState::Late : AppointmentState::Pending;
}

QColor stateColour(AppointmentState state)
{
    switch (state) {
    case AppointmentState::Concluded:
        return QColor(0, 128, 0);
    case AppointmentState::Pending:
        return QColor(0, 128, 128);
    case AppointmentState::Late:
        break;
    }
    return QColor(128, 0, 0);
}

int beginSlot(const Appointment &appointment)
{
    // The minutes are ignored: 14:30 gives 28, the slot of 14:00.
    return 2 * appointment.inicio.hour();
}

int endSlot(const Appointment &appointment)
{
    // An end at 15:30 gives 31, so slot 30 (15:00) is the last one covered. From 23:45 to 00:15
    // gives begin 46 and end 1; PlannerGrid takes an end below the begin as running to its last
    // slot.
    return 2 * appointment.fim.hour() + 1;
}

// The connection is kept by reference and must outlive the store.
AgendaStore::AgendaStore(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// Call it inside an open transaction, before the write it guards: the touch of the employee's row
// holds others back just as long as that transaction lasts.
bool AgendaStore::slotTaken(const Appointment &a, const QString &except)
{
    // The employee's row taken first: a second workstation booking him waits here and, once
    // the first has committed, runs again and sees its row.
    db::exec(m_connection, QStringLiteral("update c000008 set codigo = codigo where codigo = ?"),
             {a.codfunc});
    // Runs between the touch and the count, the point where a second booking would have to wait.
    if (m_conflictHook)
        m_conflictHook();
    return isTaken(a, except);
}

// Equal starts are what clashes, not overlapping times: 14:00 to 15:00 leaves 14:30 free. The day
// is a half-open range, so a row whose data_abertura carries a time of day is found too.
bool AgendaStore::isTaken(const Appointment &a, const QString &except)
{
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from agenda where hora_abertura = ? and "
                                     "codfunc = ? and data_abertura >= ? and data_abertura < ? "
                                     "and codigo <> ?"),
                      {timeValue(a.inicio), a.codfunc, a.data.startOfDay(),
                       a.data.addDays(1).startOfDay(), except})
               .toInt()
           > 0;
}

bool AgendaStore::book(Appointment &appointment)
{
    bool saved = false;
    QString code;
    // The block may run more than once, so whatever it leaves in the outer variables has to be set
    // afresh in each run.
    db::retryOnLostRace(m_connection, [&] {
        db::Transaction unit(m_connection);
        saved = false;
        if (slotTaken(appointment, QString())) {
            unit.commit(); // nothing but the touch of the employee's row
            return;
        }
        // Drawn after the slot test, so a refused booking uses up no code; a repeated run draws
        // another one.
        code = m_codes(QStringLiteral("AGENDA"));
        QVariantList values{code};
        values << rowValues(appointment);
        db::exec(m_connection,
                 QStringLiteral("insert into AGENDA (CODIGO, DATA_ABERTURA, CODCLI, CODFUNC, "
                                "CODSERV, OBS, VALOR, HORA_ABERTURA, HORA_ABERTURA2) values (?, "
                                "?, ?, ?, ?, ?, ?, ?, ?)"),
                 values);
        unit.commit();
        saved = true;
    });
    // The caller's appointment gets its code after the commit; on false or on an exception it is
    // unchanged.
    if (saved)
        appointment.codigo = code;
    return saved;
}

bool AgendaStore::alter(const Appointment &appointment)
{
    bool saved = false;
    db::retryOnLostRace(m_connection, [&] {
        db::Transaction unit(m_connection);
        saved = false;
        // Its own code is excepted, or an alteration that keeps the start would clash with itself.
        if (slotTaken(appointment, appointment.codigo)) {
            unit.commit();
            return;
        }
        QVariantList values = rowValues(appointment);
        values << appointment.codigo;
        db::exec(m_connection,
                 QStringLiteral("update AGENDA set DATA_ABERTURA = ?, CODCLI = ?, CODFUNC = ?, "
                                "CODSERV = ?, OBS = ?, VALOR = ?, HORA_ABERTURA = ?, "
                                "HORA_ABERTURA2 = ? where CODIGO = ?"),
                 values);
        unit.commit();
        saved = true;
    });
    return saved;
}

void AgendaStore::remove(const QString &code)
{
    db::Transaction unit(m_connection);
    QSqlQuery q = db::exec(m_connection, QStringLiteral("delete from AGENDA where CODIGO = ?"),
                           {code});
    // Thrown before the commit, so an unknown code is reported and not taken for a deletion.
    if (q.numRowsAffected() < 1)
        throw Error(QStringLiteral("Agendamento não encontrado."));
    unit.commit();
}

std::optional<Appointment> AgendaStore::read(const QString &code)
{
    QSqlQuery q = db::exec(m_connection, QStringLiteral("select * from AGENDA where codigo = ?"),
                           {code});
    if (!q.next())
        return std::nullopt;
    return appointmentFrom(q);
}

// Days without appointments are absent from the list. A null codfunc means every employee; a
// string that is empty but not null would still add the filter.
QList<QPair<QDate, int>> AgendaStore::monthCounts(const QDate &first, const QDate &last,
                                                  const QString &codfunc)
{
    QVariantList params{first.startOfDay(), last.endOfDay()};
    QString sql = QStringLiteral("select data_abertura, count(*) as QUANTIDADE from AGENDA "
                                 "where data_abertura >= ? and data_abertura <= ?");
    if (!codfunc.isNull()) {
        sql += QStringLiteral(" and CODFUNC = ?");
        params << codfunc;
    }
    // The merge below looks at the last entry alone, so rows of one day must arrive next to each
    // other. Two rows at 00:00 and one at 08:00 of the 10th come as counts 2 and 1 and leave as
    // one entry of 3.
    sql += QStringLiteral(" group by data_abertura order by data_abertura");
    QSqlQuery q = db::exec(m_connection, sql, params);
    QList<QPair<QDate, int>> out;
    while (q.next()) {
        const QDate date = q.value(0).toDateTime().date();
        // Rows of one day stored at different moments still make one count.
        if (!out.isEmpty() && out.last().first == date)
            out.last().second += q.value(1).toInt();
        else
            out.append({date, q.value(1).toInt()});
    }
    return out;
}

QHash<QString, QList<QPair<QDate, int>>> AgendaStore::monthCountsByEmployee(const QDate &first,
                                                                            const QDate &last)
{
    // Ordered by employee, then date, so each employee's days arrive ascending and can be merged
    // as in monthCounts.
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select codfunc, data_abertura, count(*) from AGENDA "
                                          "where data_abertura >= ? and data_abertura <= ? "
                                          "group by codfunc, data_abertura order by 1, 2"),
                           {first.startOfDay(), last.endOfDay()});
    QHash<QString, QList<QPair<QDate, int>>> out;
    while (q.next()) {
        // The trimmed code is the key, so look-ups need the code without padding. The reference is
        // taken anew for each row because an insertion into the hash may move the lists.
        QList<QPair<QDate, int>> &days = out[q.value(0).toString().trimmed()];
        const QDate date = q.value(1).toDateTime().date();
        if (!days.isEmpty() && days.last().first == date)
            days.last().second += q.value(2).toInt();
        else
            days.append({date, q.value(2).toInt()});
    }
    return out;
}

QList<Appointment> AgendaStore::day(const QDate &date, const QString &codfunc)
{
    QVariantList params{date.startOfDay(), date.addDays(1).startOfDay()};
    QString sql = QStringLiteral(
        "select * from AGENDA where data_abertura >= ? and data_abertura < ?");
    if (!codfunc.isNull()) {
        sql += QStringLiteral(" and codfunc = ?");
        params << codfunc;
    }
    QSqlQuery q = db::exec(m_connection, sql, params);
    QList<Appointment> out;
    while (q.next())
        out << appointmentFrom(q);
    return out;
}

OsWorkingSet finishingOrder(const Appointment &a, const QString &osCode,
                            const QString &serviceName, const QDateTime &now)
{
    // The order opens on the appointment's date, while its conclusion further down takes now.
    OsWorkingSet set = OsWorkingSet::include(osCode, a.data);
    set.setValue(QStringLiteral("CODATENDENTE"), a.codfunc);
    set.setValue(QStringLiteral("TIPO"), QStringLiteral("INTERNA"));
    set.setValue(QStringLiteral("CODCLIENTE"), a.codcli);
    set.setValue(QStringLiteral("SOLICITANTE"), QStringLiteral("O MESMO"));
    set.setValue(QStringLiteral("ATENDIMENTO"), QStringLiteral("AVULSO"));
    set.setValue(QStringLiteral("SITUACAO"), OsWorkingSet::aguardando());
    set.setValue(QStringLiteral("CUPOMFISCAL"), 0);
    set.setValue(QStringLiteral("ST"), 2);
    set.setValue(QStringLiteral("CONCLUSAO_DATA"), now);
    // Employee and amount are the appointment's; the service name comes from the caller because an
    // Appointment holds the code alone.
    set.addService({a.codserv, serviceName, {}, a.codfunc, {}, a.valor});
    return set;
}

OsClosingWriter::StepHook concludingHook(db::Connection &connection, const QString &code,
                                         const QDateTime &now, OsClosingWriter::StepHook next)
{
    // Wraps the fixed time as a clock that returns it on each call; now is copied, so the hook
    // does not depend on the caller's variable.
    return concludingHook(
        connection, code, [now] { return now; }, std::move(next), nullptr);
}

OsClosingWriter::StepHook concludingHook(db::Connection &connection, const QString &code,
                                         std::function<QDateTime()> clock,
                                         OsClosingWriter::StepHook next,
                                         std::shared_ptr<QDateTime> stamped)
{
    // The hook keeps a pointer, so the connection must live until the closing has been written.
    db::Connection *c = &connection;
    return [c, code, clock, next, stamped](const QString &step) {
        // The other steps pass straight on to next.
        if (step == QLatin1String("os")) {
            const QDateTime now = clock();
            // Filled before the update runs, so read it after the closing has succeeded.
            if (stamped)
                *stamped = now;
            // The null test lets one conclusion through: a second one changes no row, as does an
            // unknown code, and the exception then stops the step before next is called.
            QSqlQuery q = db::exec(*c,
                                   QStringLiteral("update AGENDA set DATA_CONCLUSAO = ? where "
                                                  "CODIGO = ? and DATA_CONCLUSAO is null"),
                                   {now, code});
            if (q.numRowsAffected() < 1)
                throw Error(QStringLiteral("Este agendamento já foi finalizado."));
        }
        if (next)
            next(step);
    };
}

} // namespace kd::serviceorders
