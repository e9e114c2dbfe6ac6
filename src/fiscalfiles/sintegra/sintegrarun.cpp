/*
 * Produces one Sintegra text file for a company and a period. btgerarClick drives it:
 * checksAndRepairs asks about doubtful rows and commits the accepted repairs, fillWorkTables
 * builds and stores the work rows, and generate calls the registered builders in the layout's
 * order. Trata_SIntegra_Str appends lines to a part file, which takes the output name only once
 * record 90 is written. A second thread stores the item tables during generate, so
 * finishTablesWrite has to be called before the run ends.
 */
#include "fiscalfiles/sintegra/sintegrarun.h"

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/sintegraworktables.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/codepage.h"
#include "stock/ledger/ledger.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <exception>

namespace kd::fiscalfiles::sintegra {

namespace run_detail {

const QColor kBlue(Qt::blue);
const QColor kGreen(0, 128, 0);
const QColor kRed(Qt::red);
const QColor kPlain(Qt::black);

// A carriage return alone, without a line feed, separates the lines of a logged error. The lines
// of the output file end in CR LF instead.
QString cr()
{
    return QString(QChar(13));
}

// Pads with zeros, so 5 January 2024 gives 05/01/2024 and the month always takes the two
// characters from index 3. generate relies on that for step 74. An invalid date gives an empty
// text.
QString brDate(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// One list step of the layout's order.
struct ListStep
{
    // The key under which setBuilder files a builder and which generate compares to decide whether
    // the step runs.
    const char *step;
    // This text and the next follow a count, hence their leading blank.
    const char *success;
    const char *failure;
    const char *label;
};

// This is the order in which generate takes the steps. 75 has to stay last, because its need is
// decided from the product codes gathered while the earlier steps wrote their lines.
const ListStep kListSteps[] = {
    {"50", " Registro(s) tipo 50 gerado(s) com sucesso.",
     " Registro(s) tipo 50 não gerado(s) por Erro", " Log de Erros: "},
    {"51", " Registro(s) tipo 51 gerado(s) com sucesso.",
     " Registro(s) tipo 51 não gerado(s) por Erro", " Log de Erros: "},
    {"53", " Registro(s) tipo 53 gerado(s) com sucesso.",
     " Registro(s) tipo 53 não gerado(s) por Erro", " Log de Erros: "},
    {"54", " Registro(s) tipo 54 gerado(s) com sucesso.",
     " Registro(s) tipo 54 não gerado(s) por Erro", " Log de Erros: "},
    {"55", " Registro(s) tipo 55 gerado(s) com sucesso.",
     " Registro(s) tipo 55 não gerado(s) por Erro", " Log de Erros: "},
    {"60", " Registro(s) tipo 60 gerado(s) com sucesso.",
     " Registro(s) tipo 60 não gerado(s) por Erro", " RLog de Erros: "},
    {"60R", " Registro(s) tipo 60R gerado(s) com sucesso.",
     " Registro(s) tipo 60R não gerado(s) por Erro", " RLog de Erros: "},
    {"61", " Registro(s) tipo 61 gerado(s) com sucesso.",
     " Registro(s) tipo 61 não gerado(s) por Erro", " Log de Erros: "},
    {"61R", " Registro(s) tipo 61R gerado(s) com sucesso.",
     " Registro(s) tipo 61R não gerado(s) por Erro", " RLog de Erros: "},
    {"70", " Registro(s) tipo 70 gerado(s) com sucesso.",
     " Registro(s) tipo 70 não gerado(s) por Erro", " Log de Erros: "},
    {"71", " Registro(s) tipo 71 gerado(s) com sucesso.",
     " Registro(s) tipo 71 não gerado(s) por Erro", " Log de Erros: "},
    {"74", " Registro(s) tipo 74 gerado(s) com sucesso.",
     " Registro(s) tipo 74 não gerado(s) por Erro", " Log de Erros: "},
    {"75", " Registro(s) tipo 75 gerado(s) com sucesso.",
     " Registro(s) tipo 75 não gerado(s) por Erro", " Log de Erros: "},
};

} // namespace run_detail

using namespace run_detail;

SintegraRun::SintegraRun(db::Connection &connection, SintegraLibrary &library, Services services)
    : m_connection(connection)
    , m_library(library)
    , m_services(std::move(services))
{
}

SintegraRun::~SintegraRun() = default;

// A second builder for the same step replaces the first. The pointer is used later, in generate,
// so the builder must live until the run is over. A step without a builder counts as done, with no
// records.
void SintegraRun::setBuilder(const QString &step, SintegraRecordBuilder *builder)
{
    m_builders.insert(step, builder);
}

// The now callback, when set, replaces the system clock for the times written to the log.
QString SintegraRun::stamp() const
{
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    return now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The test is needed because a callback may be left unset; the run then goes on without a gauge.
void SintegraRun::Gauge(int value, int maximum, bool visible)
{
    if (m_services.gauge)
        m_services.gauge(value, maximum, visible);
}

void SintegraRun::Add_Log(const QString &text, const QColor &colour)
{
    if (m_services.log)
        m_services.log(text, colour);
}

// Returns true only when the output file stands under its final name and the item tables were
// stored. False covers a second call during a run, a stop, a run that ends without record 90, and
// an error; errors are also logged and shown.
bool SintegraRun::btgerarClick(const SintegraRunOptions &options)
{
    // Dialogs and processEvents let the user interface react in the middle of a run, so a second
    // click can arrive here. It must not touch the options or the open file of the run in
    // progress.
    if (m_running)
        return false;
    m_running = true;
    m_written = false;
    m_options = options;
    // couponItems keeps its list for a whole run. The list belongs to one period, so the one of
    // the previous run has to go.
    m_couponItems.reset();
    if (m_services.enableButtons)
        m_services.enableButtons(false);
    // Resets the run's state on each way out, early returns and exceptions included. It stands
    // before the try, so the catch block and its error dialog still run with m_running set.
    struct Guard
    {
        SintegraRun *run;
        ~Guard()
        {
            // The item thread is waited for before m_running is cleared; otherwise a new run could
            // start while the old one still writes the tables. After a normal end the result is
            // already taken and this call does nothing.
            run->finishTablesWrite(false);
            run->m_file.reset();
            run->m_running = false;
            if (run->m_services.gauge)
                run->m_services.gauge(0, 0, false);
            if (run->m_services.enableButtons)
                run->m_services.enableButtons(true);
        }
    } guard{this};

    // The purpose is held as a zero-based index: the 3 tested here is the 4 that sRegistro10
    // writes.
    try {
        // Every chosen record is written whatever the purpose, so an undoing file holds more
        // than the purpose asks for.
        if (m_options.finalidade == 3
            && dialogs::question(QStringLiteral("Sintegra"),
                                 QStringLiteral("A finalidade \"4- Desfazimento\" grava todos os "
                                                "registros escolhidos, não apenas os das "
                                                "operações não efetivadas. Deseja continuar?"),
                                 dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
                   != dialogs::Button::Yes) {
            return false;
        }
        // Comes before the work tables are built, so that the build reads rows already repaired
        // and committed.
        if (checksAndRepairs() == Checks::Stop)
            return false;
        if (m_services.processEvents)
            m_services.processEvents();
        // A return here leaves an existing output file as it was, since only generate removes it.
        if (!fillWorkTables())
            return false;
        generate();
        // A failure of the item thread is thrown here and reported like another error of the run.
        // A user's stop passes this point too, because generate then returns normally.
        finishTablesWrite(true);
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        Add_Log(message, kRed);
        // Closes the part file and names it in the log. Its lines stay on disk until a later run
        // with the same output path removes them.
        keepPartial();
        dialogs::error(QStringLiteral("Sintegra"), message);
        return false;
    }
    // Still false after a stop or when record 90 was not written. Neither throws, so the catch
    // block's dialog does not appear for them.
    return m_written;
}

// Works in three stages: it counts rows and collects the repairs answered Yes, carries those out
// in one transaction, and then looks for missing Z reductions. A No to a repair leaves its rows as
// they are and the run goes on; Stop ends the run.
SintegraRun::Checks SintegraRun::checksAndRepairs()
{
    // The period is half-open: from the start of the first day up to, but not including, the start
    // of the day after the last. For 1 to 31 January a sale at 23:59 on the 31st counts and one at
    // midnight on 1 February does not.
    const QVariant from = m_options.first.startOfDay();
    const QVariant to = m_options.last.addDays(1).startOfDay();
    auto gauge = [this](int value, int maximum, bool visible) {
        if (m_services.gauge)
            m_services.gauge(value, maximum, visible);
    };

    // Every question is asked before the repairs' unit of work opens: the rows they change
    // stay unlocked while a user reads a question, and a No at step 6 has changed nothing.
    // The answers become a plan, carried out and committed at once afterwards.
    QList<std::function<void()>> plan;
    Add_Log(QStringLiteral("Verificando Movimentação de Vendas..."), kPlain);
    gauge(0, 0, false);

    // Sets `column` on each row (by CODIGO) and logs what it was and what it becomes; `write`
    // stores a row's value when the table has an owner of its own.
    using Write = std::function<void(const QString &code, const QVariant &value)>;
    auto walk = [&](const QString &table, const QString &column, const QString &where,
                    const QVariantList &params,
                    const std::function<QVariant(const QString &)> &newValue, bool paint,
                    const Write &write = {}) {
        // The rows are read to the end before the first change, so no open query runs over a table
        // that is being updated. They are selected when the repair is carried out, not when it was
        // asked about, so a row changed by an earlier repair is judged by its new values.
        QList<QPair<QString, QVariant>> rows;
        {
            QSqlQuery q = db::exec(
                m_connection,
                QStringLiteral("SELECT CODIGO, %1 FROM %2 WHERE %3 ORDER BY CODIGO")
                    .arg(column, table, where),
                params);
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1)});
        }
        gauge(0, int(rows.size()), true);
        // Prepared once and bound for each row. With a write callback no UPDATE is prepared, as
        // the callback does the storing.
        QSqlQuery update;
        if (!write)
            update = db::prepare(
                m_connection,
                QStringLiteral("UPDATE %1 SET %2 = ? WHERE CODIGO = ?").arg(table, column));
        int n = 0;
        for (const auto &[code, old] : rows) {
            const QVariant value = newValue(code);
            if (write)
                write(code, value);
            else
                db::bindAndExec(update, {value, code});
            // The old value is logged with the new one, so a repair can be traced later; (nulo)
            // tells a null from an empty text.
            Add_Log(QStringLiteral("%1 %2 %3: %4 → %5")
                        .arg(table, code, column,
                             old.isNull() ? QStringLiteral("(nulo)") : old.toString(),
                             value.toString()),
                    kPlain);
            gauge(++n, int(rows.size()), true);
            // Lets the window repaint after each row. The two repairs of invoice items pass false
            // and do without it.
            if (paint && m_services.processEvents)
                m_services.processEvents();
        }
        gauge(0, 0, false);
        return rows.size();
    };
    // Table and condition are fixed texts of this method and go in by arg, while the period's
    // values are bound.
    auto count = [this](const QString &table, const QString &where, const QVariantList &params) {
        return db::scalar(m_connection,
                          QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where),
                          params)
            .toInt();
    };
    // Anything but an explicit Yes keeps the repair out of the plan.
    auto ask = [](const QString &text) {
        return dialogs::question(QStringLiteral("Sintegra"), text,
                                 dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               == dialogs::Button::Yes;
    };
    // Its two marks are bound in the order of periodParams. The conditions joined to it must bring
    // no marks of their own, or the dates would land on the wrong ones.
    const QString period = QStringLiteral("DATA >= ? AND DATA < ?");
    const QVariantList periodParams{from, to};

    // 2. Sales without a tax situation take their product's.
    {
        const QString where = QStringLiteral("(CST = '') AND MOVIMENTO = 2 AND ") + period;
        if (count(QStringLiteral("C000032"), where, periodParams) > 0
            && ask(QStringLiteral("Existem Vendas Sem Situação Tributária(CST)! Deseja "
                                  "Atuliza-los?")))
            plan << [=, this] {
                Add_Log(QStringLiteral("Verificando Produtos Sem Situação Tributária..."), kPlain);
                // Read into a list first, as the loop below changes the same table.
                QList<QPair<QString, QString>> rows;
                {
                    QSqlQuery q = db::exec(m_connection,
                                           QStringLiteral("SELECT CODIGO, CODPRODUTO FROM C000032 "
                                                          "WHERE %1 ORDER BY CODPRODUTO")
                                               .arg(where),
                                           periodParams);
                    while (q.next())
                        rows.append({q.value(0).toString(), q.value(1).toString()});
                }
                gauge(0, int(rows.size()), true);
                int n = 0;
                for (const auto &[code, product] : rows) {
                    QSqlQuery p = db::exec(m_connection,
                                           QStringLiteral("SELECT CST, ALIQUOTA FROM C000025 "
                                                          "WHERE CODIGO = ?"),
                                           {product});
                    // A sale whose product is not in C000025 stays unchanged and unlogged. The
                    // gauge still counts it and so reaches its maximum.
                    if (p.next()) {
                        // The product's rate is handed over together with its CST, and the log
                        // line names both.
                        stock::Ledger(m_connection, {})
                            .setTaxSituation(code, p.value(0), p.value(1));
                        Add_Log(QStringLiteral("C000032 %1 CST:  → %2; ALIQUOTA → %3")
                                    .arg(code, p.value(0).toString(), p.value(1).toString()),
                                kPlain);
                    }
                    gauge(++n, int(rows.size()), true);
                }
                gauge(0, 0, false);
            };
    }

    // One question with its repair. The where text is joined to the period by AND, so a condition
    // with an OR needs brackets of its own, as in step 11.
    struct Asked
    {
        const char *log;
        const char *question;
        const char *column;
        const char *where;
        QVariant value;
    };
    auto askedRepair = [&](const Asked &a) {
        // Logged before the count, so the log shows that the check was made even when it finds
        // nothing.
        Add_Log(QString::fromUtf8(a.log), kPlain);
        const QString where = QString::fromUtf8(a.where) + QStringLiteral(" AND ") + period;
        // The count comes first: a period without such rows brings up no question.
        if (count(QStringLiteral("C000032"), where, periodParams) == 0
            || !ask(QString::fromUtf8(a.question)))
            return;
        const QVariant value = a.value;
        const QString column = QString::fromLatin1(a.column);
        const bool coupon = column == QLatin1String("CUPOM_NUMERO");
        // The texts and values are copied because the plan runs after this lambda has returned and
        // its locals are gone. walk may be held by reference, since the plan is carried out before
        // checksAndRepairs itself returns.
        plan << [=, this, &walk] {
            walk(
                QStringLiteral("C000032"), column, where, periodParams,
                [value](const QString &) { return value; }, true,
                [this, coupon](const QString &code, const QVariant &v) {
                    stock::Ledger ledger(m_connection, {});
                    if (coupon)
                        ledger.setCouponNumber(code, v.toString());
                    else
                        ledger.setTaxRate(code, v);
                });
        };
    };

    // 3 to 5.
    askedRepair({"Verificando Cupons Inválidos...",
                 "Existem Cupons com número 000000! Deseja trocá-los por 000001?", "CUPOM_NUMERO",
                 "CUPOM_NUMERO = '000000'", QStringLiteral("000001")});
    // A sale with CST 000 and rate 0 gets the rate 17; a rate of 0 under another CST is not
    // touched by this repair.
    askedRepair({"Verificando Aliquotas Inválidas...",
                 "Existem Vendas com CST 000 e Alíquota 0! Deseja gravar a Alíquota 17?",
                 "ALIQUOTA", "ALIQUOTA = 0 AND CST = '000'", 17.0});
    // Finds the word anywhere in the number and in either case: erro12 and ERRO both become
    // 000001.
    askedRepair({"Verificando Cupons Com ERRO...",
                 "Existem Cupons com ERRO no número! Deseja trocá-los por 000001?", "CUPOM_NUMERO",
                 "UPPER(CUPOM_NUMERO) LIKE '%ERRO%'", QStringLiteral("000001")});

    // 6. Coupon sales of a company without a fiscal printer.
    if (m_options.company.ECF == QLatin1String("N")
        && count(QStringLiteral("C000032"), QStringLiteral("CUPOM_MODELO = '2D' AND ") + period,
                 periodParams)
               > 0
        && dialogs::question(QStringLiteral("IMPRESSORA FISCAL"),
                             QStringLiteral("Venda no Cupom Fiscal para Empresa que não tem "
                                            "ECF/PDV! Continua com o Processamento?"),
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               != dialogs::Button::Yes) {
        // Without an acesso callback no right is asked for and the company register is opened
        // directly, if its callback is set.
        if (m_services.acesso && !m_services.acesso(QStringLiteral("01.01")))
            dialogs::error(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        else if (m_services.openCompanyRegister)
            m_services.openCompanyRegister();
        // Returns before the plan is carried out, so repairs already answered Yes are dropped with
        // it.
        return Checks::Stop;
    }

    // 7 and 8: null rates of the invoice items become 0, asked as the other repairs.
    Add_Log(QStringLiteral("Verificando a existencia ICMS nulo na nota de entrada..."), kPlain);
    // Not limited to the period: null rates are counted, and on Yes set to 0, in the whole table.
    // The same holds for the exit items below.
    if (count(QStringLiteral("C000088"), QStringLiteral("ICMS_ALIQUOTA IS NULL"), {}) > 0
        && ask(QStringLiteral("Existem Itens de Notas de Entrada sem Alíquota de ICMS! Deseja "
                              "gravar a Alíquota 0?")))
        plan << [&] {
            Add_Log(QStringLiteral("Atualizando campo ICMS nos itens da nota de enntrada..."),
                    kPlain);
            walk(
                QStringLiteral("C000088"), QStringLiteral("ICMS_ALIQUOTA"),
                QStringLiteral("ICMS_ALIQUOTA IS NULL"), {},
                [](const QString &) { return QVariant(0.0); }, false);
        };
    Add_Log(QStringLiteral("Verificando a existencia ICMS nulo na nota de saída..."), kPlain);
    if (count(QStringLiteral("C000062"), QStringLiteral("ICMS IS NULL"), {}) > 0
        && ask(QStringLiteral("Existem Itens de Notas de Saída sem ICMS! Deseja gravar o ICMS "
                              "0?")))
        plan << [&] {
            walk(
                QStringLiteral("C000062"), QStringLiteral("ICMS"), QStringLiteral("ICMS IS NULL"),
                {}, [](const QString &) { return QVariant(0.0); }, false);
        };

    // 9 to 11.
    askedRepair({"Verificando a existencia ALIQUOTA nulo na tabela de movimentacao...",
                 "Existem Vendas sem Alíquota! Deseja gravar a Alíquota 17?", "ALIQUOTA",
                 "ALIQUOTA IS NULL", 17.0});
    askedRepair({"Verificando a existencia CST nulo na tabela de movimentação...",
                 "Existem Vendas sem CST! Deseja gravar o CST 000?", "CST", "CST IS NULL",
                 QStringLiteral("000")});
    askedRepair({"Verificando a existencia venda na ecf sem o modelo 2D...",
                 "Existem Vendas na ECF sem o modelo 2D! Deseja gravar o modelo 2D?",
                 "CUPOM_MODELO",
                 "ECF_SERIE <> '' AND ECF_CAIXA <> '' AND (CUPOM_MODELO IS NULL OR "
                 "CUPOM_MODELO <> '2D')",
                 QStringLiteral("2D")});

    // 13. The repairs answered Yes, in one unit of work; the check of step 12 then reads
    // the repaired rows (step 11 gives coupon rows their model).
    if (!plan.isEmpty()) {
        // Carried out in the order in which the questions were asked.
        db::Transaction repairs(m_connection);
        for (const auto &repair : plan)
            repair();
        // Reached only after the last repair. One that throws skips this commit, and the run ends
        // with btgerarClick's error message.
        repairs.commit();
    }

    // 12. Missing Z reductions.
    Add_Log(QStringLiteral("Verificando os lançamentos de REDUÇÕES Z..."), kPlain);
    int missing = 0;
    {
        // One entry for each row of the DISTINCT query, of which only day and serial are kept.
        // ECF_CAIXA is part of the DISTINCT, so two different boxes with the same serial on one
        // day give two entries.
        QList<QPair<QDate, QString>> combos;
        QSqlQuery q = db::exec(m_connection,
                               QStringLiteral("SELECT DISTINCT DATA, ECF_CAIXA, ECF_SERIE, "
                                              "CUPOM_MODELO FROM C000032 WHERE CUPOM_MODELO = "
                                              "'2D' AND ECF_SERIE <> '000000' AND ")
                                   + period + QStringLiteral(" ORDER BY 1, 2, 3"),
                               periodParams);
        while (q.next())
            combos.append({q.value(0).toDate(), q.value(2).toString()});
        // The period's Z reductions read once, by day and serial (blanks at its end do not
        // count, as the text compares).
        const auto key = [](const QDate &day, QString serial) {
            // A serial stored as AB12 with two trailing blanks gives, for 31 January 2024, the key
            // 2024-01-31|AB12. Padded and unpadded columns therefore still meet.
            while (serial.endsWith(QLatin1Char(' ')))
                serial.chop(1);
            return day.toString(Qt::ISODate) + QLatin1Char('|') + serial;
        };
        QSet<QString> reductions;
        {
            QSqlQuery z = db::exec(m_connection,
                                   QStringLiteral("SELECT DATA_EMISSAO, NRO_SERIE_EQP FROM "
                                                  "SINTEGRA_REG60 WHERE DATA_EMISSAO >= ? AND "
                                                  "DATA_EMISSAO < ? AND MODELO_DOC = '2D'"),
                                   {from, to});
            while (z.next())
                reductions.insert(key(z.value(0).toDate(), z.value(1).toString()));
        }
        gauge(0, int(combos.size()), true);
        int n = 0;
        for (const auto &[day, serial] : combos) {
            const bool found = reductions.contains(key(day, serial));
            if (!found) {
                Add_Log(QStringLiteral("Redução Z da ECF : ") + serial + QStringLiteral(" do Dia ")
                            + brDate(day) + QStringLiteral(" Não Encontrada.."),
                        kRed);
                ++missing;
            }
            gauge(++n, int(combos.size()), true);
        }
        gauge(0, 0, false);
    }

    // 14.
    if (missing > 0
        && dialogs::question(QStringLiteral("IMPRESSORA FISCAL"),
                             QStringLiteral("Atenção Sr. Operador Estão Faltado Redução Z! "
                                            "Continua com o Processamento?"),
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               != dialogs::Button::Yes) {
        // The repairs of step 13 are committed by now and stay, even though the run stops here.
        return Checks::Stop;
    }
    return Checks::GoOn;
}

// Builds the rows in memory and keeps them in m_workRows for the records. On return the document
// tables are committed, while the item tables may still be on their way in the other thread.
bool SintegraRun::fillWorkTables()
{
    SintegraWorkTables::Services services;
    // Errors met while the rows are built appear in the run's own log, in red.
    services.logError = [this](const QString &text) { Add_Log(text, kRed); };
    services.openRegister = m_services.openRegister;
    services.processEvents = m_services.processEvents;
    SintegraWorkTables tables(m_connection, m_library, m_options.company, m_options.first,
                              m_options.last, m_options.terminal, services);
    if (tables.build() != SintegraWorkTables::Outcome::Written)
        return false;
    m_workRows = tables.takeRows();
    // The records take the rows from memory. The document tables are for the screens, the
    // report and the accounting export, and stand rebuilt before the first line is written;
    // the item tables are read by nobody but these records: their write goes on beside the
    // records, on its own connection and transaction, and the run waits for it before it
    // ends. The thread gets its own copies of the lists, so no list is shared while read.
    {
        // The block closes this transaction before the item thread starts one of its own.
        db::Transaction t(m_connection);
        SintegraWorkTables::writeDocuments(m_connection, m_workRows, m_options.terminal);
        t.commit();
    }
    // Only the two item lists go to the thread; the documents are already stored.
    SintegraWorkRows items;
    items.exitItems = m_workRows.exitItems;
    items.entryItems = m_workRows.entryItems;
    // The future must be a member: one that comes from std::async waits in its destructor, so a
    // local one would hold this method until the write is done. An exception of the thread stays
    // in it until finishTablesWrite calls get.
    m_tablesWrite = std::async(
        std::launch::async,
        [params = m_connection.params(), rows = std::move(items), terminal = m_options.terminal] {
            // A Qt database connection may be used only in the thread it belongs to, so this one
            // is created and opened here, from copied parameters.
            db::Connection c(QStringLiteral("sintegra_items"), params);
            c.open();
            db::Transaction t(c);
            SintegraWorkTables::writeItems(c, rows, terminal);
            t.commit();
        });
    return true;
}

// Queries at the first call and answers later calls of the same run from memory. The reference is
// good until the next run resets the list, so it must not be kept beyond the run.
const QList<SintegraCouponItem> &SintegraRun::couponItems()
{
    if (m_couponItems)
        return *m_couponItems;
    // BETWEEN compares texts here and includes both ends: coupon 000000 passes, while a null in
    // one of these columns leaves the row out. Quantities of zero or less are left out too.
    QList<SintegraCouponItem> items;
    // The day as a date: no local-time conversion a row.
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT CAST(DATA AS DATE), ECF_SERIE, CODPRODUTO, ALIQUOTA, CST, "
                       "CUPOM_NUMERO, CUPOM_ITEM, CUPOM_MODELO, QTDE, TOTAL, BASE_CALCULO FROM "
                       "C000032 WHERE DATA >= ? AND DATA < ? AND ECF_SERIE IS NOT NULL AND "
                       "QTDE > 0 AND CUPOM_ITEM BETWEEN '000' AND '999' AND ECF_CAIXA BETWEEN "
                       "'000' AND '999' AND CUPOM_NUMERO BETWEEN '000000' AND '999999'"),
        {m_options.first.startOfDay(), m_options.last.addDays(1).startOfDay()});
    while (q.next()) {
        SintegraCouponItem c;
        c.day = q.value(0).toDate();
        c.serial = q.value(1);
        c.product = q.value(2);
        c.rate = q.value(3);
        c.cst = q.value(4);
        c.coupon = q.value(5);
        c.item = q.value(6);
        c.model = q.value(7);
        // Quantity and total leave floating point here, with ties rounded to the even digit; a
        // null becomes 0. The columns kept as variants still tell a null from a value.
        c.quantity = text::Decimal4::fromDouble(q.value(8).toDouble(), text::Rounding::HalfEven);
        c.total = text::Decimal4::fromDouble(q.value(9).toDouble(), text::Rounding::HalfEven);
        c.base = q.value(10);
        items.append(std::move(c));
    }
    m_couponItems = std::move(items);
    return *m_couponItems;
}

// get waits for the thread and rethrows what it threw. Afterwards the future is no longer valid,
// so a second call returns at once, as does a call in a run that never started the thread. The
// Guard passes false because it calls this from a destructor, where an escaping exception would
// end the program.
void SintegraRun::finishTablesWrite(bool report)
{
    if (!m_tablesWrite.valid())
        return;
    if (report) {
        m_tablesWrite.get();
        return;
    }
    try {
        m_tablesWrite.get();
    } catch (const std::exception &) {
        // The run already stopped with an error of its own: that one is reported.
    }
}

// Collects the product codes of the lines written, from which generate decides whether step 75 is
// needed. Kinds not listed, such as 60M, leave the position at 0 and add nothing.
void SintegraRun::noteProductCode(const QString &line)
{
    // Where each record of the layout carries its product code (14 positions).
    int from = 0;
    if (line.startsWith(QLatin1String("54")))
        from = 38;
    else if (line.startsWith(QLatin1String("60D")))
        from = 32;
    else if (line.startsWith(QLatin1String("60I")))
        from = 43;
    else if (line.startsWith(QLatin1String("60R")) || line.startsWith(QLatin1String("61R")))
        from = 10;
    else if (line.startsWith(QLatin1String("74")))
        from = 11;
    // Positions count from 1 but mid counts from 0. For a 54 line the code fills positions 38 to
    // 51 and is cut out with mid(37, 14); a blank one is dropped.
    const QString code = from > 0 ? line.mid(from - 1, 14).trimmed() : QString();
    if (!code.isEmpty())
        m_productCodes.insert(code);
}

// Takes one finished line. A leading minus marks an error text: its first five characters are cut
// off, the rest is logged in red and false is returned without writing. A file that cannot be
// opened or written throws instead, which ends the whole run.
bool SintegraRun::Trata_SIntegra_Str(const QString &TempStr)
{
    if (TempStr.startsWith(QLatin1Char('-'))) {
        Add_Log(TempStr.mid(5), kRed);
        return false;
    }
    const QString part = partPath(m_options.outputPath);
    // Opened by the first accepted line, so until then there is no new part file. Append mode lets
    // the file be opened again without losing its lines.
    if (!m_file) {
        // Has to be asked before the open, which creates the file.
        const bool existed = QFile::exists(part);
        m_file = std::make_unique<QFile>(part);
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append)) {
            // Copied first, because the reset destroys the QFile that holds the message.
            const QString reason = m_file->errorString();
            m_file.reset();
            throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                                         .arg(part, reason)
                                         .toStdString());
        }
        if (!existed)
            Add_Log(QStringLiteral("Arquivo de saída criado: ") + part, kGreen);
    }
    // Reached only by lines meant for the file, so a refused record does not call for a 75.
    noteProductCode(TempStr);
    // The file is Windows-1252 with CR LF. It is opened without the text flag, so the line end is
    // written exactly as given on any platform.
    QByteArray bytes = text::toWindows1252(TempStr);
    bytes += "\r\n";
    // The flush after each line makes a write error show at that line and leaves the earlier ones
    // in the part file if the run breaks off.
    if (m_file->write(bytes) != bytes.size() || !m_file->flush()) {
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(part, m_file->errorString())
                                     .toStdString());
    }
    return true;
}

