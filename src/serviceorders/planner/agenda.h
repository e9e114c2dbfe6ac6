#pragma once

// The appointments of the planner (AGENDA): the end-time rule, the state an appointment is
// shown in, and the statements on the table. A booking or an alteration tests the slot again
// inside its own transaction, after touching the employee's row, so two workstations cannot
// take one employee's start at once. Finishing builds the service order in memory and
// concludes the appointment inside the closing's unit of work.

#include "serviceorders/closing/osclosing.h"
#include "serviceorders/order/osworkingset.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::serviceorders {

using AgendaClock = std::function<QDateTime()>;

struct Appointment
{
    QString codigo;
    QDate data;
    QTime inicio; // HORA_ABERTURA
    QTime fim;    // HORA_ABERTURA2
    QString codcli;
    QString codfunc;
    QString codserv;
    double valor = 0.0;
    QString obs;
    QDateTime conclusao; // DATA_CONCLUSAO; invalid while open

    bool isConcluded() const { return conclusao.isValid(); }
    // The moment it ends: an end before the start (23:45 + 30 min) is on the next day.
    QDateTime endMoment() const;
};

// "Até" ticked with an end later than the start keeps it; otherwise 30 minutes after it.
QTime endTimeOf(const QTime &start, bool ate, const QTime &end);

enum class AppointmentState { Late, Pending, Concluded };
AppointmentState stateOf(const Appointment &appointment, const QDateTime &now);
QColor stateColour(AppointmentState state);

// Day-view slots of half an hour: begin on the start's full hour, end (exclusive) at half past
// the end's hour.
int beginSlot(const Appointment &appointment);
int endSlot(const Appointment &appointment);

class AgendaStore
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    AgendaStore(db::Connection &connection, CodeSource codes);

    // Inserts the appointment with a new code; false (nothing written) when the employee
    // already has an appointment starting at that moment. Throws kd::db::Error.
    bool book(Appointment &appointment);
    // Overwrites the appointment of its code; false when another one of the employee takes
    // that start. Throws kd::db::Error.
    bool alter(const Appointment &appointment);
    // Throws kd::db::Error, and kd::Error when there was no such appointment.
    void remove(const QString &code);

    // Whether another appointment of the employee (not except) starts at that moment; a
    // read outside any write, for the notice before the question.
    bool isTaken(const Appointment &appointment, const QString &except);

    std::optional<Appointment> read(const QString &code);
    // Appointments per date of [first, last], of every employee or of one.
    QList<QPair<QDate, int>> monthCounts(const QDate &first, const QDate &last,
                                         const QString &codfunc = {});
    // The same per employee, for every employee at once (one pass over the month).
    QHash<QString, QList<QPair<QDate, int>>> monthCountsByEmployee(const QDate &first,
                                                                   const QDate &last);
    // Appointments of a date in the order read, of every employee or of one.
    QList<Appointment> day(const QDate &date, const QString &codfunc = {});

    // Called inside the writer's transaction before the insert or update of another
    // workstation could interleave (tests pause here).
    void setConflictHook(std::function<void()> hook) { m_conflictHook = std::move(hook); }

private:
    bool slotTaken(const Appointment &appointment, const QString &except);

    db::Connection &m_connection;
    CodeSource m_codes;
    std::function<void()> m_conflictHook;
};

// The order a finished appointment becomes, in memory: the general order of code with the
// appointment's customer, employee and one service row, ST 2, concluded now.
OsWorkingSet finishingOrder(const Appointment &appointment, const QString &osCode,
                            const QString &serviceName, const QDateTime &now);

// The closing's step hook that also concludes the appointment in the closing's unit of work
// (after the order row); a concluded appointment found there fails the unit. next runs after.
OsClosingWriter::StepHook concludingHook(db::Connection &connection, const QString &code,
                                         const QDateTime &now,
                                         OsClosingWriter::StepHook next = {});
// The same, the conclusion stamped by clock as the closing is written (its end, not when the
// closing form opened); *stamped receives the time written.
OsClosingWriter::StepHook concludingHook(db::Connection &connection, const QString &code,
                                         std::function<QDateTime()> clock,
                                         OsClosingWriter::StepHook next,
                                         std::shared_ptr<QDateTime> stamped);

// The time-of-day columns hold the time on the date zero of the stored files.
QDateTime timeValue(const QTime &time);

} // namespace kd::serviceorders
