/*
 * Brings the databases of the selected checkouts up to date from the main database, one checkout
 * after another. run() sends the pending rows of the change log through apply(), while
 * periodLoad() sends the products altered between two dates and leaves the log alone. In both,
 * reach() opens the connection, attemptWithRetries() does the writing, and m_notReached gathers
 * the checkouts that closingMessage() names. run() flags a row only after apply() has settled it,
 * so an interruption leads to sending it again, not to losing it. m_running turns away a second
 * start while the window handles events during the work.
 */
#include "exchange/terminals/terminalupdate.h"

#include "exchange/terminals/deliverylog.h"
#include "exchange/terminals/terminaldatabase.h"
#include "exchange/terminals/terminaltable.h"

#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::exchange::terminals {

namespace {

// Flags are written in batches: a checkout's database already holds each row, so a batch
// lost to a crash only sends those rows again.
constexpr int kFlagBatch = 100;

// Two checkouts with the same CX share a column, which is listed once; a checkout with an invalid
// CX adds none.
QStringList updateColumns(const QList<TerminalRow> &rows)
{
    QStringList columns;
    for (const TerminalRow &r : rows) {
        if (r.selected() && !r.logColumn().isEmpty() && !columns.contains(r.logColumn()))
            columns << r.logColumn();
    }
    return columns;
}

QString shownText(const QSqlRecord &r, const char *column)
{
    return r.value(QString::fromLatin1(column)).toString().trimmed();
}

} // namespace

TerminalUpdate::TerminalUpdate(TerminalUpdateServices services)
    : m_services(std::move(services))
{
}

// Settles one log row at the connected checkout. Delivered also covers rows that need no work, so
// that run() flags them; NotHere leaves the row unflagged without counting the checkout as
// incomplete.
TerminalUpdate::Applied TerminalUpdate::apply(TerminalDatabase &terminal, const ChangeRow &row)
{
    db::Connection &main = m_services.main;
    const TerminalSettings &settings = m_services.settings;
    QString error;
    TerminalDatabase::Outcome outcome = TerminalDatabase::Outcome::Done;
    const bool product = row.tipo == 1;
    // Must stand before the next test, which would answer Delivered for a customer row and get it
    // flagged without being sent.
    if (row.tipo == 4)
        return Applied::NotHere; // customers go by the export screen
    // Movement 3 deletes, and 1 and 2 both write the row; a row of type 3 or with movement 0, for
    // example, is settled without touching the checkout.
    if ((row.tipo != 1 && row.tipo != 2) || row.movimento < 1 || row.movimento > 3)
        return Applied::Delivered; // nothing a checkout applies
    const QString table = product ? QStringLiteral("c000025") : QStringLiteral("c000055");
    // Reads the record as it is now, not as it was when the change was logged: two log rows for
    // one product both send its latest state.
    const std::optional<QSqlRecord> source = readRow(
        main, QStringLiteral("select %1 from %2 where codigo = ?").arg(columnsOf(table), table),
        row.codregistro, m_shapes[table]);
    const QString shown = !source   ? QString()
                          : product ? shownText(*source, "PRODUTO")
                                    : shownText(*source, "CODBARRA");
    // A deletion needs only the code from the log, so it goes ahead when the main record no longer
    // exists; the log line then ends without a name.
    if (row.movimento == 3) {
        view.record(
            (product ? QStringLiteral("Excluindo Produto ") : QStringLiteral("Excluindo Barras "))
            + shown);
        outcome = attemptWithRetries(
            terminal, settings, view,
            [&](db::Connection &t) {
                if (product)
                    TerminalDatabase::deleteProduct(t, row.codregistro);
                else
                    TerminalDatabase::deleteBarcode(t, row.codregistro);
            },
            &error);
    } else {
        if (!source)
            return Applied::Delivered; // gone since: its deletion row follows
        // Set inside the work, which may run several times, so it means something only once the
        // outcome is Done.
        bool overwritten = false;
        outcome = attemptWithRetries(
            terminal, settings, view,
            [&](db::Connection &t) {
                overwritten = product ? TerminalDatabase::writeProduct(t, *source, false)
                                      : TerminalDatabase::writeBarcode(t, *source);
            },
            &error);
        if (outcome == TerminalDatabase::Outcome::Done) {
            const QString verb = overwritten ? QStringLiteral("Alterando ")
                                             : QStringLiteral("Incluindo ");
            view.record(verb + (product ? QStringLiteral("Produto ") : QStringLiteral("Barras "))
                        + shown);
        }
    }
    if (outcome == TerminalDatabase::Outcome::Done)
        return Applied::Delivered;
    // Refusals were already logged at each attempt, so only a failure still needs its text shown.
    // Both are answered as Refused, and run() treats them alike.
    if (outcome == TerminalDatabase::Outcome::Failed)
        view.record(QStringLiteral("Erro: ") + error);
    return Applied::Refused;
}

