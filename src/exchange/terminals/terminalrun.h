#pragma once

#include "exchange/terminals/terminaldatabase.h"

#include "platform/db/connection.h"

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

// The first row of a statement with one bound value, if any.
std::optional<QSqlRecord> readRow(db::Connection &connection, const QString &sql,
                                  const QString &value);

// Tries `work` up to the settings' number of attempts while the checkout refuses it, waiting
// the settings' pause (the window painting) between attempts and stopping when the user
// cancels. Each refusal is shown in the record log; the last outcome is answered.
TerminalDatabase::Outcome attemptWithRetries(TerminalDatabase &terminal,
                                             const TerminalSettings &settings,
                                             const RunView &view,
                                             const std::function<void(db::Connection &)> &work,
                                             QString *error);

} // namespace kd::exchange::terminals
