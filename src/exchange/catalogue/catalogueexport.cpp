/*
 * Writes catalogue tables to text files, one line per row, with the columns and their order taken
 * from each table's ExchangeLayout. A full export walks the ticked tables in a fixed order, while
 * a change-log export first collects the changed codes and then reads those products and customers
 * one by one. Each pass adds the paths it wrote to the caller's ExportOutcome and returns false on
 * a cancel or a file error, which ends the run with `completed` still false. Database errors are
 * not handled in the passes but travel up to the two public methods. The progress object is asked
 * after each exported row whether to go on, so a cancel takes effect between rows.
 */
#include "exchange/catalogue/catalogueexport.h"

#include "exchange/catalogue/exchangetext.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/linefile.h"

#include <QSqlQuery>

#include <memory>

namespace kd::exchange::catalogue {

// What exportTable needs to know about one table. fullExport fills it by position, so a member
// added or moved here shifts the initialisers there; a closing {} leaves `required` empty, which
// switches the blank-row filter off.
struct CatalogueExport::Stage
{
    ExchangeFile file;
    QString display; // the column shown in "Item:"
    QString working;
    QString success;
    // Shown in a dialog when the table has no rows; the run then goes on with the next table.
    QString empty;
    // A row left out when this column is blank (products, customers).
    QString required;
};

namespace {

const QString kNoRecord = QStringLiteral("Não foi encontrado nenhum registro!");

// Columns are selected in layout order, which is what lets rowValues and buildLine pair values
// with fields by position alone.
QString selectAll(const ExchangeLayout &l)
{
    return QStringLiteral("select %1 from %2 order by CODIGO").arg(l.columnList(), l.table());
}

// The values of a row by position. The driver's record() asks the engine's catalogue again
// at each call, so rows are read by index only.
QVariantList rowValues(const QSqlQuery &q, int count)
{
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values << q.value(i);
    return values;
}

// Null, spaces only and an index outside the list all count as blank, since QList::value gives an
// invalid QVariant there.
bool blank(const QVariantList &values, int field)
{
    return values.value(field).toString().trimmed().isEmpty();
}

// The customer columns are followed by OBS1 to OBS6: the message line of a customer, when one
// of the six observations is not blank.
bool messageLine(const QVariantList &customer, QString *line)
{
    // OBS1 sits right behind the layout's own fields: with a layout of 40 fields it has index 40
    // and OBS6 has index 45.
    const int obs = int(layout(ExchangeFile::Cliente).fields().size());
    // The first customer column leads the message line, so the customer layout has to begin with
    // the code by which the import finds the customer again.
    QVariantList values{customer.value(0)};
    QString joined;
    for (int i = 0; i < 6; ++i) {
        values << customer.value(obs + i);
        joined += customer.value(obs + i).toString();
    }
    // One filled observation is enough for a line; the blank ones still go along as values, so
    // each text keeps its own field.
    if (joined.trimmed().isEmpty())
        return false;
    *line = buildLine(layout(ExchangeFile::Mensagem), values);
    return true;
}

// The six extra columns must stay last and in this order: messageLine finds them by offset, and
// exportCustomers reads exactly six values beyond the layout.
QString customerColumns()
{
    return layout(ExchangeFile::Cliente).columnList()
           + QStringLiteral(", OBS1, OBS2, OBS3, OBS4, OBS5, OBS6");
}

} // namespace

CatalogueExport::CatalogueExport(db::Connection &connection, QString folder, RunProgress progress)
    : m_connection(connection)
    , m_folder(withSeparator(folder))
    , m_progress(std::move(progress))
{
}

// An empty folder must not become "/", which would send the files to the root of the drive; left
// empty, the names resolve against the current directory.
QString CatalogueExport::withSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))
        || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// For the passes that gather their lines in memory first. A failure is reported here, so callers
