#pragma once

// The terminal export: delivers each checkout's pending rows of the change log as a load file
// in its pick-up folder ("Arquivo Texto") or straight into its database ("Direta"), writes the
// full load, and clears from the log what every checkout taking part has received.
//
// Rows are read and flagged (with "Após Processar Apagar Movimentação") by their codes in the
// checkout's own column, in the transaction that read them, once the checkout has them: a row
// appended meanwhile stays pending. A checkout whose folder cannot be listed, or whose
// database cannot be reached, is passed over and named in the closing message. Deleting rows
// is asked for after a protected-action log-in, and only rows every checkout at "SIM" has go.

#include "exchange/terminals/terminalrun.h"
#include "exchange/terminals/terminalsettings.h"
#include "exchange/terminals/terminaltable.h"

#include "platform/db/connection.h"

#include <QDateTime>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kd::exchange::terminals {

struct TerminalExportServices
{
    db::Connection &main;
    TerminalSettings settings = TerminalSettings::fromRegistry();
    std::function<bool(const QString &, int)> autentica;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Where the full load is written before it is copied ("" : the program folder).
    QString programFolder;
};

class TerminalExport
{
public:
    explicit TerminalExport(TerminalExportServices services);

    RunView view;
    // Called after a checkout's records are built, before its file is written (another
    // workstation may change the log at that moment).
    std::function<void()> beforeFileWrite;

    // 2 not exactly at "SIM", 1 its folder cannot be listed, 0 it takes part.
    int situacao(const TerminalRow &row) const;

    // "Processar" by the text way or the direct way.
    void processText(bool flagDelivered);
    void processDirect(bool flagDelivered);
    // "Carga Geral".
    void fullLoad(bool clearLog);
    // "Limpar Movimentação".
    void clearLog();

    bool running() const { return m_running; }
    const QStringList &notReached() const { return m_notReached; }
    TerminalSettings &settings() { return m_services.settings; }

private:
    // The records of one checkout's pending rows, with the codes they settle.
    QStringList changeRecords(const QList<struct ChangeRow> &rows, QStringList *handled);
    QStringList operatorRecords();
    void startOperation();
    void prefetch(const QList<struct ChangeRow> &rows);
    std::optional<QSqlRecord> cached(QHash<QString, std::optional<QSqlRecord>> &rows,
                                     const char *table, const QString &code);
    std::optional<QSqlRecord> product(const QString &code);
    std::optional<QSqlRecord> customer(const QString &code);
    double openAmount(const QString &customer);
    QString freeName(const QList<TerminalRow> &rows);
    bool confirmDeletion();
    void closingMessage(const QString &text);
    static void showFileErrors(const QStringList &paths);
    QStringList selectedColumns(const QList<TerminalRow> &rows) const;

    TerminalExportServices m_services;
    bool m_running = false;
    QStringList m_notReached;
    // Users left out of the operators: their scrambled password does not fit the record.
    QStringList m_unfitOperators;
    // Rows read once per operation, whatever the number of checkouts.
    QHash<QString, std::optional<QSqlRecord>> m_products;
    QHash<QString, std::optional<QSqlRecord>> m_customers;
    QHash<QString, double> m_open;
    QHash<QString, QSqlRecord> m_shapes;
    QHash<QString, QString> m_productLines;
    QHash<QString, QString> m_customerLines;
};

} // namespace kd::exchange::terminals