// When the record is refused, the reason is already in the log through Trata_SIntegra_Str. Err_Msg
// then lists the values that were passed, for comparison with that reason.
bool SintegraRun::sRegistro10(QString &Err_Msg)
{
    const SintegraCompany &c = m_options.company;
    const QString first = brDate(m_options.first);
    const QString last = brDate(m_options.last);
    // Both choices are zero-based in the options and count from 1 in the record: index 2 is
    // written as 3.
    const QString natureza = QString::number(m_options.natureza + 1);
    const QString finalidade = QString::number(m_options.finalidade + 1);
    if (Trata_SIntegra_Str(m_library.Registro10(c.CNPJ, c.IE, c.FILIAL, c.CIDADE, c.UF, c.FAX,
                                                first, last, QStringLiteral("3"), natureza,
                                                finalidade)))
        return true;
    const QStringList lines = {
        QStringLiteral("    CNPJ: ") + c.CNPJ,
        QStringLiteral("    IE: ") + c.IE,
        QStringLiteral("    Nome: ") + c.FILIAL,
        QStringLiteral("    Municipio: ") + c.CIDADE,
        QStringLiteral("    UF: ") + c.UF,
        QStringLiteral("    Fax: ") + c.FAX,
        QStringLiteral("    Data Inicial: ") + first,
        QStringLiteral("    Data Final: ") + last,
        QStringLiteral("    Cod. Convênio: 3"),
        QStringLiteral("    Cod. Natureza: ") + natureza,
        QStringLiteral("    Cod. Finalidade: ") + finalidade,
    };
    Err_Msg = lines.join(cr());
    return false;
}

