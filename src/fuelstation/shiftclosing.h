#pragma once

#include "platform/text/money.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::fuelstation {

// One nozzle of a shift, from the automation's fuellings.
struct NozzleShift
{
    int bico = 0;
    QString canal;
    QString combustivel;
    text::Money total; // money of the shift's fuellings
    double minimo = 0; // the shift's lowest and highest totaliser readings
    double maximo = 0;
    bool hasPrevious = false; // a reading before the shift was found
    double previous = 0;
    // What is shown and saved: from the reading before the shift when there is one, else
    // from the shift's own lowest reading.
    double encInicial = 0;
    double litros = 0;
};

// The shift closing over the pump automation: per nozzle the money and litres of a date and
// a span of hours, and the closing rows of `encerrantes`. Database failures throw
// kd::db::Error.
class ShiftClosing
{
public:
    // How far back the reading before a shift is searched.
    static constexpr int kSearchDays = 31;

    explicit ShiftClosing(db::Connection &posto);

    // The nozzles with a fuelling on date between start and end (both included), by number.
    QVector<NozzleShift> compute(const QDate &date, const QTime &start, const QTime &end) const;

    // Whether a closing of that date and end time is stored for any of the nozzles.
    bool alreadyClosed(const QDate &date, const QTime &end,
                       const QVector<NozzleShift> &rows) const;
    // Stores one row per nozzle, all or none, unless the shift is already closed: false then,
    // and nothing written. The check runs inside the unit of work that writes, after the
    // shift's nozzle rows are locked, so two workstations closing one shift at once cannot
    // both write it: the second waits for the first and then finds its rows.
    bool save(const QDate &date, const QTime &end, const QVector<NozzleShift> &rows,
              const QString &operador) const;

private:
    db::Connection &m_posto;
};

} // namespace kd::fuelstation
