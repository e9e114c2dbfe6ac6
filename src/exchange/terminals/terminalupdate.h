#pragma once

// The terminal update of the product registers: replays the change log into every checkout's
// own database ("Atualizar Caixas") and copies the products altered in a period ("&Carga
// Geral"). A checkout gets each of its pending rows (its column of the log at 0) and has the
// row flagged once its database holds it; a checkout that cannot be reached is logged and
// passed over, the run goes on and the closing message names it. A record the checkout holds
// is tried a bounded number of times and then stays pending for the next run.

#include "exchange/terminals/terminalrun.h"
#include "exchange/terminals/terminalsettings.h"

#include "platform/db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::exchange::terminals {

struct TerminalUpdateServices
{
    db::Connection &main;
    TerminalSettings settings = TerminalSettings::fromRegistry();
    // The protected-action log-in (operation, level).
    std::function<bool(const QString &, int)> autentica;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

class TerminalUpdate
{
public:
    explicit TerminalUpdate(TerminalUpdateServices services);

    RunView view;

    // "Atualizar Caixas". Database errors of the main database end the run with their text.
    void run();
    // "&Carga Geral" of the products altered from the first day to the end of the last.
    void periodLoad(const QDate &from, const QDate &to);

    bool running() const { return m_running; }
    // Checkouts the last operation could not reach or finish ("HOSTNAME:CAMINHO").
    const QStringList &notReached() const { return m_notReached; }
    const TerminalSettings &settings() const { return m_services.settings; }
    TerminalSettings &settings() { return m_services.settings; }

private:
    enum class Applied { Delivered, NotHere, Refused };
    Applied apply(class TerminalDatabase &terminal, const struct ChangeRow &row);
    bool reach(class TerminalDatabase &terminal, const struct TerminalRow &t);
    void closingMessage();

    TerminalUpdateServices m_services;
    bool m_running = false;
    QStringList m_notReached;
    QHash<QString, QSqlRecord> m_shapes; // see currentRow
};

} // namespace kd::exchange::terminals