// Works like sRegistro10, with the address and contact data; Err_Msg is set only on refusal.
bool SintegraRun::sRegistro11(QString &Err_Msg)
{
    const SintegraCompany &c = m_options.company;
    if (Trata_SIntegra_Str(m_library.Registro11(c.ENDERECO, c.NUMERO, c.COMPLEMENTO, c.BAIRRO,
                                                c.CEP, c.RESPONSAVEL, c.TELEFONE)))
        return true;
    const QStringList lines = {
        QStringLiteral("    Logradouro: ") + c.ENDERECO,
        QStringLiteral("    Número: ") + c.NUMERO,
        QStringLiteral("    Complemento: ") + c.COMPLEMENTO,
        QStringLiteral("    Bairro: ") + c.BAIRRO,
        QStringLiteral("    Cep: ") + c.CEP,
        QStringLiteral("    Contato: ") + c.RESPONSAVEL,
        QStringLiteral("    Telefone: ") + c.TELEFONE,
    };
    Err_Msg = lines.join(cr());
    return false;
}

// Writes the closing lines. An exception from the library becomes a logged false, so a failed
// trailer lets generate finish in order and keep the part file.
bool SintegraRun::sRegistro90()
{
    QStringList lines;
    try {
        lines = m_library.Registro90Lines();
    } catch (const std::exception &e) {
        Add_Log(QString::fromUtf8(e.what()), kRed);
        return false;
    }
    if (lines.isEmpty())
        return false;
    // A first line with a minus is an error text; passing it on logs it and gives false.
    if (lines.first().startsWith(QLatin1Char('-')))
        return Trata_SIntegra_Str(lines.first());
    bool ok = true;
    // The call stands before the &&, so the remaining lines are still written after one has
    // failed.
    for (const QString &line : lines)
        ok = Trata_SIntegra_Str(line) && ok;
    return ok;
}