void TerminalUpdate::run()
{
    if (m_running)
        return;
    RunningFlag guard(m_running);
    // The list and the column shapes belong to one operation; leftovers would name checkouts from
    // an earlier run.
    m_notReached.clear();
    m_shapes.clear();
    db::Connection &main = m_services.main;
    DeliveryLog log(main);
    view.clear();
    // An error of the main database ends the whole run, but batches already committed stay
    // flagged. A checkout that cannot be reached does not come this far, as reach() catches that
    // error itself.
    try {
        const QList<TerminalRow> rows = TerminalTable(main).rows();
        const QStringList columns = updateColumns(rows);
        {
            // The block closes this transaction before the first checkout is contacted, so it is
            // not held open during slow connections.
            db::Transaction work(main);
            log.settle(columns);
            log.removeDelivered(columns);
            work.commit();
        }
        // One object serves all the checkouts; reach() connects it to each in turn.
        TerminalDatabase terminal(m_services.settings, QStringLiteral("ConexaoPDV"));
        for (const TerminalRow &t : rows) {
            if (!t.selected())
                continue;
            const QString column = t.logColumn();
            if (column.isEmpty()) {
                // Without its number the checkout has no column to track its rows by.
                view.connection(QStringLiteral("Não Conectado --> Terminal ") + t.where()
                                + QStringLiteral(" (CX inválido)"));
                m_notReached << t.where();
                continue;
            }
            if (!reach(terminal, t))
                continue;
            view.connection(QStringLiteral("Conectado --> Terminal ") + t.where());
            view.paint();
            // The list is read once per checkout and then stays fixed; a row logged while it is
            // worked through waits for the next run.
            const QList<ChangeRow> pending = log.pending(column);
            view.setProgress(0, int(pending.size()));
            QStringList delivered;
            // Runs at each full batch and once after the loop: 250 delivered rows are flagged as
            // 100, 100 and 50. The list is emptied only after the commit.
            const auto flush = [&] {
                db::Transaction work(main);
                log.markDelivered(column, delivered);
                work.commit();
                delivered.clear();
            };
            bool complete = true;
            for (int i = 0; i < pending.size(); ++i) {
                // A stop leaves only the loop, so the flush below still flags what the checkout
                // already received.
                if (view.stopped()) {
                    complete = false;
                    break;
                }
                const ChangeRow &row = pending.at(i);
                switch (apply(terminal, row)) {
                case Applied::Delivered:
                    delivered << row.codigo;
                    break;
                case Applied::NotHere:
                    break;
                // The row stays unflagged and the loop goes on, so one locked record does not hold
                // up the rest. The failure is committed at once, apart from the batch of delivered
                // rows.
                case Applied::Refused: {
                    complete = false;
                    db::Transaction work(main);
                    log.markFailed(row.codigo);
                    work.commit();
                    break;
                }
                }
                if (delivered.size() >= kFlagBatch)
                    flush();
                view.setProgress(i + 1, int(pending.size()));
                view.paint();
            }
            flush();
            // Done after the loop, so a checkout is named once however many of its rows were
            // refused.
            if (!complete)
                m_notReached << t.where();
        }
        terminal.disconnect();
        {
            // Settles the same columns again because the flags of this run were written after the
            // first pass.
            db::Transaction work(main);
            log.settle(columns);
            work.commit();
        }
    } catch (const db::Error &e) {
        // Returns without the closing message and without clearing the logs, so the user can still
        // see how far the run came.
        view.setProgress(0, 0);
        dialogs::error(QStringLiteral("Erro!"), e.text());
        return;
    }
    view.setProgress(1, 1);
    view.connection(QStringLiteral("Pronto!"));
    closingMessage();
    view.clear();
}

// Connects to the checkout; one that cannot be reached (or the run was stopped) is logged,
// counted among those not reached and passed over.
bool TerminalUpdate::reach(TerminalDatabase &terminal, const TerminalRow &t)
{
    // After a stop no connection is tried, yet each remaining selected checkout still passes here
    // and is named as not updated.
    if (!view.stopped()) {
        try {
            terminal.connect(t.hostname, t.caminho);
            return true;
        } catch (const db::Error &) {
            // Shown and listed among the terminals not reached; the engine's text is logged.
            view.connection(QStringLiteral("Não Conectado --> Terminal ") + t.where());
        }
    }
    m_notReached << t.where();
    view.paint();
    return false;
}

// Relies on m_notReached having been emptied at the start of the operation; an empty list means
// success.
void TerminalUpdate::closingMessage()
{
    if (m_notReached.isEmpty()) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Processamento concluído com sucesso!"));
        return;
    }
    dialogs::warning(QStringLiteral("Atenção!"),
                     QStringLiteral("Processamento concluído, mas estes terminais não foram"
                                    " atualizados por completo e ficam pendentes:\n")
                         + m_notReached.join(QLatin1Char('\n')));
}

