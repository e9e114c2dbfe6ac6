/*
 * Supports the long terminal operations with the window callbacks, the reading of single rows and
 * the repeated attempts at a refused write. The RunView methods skip a callback that is not set,
 * so the same work runs with or without a window. attemptWithRetries() uses them to log a refusal,
 * pause and notice a stop.
 */
#include "exchange/terminals/terminalrun.h"

#include "platform/db/query.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QSqlQuery>
#include <QTimer>

namespace kd::exchange::terminals {

void RunView::clear() const
{
    if (clearLogs)
        clearLogs();
}

void RunView::connection(const QString &line) const
{
    if (connectionLog)
        connectionLog(line);
}

void RunView::record(const QString &line) const
{
    if (recordLog)
        recordLog(line);
}

void RunView::setProgress(int value, int maximum) const
{
    if (progress)
        progress(value, maximum);
}

void RunView::setStatus(const QString &text) const
{
    if (status)
        status(text);
}

void RunView::paint() const
{
    if (repaint)
        repaint();
}

// Runs a local event loop that two timers can end: one after the full time, the other by asking
// every 50 ms whether the user stopped. Window events are handled meanwhile, so a button may call
// back into the caller; its running flag has to turn that away.
void RunView::wait(int milliseconds) const
{
    if (milliseconds <= 0 || stopped())
        return;
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [this, &loop] {
        if (stopped())
            loop.quit();
    });
    end.start(milliseconds);
    watch.start(50);
    loop.exec();
}

// The name is looked up in lower case, and a table not listed here gives "*", so the answer always
// fits a select.
QString columnsOf(const QString &table)
{
    static const QHash<QString, QString> columns{
        {QStringLiteral("c000025"),
         QStringLiteral("CODIGO, PRODUTO, UNIDADE, PRECOVENDA, CST, ALIQUOTA, CODBARRA,"
                        " PRECO_PROMOCAO, DATA_PROMOCAO, FIM_PROMOCAO, CODMARCA, ESTOQUE,"
                        " CODALIQUOTA, ULTIMA_ALTERACAO")},
        {QStringLiteral("c000055"), QStringLiteral("CODIGO, CODPRODUTO, CODBARRA")},
        {QStringLiteral("c000007"),
         QStringLiteral("CODIGO, NOME, SITUACAO, LIMITE, CPF, RG, ENDERECO, BAIRRO, CIDADE, UF,"
                        " CODCONVENIO")},
        {QStringLiteral("c000003"), QStringLiteral("CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR")},
    };
    return columns.value(table.toLower(), QStringLiteral("*"));
}

// Values are copied by position, so `shape` must come from a statement with the same columns in
// the same order, and `q` must stand on a row.
QSqlRecord currentRow(const QSqlQuery &q, QSqlRecord &shape)
{
    if (shape.isEmpty())
        shape = q.record();
    QSqlRecord row = shape;
    for (int i = 0; i < row.count(); ++i)
        row.setValue(i, q.value(i));
    return row;
}

std::optional<QSqlRecord> readRow(db::Connection &connection, const QString &sql,
                                  const QString &value, QSqlRecord &shape)
{
    QSqlQuery q = db::exec(connection, sql, {value});
    if (!q.next())
        return std::nullopt;
    return currentRow(q, shape);
}

TerminalDatabase::Outcome attemptWithRetries(TerminalDatabase &terminal,
                                             const TerminalSettings &settings, const RunView &view,
                                             const std::function<void(db::Connection &)> &work,
                                             QString *error)
{
    // This is the answer if the settings allow no attempt at all, as the loop is then not entered.
    TerminalDatabase::Outcome outcome = TerminalDatabase::Outcome::Failed;
    for (int attempt = 1; attempt <= settings.attempts; ++attempt) {
        outcome = terminal.attempt(work, error);
        // Only a refusal is worth repeating; success and other failures go back at once.
        if (outcome != TerminalDatabase::Outcome::Refused)
            return outcome;
        view.record(QStringLiteral("O item está sendo utilizado no caixa: tentativa %1 de %2")
                        .arg(attempt)
                        .arg(settings.attempts));
        // No pause follows the last attempt: 5 attempts with 2000 ms between them wait 4 times, 8
        // seconds in all.
        if (attempt == settings.attempts || view.stopped())
            break;
        view.wait(settings.retryPauseMs);
        if (view.stopped())
            break;
    }
    return outcome;
}

} // namespace kd::exchange::terminals