// Asked by generate after each step. On true the caller must return at once: the part file is
// closed, and another line would open it again and be appended.
bool SintegraRun::Sintegra_Process()
{
    if (!m_abort)
        return false;
    Add_Log(QStringLiteral("Geração de arquivo interrompida pelo usuário em ") + stamp(), kRed);
    keepPartial();
    // The buttons come back here, but m_running still refuses a new run until the Guard has waited
    // for the item thread.
    if (m_services.enableButtons)
        m_services.enableButtons(true);
    return true;
}

void SintegraRun::keepPartial()
{
    // Destroying the QFile flushes and closes it. This is done even when there is nothing to
    // report below.
    m_file.reset();
    const QString part = partPath(m_options.outputPath);
    if (!m_options.outputPath.isEmpty() && QFile::exists(part))
        Add_Log(QStringLiteral("Linhas já geradas mantidas em: ") + part, kRed);
}

// Writes the whole file, record by record. A refused record is logged and counted and the next one
// is tried; a stop returns early with m_written still false, and a file error throws.
void SintegraRun::generate()
{
    int qnt_ok = 0;
    int qnt_erro = 0;
    int generated = 0;
    int notGenerated = 0;
    // Set once step 53 or 54 has run. With box 75 ticked it starts step 75 even if no product code
    // was noted.
    bool productRecords = false;
    QString Err_Msg;
    // Cleared for each run, or a stop asked for in the last one would end this one right after
    // record 10.
    m_abort = false;
    m_productCodes.clear();
    // Kept apart from qnt_ok, because after step 60 these two kinds are logged on lines of their
    // own.
    qnt_60D = 0;
    qnt_60I = 0;
    if (m_services.clearLog)
        m_services.clearLog();
    Add_Log(QStringLiteral("Geração de arquivo magnético do Sintegra iniciada em ") + stamp(),
            kBlue);
    const QString output = m_options.outputPath;
    const QString part = partPath(output);
    // The old file goes first because QFile::rename does not overwrite: the name must be free when
    // the part file takes it. If it cannot be removed, the run ends before a line is written.
    if (QFile::exists(output)) {
        Add_Log(QStringLiteral("Arquivo de saída existente excluído: ") + output, kRed);
        if (!QFile::remove(output))
            throw std::runtime_error(
                QStringLiteral("Não foi possível excluir o arquivo %1").arg(output).toStdString());
    }
    QFile::remove(part); // lines of an earlier, unfinished run
    m_library.Inicia_SIntegra();

    // 17.
    Err_Msg.clear();
    // A refusal does not end the run, so the log also gets the errors of the records that follow.
    if (sRegistro10(Err_Msg)) {
        Add_Log(QStringLiteral("1 Registro tipo 10 gerado com sucesso."), kGreen);
        ++generated;
    } else {
        Add_Log(QStringLiteral("Erro durante criação do Registro tipo 10.") + cr()
                    + QStringLiteral(" Log de Erros: ") + cr() + Err_Msg,
                kRed);
        ++notGenerated;
    }
    if (Sintegra_Process())
        return;
    Err_Msg.clear();
    if (sRegistro11(Err_Msg)) {
        Add_Log(QStringLiteral("1 Registro tipo 11 gerado com sucesso."), kGreen);
        ++generated;
    } else {
        Add_Log(QStringLiteral("Erro durante criação do Registro tipo 11.") + cr()
                    + QStringLiteral(" Log de Erros: ") + cr() + Err_Msg,
                kRed);
        ++notGenerated;
    }
    if (Sintegra_Process())
        return;

    // 18.
    const SintegraCompany &c = m_options.company;
    const auto ticked = [this](const char *box) {
        return m_options.ticked.contains(QString::fromLatin1(box));
    };
    const QString lastText = brDate(m_options.last);
    const QString firstText = brDate(m_options.first);
    for (const ListStep &s : kListSteps) {
        const QString step = QString::fromLatin1(s.step);
        // 51 follows the company's IPI flag, 53 and 55 its substitution flag; 60 and 60R need the
        // ECF flag besides their boxes. 74 needs its box and a period that ends in December or
        // begins in January: 01/12/2024 to 31/12/2024 qualifies by its end, 01/02/2024 to
        // 29/02/2024 by neither.
        bool runs = false;
        if (step == QLatin1String("50"))
            runs = ticked("50");
        else if (step == QLatin1String("51"))
            runs = c.contribuinteIpi();
        else if (step == QLatin1String("53") || step == QLatin1String("55"))
            runs = c.substitutoTributario();
        else if (step == QLatin1String("54"))
            runs = ticked("54");
        else if (step == QLatin1String("60"))
            runs = (ticked("60M") || ticked("60A")) && c.ecf();
        else if (step == QLatin1String("60R"))
            runs = ticked("60R") && c.ecf();
        else if (step == QLatin1String("70"))
            runs = ticked("70");
        else if (step == QLatin1String("74"))
            runs = ticked("74")
                   && (lastText.mid(3, 2) == QLatin1String("12")
                       || firstText.mid(3, 2) == QLatin1String("01"));
        else if (step == QLatin1String("75"))
            // Every product code any record carried has its 75, whichever boxes were ticked:
            // a file whose 60D, 61R or 74 names a product without its 75 is refused.
            runs = (ticked("75") && productRecords) || !m_productCodes.isEmpty();
        else
            runs = true; // 61, 61R, 71
        if (runs) {
            if (step == QLatin1String("53") || step == QLatin1String("54"))
                productRecords = true;
            // The counts of the step before are moved to the totals only now, when the next step
            // starts. With 12 records from step 50 and 30 from step 54, the 12 are added here and
            // the 30 at a later step or after the loop.
            generated += qnt_ok;
            notGenerated += qnt_erro;
            qnt_ok = 0;
            qnt_erro = 0;
            Err_Msg.clear();
            // The builder receives the run itself and reports through the two counters and
            // Err_Msg, which therefore have to be cleared before the call.
            SintegraRecordBuilder *builder = m_builders.value(step);
            const bool ok = builder ? builder->build(*this, Err_Msg, qnt_ok, qnt_erro) : true;
            // Logged whether or not the step failed, since some of its records can succeed while
            // others do not.
            if (qnt_ok > 0)
                Add_Log(QString::number(qnt_ok) + QString::fromUtf8(s.success), kGreen);
            if (!ok) {
                Add_Log(QString::number(qnt_erro) + QString::fromUtf8(s.failure) + cr()
                            + QString::fromUtf8(s.label) + Err_Msg,
                        kRed);
            } else if (step == QLatin1String("60") && builder) {
                // Reached only when step 60 ran without error; ticking 60D or 60I alone does not
                // start that step.
                if (ticked("60D"))
                    Add_Log(QString::number(qnt_60D)
                                + QStringLiteral(" Registro(s) tipo 60D gerado(s) com sucesso."),
                            kGreen);
                if (ticked("60I"))
                    Add_Log(QString::number(qnt_60I)
                                + QStringLiteral(" Registro(s) tipo 60I gerado(s) com sucesso."),
                            kGreen);
            }
        }
        // Asked after skipped steps too, so a stop takes effect at the next turn of the loop.
        if (Sintegra_Process())
            return;
    }

    // 19.
    generated += qnt_ok;
    // Closes the counts of the last step that ran, which no later step has moved to the totals.
    notGenerated += qnt_erro;
    // Stays false when box 90 is not ticked or the record failed. The lines then remain in the
    // part file and no output file appears.
    bool trailer = false;
    if (ticked("90")) {
        if (sRegistro90()) {
            Add_Log(QStringLiteral("1 Registro(s) tipo 90 gerado(s) com sucesso."), kGreen);
            // Counts as one record, however many lines it took.
            ++generated;
            trailer = true;
        } else {
            Add_Log(QStringLiteral("Erro durante criação do Registro tipo 90"), kRed);
            ++notGenerated;
        }
    }
    // The last point at which a stop counts; after it the file is given its final name.
    if (Sintegra_Process())
        return;

    // 20. Only a file with its trailer becomes the output file.
    m_file.reset();
    if (trailer) {
        // The file had to be closed just before, as Windows refuses to rename one that is still
        // open.
        if (!QFile::rename(part, output))
            throw std::runtime_error(QStringLiteral("Não foi possível renomear %1 para %2")
                                         .arg(part, output)
                                         .toStdString());
        // Set only after the rename, so btgerarClick cannot report success for a file that is not
        // there.
        m_written = true;
    } else {
        keepPartial();
    }
    m_library.Finaliza_SIntegra();
    if (generated > 0)
        Add_Log(QString::number(generated) + QStringLiteral(" Registro(s) gerado(s) com sucesso."),
                kBlue);
    if (notGenerated > 0)
        Add_Log(QString::number(notGenerated)
                    + QStringLiteral(" Registro(s) não gerado(s) por Erro."),
                kBlue);
    Add_Log(QStringLiteral("Geração de arquivo magnético do Sintegra concluída em ") + stamp(),
            kBlue);
}

} // namespace kd::fiscalfiles::sintegra
