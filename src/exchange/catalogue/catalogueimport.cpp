/*
 * Reads the exchange files back into the database. For most boxes run() hands a file to
 * fileSection, which reads it whole, passes each line to a handler and commits all its rows as one
 * unit; the handler converts the line and lets a RowWriter update or insert the row with the code
 * in its first six characters. A line that cannot be used is skipped and logged, while a cancel,
 * an unreadable file or a database error stops the run and leaves earlier sections committed. The
 * stock count takes its own path: a file chosen by the user, matched by product description and
 * stored as ledger movements. A file is moved away only after its rows are committed, so a stopped
 * section can be run again.
 */
#include "exchange/catalogue/catalogueimport.h"

#include "exchange/catalogue/exchangelayout.h"
#include "exchange/catalogue/exchangetext.h"

#include "frame/codifica.h"
#include "frame/schema/catalogue.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/linefile.h"
#include "stock/ledger/ledger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

namespace kd::exchange::catalogue {

// The layout and the texts of one section, filled by position in run(), so the member order
// matters there. `file` decides the file name, the table and the columns alike.
struct CatalogueImport::Section
{
    ExchangeFile file;
    QString preparing;
    QString working;
    QString label; // "Item:" of a row found; a new row shows "Incluindo "
    QString success;
    // Shown when the file is not in the import folder; the run then goes on with the next section.
    QString missing;
};

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// The longest text each text column of a table takes: a longer field is a line that does not
// convert, not a database error that would undo the whole section.
const QHash<QString, int> &textLengths(const QString &table)
{
    // Filled once per table and kept for the life of the program. The result is a reference into
    // this hash, and a later call for another table inserts into it, so use the reference before
    // calling again, as convert does.
    static QHash<QString, QHash<QString, int>> cache;
    auto it = cache.find(table);
    if (it != cache.end())
        return *it;
    QHash<QString, int> lengths;
    const QByteArray name = table.toLatin1();
    // A table the schema does not know gives an empty list, and convert then applies no length
    // limit to its columns.
    if (const schema::Table *t = schema::findTable(
            std::string_view(name.constData(), name.size())))
        for (const schema::Column &c : t->columns)
            if (c.type == schema::ColumnType::Text)
                lengths.insert(QString::fromLatin1(c.name.data(), qsizetype(c.name.size())),
                               c.length);
    return *cache.insert(table, lengths);
}

// The values of a line's fields by column (CODIGO left out); false with the reason when one
// does not convert.
bool convert(const QString &line, const ExchangeLayout &l, QHash<QString, QVariant> *values,
             QString *reason)
{
    // Stops at the first bad field, so after a false `values` may be half filled and must not be
    // written. The code is left out because RowWriter takes it from the line itself.
    const QHash<QString, int> &lengths = textLengths(l.table());
    for (int i = 0; i < l.fields().size(); ++i) {
        const ExchangeField &f = l.fields().at(i);
        if (f.column == QLatin1String("CODIGO"))
            continue;
        const QString text = fieldText(line, l, i);
        // An empty optional means the text is not valid for its kind. A null QVariant inside it is
        // a valid result and goes on to the column, which is why the customer handler tests for
        // null separately.
        const std::optional<QVariant> v = readField(text, f.kind);
        if (!v) {
            *reason = QStringLiteral("%1 \"%2\" inválido").arg(f.column, text);
            return false;
        }
        // A limit of 0 or an unlisted column means no check. With a limit of 30, a text of 30
        // characters passes and one of 31 refuses the whole line; nothing is cut.
        if (f.kind == Kind::Text && lengths.value(f.column, 0) > 0
            && text.size() > lengths.value(f.column)) {
            *reason = QStringLiteral("%1 \"%2\" longo demais").arg(f.column, text);
            return false;
        }
        values->insert(f.column, *v);
    }
    return true;
}

// Look-up, insert and change of one table's rows by code, with the statements prepared once
// for each set of columns (identifiers only from the layouts).
class RowWriter
{
public:
    // The connection and the layout are kept by reference, so both must outlive the writer.
    RowWriter(db::Connection &connection, const ExchangeLayout &l)
        : m_connection(connection)
        , m_layout(l)
        , m_lookup(db::prepare(
              connection,
              QStringLiteral("select count(*) from %1 where CODIGO = ?").arg(l.table())))
    {
    }

