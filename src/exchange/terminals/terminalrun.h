#pragma once

#include "exchange/terminals/terminaldatabase.h"

#include "platform/db/connection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>

namespace kd::exchange::terminals {

// What a terminal screen shows while its plain class works: the logs, the progress bar, the
// status panel, and whether the user asked to stop. Every member may stay empty.
struct RunView
{
    std::function<void()> clearLogs;
    std::function<void(const QString &)> connectionLog;
    std::function<void(const QString &)> recordLog;
    std::function<void(int value, int maximum)> progress;
    std::function<void(const QString &)> status; // empty: hide the panel
    std::function<void()> repaint;               // let the window paint pending events
    std::function<bool()> cancelled;

    void clear() const;
    void connection(const QString &line) const;
    void record(const QString &line) const;
    void setProgress(int value, int maximum) const;
    void setStatus(const QString &text) const;
    void paint() const;
    bool stopped() const { return cancelled && cancelled(); }
    // Waits while the window keeps painting; ends early when the user stops the run.
    void wait(int milliseconds) const;
};

// Marks an operation as running for as long as it lasts (the screens' re-entry guard).
class RunningFlag
{
public:
    explicit RunningFlag(bool &running)
        : m_running(running)
    {
        m_running = true;
    }
    ~RunningFlag() { m_running = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    bool &m_running;
};

// The columns the terminal screens read of a main-database table (c000025, c000055, c000007,
// c000003), for their selections: these tables are wide and the checkouts need few columns.
QString columnsOf(const QString &table);

// The current row of `q` as a record. The Firebird driver answers a record with a catalogue
// query per column, so the columns are asked once into `shape` (empty at first; one shape per
// table, whose "select *" statements all share it) and each row only copies its values.
QSqlRecord currentRow(const QSqlQuery &q, QSqlRecord &shape);

// The first row of a statement with one bound value, if any.
std::optional<QSqlRecord> readRow(db::Connection &connection, const QString &sql,
                                  const QString &value, QSqlRecord &shape);

// Tries `work` up to the settings' number of attempts while the checkout refuses it, waiting
// the settings' pause (the window painting) between attempts and stopping when the user
// cancels. Each refusal is shown in the record log; the last outcome is answered.
TerminalDatabase::Outcome attemptWithRetries(TerminalDatabase &terminal,
                                             const TerminalSettings &settings, const RunView &view,
                                             const std::function<void(db::Connection &)> &work,
                                             QString *error);

} // namespace kd::exchange::terminals
