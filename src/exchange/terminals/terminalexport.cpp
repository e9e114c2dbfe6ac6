/*
 * Brings checkouts up to date from the main database, either with load files put in their folders
 * or with direct writes into their own databases, and records in a log what was delivered.
 * processText and processDirect send the pending log rows, fullLoad sends the whole tables, and
 * clearLog only tidies the log; none of them starts while m_running is set. The three that send
 * first call startOperation, which empties the caches that the checkouts of one operation then
 * share. Rows are marked after delivery, so a checkout that fails keeps them pending. Checkouts
 * missed on the way collect in m_notReached for closingMessage.
 */
#include "exchange/terminals/terminalexport.h"

#include "exchange/terminals/deliverylog.h"
#include "exchange/terminals/loadfile.h"
#include "exchange/terminals/loadrecords.h"
#include "exchange/terminals/terminaldatabase.h"

#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace kd::exchange::terminals {

namespace {

const QString kNoTerminal = QStringLiteral("Não existe nenhum computador cadastrado!");

// Kinds no screen of this system applies to a checkout: settled by whoever reads them.
bool appliedByNone(int tipo)
{
    // Kinds 1 and 4 are sent as products and customers, and kind 2 (additional barcodes) is left
    // pending by both row-by-row operations. A row of another kind, say 7, is reported as handled
    // with nothing sent, otherwise it would stay pending for good.
    return tipo != 1 && tipo != 2 && tipo != 4;
}

} // namespace

TerminalExport::TerminalExport(TerminalExportServices services)
    : m_services(std::move(services))
{
    // The test reads m_services because the parameter has been moved from by now. An empty folder
    // falls back to the application's own, where fullLoad writes its file and freeName looks for
    // names in use.
    if (m_services.programFolder.isEmpty())
        m_services.programFolder = os::sDiretorioAplicacao();
}

// Answers 0 for a selected checkout whose folder can be reached, 1 for a selected one whose folder
// cannot, and 2 for one not selected. The folder is tested again on each call, so two calls in one
// operation can differ.
int TerminalExport::situacao(const TerminalRow &row) const
{
    if (!row.selectedExactly())
        return 2;
    return loadfile::folderReachable(m_services.settings.localFolder(row.caminho)) ? 0 : 1;
}

QStringList TerminalExport::selectedColumns(const QList<TerminalRow> &rows) const
{
    QStringList columns;
    for (const TerminalRow &r : rows) {
        // Two checkouts that share a log column give it once, and a selected checkout without a
        // column adds nothing.
        if (r.selectedExactly() && !r.logColumn().isEmpty() && !columns.contains(r.logColumn()))
            columns << r.logColumn();
    }
    return columns;
}

// Each row is read once per operation, whatever the number of checkouts.
std::optional<QSqlRecord> TerminalExport::cached(QHash<QString, std::optional<QSqlRecord>> &rows,
                                                 const char *table, const QString &code)
{
    // The cache holds an optional, so a row that does not exist is remembered too: an entry with
    // nullopt means asked and not found, while no entry means not asked yet. Testing the value
    // instead of the iterator would query a missing row again for every checkout.
    auto it = rows.find(code);
    if (it == rows.end())
        it = rows.insert(code,
                         readRow(m_services.main,
                                 QStringLiteral("select %1 from %2 where codigo = ?")
                                     .arg(columnsOf(QLatin1String(table)), QLatin1String(table)),
                                 code, m_shapes[QLatin1String(table)]));
    return *it;
}

std::optional<QSqlRecord> TerminalExport::product(const QString &code)
{
    return cached(m_products, "c000025", code);
}

std::optional<QSqlRecord> TerminalExport::customer(const QString &code)
{
    return cached(m_customers, "c000007", code);
}