    // Tells the handlers whether to update or insert. It asks the database for each line, so a
    // code that comes twice in one file is inserted the first time and updated the second.
    bool exists(const QString &line)
    {
        db::bindAndExec(m_lookup, {line.left(6)});
        return m_lookup.next() && m_lookup.value(0).toInt() > 0;
    }

    // Changes only the columns named; the rest of the row stays as it is. Each name needs an entry
    // in `values`, since a missing one is bound as an invalid QVariant instead of being left out.
    void update(const QString &line, const QStringList &columns,
                const QHash<QString, QVariant> &values)
    {
        QSqlQuery &q = statement(QStringLiteral("U"), columns, [&] {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral(" = ?");
            return QStringLiteral("update %1 set %2 where CODIGO = ?")
                .arg(m_layout.table(), sets.join(QStringLiteral(", ")));
        });
        // The parameters follow the order of the set list, with the code last for the where
        // clause.
        QVariantList params;
        for (const QString &c : columns)
            params << values.value(c);
        params << line.left(6);
        db::bindAndExec(q, params);
    }

    // The code is not among `columns` but bound first. Two columns give "values (?, ?, ?)": one
    // mark for the code and two from the repeated text.
    void insert(const QString &line, const QStringList &columns,
                const QHash<QString, QVariant> &values)
    {
        QSqlQuery &q = statement(QStringLiteral("I"), columns, [&] {
            return QStringLiteral("insert into %1 (CODIGO, %2) values (?%3)")
                .arg(m_layout.table(), columns.join(QStringLiteral(", ")),
                     QStringLiteral(", ?").repeated(columns.size()));
        });
        QVariantList params{line.left(6).trimmed()};
        for (const QString &c : columns)
            params << values.value(c);
        db::bindAndExec(q, params);
    }

    // Every column of the layout but the code.
    QStringList allColumns() const
    {
        QStringList out;
        for (const ExchangeField &f : m_layout.fields())
            if (f.column != QLatin1String("CODIGO"))
                out << f.column;
        return out;
    }

private:
    // Returns the prepared statement for this set of columns and calls `sql` only when there is
    // none yet. Product lines need several sets, because the promotion columns vary from line to
    // line. The reference is for immediate use, as a later insertion into the hash may move it.
    QSqlQuery &statement(const QString &kind, const QStringList &columns,
                         const std::function<QString()> &sql)
    {
        // The leading letter keeps an insert and an update over the same columns apart.
        const QString key = kind + columns.join(QLatin1Char(','));
        auto it = m_statements.find(key);
        if (it == m_statements.end())
            it = m_statements.insert(key, db::prepare(m_connection, sql()));
        return *it;
    }

    db::Connection &m_connection;
    const ExchangeLayout &m_layout;
    QSqlQuery m_lookup;
    QHash<QString, QSqlQuery> m_statements;
};

// The characters 20 to 79 of a line, shown beside the section's label.
QString shown(const QString &line)
{
    return line.mid(19, 60);
}

} // namespace

CatalogueImport::CatalogueImport(ImportServices services, RunProgress progress, Window window)
    : m_services(std::move(services))
    , m_progress(std::move(progress))
    , m_window(std::move(window))
{
}

// Appends the decoded lines to `lines`. The whole file is in memory before the caller opens its
// transaction, so a read failure leaves nothing to undo.
bool CatalogueImport::readLines(const QString &path, QList<QString> *lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi possível ler %1: %2").arg(path, f.errorString()));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Judged once from the bytes of the whole file and then applied to each line, so one file is
    // not decoded in two ways.
    const bool older = isOlderWriter(bytes);
    for (const QByteArray &line : splitLines(bytes))
        *lines << decodeLine(line, older);
    return true;
}