// Sends the products altered from the first to the last day, both included, to each selected
// checkout, and stamps the date of the load where all of them arrived. The change log is not
// touched, so rows pending there are still sent by run().
void TerminalUpdate::periodLoad(const QDate &from, const QDate &to)
{
    if (m_running)
        return;
    // Set before the log-in and the question, so a second start is turned away while those are
    // open.
    RunningFlag guard(m_running);
    m_notReached.clear();
    m_shapes.clear();
    // With no log-in function set, access is refused.
    if (!m_services.autentica
        || !m_services.autentica(QStringLiteral("Carga Geral de produtos"), 3)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Deseja Realmente da Carga de Produtos nos Terminais?"),
                         dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::Yes)
        != dialogs::Button::Yes)
        return;
    view.clear();
    db::Connection &main = m_services.main;
    // Read once, so the checkouts' stamp and the closing lines carry the same date even if the
    // load runs past midnight.
    const QDate today = m_services.clock().date();
    // Held in memory so that all checkouts get the same list, and the query is closed before the
    // first one is contacted.
    QList<QSqlRecord> products;
    try {
        {
            // To the end of the last day: the times of that day count too.
            QSqlQuery q = db::exec(
                main,
                QStringLiteral("select %1 from c000025 where ULTIMA_ALTERACAO"
                               " >= ? and ULTIMA_ALTERACAO < ?"
                               " order by ULTIMA_ALTERACAO")
                    .arg(columnsOf(QStringLiteral("c000025"))),
                {QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))});
            while (q.next())
                products << currentRow(q, m_shapes[QStringLiteral("c000025")]);
        }
        // Ends before any connection, so an empty period does not stamp a load on the checkouts.
        if (products.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"),
                             QStringLiteral("Não houve alteração nos dados dos produtos nesse"
                                            " período!, Verifique..."));
            return;
        }
        TerminalDatabase terminal(m_services.settings, QStringLiteral("ConexaoPDV"));
        for (const TerminalRow &t : TerminalTable(main).rows()) {
            // Unlike in run(), a checkout with an invalid CX takes part, as no log column is
            // needed here.
            if (!t.selected())
                continue;
            if (!reach(terminal, t))
                continue;
            view.connection(QStringLiteral("Conectado --> Terminal ") + t.hostname
                            + QStringLiteral(" : ") + t.caminho);
            view.paint();
            view.setProgress(0, int(products.size()));
            bool complete = true;
            // A stop ends the loop with `complete` still true, which is why the test after it asks
            // view.stopped() again.
            for (int i = 0; i < products.size() && !view.stopped(); ++i) {
                const QSqlRecord &p = products.at(i);
                bool overwritten = false;
                QString error;
                const auto outcome = attemptWithRetries(
                    terminal, m_services.settings, view,
                    [&](db::Connection &c) {
                        overwritten = TerminalDatabase::writeProduct(c, p, false);
                    },
                    &error);
                const QString shown = shownText(p, "CODBARRA") + QLatin1Char('-')
                                      + shownText(p, "PRODUTO");
                if (outcome == TerminalDatabase::Outcome::Done) {
                    view.record((overwritten ? QStringLiteral("Alterando Produto => ")
                                             : QStringLiteral("Incluindo Produto => "))
                                + shown);
                } else {
                    // One missing product is enough to withhold the date stamp, but the remaining
                    // products are still sent.
                    complete = false;
                    if (!error.isEmpty())
                        view.record(QStringLiteral("Erro: ") + error);
                }
                view.setProgress(i + 1, int(products.size()));
                view.paint();
            }
            QString error;
            // The stamp is tried once, without retries, and only when every product was written
            // and nobody stopped the run. If it fails, the checkout is named as not updated
            // although it has the products.
            if (complete && !view.stopped()
                && terminal.attempt(
                       [&](db::Connection &c) { TerminalDatabase::stampLastLoad(c, today); },
                       &error)
                       == TerminalDatabase::Outcome::Done)
                continue;
            m_notReached << t.where();
        }
        terminal.disconnect();
    } catch (const db::Error &e) {
        view.setProgress(0, 0);
        dialogs::error(QStringLiteral("Erro!"), e.text());
        return;
    }
    const QString line(77, QLatin1Char('-'));
    view.record(line);
    // Counts the products found in the period, not the writes: 40 products sent to 3 checkouts
    // show as 40.
    view.record(QStringLiteral("Quantidade de Produtos Alterados                        => ")
                + QString::number(products.size()));
    view.record(QStringLiteral("Última Carga de Produtos Efetuadas nos terminais => ")
                + today.toString(QStringLiteral("dd/MM/yyyy")));
    view.record(line);
    view.connection(QStringLiteral("Pronto!"));
    view.setProgress(0, 0);
    closingMessage();
    view.clear();
}

} // namespace kd::exchange::terminals