// The products and customers of a checkout's rows (and the customers' open amounts) read in
// a few statements instead of one per row.
void TerminalExport::prefetch(const QList<ChangeRow> &rows)
{
    // Gathers the codes not cached yet, reads them in groups, then fills the gaps. It must run
    // after startOperation and before the rows are walked; without it the results are the same,
    // but each record costs its own query.
    QStringList products;
    QStringList customers;
    QSet<QString> seen;
    for (const ChangeRow &row : rows) {
        // The kind is part of the key because a product and a customer may have the same code:
        // 1:000123 and 4:000123 are two different records, while a second row for 1:000123 is
        // skipped.
        const QString key = QString::number(row.tipo) + QLatin1Char(':') + row.codregistro;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (row.tipo == 1 && !m_products.contains(row.codregistro))
            products << row.codregistro;
        else if (row.tipo == 4 && !m_customers.contains(row.codregistro))
            customers << row.codregistro;
    }
    // Runs one statement for each 200 codes at most, so 450 codes take three, with 200, 200 and 50
    // marks. An empty list runs none, which also avoids an empty "in ()". The text in sql is not
    // changed by arg, so its %1 is there again for the next group.
    const auto inChunks = [this](const QStringList &codes, const QString &sql, auto take) {
        constexpr int kPerStatement = 200;
        for (qsizetype from = 0; from < codes.size(); from += kPerStatement) {
            const QStringList part = codes.mid(from, kPerStatement);
            QStringList marks;
            QVariantList values;
            for (const QString &code : part) {
                marks << QStringLiteral("?");
                values << code;
            }
            QSqlQuery q = db::exec(m_services.main, sql.arg(marks.join(QLatin1Char(','))), values);
            while (q.next())
                take(q);
        }
    };
    // The returned function holds references to the cache and the shape, so it must not outlive
    // them; here it is used up within the inChunks call it is passed to. Rows are stored under
    // their trimmed code.
    const auto keep = [](QHash<QString, std::optional<QSqlRecord>> &cache, QSqlRecord &shape) {
        return [&cache, &shape](QSqlQuery &q) {
            const QSqlRecord r = currentRow(q, shape);
            cache.insert(r.value(QStringLiteral("CODIGO")).toString().trimmed(), r);
        };
    };
    // Two rounds of substitution: the first puts in the column list and turns %2 into a literal
    // %1, which inChunks later replaces with the question marks. Both values go into one arg call,
    // since a chained second call would take that new %1 for its own.
    inChunks(products,
             QStringLiteral("select %1 from c000025 where CODIGO in (%2)")
                 .arg(columnsOf(QStringLiteral("c000025")), QStringLiteral("%1")),
             keep(m_products, m_shapes[QStringLiteral("c000025")]));
    inChunks(customers,
             QStringLiteral("select %1 from c000007 where CODIGO in (%2)")
                 .arg(columnsOf(QStringLiteral("c000007")), QStringLiteral("%1")),
             keep(m_customers, m_shapes[QStringLiteral("c000007")]));
    // Customers without an open row do not come back from a grouped sum; the last loop gives them
    // 0.0.
    inChunks(customers,
             QStringLiteral("select CODCLIENTE, sum(VALOR_ATUAL) from c000049 where SITUACAO = 1"
                            " and CODCLIENTE in (%1) group by CODCLIENTE"),
             [this](QSqlQuery &q) {
                 m_open.insert(q.value(0).toString().trimmed(), q.value(1).toDouble());
             });
    // What is not there is known not to be there.
    for (const QString &code : products) {
        // A nullopt entry keeps cached() from asking again, one by one, for the codes the grouped
        // statements did not find.
        if (!m_products.contains(code))
            m_products.insert(code, std::nullopt);
    }
    for (const QString &code : customers) {
        if (!m_customers.contains(code))
            m_customers.insert(code, std::nullopt);
        if (!m_open.contains(code))
            m_open.insert(code, 0.0);
    }
}

// Takes the sum prefetch stored, and queries only for a customer it did not cover. With no open
// row the sum is null, which reads as 0.
double TerminalExport::openAmount(const QString &customer)
{
    const auto known = m_open.constFind(customer);
    if (known != m_open.constEnd())
        return *known;
    return db::scalar(m_services.main,
                      QStringLiteral("select sum(VALOR_ATUAL) from c000049"
                                     " where CODCLIENTE = ? and SITUACAO = 1"),
                      {customer})
        .toDouble();
}