// Gives each line that is not blank to the handler. A handler's false only records a skip and the
// loop goes on; the loop itself returns false only when the user cancels, and the caller must then
// not commit.
bool CatalogueImport::lineLoop(const QList<QString> &lines, const QString &label,
                               const LineHandler &handler, QList<Skip> *skips)
{
    m_progress.setMaximum(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!line.trimmed().isEmpty()) {
            // Callers whose handlers show the item themselves pass an empty label.
            if (!label.isEmpty())
                m_progress.setItem(label + shown(line));
            QString reason;
            // Line numbers start at 1 and blank lines are counted, so index 4 is reported as
            // "Linha 5", the line a text editor shows.
            if (!handler(line, &reason))
                *skips << Skip{i + 1, reason};
        }
        m_progress.step();
        if (!m_progress.goOn())
            return false;
    }
    return true;
}

// Replaces the log of the same file's earlier run: skips of "qv_produto.txt" go to
// "Logs/ERROIMPORTACAO_qv_produto.txt". It is called after the commit, so a log that cannot be
// written stops the run but does not undo the rows. `programFolder` has to end with a separator,
// as "Logs/" is simply appended.
void CatalogueImport::writeSkips(const QString &file, const QList<Skip> &skips)
{
    const QString logs = m_services.programFolder + QStringLiteral("Logs/");
    const QString path
        = logs + QStringLiteral("ERROIMPORTACAO_%1.txt").arg(QFileInfo(file).completeBaseName());
    if (skips.isEmpty()) {
        QFile::remove(path); // a list of an earlier run would mislead
        return;
    }
    QDir().mkpath(logs);
    text::LineFileWriter out(path, text::LineFileWriter::Mode::Whole);
    for (const Skip &s : skips)
        out.writeLine(QStringLiteral("Linha %1: %2").arg(s.line).arg(s.reason));
    out.commit();
    m_outcome.skippedLines += int(skips.size());
    m_outcome.logs << path;
}

// Moves an imported file into "processados" beside it. A file that does not exist is accepted,
// because the customer section calls this for the optional message file too.
void CatalogueImport::keepRead(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    const QFileInfo file(path);
    const QString folder = file.absolutePath() + QStringLiteral("/processados/");
    QString target = folder + file.fileName();
    if (QFileInfo::exists(target)) {
        // An earlier import of the same name stays; this one takes the moment it was read.
        const QDateTime now = m_services.clock ? m_services.clock() : QDateTime::currentDateTime();
        // A second "qv_produto.txt" becomes "qv_produto_" plus date and time plus ".txt".
        target = folder + file.completeBaseName() + QLatin1Char('_')
                 + now.toString(QStringLiteral("yyyyMMdd_HHmmss"))
                 + (file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix());
        // QFile::rename does not overwrite, so a file already under this name, possible for two
        // imports in the same second, has to go first.
        QFile::remove(target);
    }
    if (QDir().mkpath(folder) && QFile::rename(path, target))
        return;
    // Left where it is, the file would be imported again at the next run.
    QFile::remove(path);
}