// just pass the false on.
bool CatalogueExport::writeFile(const QString &name, const QStringList &lines,
                                ExportOutcome &outcome)
{
    try {
        text::LineFileWriter out(m_folder + name, text::LineFileWriter::Mode::Whole);
        for (const QString &line : lines)
            out.writeLine(line);
        // The path is recorded only after the commit, so a file that could not be finished does
        // not appear in the outcome.
        out.commit();
        outcome.files << out.path();
        return true;
    } catch (const text::LineFileError &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
}

// Streams one table into its file while reading it. An empty table returns true without opening a
// file, which leaves an older file alone and does not lengthen `outcome.files`; fullExport depends
// on that to tell an empty table from a written one.
bool CatalogueExport::exportTable(const Stage &stage, ExportOutcome &outcome)
{
    const ExchangeLayout &l = layout(stage.file);
    m_progress.setCaption(stage.working);
    // This count includes the rows that the blank-column filter later drops, and those do not step
    // the progress: 100 rows with 3 blank names end at 97.
    const int rows = db::scalar(m_connection,
                                QStringLiteral("select count(*) from %1").arg(l.table()))
                         .toInt();
    m_progress.setMaximum(rows);
    if (rows == 0) {
        dialogs::information(QString(), stage.empty);
        return true;
    }
    std::unique_ptr<text::LineFileWriter> out;
    try {
        out = std::make_unique<text::LineFileWriter>(m_folder + l.fileName(),
                                                     text::LineFileWriter::Mode::Whole);
        QSqlQuery q = db::exec(m_connection, selectAll(l));
        const int count = int(l.fields().size());
        // -1 means that no column is required and each row is written.
        const int required = stage.required.isEmpty() ? -1 : l.indexOf(stage.required);
        const int display = l.indexOf(stage.display);
        bool going = true;
        // The flag is tested before the next row is fetched, so after a cancel no further row is
        // read or written.
        while (going && q.next()) {
            const QVariantList r = rowValues(q, count);
            if (required >= 0 && blank(r, required))
                continue;
            out->writeLine(buildLine(l, r, &outcome.cutBarcodes));
            m_progress.step();
            m_progress.setItem(r.value(display).toString());
            going = m_progress.goOn();
        }
        // A cancelled file keeps the lines written so far.
        out->commit();
        outcome.files << out->path();
        // The cancelled file is already committed and listed by now; the false only keeps the
        // later tables from running.
        if (!going)
            return false;
    } catch (const text::LineFileError &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    m_progress.setCaption(stage.success);
    return true;
}

// Exports customers and their observations in one reading, either by the given codes or, with
// `fromLog` false, the whole table, when `codes` is ignored. Both files are built in memory and
// written at the end, so unlike exportTable a cancel here writes neither of them.
bool CatalogueExport::exportCustomers(const QStringList &codes, bool fromLog,
                                      ExportOutcome &outcome)
{
    const ExchangeLayout &l = layout(ExchangeFile::Cliente);
    QStringList customers;
    QStringList messages;
    const int count = int(l.fields().size()) + 6;
    const int name = l.indexOf(QStringLiteral("NOME"));
    // Shared by both branches so that they treat a row alike. The message list can be shorter than
    // the customer list, since a customer without observations adds nothing to it.
    const auto take = [&](const QVariantList &r) {
        customers << buildLine(l, r);
        QString message;
        if (messageLine(r, &message))
            messages << message;
        m_progress.setItem(r.value(name).toString());
    };
    if (fromLog) {
        m_progress.setMaximum(int(codes.size()));
        QSqlQuery one = db::prepare(
            m_connection,
            QStringLiteral("select %1 from c000007 where CODIGO = ?").arg(customerColumns()));
        for (const QString &code : codes) {
            db::bindAndExec(one, {code});
            // A logged code may no longer have a row in the table; it is passed over but still
            // steps the progress, because the maximum here is the number of codes.
            if (one.next()) {
                const QVariantList r = rowValues(one, count);
                if (!blank(r, name))
                    take(r);
            }
            m_progress.step();
            if (!m_progress.goOn())
                return false;
        }
    } else {
        const int rows
            = db::scalar(m_connection, QStringLiteral("select count(*) from c000007")).toInt();
        m_progress.setMaximum(rows);
        if (rows == 0) {
            dialogs::information(QString(), kNoRecord);
            return true;
        }
        QSqlQuery q = db::exec(
            m_connection,
            QStringLiteral("select %1 from c000007 order by CODIGO").arg(customerColumns()));
        while (q.next()) {
            const QVariantList r = rowValues(q, count);
            if (blank(r, name))
                continue;
            take(r);
            m_progress.step();
            if (!m_progress.goOn())
                return false;
        }
    }
    // The customer file is written even when no row was kept, which then gives a file without
    // lines.
    if (!writeFile(l.fileName(), customers, outcome))
        return false;
    // An older qv_mensagem.txt stays untouched when no customer has a message.
    if (!messages.isEmpty()
        && !writeFile(layout(ExchangeFile::Mensagem).fileName(), messages, outcome))
        return false;
    m_progress.setCaption(QStringLiteral("Clientes Exportados com Sucesso!"));
    return true;
}

// The counterpart of exportTable for codes from the change log, with one prepared query executed
// again for each code. Lines are streamed, so a cancel keeps those already written.
bool CatalogueExport::exportProductCodes(const QStringList &codes, ExportOutcome &outcome)
{
    const ExchangeLayout &l = layout(ExchangeFile::Produto);
    m_progress.setMaximum(int(codes.size()));
    try {
        text::LineFileWriter out(m_folder + l.fileName(), text::LineFileWriter::Mode::Whole);
        QSqlQuery one = db::prepare(
            m_connection,
            QStringLiteral("select %1 from c000025 where CODIGO = ?").arg(l.columnList()));
        const int count = int(l.fields().size());
        const int name = l.indexOf(QStringLiteral("PRODUTO"));
        bool going = true;
        for (const QString &code : codes) {
            db::bindAndExec(one, {code});
            // A product deleted since it was logged yields an empty list and is left out, as is
            // one with a blank name.
            const QVariantList r = one.next() ? rowValues(one, count) : QVariantList();
            if (!r.isEmpty() && !blank(r, name)) {
                out.writeLine(buildLine(l, r, &outcome.cutBarcodes));
                m_progress.step();
                m_progress.setItem(r.value(name).toString());
            }
            if (!m_progress.goOn()) {
                going = false;
                // Leaving the loop instead of the method lets the commit below keep the lines
                // written so far.
                break;
            }
        }
        out.commit();
        outcome.files << out.path();
        if (!going)
            return false;
    } catch (const text::LineFileError &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    m_progress.setCaption(QStringLiteral("Produtos Exportados com Sucesso!"));
    return true;
}

// The order of the tests below decides the order of the files, not the order of `ticked`. The
// first pass that returns false ends the run, and the files finished before it stay in the
// outcome.
ExportOutcome CatalogueExport::fullExport(const QList<ExportTable> &ticked)
{
    ExportOutcome outcome;
    const auto has = [&](ExportTable t) { return ticked.contains(t); };
    // Customers have no entry because their rows also feed the message file, which exportTable
    // cannot do.
    const Stage stages[] = {
        {ExchangeFile::Produto, QStringLiteral("PRODUTO"),
         QStringLiteral("Aguarde... Exportando Produtos..."),
         QStringLiteral("Produtos Exportados com Sucesso!"), kNoRecord, QStringLiteral("PRODUTO")},
        {ExchangeFile::Serial,
         QStringLiteral("SERIAL"),
         QStringLiteral("Aguarde... Exportando Seriais..."),
         QStringLiteral("Seriais Exportados com Sucesso!"),
         QStringLiteral("Não foi encontrado nenhum registro de Seriais!"),
         {}},
        {ExchangeFile::ProdGrade,
         QStringLiteral("NUMERACAO"),
         QStringLiteral("Aguarde... Exportando grade de produtos..."),
         QStringLiteral("Grade de Produtos Exportados com Sucesso!"),
         QStringLiteral("Não foi encontrado nenhum registro de grade dos produtos!"),
         {}},
        {ExchangeFile::Grupo,
         QStringLiteral("GRUPO"),
         QStringLiteral("Aguarde... Exportando Grupos..."),
         QStringLiteral("Grupos Exportados com Sucesso!"),
         QStringLiteral("Não foi encontrado nenhum registro de grupo!"),
         {}},
        {ExchangeFile::Subgrupo,
         QStringLiteral("SUBGRUPO"),
         QStringLiteral("Aguarde... Exportando Subgrupos..."),
         QStringLiteral("Subgrupos/grades Exportados com Sucesso!"),
         QStringLiteral("Não foi encontrado nenhum registro de subgrupo!"),
         {}},
        {ExchangeFile::CodBarra,
         QStringLiteral("CODBARRA"),
         QStringLiteral("Aguarde... Exportando Código de Barras..."),
         QStringLiteral("Código de Barras Exportados com Sucesso!"),
         QStringLiteral("Não foi encontrado nenhum registro de Código de Barras!"),
         {}},
        {ExchangeFile::Marca,
         QStringLiteral("NOME"),
         QStringLiteral("Aguarde... Exportando Marcas..."),
         QStringLiteral("Marcas Exportadas com Sucesso!"),
         QStringLiteral("Não foi encontrado nenhum registro de Marca!"),
         {}},
        {ExchangeFile::Fornecedor,
         QStringLiteral("NOME"),
         QStringLiteral("Aguarde... Exportando Fornecedores..."),
         QStringLiteral("Fornecedores Exportados com Sucesso!"),
         QStringLiteral("Não foi encontrado nenhum registro de Fornecedor!"),
         {}},
    };
    // Finds a stage by its file, so the order of the array carries no meaning. Each file asked for
    // below has an entry, so the final return is not reached; a new call needs a new entry, or it
    // would export products.
    const auto stageOf = [&](ExchangeFile f) -> const Stage & {
        for (const Stage &s : stages)
            if (s.file == f)
                return s;
        return stages[0];
    };
    try {
        if (has(ExportTable::Produtos) && !exportTable(stageOf(ExchangeFile::Produto), outcome))
            return outcome;
        if (has(ExportTable::Clientes)) {
            m_progress.setCaption(QStringLiteral("Aguarde... Exportando Clientes..."));
            if (!exportCustomers({}, false, outcome))
                return outcome;
        }
        if (has(ExportTable::Seriais) && !exportTable(stageOf(ExchangeFile::Serial), outcome))
            return outcome;
        if (has(ExportTable::Grade) && !exportTable(stageOf(ExchangeFile::ProdGrade), outcome))
            return outcome;
        if (has(ExportTable::Grupos) && !exportTable(stageOf(ExchangeFile::Grupo), outcome))
            return outcome;
        if (has(ExportTable::Subgrupos)) {
            // exportTable returns true both for a written and for an empty table; only a longer
            // file list shows that the subgroup file was really written.
            const qsizetype before = outcome.files.size();
            if (!exportTable(stageOf(ExchangeFile::Subgrupo), outcome))
                return outcome;
            // The size lists follow their subgroups, even when there are none of them.
            if (outcome.files.size() > before) {
                const ExchangeLayout &g = layout(ExchangeFile::GradesGrupo);
                QStringList lines;
                QSqlQuery q = db::exec(m_connection, selectAll(g));
                while (q.next())
                    lines << buildLine(g, rowValues(q, int(g.fields().size())));
                if (!writeFile(g.fileName(), lines, outcome))
                    return outcome;
            }
        }
        if (has(ExportTable::CodigoBarras)
            && !exportTable(stageOf(ExchangeFile::CodBarra), outcome))
            return outcome;
        if (has(ExportTable::Marcas) && !exportTable(stageOf(ExchangeFile::Marca), outcome))
            return outcome;
        if (has(ExportTable::Fornecedores)
            && !exportTable(stageOf(ExchangeFile::Fornecedor), outcome))
            return outcome;
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return outcome;
    }
    outcome.completed = true;
    return outcome;
}

// The grouping gives each code once however often it was changed. With `first` on the 1st and
// `last` on the 3rd, the range runs from the 1st at 00:00 up to, but without, the 4th at 00:00.
QStringList CatalogueExport::loggedCodes(int kind, const QDate &first, const QDate &last)
{
    // Up to the last instant of the final day: everything before the next midnight.
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select CODREGISTRO from c000058 where TIPOREGISTRO = ? and DATA >= ?"
                       " and DATA < ? group by TIPOREGISTRO, CODREGISTRO order by CODREGISTRO"),
        {kind, QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0))});
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString().trimmed();
    return codes;
}