// Turns a checkout's pending rows into file lines and adds to *handled the codes the caller may
// mark as delivered. The two lists need not be equally long: a product row with movement 1 whose
// product is gone gives no line but is handled, and a barcode row gives neither.
QStringList TerminalExport::changeRecords(const QList<ChangeRow> &rows, QStringList *handled)
{
    prefetch(rows);
    QStringList records;
    // A record is built once per operation and only its movement (position 11) set per row.
    const auto withMovement = [](QString line, int movement) {
        // The line is taken by value, so the cached one keeps its movement 0 for later rows and
        // checkouts. Index 10 is position 11: movement 3 puts the character 3 there. The line must
        // have at least 11 characters.
        if (movement >= 0 && movement <= 9)
            line[10] = QChar(u'0' + movement);
        return line;
    };
    for (int i = 0; i < rows.size(); ++i) {
        const ChangeRow &row = rows.at(i);
        // One character holds a single digit only. A movement outside 0 to 9, such as 12, skips
        // the cached line and has the record built with that value.
        const bool simple = row.movimento >= 0 && row.movimento <= 9;
        if (row.tipo == 1) {
            if (const auto p = product(row.codregistro)) {
                auto built = m_productLines.find(row.codregistro);
                if (built == m_productLines.end())
                    built = m_productLines.insert(row.codregistro, productRecord(*p, 0));
                records << (simple ? withMovement(*built, row.movimento)
                                   : productRecord(*p, row.movimento));
            } else if (row.movimento == 3) {
                // With the product gone from the main database, its code is all that is left to
                // send, and only a movement 3 calls for that.
                records << deletedProductRecord(row.codregistro, row.movimento);
            }
            *handled << row.codigo;
        } else if (row.tipo == 4) {
            if (const auto c = customer(row.codregistro)) {
                auto built = m_customerLines.find(row.codregistro);
                if (built == m_customerLines.end()) {
                    const QString code = c->value(QStringLiteral("CODIGO")).toString().trimmed();
                    built = m_customerLines.insert(row.codregistro,
                                                   customerRecord(*c, 0, openAmount(code)));
                }
                records << (simple
                                ? withMovement(*built, row.movimento)
                                : customerRecord(*c, row.movimento, openAmount(row.codregistro)));
            }
            *handled << row.codigo;
        } else if (appliedByNone(row.tipo)) {
            *handled << row.codigo;
        }
        view.setProgress(i + 1, int(rows.size()));
        view.paint();
    }
    return records;
}

// The operators are the users the program logs in with, whose scrambled copy is kept from
// the time their password was set, then the legacy c000003 rows that give no code or
// log-in already given: a new shop's users are not in c000003.
QStringList TerminalExport::operatorRecords()
{
    QStringList records;
    QSet<QString> codes;
    QSet<QString> logins;
    QSqlQuery users = db::exec(
        m_services.main,
        QStringLiteral("select UCIdUser, UCLogin, UCPasswordCript, UCLevel from UCTabUsers "
                       "where UCPasswordCript is not null and coalesce(UCInative, 0) = 0 "
                       "order by UCIdUser"));
    while (users.next()) {
        // Padded with zeros to six digits, so user 12 becomes 000012, the form the legacy codes
        // are brought to for the comparison below.
        const QString codigo = QStringLiteral("%1").arg(users.value(0).toInt(), 6, 10,
                                                        QLatin1Char('0'));
        const QString login = users.value(1).toString().trimmed();
        // Noted before the password is checked, so a user left out for a long password still
        // blocks the legacy row with the same code or log-in. Otherwise the old entry would be
        // sent in that user's place.
        codes.insert(codigo);
        logins.insert(login.toUpper());
        const QString senha = users.value(2).toString();
        // A copy cut to the record's 20 columns would never match at the checkout.
        if (senha.size() > kOperatorPasswordWidth) {
            m_unfitOperators << login;
            continue;
        }
        records << operatorRecord(codigo, login, senha, users.value(3), QString());
    }
    QSqlQuery q = db::exec(
        m_services.main,
        QStringLiteral("select %1 from c000003").arg(columnsOf(QStringLiteral("c000003"))));
    while (q.next()) {
        const QSqlRecord r = currentRow(q, m_shapes[QStringLiteral("c000003")]);
        const QString codigo = r.value(QStringLiteral("CODIGO")).toString().trimmed();
        const QString login = r.value(QStringLiteral("USUARIO")).toString().trimmed();
        // One match is enough to drop the row. A legacy code 12 is compared as 000012, and log-ins
        // are compared in capitals, so Maria and MARIA are the same operator.
        if (codes.contains(codigo.rightJustified(6, QLatin1Char('0')))
            || logins.contains(login.toUpper()))
            continue;
        records << operatorRecord(r);
    }
    return records;
}