// Runs one file through its handler inside a single transaction. Missing means there was no file
// and the run may go on; Stopped means a cancel or an unreadable file, with nothing stored; Done
// means the rows are committed. `afterLines` is optional and works within the same transaction, so
// its false undoes the lines as well.
CatalogueImport::Result CatalogueImport::fileSection(const Section &section,
                                                     const LineHandler &handler,
                                                     const std::function<bool()> &afterLines)
{
    const ExchangeLayout &l = layout(section.file);
    const QString path = m_services.folder + l.fileName();
    if (!QFileInfo::exists(path)) {
        dialogs::error(kAtencao, section.missing);
        return Result::Missing;
    }
    m_progress.setCaption(section.preparing);
    m_progress.setMaximum(0);
    m_progress.setCaption(section.working);
    QList<QString> lines;
    if (!readLines(path, &lines))
        return Result::Stopped;
    QList<Skip> skips;
    {
        // The transaction lives only in this block: each return before the commit abandons the
        // rows, and the file is touched only once the block is left.
        db::Transaction unitOfWork(m_services.connection);
        if (!lineLoop(lines, QString(), handler, &skips))
            return Result::Stopped; // rolled back; the file stays
        if (afterLines && !afterLines())
            return Result::Stopped;
        // The rows keep the codes of the file: the register's next code comes after them.
        frame::passCounterOverCodes(m_services.connection, l.table().right(6).toUpper(),
                                    l.table());
        // The counter call above comes before the commit, and so within the unit of work. It takes
        // the last six characters of the table name as the register: "c000025" gives "000025".
        unitOfWork.commit();
    }
    m_progress.setCaption(section.success);
    keepRead(path);
    writeSkips(l.fileName(), skips);
    return Result::Done;
}

// Reads lines of the form "description,count" from a file the user picks and enters each count as
// a ledger movement. Returns false only for an unreadable file or a cancel; a database error is
// left to run().
bool CatalogueImport::stockCount()
{
    m_progress.setCaption(QStringLiteral("Aguarde... Preparando o arquivo"));
    m_progress.setMaximum(0);
    m_progress.setCaption(QStringLiteral("Aguarde... Atualizando Código de Barras..."));
    // Without a chooser, or when the user picks nothing, the path is empty. That counts as nothing
    // to do, not as a failure, so the remaining boxes still run.
    const QString path = m_window.chooseCountFile ? m_window.chooseCountFile() : QString();
    if (path.isEmpty())
        return true;
    if (m_window.showSource)
        m_window.showSource(path);
    QList<QString> lines;
    if (!readLines(path, &lines))
        return false;

    struct Product
    {
        QString code;
        QString unit;
    };
    // The first product of each description, compared whole: case and accents count.
    QHash<QString, Product> products;
    // The sort makes the choice among equal descriptions repeatable: of two products with the same
    // text, the one with the lower code is kept and receives the count.
    QSqlQuery all = db::exec(m_services.connection,
                             QStringLiteral("select CODIGO, PRODUTO, UNIDADE from c000025"
                                            " order by CODIGO"));
    while (all.next()) {
        const QString name = all.value(1).toString();
        if (!products.contains(name))
            products.insert(name, {all.value(0).toString(), all.value(2).toString()});
    }

    // Descriptions without a product are kept apart from the skips: they get a log of their own
    // and do not count as skipped lines.
    QStringList unknown;
    QList<Skip> skips;
    stock::Ledger ledger(m_services.connection, m_services.codes);
    // Read once, so that all movements of this file carry the same moment.
    const QDateTime now = m_services.clock ? m_services.clock() : QDateTime::currentDateTime();
    {
        db::Transaction unitOfWork(m_services.connection);
        const bool complete = lineLoop(
            lines, QString(),
            [&](const QString &line, QString *reason) {
                // Only the first comma splits the line. A description that holds a comma itself,
                // as in "A,B,5", leaves "B,5" as the count, which is refused below.
                const qsizetype comma = line.indexOf(QLatin1Char(','));
                if (comma < 0) {
                    *reason = QStringLiteral("sem vírgula");
                    return false;
                }
                const QString key = line.left(comma).trimmed();
                const QString count = line.mid(comma + 1).trimmed();
                // Only plain whole numbers pass: an empty text, "-3" and "1.5" are refused.
                // QChar::isDigit also accepts digits of other scripts, hence the extra limit to
                // ASCII.
                bool ok = !count.isEmpty();
                for (const QChar c : count)
                    ok = ok && c.isDigit() && c.unicode() < 128;
                const double quantity = ok ? count.toDouble(&ok) : 0.0;
                if (!ok) {
                    *reason = QStringLiteral("contagem \"%1\" inválida").arg(count);
                    return false;
                }
                const auto it = products.constFind(key);
                if (it == products.constEnd()) {
                    unknown << key;
                    // True, because the line itself was readable; false would enter it among the
                    // skips too.
                    return true;
                }
                m_progress.setItem(QStringLiteral("Atualizando C.Barras  ") + key);
                // A count of 0 for a known product is accepted but makes no movement.
                if (quantity != 0) {
                    stock::MovementRow row;
                    row.codproduto = it->code;
                    row.produto = key;
                    row.unidade = it->unit;
                    row.qtde = quantity;
                    row.movimento = 10;
                    row.data = now;
                    row.hora = now;
                    ledger.insert(row);
                }
                return true;
            },
            &skips);
        // Leaving before the commit drops the movements entered so far, and the chosen file stays
        // where it was.
        if (!complete)
            return false;
        unitOfWork.commit();
    }
    m_progress.setCaption(QStringLiteral("Código de Barras atualizados com Sucesso!"));
    keepRead(path);
    const QString logs = m_services.programFolder + QStringLiteral("Logs/");
    // A count file "loja.txt" gets "ERROBARRASloja.txt" here, while its skips go to
    // "ERROIMPORTACAO_loja.txt", so the two lists do not overwrite each other.
    const QString log = logs + QStringLiteral("ERROBARRAS") + QFileInfo(path).fileName();
    if (unknown.isEmpty()) {
        // With no unknown description this time, the list of an earlier run of the same file name
        // is removed.
        QFile::remove(log);
    } else {
        QDir().mkpath(logs);
        text::LineFileWriter out(log, text::LineFileWriter::Mode::Whole);
        for (const QString &key : unknown)
            out.writeLine(key);
        out.commit();
    }
    writeSkips(QFileInfo(path).fileName(), skips);
    if (m_window.showSource)
        m_window.showSource(QString());
    return true;
}