// Products come first, then customers. Finding no logged products only shows a message and goes
// on, whereas a cancel or file error among the products means the customers are not tried.
ExportOutcome CatalogueExport::changeLogExport(const QDate &first, const QDate &last)
{
    ExportOutcome outcome;
    try {
        m_progress.setCaption(QStringLiteral("Aguarde... Exportando Produtos..."));
        const QStringList products = loggedCodes(1, first, last);
        if (products.isEmpty()) {
            m_progress.setMaximum(0);
            dialogs::information(
                QString(), QStringLiteral("Não foi encontrado nenhum registro de Produtos!"));
        } else if (!exportProductCodes(products, outcome)) {
            return outcome;
        }
        // Clears the last product's name and the bar, so that the customer half does not start
        // with leftovers of the first.
        m_progress.setItem(QString());
        m_progress.setMaximum(0);

        m_progress.setCaption(QStringLiteral("Aguarde... Exportando Clientes..."));
        const QStringList customers = loggedCodes(4, first, last);
        if (customers.isEmpty()) {
            m_progress.setMaximum(0);
            dialogs::information(
                QString(), QStringLiteral("Não foi encontrado nenhum registro de Clientes!"));
        } else if (!exportCustomers(customers, true, outcome)) {
            return outcome;
        }
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return outcome;
    }
    outcome.completed = true;
    return outcome;
}

} // namespace kd::exchange::catalogue