// The moment names the files; a name some folder already holds waits for the next second.
QString TerminalExport::freeName(const QList<TerminalRow> &rows)
{
    // The name has to be free in the program folder, where fullLoad builds its file, and in the
    // folders of the selected checkouts that can be reached, because one name serves the whole
    // operation.
    QDateTime moment = m_services.clock();
    for (;;) {
        const QString name = loadFileName(moment);
        bool taken = loadfile::nameTaken(m_services.programFolder, name);
        for (const TerminalRow &r : rows) {
            if (!taken && situacao(r) == 0)
                taken = loadfile::nameTaken(m_services.settings.localFolder(r.caminho), name);
        }
        if (!taken)
            return name;
        const QTime now = QTime::currentTime();
        // Waits until just past the next full second: at 250 ms into the second that is 751 ms.
        view.wait(1000 - now.msec() + 1);
        const QDateTime later = m_services.clock();
        // The moment moves forward on each round even when the clock stands still or has been set
        // back; then one second is added to the last one tried. Without this the loop could test
        // the same name for ever.
        moment = later > moment ? later : moment.addSecs(1);
    }
}

void TerminalExport::showFileErrors(const QStringList &paths)
{
    for (const QString &path : paths)
        dialogs::error(QStringLiteral("Info"), QStringLiteral("Error to File : ") + path);
}

void TerminalExport::closingMessage(const QString &text)
{
    QString message = text;
    if (!m_notReached.isEmpty())
        message += QStringLiteral("\nTerminais não atualizados (ficam pendentes):\n")
                   + m_notReached.join(QLatin1Char('\n'));
    if (!m_unfitOperators.isEmpty())
        message += QStringLiteral("\nUsuários que não entram nos caixas: a senha tem mais de 9 "
                                  "caracteres; troque-a por uma mais curta e gere a carga de "
                                  "novo:\n")
                   + m_unfitOperators.join(QLatin1Char('\n'));
    dialogs::information(QStringLiteral("Aviso"), message);
    view.setStatus(QString());
    view.setProgress(0, 0);
}

// Every operation reads the tables afresh.
void TerminalExport::startOperation()
{
    // These lists and caches live in members, so that the checkouts of one operation share them.
    // Left filled, they would send old rows and amounts, and name checkouts missed in an earlier
    // run.
    m_notReached.clear();
    m_unfitOperators.clear();
    m_products.clear();
    m_customers.clear();
    m_open.clear();
    m_shapes.clear();
    m_productLines.clear();
    m_customerLines.clear();
}