// Runs the ticked boxes in the fixed order of the code below, whatever the order of the set. Each
// section commits on its own, so when one stops the run, those before it stay stored and
// `completed` remains false.
ImportOutcome CatalogueImport::run(const QSet<ImportBox> &ticked)
{
    // The outcome is a member because writeSkips adds to it; without this reset a second run would
    // count the skips of the first again.
    m_outcome = {};
    db::Connection &c = m_services.connection;
    const auto clear = [this](ImportBox box) {
        if (m_window.clearBox)
            m_window.clearBox(box);
    };
    const auto fileOf = [](const QString &name) {
        return QStringLiteral("Arquivo \"%1\" para atualização de ").arg(name);
    };
    const auto notFound = QStringLiteral(" não foi encontrado! Favor verificar!");
    // Shows a line as a change or as a new row, so the handlers call it only after the look-up.
    const auto item = [this](const QString &label, bool found, const QString &line) {
        m_progress.setItem((found ? label : QStringLiteral("Incluindo ")) + shown(line));
    };

    // A table whose every column comes from the file.
    const auto plainHandler = [&](ExchangeFile file, const QString &label) {
        // Shared ownership lets copies of the handler use one writer, so the statements stay
        // prepared from line to line.
        auto writer = std::make_shared<RowWriter>(c, layout(file));
        // File and label are captured by value because the handler is used after plainHandler has
        // returned.
        return [this, writer, file, label, item](const QString &line, QString *reason) {
            QHash<QString, QVariant> values;
            if (!convert(line, layout(file), &values, reason))
                return false;
            const bool found = writer->exists(line);
            item(label, found, line);
            if (found)
                writer->update(line, writer->allColumns(), values);
            else
                writer->insert(line, writer->allColumns(), values);
            return true;
        };
    };

    // Turns the three results into go on or stop. A missing file also clears the box and goes on;
    // only Stopped returns false.
    const auto runSection = [&](ImportBox box, const Section &s, const LineHandler &handler,
                                const std::function<bool()> &after = {}, bool clearIt = true) {
        const Result r = fileSection(s, handler, after);
        if (r == Result::Stopped)
            return false;
        if (clearIt)
            clear(box);
        return true;
    };

    try {
        if (ticked.contains(ImportBox::Produtos)) {
            auto writer = std::make_shared<RowWriter>(c, layout(ExchangeFile::Produto));
            // Known and new products take different columns: a known one gets the fixed list
            // below, a new one nearly the whole layout. The promotion dates are settled afterwards
            // for both.
            const LineHandler products = [&, writer](const QString &line, QString *reason) {
                const ExchangeLayout &l = layout(ExchangeFile::Produto);
                QHash<QString, QVariant> values;
                if (!convert(line, l, &values, reason))
                    return false;
                const bool found = writer->exists(line);
                item(QStringLiteral("Atualizando Preço "), found, line);
                // Characters 564 to 581 of the line; eighteen zeros there mean the product has no
                // promotion. The place is written out here and not taken from the layout, so the
                // two have to change together.
                const QString promotion = line.mid(563, 18);
                const bool promoted = promotion != QLatin1String("000000000000000000");
                QStringList columns;
                if (found) {
                    // ESTOQUE is not in this list, so importing a known product leaves its stock
                    // as it is.
                    columns = {QStringLiteral("CODBARRA"),
                               QStringLiteral("PRODUTO"),
                               QStringLiteral("NOTAFISCAL"),
                               QStringLiteral("PRECOCUSTO"),
                               QStringLiteral("PRECOVENDA"),
                               QStringLiteral("PRECOCUSTO_ANTERIOR"),
                               QStringLiteral("PRECOVENDA_ANTERIOR"),
                               QStringLiteral("CUSTOMEDIO"),
                               QStringLiteral("DATA_REMARCACAO_CUSTO"),
                               QStringLiteral("DATA_REMARCACAO_VENDA"),
                               QStringLiteral("SITUACAO"),
                               QStringLiteral("ALIQUOTA"),
                               QStringLiteral("CST"),
                               QStringLiteral("PRECO_PROMOCAO")};
                    // PRECO_PROMOCAO stays in the update list, so a product without a promotion
                    // has its old promotion price overwritten with 0.
                    if (!promoted)
                        values.insert(QStringLiteral("PRECO_PROMOCAO"), 0.0);
                } else {
                    columns = writer->allColumns();
                    // A new product is inserted without its minimum stock, and the next line puts
                    // 0 in place of any stock figure from the file.
                    columns.removeAll(QStringLiteral("ESTOQUEMINIMO"));
                    values.insert(QStringLiteral("ESTOQUE"), 0.0);
                    // Required by the catalogue; a new product is not sold by its price.
                    columns << QStringLiteral("INVERTE_PRECO_QTD");
                    values.insert(QStringLiteral("INVERTE_PRECO_QTD"), 0);
                    if (!promoted) {
                        // Without a promotion these columns are left out of the insert altogether,
                        // so the table's own defaults apply.
                        columns.removeAll(QStringLiteral("PRECO_PROMOCAO"));
                        columns.removeAll(QStringLiteral("DATA_PROMOCAO"));
                        columns.removeAll(QStringLiteral("FIM_PROMOCAO"));
                    }
                }
                // A promotion date of no day leaves the column as it was.
                for (const char *column : {"DATA_PROMOCAO", "FIM_PROMOCAO"}) {
                    const QString name = QString::fromLatin1(column);
                    const QString text = fieldText(line, l, l.indexOf(name));
                    // Removing the name first keeps it from appearing twice, since a new product's
                    // list already holds it and a known product's does not. With a valid start and
                    // no end date, only DATA_PROMOCAO is written. The changed column order does no
                    // harm, as the writer looks values up by name.
                    columns.removeAll(name);
                    if (promoted && !isNoDate(text))
                        columns << name;
                }
                if (found)
                    writer->update(line, columns, values);
                else
                    writer->insert(line, columns, values);
                return true;
            };
            if (!runSection(ImportBox::Produtos,
                            {ExchangeFile::Produto,
                             QStringLiteral("Aguarde... Preparando o arquivo \"qv_produto.txt\""),
                             QStringLiteral("Aguarde... Atualizando Produtos..."),
                             QStringLiteral("Atualizando Preço "),
                             QStringLiteral("Produtos atualizados com Sucesso!"),
                             fileOf(QStringLiteral("qv_produto.txt")) + QStringLiteral("produtos")
                                 + notFound},
                            products))
                return m_outcome;
        }

        if (ticked.contains(ImportBox::Clientes)) {
            auto writer = std::make_shared<RowWriter>(c, layout(ExchangeFile::Cliente));
            const LineHandler customers = [&, writer](const QString &line, QString *reason) {
                QHash<QString, QVariant> values;
                if (!convert(line, layout(ExchangeFile::Cliente), &values, reason))
                    return false;
                // The export leaves out customers with a blank name, and the import refuses them
                // likewise; the line goes to the skip log.
                if (values.value(QStringLiteral("NOME")).isNull()) {
                    *reason = QStringLiteral("cliente sem nome");
                    return false;
                }
                const bool found = writer->exists(line);
                item(QStringLiteral("Atualizando "), found, line);
                if (found)
                    writer->update(line, writer->allColumns(), values);
                else
                    writer->insert(line, writer->allColumns(), values);
                return true;
            };
            // The messages join the customers' unit of work; a missing file is passed over.
            QList<Skip> messageSkips;
            const QString messagePath = m_services.folder
                                        + layout(ExchangeFile::Mensagem).fileName();
            // Runs after the customer lines, inside their transaction, so the message of a
            // customer added by the same import already finds its row. A cancel or an unreadable
            // file here undoes the customers too.
            const auto messages = [&]() {
                if (!QFileInfo::exists(messagePath))
                    return true;
                m_progress.setCaption(
                    QStringLiteral("Aguarde... Atualizando Mensagens dos Clientes..."));
                QList<QString> lines;
                if (!readLines(messagePath, &lines))
                    return false;
                RowWriter obs(c, layout(ExchangeFile::Mensagem));
                return lineLoop(
                    lines, QString(),
                    [&](const QString &line, QString *reason) {
                        QHash<QString, QVariant> values;
                        if (!convert(line, layout(ExchangeFile::Mensagem), &values, reason))
                            return false;
                        // Messages only update. One for an unknown code is passed over without a
                        // skip entry, since an insert would create a customer with observations
                        // but no name.
                        if (obs.exists(line)) {
                            m_progress.setItem(QStringLiteral("Atualizando ") + shown(line));
                            obs.update(line, obs.allColumns(), values);
                        }
                        return true;
                    },
                    &messageSkips);
            };
            // Called directly and not through runSection, because the message file may be put away
            // only on Done, which runSection does not tell apart from Missing.
            const Result r = fileSection(
                {ExchangeFile::Cliente,
                 QStringLiteral("Aguarde... Preparando o arquivo \"qv_cliente.txt\""),
                 QStringLiteral("Aguarde... Atualizando Clientes..."),
                 QStringLiteral("Atualizando "),
                 QStringLiteral("Clientes atualizados com Sucesso!"),
                 fileOf(QStringLiteral("qv_cliente.txt"))
                     + QStringLiteral("clientes não foi encontrato! Favor verificar!")},
                customers, messages);
            if (r == Result::Stopped)
                return m_outcome;
            // With the customer file missing, the messages were not read either, so their file
            // stays in the folder for a later run.
            if (r == Result::Done) {
                keepRead(messagePath);
                writeSkips(layout(ExchangeFile::Mensagem).fileName(), messageSkips);
            }
            clear(ImportBox::Clientes);
        }

        // Builds a section for a table without special rules. The file name comes from the layout,
        // so the texts name the file that is really opened; the literals hold accents and are
        // therefore read as UTF-8.
        const auto plain = [&](ImportBox box, ExchangeFile file, const char *what,
                               const char *working, const char *label, const char *success,
                               bool clearIt = true) {
            const QString name = layout(file).fileName();
            return runSection(
                box,
                {file, QStringLiteral("Aguarde... Preparando o arquivo \"%1\"").arg(name),
                 QString::fromUtf8(working), QString::fromUtf8(label), QString::fromUtf8(success),
                 fileOf(name) + QString::fromUtf8(what) + notFound},
                plainHandler(file, QString::fromUtf8(label)), {}, clearIt);
        };

        if (ticked.contains(ImportBox::Seriais)
            && !plain(ImportBox::Seriais, ExchangeFile::Serial, "seriais de produtos",
                      "Aguarde... Atualizando Seriais de Produtos...", "Atualizando Seriais ",
                      "Seriais de Produtos atualizados com Sucesso!"))
            return m_outcome;
        if (ticked.contains(ImportBox::Grades)
            && !plain(ImportBox::Grades, ExchangeFile::ProdGrade, "grades de produtos",
                      "Aguarde... Atualizando Grades de Produtos...", "Atualizando Grades ",
                      "Grades de Produtos atualizados com Sucesso!"))
            return m_outcome;
        // The Subgrupos box covers two files. The size lists come first and leave the box ticked;
        // the subgroup section further down clears it.
        if (ticked.contains(ImportBox::Subgrupos)
            && !plain(ImportBox::Subgrupos, ExchangeFile::GradesGrupo, "grades de subgrupos",
                      "Aguarde... Atualizando Grades de Subgrupos...", "Atualizando Grades ",
                      "Grades de Subgrupos atualizados com Sucesso!", false))
            return m_outcome;
        if (ticked.contains(ImportBox::CodigoBarras) && !stockCount())
            return m_outcome;
        if (ticked.contains(ImportBox::Marcas)
            && !plain(ImportBox::Marcas, ExchangeFile::Marca, "marcas/laboratórios",
                      "Aguarde... Atualizando Marcas/Laboratórios...", "Atualizando Marcas ",
                      "Marcas/Laboratório atualizados com Sucesso!"))
            return m_outcome;
        if (ticked.contains(ImportBox::Grupos)
            && !plain(ImportBox::Grupos, ExchangeFile::Grupo, "grupos de produtos",
                      "Aguarde... Atualizando Grupos de Produtos...", "Atualizando Grupo",
                      "Grupos de Produtos atualizados com Sucesso!"))
            return m_outcome;
        if (ticked.contains(ImportBox::Subgrupos)
            && !plain(ImportBox::Subgrupos, ExchangeFile::Subgrupo, "Sub-grupos de produtos",
                      "Aguarde... Atualizando Sub-Grupos de Produtos...", "Atualizando Sub-Grupo",
                      "Sub-Grupos de Produtos atualizados com Sucesso!"))
            return m_outcome;
        if (ticked.contains(ImportBox::Fornecedores)
            && !plain(ImportBox::Fornecedores, ExchangeFile::Fornecedor, "fornecedores",
                      "Aguarde... Atualizando Fornecedores...", "Atualizando Fornecedor ",
                      "Fornecedores atualizados com Sucesso!"))
            return m_outcome;
    } catch (const db::Error &e) {
        // The open transaction was abandoned while the exception left its block, so only the
        // section at fault is lost.
        dialogs::error(QStringLiteral("Erro"), e.text());
        return m_outcome;
    } catch (const text::LineFileError &e) {
        // The files written during an import are logs, and those are written after the commit: the
        // rows of the section are stored even though the run ends here.
        dialogs::error(QStringLiteral("Erro"), e.text());
        return m_outcome;
    }
    m_outcome.completed = true;
    return m_outcome;
}

} // namespace kd::exchange::catalogue