// Writes one file for each selected checkout that has pending rows. With flagDelivered false the
// files are written but nothing is marked, so the same rows come up again next time.
void TerminalExport::processText(bool flagDelivered)
{
    if (m_running)
        return;
    RunningFlag guard(m_running);
    startOperation();
    db::Connection &main = m_services.main;
    DeliveryLog log(main);
    try {
        const QList<TerminalRow> rows = TerminalTable(main).rows();
        if (rows.isEmpty()) {
            dialogs::error(QStringLiteral("Erro"), kNoTerminal);
            return;
        }
        const QString name = freeName(rows);
        QStringList fileErrors;
        // Read when the first checkout with pending rows needs them and reused for the others;
        // with nothing pending anywhere the users are not read at all.
        QStringList operators;
        bool operatorsRead = false;
        for (const TerminalRow &t : rows) {
            const int state = situacao(t);
            if (state == 2)
                continue;
            const QString column = t.logColumn();
            // Selected, but without a folder in reach or a log column to read, so it is named in
            // the closing message. One that is not selected is passed over in silence.
            if (state == 1 || column.isEmpty()) {
                m_notReached << t.where();
                continue;
            }
            // Each checkout has a transaction of its own, covering both the reading of its rows
            // and their marking. One that fails later does not undo those already committed.
            db::Transaction work(main);
            const QList<ChangeRow> pending = log.pending(column);
            if (pending.isEmpty())
                continue; // no file at all, not even the operators
            view.setStatus(QStringLiteral("Atualizando ") + t.hostname + QStringLiteral("..."));
            view.paint();
            view.setProgress(0, int(pending.size()));
            QStringList handled;
            QStringList records = changeRecords(pending, &handled);
            if (!operatorsRead) {
                operators = operatorRecords();
                operatorsRead = true;
            }
            records << operators;
            // Optional hook, called when the records are complete but no file exists yet, with the
            // checkout's transaction still open.
            if (beforeFileWrite)
                beforeFileWrite();
            const QString part = loadfile::writePart(m_services.settings.localFolder(t.caminho),
                                                     name, records);
            // The file is finished before its rows are marked and committed. If something breaks
            // in between, the rows are sent a second time, which is better than marking changes
            // that never arrived.
            if (!loadfile::finish(part)) {
                fileErrors << part;
                m_notReached << t.where();
                continue; // not complete there: its rows stay pending
            }
            if (flagDelivered)
                log.markDelivered(column, handled);
            work.commit();
            view.paint();
        }
        db::Transaction work(main);
        log.settle(selectedColumns(rows));
        work.commit();
        showFileErrors(fileErrors);
    } catch (const LoadFileError &e) {
        // An error that gets here ends the whole operation, without the closing message. Checkouts
        // committed before it keep their marks.
        view.setStatus(QString());
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    } catch (const db::Error &e) {
        view.setStatus(QString());
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    closingMessage(QStringLiteral("Processamento concluído!"));
}

// Writes the pending rows straight into the checkouts' databases, using one TerminalDatabase that
// is connected to each in turn. Operators are not sent this way.
void TerminalExport::processDirect(bool flagDelivered)
{
    if (m_running)
        return;
    RunningFlag guard(m_running);
    startOperation();
    db::Connection &main = m_services.main;
    const TerminalSettings &settings = m_services.settings;
    DeliveryLog log(main);
    try {
        const QList<TerminalRow> rows = TerminalTable(main).rows();
        if (rows.isEmpty()) {
            dialogs::error(QStringLiteral("Erro"), kNoTerminal);
            return;
        }
        TerminalDatabase terminal(settings, QStringLiteral("conexaopdv"));
        for (const TerminalRow &t : rows) {
            // The pick-up folder plays no part here: the checkout's database does.
            if (!t.selectedExactly())
                continue;
            const QString column = t.logColumn();
            try {
                // Thrown to use the same path as a failed connection: once the user has stopped,
                // the checkouts still to come are all listed as not reached.
                if (column.isEmpty() || view.stopped())
                    throw db::Error(QStringLiteral("CX inválido"));
                terminal.connect(t.hostname, settings.databasePath);
            } catch (const db::Error &) {
                // Listed among the terminals not reached; the engine's text is logged.
                m_notReached << t.hostname + QLatin1Char(':') + settings.databasePath;
                continue;
            }
            // This transaction is on the main database and covers only the log. The writes at the
            // checkout are committed there on their own, so if this one fails the rows stay
            // pending and are written again over the same records.
            db::Transaction work(main);
            const QList<ChangeRow> pending = log.pending(column);
            prefetch(pending);
            view.setStatus(QStringLiteral("Atualizando ") + t.hostname + QStringLiteral("..."));
            view.paint();
            view.setProgress(0, int(pending.size()));
            QStringList delivered;
            bool complete = true;
            for (int i = 0; i < pending.size(); ++i) {
                const ChangeRow &row = pending.at(i);
                // What was written before the stop still counts. With 10 rows and a stop after 4,
                // those 4 are marked if flagDelivered is set, the other 6 stay pending and the
                // checkout is listed as not reached.
                if (view.stopped()) {
                    complete = false;
                    break;
                }
                std::function<void(db::Connection &)> write;
                if (row.tipo == 1 || row.tipo == 4) {
                    const bool isProduct = row.tipo == 1;
                    const auto source = isProduct ? product(row.codregistro)
                                                  : customer(row.codregistro);
                    if (source) {
                        // source and isProduct are copied because write is called after the block
                        // that declares them has ended. row may be held by reference: it lasts for
                        // the whole pass of the loop, retries included.
                        write = [&, source, isProduct](db::Connection &c) {
                            if (isProduct)
                                TerminalDatabase::writeProduct(c, *source, true);
                            else
                                TerminalDatabase::writeCustomer(c, *source);
                        };
                    } else if (row.movimento == 3) {
                        write = [&, isProduct](db::Connection &c) {
                            if (isProduct)
                                TerminalDatabase::deleteProduct(c, row.codregistro);
                            else
                                TerminalDatabase::deleteCustomer(c, row.codregistro);
                        };
                    }
                } else if (!appliedByNone(row.tipo)) {
                    view.setProgress(i + 1, int(pending.size()));
                    // Left out of delivered so that the row stays pending, but without clearing
                    // complete: a checkout with nothing else left over is not reported as missed.
                    continue; // barcodes go by the update screen
                }
                QString error;
                // An empty write means there is nothing to do at the checkout, either because no
                // screen applies the kind or because the record is gone and the movement is not 3.
                // Such a row counts as delivered. The test must come first, as an empty function
                // cannot be called.
                if (!write
                    || attemptWithRetries(terminal, settings, view, write, &error)
                           == TerminalDatabase::Outcome::Done)
                    delivered << row.codigo;
                else
                    complete = false;
                view.setProgress(i + 1, int(pending.size()));
                view.paint();
            }
            if (flagDelivered)
                log.markDelivered(column, delivered);
            work.commit();
            if (!complete)
                m_notReached << t.hostname + QLatin1Char(':') + settings.databasePath;
        }
        terminal.disconnect();
        db::Transaction work(main);
        log.settle(selectedColumns(rows));
        work.commit();
    } catch (const db::Error &e) {
        view.setStatus(QString());
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    closingMessage(QStringLiteral("Processamento concluído!"));
}

bool TerminalExport::confirmDeletion()
{
    // With no autentica set, access is denied rather than granted. The question that follows has
    // No as its default button.
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Limpar Movimentação"), 3)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    return dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                            QStringLiteral("Apagar da movimentação as alterações que todos os"
                                           " caixas selecionados já receberam?"),
                            dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
           == dialogs::Button::Yes;
}

// Builds one file with all products, customers and operators and copies it to each selected
// checkout in reach. clearLogAfter also marks the rows the load makes needless and then offers to
// delete the delivered ones.
void TerminalExport::fullLoad(bool clearLogAfter)
{
    if (m_running)
        return;
    RunningFlag guard(m_running);
    startOperation();
    if (dialogs::message(
            dialogs::Icon::Warning, QStringLiteral("Atenção"),
            QStringLiteral(
                "Este pocedimento criará um arquivo de toda a tabela de produtos em cada"
                " caixa selecionado!\nNo ato da atualização, o caixa poderá ficar"
                " inoperante por alguns minutos!\nVerifique se não há movimento nos"
                " caixas para ser feito esta atualização, de preferencia,\natualize"
                " um caixa por vez! Deseja prosseguir?"),
            dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    db::Connection &main = m_services.main;
    DeliveryLog log(main);
    QString local;
    try {
        const QList<TerminalRow> rows = TerminalTable(main).rows();
        if (rows.isEmpty()) {
            dialogs::error(QStringLiteral("Erro"), kNoTerminal);
            return;
        }
        const QString name = freeName(rows);
        const QDate today = m_services.clock().date();
        QStringList fileErrors;
        // One transaction spans the reading, the copying and the marking, so the marks of all the
        // checkouts are committed together or not at all.
        db::Transaction work(main);
        // The rows this load settles are those pending before the tables are read.
        QHash<QString, QStringList> settled;
        for (const TerminalRow &t : rows) {
            if (situacao(t) != 0 || t.logColumn().isEmpty())
                continue;
            QStringList codes;
            for (const ChangeRow &row : log.pending(t.logColumn())) {
                // A barcode row marked here would be lost to the checkout, since the file does not
                // carry it.
                if (row.tipo != 2) // additional barcodes are not in the load
                    codes << row.codigo;
            }
            settled.insert(t.logColumn(), codes);
        }
        QStringList records;
        view.setStatus(QStringLiteral("Armazenando a Tabela de Produtos..."));
        view.paint();
        {
            QSqlQuery q = db::exec(main, QStringLiteral("select %1 from c000025")
                                             .arg(columnsOf(QStringLiteral("c000025"))));
            while (q.next()) {
                records << productRecord(currentRow(q, m_shapes[QStringLiteral("c000025")]), 2,
                                         today);
                // The total is not known while the rows are being read, so only the count is
                // passed on, with 0 as the maximum.
                view.setProgress(int(records.size()), 0);
            }
        }
        view.setStatus(QStringLiteral("Armazenando a Tabela de Clientes..."));
        view.paint();
        {
            // The open amounts are summed in one statement before the customers are read, instead
            // of one query for each. A customer not in the table gets 0 from value().
            QHash<QString, double> open;
            QSqlQuery sums = db::exec(main, QStringLiteral("select CODCLIENTE, sum(VALOR_ATUAL)"
                                                           " from c000049 where SITUACAO = 1"
                                                           " group by CODCLIENTE"));
            while (sums.next())
                open.insert(sums.value(0).toString().trimmed(), sums.value(1).toDouble());
            QSqlQuery q = db::exec(main, QStringLiteral("select %1 from c000007")
                                             .arg(columnsOf(QStringLiteral("c000007"))));
            while (q.next()) {
                const QSqlRecord c = currentRow(q, m_shapes[QStringLiteral("c000007")]);
                records << customerRecord(
                    c, 2, open.value(c.value(QStringLiteral("CODIGO")).toString().trimmed()));
            }
        }
        records << operatorRecords();
        // Written once in the program folder and then copied, so the tables are read and formatted
        // a single time however many checkouts there are.
        local = loadfile::writePart(m_services.programFolder, name, records);
        for (const TerminalRow &t : rows) {
            if (situacao(t) != 0)
                continue;
            const QString column = t.logColumn();
            const QString folder = m_services.settings.localFolder(t.caminho);
            view.setStatus(QStringLiteral("Atualizando ") + t.hostname + QStringLiteral("..."));
            view.paint();
            const QString copy = loadfile::copyPart(local, folder, name);
            if (copy.isEmpty() || !loadfile::finish(copy)) {
                fileErrors << QDir(folder).filePath(name + QStringLiteral(".001"));
                m_notReached << t.where();
                continue;
            }
            if (clearLogAfter && !column.isEmpty())
                log.markDelivered(column, settled.value(column));
        }
        QFile::remove(local);
        // An empty path tells the handler below that there is no working file left to remove.
        local.clear();
        log.settle(selectedColumns(rows));
        work.commit();
        showFileErrors(fileErrors);
        // Asked after the commit, so the marks stand even if the user says no, and no transaction
        // is held open while the question waits. The deletion then has its own.
        if (clearLogAfter && confirmDeletion()) {
            db::Transaction clearing(main);
            log.removeDelivered(selectedColumns(rows));
            clearing.commit();
        }
    } catch (const LoadFileError &e) {
        view.setStatus(QString());
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    } catch (const db::Error &e) {
        if (!local.isEmpty())
            QFile::remove(local);
        view.setStatus(QString());
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    closingMessage(QStringLiteral("Processamento concluído com sucesso!"));
}

void TerminalExport::clearLog()
{
    if (m_running)
        return;
    RunningFlag guard(m_running);
    m_notReached.clear();
    // Asked before the database is touched, so a refusal leaves the log as it was.
    if (!confirmDeletion())
        return;
    db::Connection &main = m_services.main;
    try {
        const QList<TerminalRow> rows = TerminalTable(main).rows();
        DeliveryLog log(main);
        db::Transaction work(main);
        // Settling comes before removal and in the same transaction, so that rows settled just now
        // can be removed in the same run and an error undoes neither step by halves.
        log.settle(selectedColumns(rows));
        log.removeDelivered(selectedColumns(rows));
        work.commit();
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    closingMessage(QStringLiteral("Processamento concluído com sucesso!"));
}

} // namespace kd::exchange::terminals
