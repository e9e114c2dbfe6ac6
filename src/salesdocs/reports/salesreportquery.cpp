/*
 * Reads the rows of one sales report at a time: read turns the choices into SQL conditions, runs
 * the statements of the chosen case and keeps the results in m_sets. hand then lists a result in
 * m_datasets, which holds pointers into m_sets rather than copies. m_datasets and m_values are
 * emptied at the start of a read, while a set stays until something replaces it. Lists over
 * several shops are appended shop by shop, and completions fill in names and amounts as the rows
 * arrive. byHour works on the sales that an EstatisticaHora read has kept, so it must come after
 * one.
 */
#include "salesdocs/reports/salesreportquery.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "registers/lookups/reportconditions.h"
#include "salesdocs/reports/salesfigures.h"
#include "salesdocs/reports/shopscope.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace kd::salesdocs::reports {

using lookups::ReportConditions;

namespace {

// The payment forms and the sale column each reads.
const char *const kForms[][2] = {
    {"TODAS", nullptr},
    {"DINHEIRO", "MEIO_DINHEIRO"},
    {"CHEQUE A VISTA", "MEIO_CHEQUEAV"},
    {"CHEQUE A PRAZO", "MEIO_CHEQUEAP"},
    {"CARTAO DE CREDITO", "MEIO_CARTAOCRED"},
    {"CARTAO DE DEBITO", "MEIO_CARTAODEB"},
    {"CREDIARIO", "MEIO_CREDIARIO"},
    {"CONVENIO", "MEIO_CONVENIO"},
    {"FINANCEIRA", "MEIO_FINANCEIRA"},
};

// %1 takes the alias of the sale table. Each part is coalesced because one null would make the
// whole SQL sum null: 30 in MEIO_DINHEIRO with the other parts null gives 30. MEIO_CREDIARIO and
// MEIO_CONVENIO are left out, so a sale settled only in those forms has a cash part of 0.
const QString kCashParts = QStringLiteral(
    "(COALESCE(%1.MEIO_DINHEIRO, 0) + COALESCE(%1.MEIO_CHEQUEAV, 0) + "
    "COALESCE(%1.MEIO_CHEQUEAP, 0) + COALESCE(%1.MEIO_CARTAOCRED, 0) + "
    "COALESCE(%1.MEIO_CARTAODEB, 0) + COALESCE(%1.MEIO_FINANCEIRA, 0))");

// For the lists that one statement delivers whole. It opens no reading transaction itself; the
// callers hold a ReadScope around it.
report::RowSet rowsOf(db::Connection &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = db::exec(connection, sql, values);
    return report::RowSet::fromQuery(query);
}

// Adds to the rows already in target, which is how the lists over several shops grow. The
// completion, when given, is applied to the rows while they are read, so the columns it writes
// must exist before the call.
void appendRows(report::RowSet &target, db::Connection &connection, const QString &sql,
                const QVariantList &values, const db::RowCompletion &complete = {})
{
    QSqlQuery query = db::exec(connection, sql, values);
    target.appendQuery(query, complete);
}

// The items of a select list such as "V.CODIGO, V.DATA" whose columns are needed or printed,
// in their order; every item when the printed fields are not known.
QString chosenColumns(const QString &selectList, const QStringList &needed,
                      const std::optional<QSet<QString>> &printed)
{
    if (!printed)
        return selectList;
    QStringList chosen;
    for (const QString &item : selectList.split(QLatin1Char(','))) {
        const QString column = item.trimmed();
        // Without a dot indexOf gives -1 and mid(0) keeps the whole text; for V.CODIGO the dot is
        // at 1 and mid(2) gives CODIGO. The bare name is compared, while the item is kept with its
        // alias for the statement.
        const QString name = column.mid(column.indexOf(QLatin1Char('.')) + 1);
        // A name in needed that is not in the select list adds nothing, so a caller may pass the
        // payment form's column even when no form is chosen.
        if (needed.contains(name) || printed->contains(name))
            chosen.append(column);
    }
    return chosen.join(QStringLiteral(", "));
}

// The column names of a select list such as "V.CODIGO, V.DATA".
QStringList columnNames(const QString &selectList)
{
    // Keeps the order of the select list, so that the columns of a row set line up with those of
    // the statement built from the same text.
    QStringList names;
    for (const QString &item : selectList.split(QLatin1Char(','))) {
        const QString name = item.trimmed();
        names.append(name.mid(name.indexOf(QLatin1Char('.')) + 1));
    }
    return names;
}

// The sale columns the sales templates read; a year of every column of every sale would
// cost the run several seconds in conversions alone.
const QString kSaleColumns = QStringLiteral(
    "V.CODIGO, V.DATA, V.HORA, V.CODCLIENTE, V.CODVENDEDOR, V.CODCAIXA, V.SITUACAO, "
    "V.SUBTOTAL, V.DESCONTO, V.ACRESCIMO, V.TOTAL, V.MEIO_DINHEIRO, V.MEIO_CHEQUEAV, "
    "V.MEIO_CHEQUEAP, V.MEIO_CARTAOCRED, V.MEIO_CARTAODEB, V.MEIO_CREDIARIO, V.MEIO_CONVENIO, "
    "V.MEIO_FINANCEIRA, V.NUMERO_CUPOM_FISCAL, V.OBS, V.CODTRANSPORTADOR, V.CODVEICULO, "
    "V.FRETE_VALOR, V.P5, V.P3");
// The movement columns of the item lists.
const QString kMovementColumns = QStringLiteral(
    "M.CODIGO, M.CODNOTA, M.NUMERONOTA, M.CODPRODUTO, M.DATA, M.MOVIMENTO, M.QTDE, "
    "M.UNITARIO, M.TOTAL, M.DESCONTO, M.ACRESCIMO, M.CODCLIENTE, M.CODVENDEDOR, M.UNIDADE, "
    "M.SERIAL, M.SITUACAO, M.PRODUTO, M.CODSUBGRUPO");

// Orders of the sale and item lists, applied once the rows are in memory: the engine sorts
// rows of these widths through temporary files, several times slower.
const QStringList kSaleOrder = {QStringLiteral("DATA"), QStringLiteral("CODIGO")};
// CODNOTA comes before CODIGO so that the items of one sale stay together within a day. A line
// added for a sale without items has no CODIGO of its own and still lands in its place by date and
// sale code.
const QStringList kMovementOrder = {QStringLiteral("DATA"), QStringLiteral("CODNOTA"),
                                    QStringLiteral("CODIGO")};

// Must stay above kSaleExtras, which is built from it: constants of one source file are
// initialised from top to bottom.
const QStringList kPartyColumns = {QStringLiteral("CLIENTE"), QStringLiteral("VENDEDOR")};
// The sale rows' columns besides the table's.
const QStringList kSaleExtras = kPartyColumns + QStringList{QStringLiteral("VALOR_SELECIONADO")};

// Names of one shop's registers, read once per shop instead of joined to every row.
struct Names
{
    // The keys of the three maps are codes as text, in the form codeOf gives, so a lookup works
    // whether the driver delivers a code as text or as a number.
    QHash<QString, QString> customers;
    QHash<QString, QString> sellers;
    QHash<QString, QPair<QString, QString>> products; // name, unit

    // Meant for a fresh object per shop: the maps are not emptied here, so a second read would mix
    // the codes of two shops. It has to finish before the completions that look names up are run.
    void read(db::Connection &c)
    {
        QSqlQuery q = db::exec(c, QStringLiteral("SELECT CODIGO, NOME FROM c000007"));
        while (q.next())
            customers.insert(q.value(0).toString(), q.value(1).toString());
        q = db::exec(c, QStringLiteral("SELECT CODIGO, NOME FROM c000008"));
        while (q.next())
            sellers.insert(q.value(0).toString(), q.value(1).toString());
        q = db::exec(c, QStringLiteral("SELECT CODIGO, PRODUTO, UNIDADE FROM c000025"));
        while (q.next())
            products.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    }
};

// Brings a code to the text form used as key in the maps and sets, so that a number 12 and the
// text 12 match. Text is compared as it stands: 7 and 007 remain different codes.
QString codeOf(const QVariant &v)
{
    // A value that already holds a QString is taken directly from its storage, which spares the
    // conversion on lists that look up several codes per row. The type test makes the cast valid.
    return v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData())
                                            : v.toString();
}

// The columns of the rows to read, then `extra`, so that each row is read at its full width.
void prepareColumns(report::RowSet &rows, const QString &selectList, const QStringList &extra)
{
    // Only the first shop finds the set without columns; for later shops they stay as they are.
    // The completions look up their field positions when they are built, so this call must come
    // before them.
    if (rows.columns().isEmpty())
        rows.addColumns(columnNames(selectList) + extra);
}

// Completions of the rows as they are read (on the reading threads: they only read the names
// and the sales, which nobody changes meanwhile).
// CLIENTE and VENDEDOR from the row's codes.
db::RowCompletion partyNames(const report::RowSet &rows, const Names &names)
{
    // The positions are looked up once here instead of once per row. All four columns must exist
    // in rows, which is why CODCLIENTE and CODVENDEDOR are among the needed columns when a select
    // list is cut down.
    const int codcliente = rows.fieldIndex(QStringLiteral("CODCLIENTE"));
    const int codvendedor = rows.fieldIndex(QStringLiteral("CODVENDEDOR"));
    const int cliente = rows.fieldIndex(QStringLiteral("CLIENTE"));
    const int vendedor = rows.fieldIndex(QStringLiteral("VENDEDOR"));
    // The positions are captured by value but the names by reference, so the Names object must
    // outlive the completion. A code that is not in the register leaves its name column as it was,
    // normally null.
    return [=, &names](QVariantList &row) {
        const auto c = names.customers.constFind(codeOf(row[codcliente]));
        if (c != names.customers.constEnd())
            row[cliente] = c.value();
        const auto v = names.sellers.constFind(codeOf(row[codvendedor]));
        if (v != names.sellers.constEnd())
            row[vendedor] = v.value();
    };
}

// VALOR_SELECIONADO: the sale's amount in the chosen payment form (its column), else TOTAL.
db::RowCompletion selectedAmount(const report::RowSet &rows, const QString &formColumn)
{
    // With MEIO_DINHEIRO as the form column, a sale of 100 with 30 in cash yields 30; with no form
    // chosen it yields its TOTAL of 100.
    const int from = rows.fieldIndex(formColumn.isEmpty() ? QStringLiteral("TOTAL") : formColumn);
    const int to = rows.fieldIndex(QStringLiteral("VALOR_SELECIONADO"));
    return [=](QVariantList &row) {
        const double amount = from >= 0 ? row[from].toDouble() : 0.0;
        row[to] = amount;
    };
}

// Both completions, one after the other.
db::RowCompletion both(db::RowCompletion first, db::RowCompletion second)
{
    // The two functions are moved into the result, so it does not depend on the temporaries it was
    // built from. The names that partyNames refers to must still live as long as it is used.
    return [first = std::move(first), second = std::move(second)](QVariantList &row) {
        first(row);
        second(row);
    };
}

// The sales of rows from `firstSale` on that no item of `items` from `firstItem` on names:
// one item line each, with the sale's code, date, parties and figures and no product.
void appendSalesWithoutItems(report::RowSet &items, int firstItem, const report::RowSet &sales,
                             int firstSale, const Names &names)
{
    // The two start positions limit the comparison to the shop just read: sale 15 of one shop must
    // not count as having items because another shop also has a sale 15.
    const int codnota = items.fieldIndex(QStringLiteral("CODNOTA"));
    QSet<QString> withItems;
    // Only items that passed the movement filter are here, so a sale whose movements are all of
    // other kinds also counts as having none.
    for (int i = firstItem; i < items.rowCount(); ++i)
        withItems.insert(codeOf(items.cell(i, codnota)));
    // Item column first, sale column second. The sale's code goes to CODNOTA, as on a real item,
    // so that the line sorts with its sale; the item's own CODIGO and the product columns are left
    // null.
    const QPair<const char *, const char *> copied[] = {
        {"CODNOTA", "CODIGO"},          {"DATA", "DATA"},         {"CODCLIENTE", "CODCLIENTE"},
        {"CODVENDEDOR", "CODVENDEDOR"}, {"SUBTOTAL", "SUBTOTAL"}, {"DESC", "DESCONTO"},
        {"ACRES", "ACRESCIMO"},         {"TOT", "TOTAL"}};
    const db::RowCompletion parties = partyNames(items, names);
    const int codigo = sales.fieldIndex(QStringLiteral("CODIGO"));
    for (int s = firstSale; s < sales.rowCount(); ++s) {
        if (withItems.contains(codeOf(sales.cell(s, codigo))))
            continue;
        // Starts as a row of nulls at the full width of the set, so that positions found by name
        // are valid whatever columns were chosen.
        QVariantList row(items.columns().size());
        for (const auto &[to, from] : copied) {
            const int t = items.fieldIndex(QLatin1String(to));
            const int f = sales.fieldIndex(QLatin1String(from));
            // A pair whose column is absent on either side is skipped and its field stays null.
            if (t >= 0 && f >= 0)
                row[t] = sales.cell(s, f);
        }
        // Runs after the copying, because it looks up the names by the CODCLIENTE and CODVENDEDOR
        // just put into the row.
        parties(row);
        items.appendRow(row);
    }
}

// PRODUTO (the product's own name over the movement's copy) and UN from CODPRODUTO.
db::RowCompletion productNames(const report::RowSet &rows, const Names &names)
{
    // Works like partyNames: positions are fixed here, so the columns must be prepared first, and
    // names must outlive the result. For a product that is not in the register the row keeps the
    // movement's PRODUTO and gets no UN.
    const int codproduto = rows.fieldIndex(QStringLiteral("CODPRODUTO"));
    const int produto = rows.fieldIndex(QStringLiteral("PRODUTO"));
    const int un = rows.fieldIndex(QStringLiteral("UN"));
    return [=, &names](QVariantList &row) {
        const auto p = names.products.constFind(codeOf(row[codproduto]));
        if (p == names.products.constEnd())
            return;
        row[produto] = p.value().first;
        row[un] = p.value().second;
    };
}

// The product's own name over the movement's copy of it, when the product exists.
void overlayProductName(report::RowSet &rows)
{
    // The statements select the register's name as P_PRODUTO because M.* already brings a PRODUTO.
    // Where a LEFT JOIN finds no product, P_PRODUTO is null and the movement's own text stays.
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QVariant name = rows.at(i, QStringLiteral("P_PRODUTO"));
        if (!name.isNull())
            rows.setValue(i, QStringLiteral("PRODUTO"), name);
    }
}

// The choices as conditions: codes bound as values, never spliced.
struct Filters : SalesReportChoices
{
    // Empty when no single form is chosen; paymentForm then adds no condition. It filters the
    // sales, whereas selectedForm below only decides which amount is shown.
    QString forma; // the sale's column of the chosen form
    // The column valor_selecionado reads: the chosen form's while its list is shown.
    QString selectedForm;

    explicit Filters(const SalesReportChoices &choices)
        : SalesReportChoices(choices)
    {
        // Position 0 stands for all forms and has no column, so only 1 to 8 set one: form 4 gives
        // MEIO_CARTAOCRED. A position outside the table acts like 0 and filters nothing.
        if (form > 0 && form < int(std::size(kForms))) {
            forma = QString::fromLatin1(kForms[form][1]);
            if (formShown)
                selectedForm = forma;
        }
    }

    void situation(ReportConditions &c, const QString &alias) const
    {
        // 0 stands for every situation and adds no condition.
        if (situacao != 0)
            c.add(alias + QStringLiteral(".SITUACAO = ?"), {situacao});
    }
    // A choice that is not set adds nothing, so callers can pass every choice without testing it
    // first. The column is inserted into the SQL text and must therefore come from the code, not
    // from input; only the value is bound.
    void code(ReportConditions &c, const std::optional<QString> &value,
              const QString &column) const
    {
        if (value)
            c.add(column + QStringLiteral(" = ?"), {*value});
    }
    // Customer, seller and product of a movement.
    void movement(ReportConditions &c, const QString &m) const
    {
        // The situation is not included here; the reports that filter on it add it themselves, on
        // the movement or on its sale.
        code(c, cliente, m + QStringLiteral(".CODCLIENTE"));
        code(c, vendedor, m + QStringLiteral(".CODVENDEDOR"));
        code(c, produto, m + QStringLiteral(".CODPRODUTO"));
    }
    void paymentForm(ReportConditions &c, const QString &v) const
    {
        // A column name cannot be bound, so it is inserted as text; it comes from kForms only. A
        // null amount counts as 0 and drops the sale, while a negative amount keeps it. The alias
        // must be that of the sale table.
        if (!forma.isEmpty())
            c.add(QStringLiteral("COALESCE(%1.%2, 0) <> 0").arg(v, forma));
    }
    // Situation, customer, seller, cash register and payment form of a sale.
    void sale(ReportConditions &c, const QString &v) const
    {
        situation(c, v);
        code(c, cliente, v + QStringLiteral(".CODCLIENTE"));
        code(c, vendedor, v + QStringLiteral(".CODVENDEDOR"));
        code(c, caixa, v + QStringLiteral(".CODCAIXA"));
        paymentForm(c, v);
    }
};

} // namespace

SalesReportQuery::SalesReportQuery(db::Connection &connection)
    : m_connection(connection)
{
}

// The futures in m_released come from std::async, and their destructors wait for the task.
// Destroying the query therefore waits for sets that are still being freed.
SalesReportQuery::~SalesReportQuery() = default;

// The position of a name in this list is the form number that Filters looks up in kForms.
// Reordering the table changes the meaning of form numbers kept elsewhere.
QStringList SalesReportQuery::paymentForms()
{
    QStringList names;
    for (const auto &form : kForms)
        names << QString::fromLatin1(form[0]);
    return names;
}

// Looks in m_sets under the name the rows are stored by: the sales of Sintetica are found as
// jv_venda, not as fsvenda, the name they are handed out with. The result is null when no such set
// was ever created, and a set from an earlier read is still found.
const report::RowSet *SalesReportQuery::rows(const QString &datasetName) const
{
    const auto it = m_sets.find(datasetName);
    return it == m_sets.end() ? nullptr : &it->second;
}

// Creates an empty set on first use. Callers and m_datasets keep references and pointers to the
// result while further sets are created, so m_sets must be a container that does not move its
// elements on insertion.
report::RowSet &SalesReportQuery::set(const QString &name)
{
    return m_sets[name];
}

// Empties a set without making the caller wait while its old rows are freed: they are moved out
// and destroyed on another thread. Used for the sale and item lists, which can hold a year of
// rows.
report::RowSet &SalesReportQuery::cleared(const QString &name)
{
    // A wait of zero seconds only asks for the state. Finished futures are dropped here so the
    // list does not grow with every report; dropping an unfinished one would block until its task
    // ends.
    std::erase_if(m_released, [](const std::future<void> &f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    report::RowSet &rows = m_sets[name];
    // The future must be kept: as a discarded temporary its destructor would wait for the task at
    // once, and the work would no longer run beside the caller. The rows are moved into the task
    // on this thread, so the set can be reused immediately.
    m_released.push_back(std::async(
        std::launch::async, [old = std::move(rows)]() mutable { old = report::RowSet(); }));
    // After the move the old object is in an unspecified state, so it is given a defined, empty
    // one without columns. prepareColumns depends on that to set up the columns again.
    rows = report::RowSet();
    return rows;
}

// Appends in the order of the calls. An empty source means the rows are stored under the handed
// name itself; otherwise one set gets a second name, as jv_venda does with fsvenda. Since only a
// pointer is kept, later changes to the set show through.
void SalesReportQuery::hand(const QString &name, const QString &source)
{
    m_datasets.append({name, &set(source.isEmpty() ? name : source)});
}

// Uses m_hourSales, which only the EstatisticaHora case of read fills; no dataset is handed out
// before this call. Separate from read because the header row comes from the caller.
void SalesReportQuery::byHour(const report::RowSet &header)
{
    set(QStringLiteral("fxrelatorio")) = hourRows(m_hourSales, header);
    hand(QStringLiteral("fxrelatorio"));
}

// The cases follow one pattern: build the conditions, read within a ReadScope, put the rows into a
// set and hand it out. Values are bound by position, so each statement has its period placeholders
// first and its conditions after them, in the same order as the value lists.
void SalesReportQuery::read(Report report, const SalesReportChoices &choices,
                            const EachShop &shops)
{
    const Filters f(choices);
    db::Connection &c = m_connection;
    m_datasets.clear();
    m_values.clear();
    // Two values, for the start and the excluded end of the period, matching the pairs of >= and <
    // in the statements. A statement with several such pairs needs the list once per pair.
    const QVariantList period = ReportConditions::periodValues(f.first, f.last);
    // The reports over every chosen shop read each in turn, in a reading transaction of its
    // own.
    auto eachShop = [&](const std::function<void()> &body) {
        // The body may run several times, once for each call of read, and always with the same
        // connection object. It must therefore append to the sets instead of replacing them, and
        // anything that belongs to one shop has to be created inside it.
        const auto read = [&] {
            ReadScope scope(c);
            body();
        };
        // Without a shop function the body runs once, on the connection as it stands.
        if (shops)
            shops(read);
        else
            read();
    };
    const QString saleSelect = QStringLiteral("SELECT ") + kSaleColumns
                               + QStringLiteral(
                                   " FROM c000048 V WHERE V.DATA >= ? AND V.DATA < ?");

    switch (report) {
    case Sintetica: {
        ReportConditions cond;
        f.sale(cond, QStringLiteral("V"));
        // Cleared once, outside the shop loop, so that the rows of all shops add up in one set.
        report::RowSet &venda = cleared(QStringLiteral("jv_venda"));
        eachShop([&] {
            Names names;
            names.read(c);
            // Marks where this shop's rows begin. If the shops before it left 120 rows, from is
            // 120 and only the rows from there on are sorted below.
            const int from = venda.rowCount();
            prepareColumns(venda, kSaleColumns, kSaleExtras);
            appendRows(venda, c, saleSelect + cond.andClause(), period + cond.values(),
                       both(partyNames(venda, names), selectedAmount(venda, f.selectedForm)));
            // Sorts this shop's rows alone, so the shops stay one after the other in the order
            // they were read.
            venda.orderFrom(from, kSaleOrder);
        });
        hand(QStringLiteral("fsvenda"), QStringLiteral("jv_venda"));
        break;
    }
    case Analitica: {
        // Cash register and payment form are not among these conditions, unlike in Filters::sale;
        // a chosen form only decides which amount VALOR_SELECIONADO shows.
        ReportConditions saleCond;
        f.code(saleCond, f.cliente, QStringLiteral("V.CODCLIENTE"));
        f.situation(saleCond, QStringLiteral("V"));
        f.code(saleCond, f.vendedor, QStringLiteral("V.CODVENDEDOR"));
        ReportConditions moveCond;
        moveCond.add(QStringLiteral("M.MOVIMENTO IN (2, 7, 9)"));
        f.movement(moveCond, QStringLiteral("M"));
        report::RowSet &venda = cleared(QStringLiteral("jv_venda"));
        report::RowSet &itens = cleared(QStringLiteral("jv_venda_produto2"));
        // A year of items is read with the columns the template prints and those the lists
        // are ordered, named and joined by; an edited template that prints more reads more.
        const QString saleColumns = chosenColumns(
            kSaleColumns,
            {QStringLiteral("CODIGO"), QStringLiteral("DATA"), QStringLiteral("CODCLIENTE"),
             QStringLiteral("CODVENDEDOR"), QStringLiteral("SUBTOTAL"), QStringLiteral("DESCONTO"),
             QStringLiteral("ACRESCIMO"), QStringLiteral("TOTAL"), f.selectedForm},
            f.salePrinted);
        const QString movementColumns = chosenColumns(
            kMovementColumns,
            {QStringLiteral("CODIGO"), QStringLiteral("CODNOTA"), QStringLiteral("DATA"),
             QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"), QStringLiteral("CODCLIENTE"),
             QStringLiteral("CODVENDEDOR")},
            f.itemPrinted);
        eachShop([&] {
            Names names;
            names.read(c);
            const int firstSale = venda.rowCount();
            prepareColumns(venda, saleColumns, kSaleExtras);
            appendRows(venda, c,
                       QStringLiteral("SELECT ") + saleColumns
                           + QStringLiteral(" FROM c000048 V WHERE V.DATA >= ? AND V.DATA < ?")
                           + saleCond.andClause(),
                       period + saleCond.values(),
                       both(partyNames(venda, names), selectedAmount(venda, f.selectedForm)));
            venda.orderFrom(firstSale, kSaleOrder);
            // Built after the sort, because it stores row positions and sorting moves the rows. It
            // holds this shop's sales only, so equal sale codes in two shops cannot be confused.
            QHash<QString, int> saleRow;
            const int codigo = venda.fieldIndex(QStringLiteral("CODIGO"));
            for (int i = firstSale; i < venda.rowCount(); ++i)
                saleRow.insert(codeOf(venda.cell(i, codigo)), i);

            // DESC, ACRES and TOT are the sale's figures under names of their own, since DESCONTO,
            // ACRESCIMO and TOTAL already belong to the single movement.
            prepareColumns(itens, movementColumns,
                           kPartyColumns
                               + QStringList{QStringLiteral("PRODUTO"), QStringLiteral("UN"),
                                             QStringLiteral("SUBTOTAL"), QStringLiteral("DESC"),
                                             QStringLiteral("ACRES"), QStringLiteral("TOT")});
            const db::RowCompletion parties = partyNames(itens, names);
            const db::RowCompletion products = productNames(itens, names);
            // Each movement carries the figures of its own shop's sale.
            const int codnota = itens.fieldIndex(QStringLiteral("CODNOTA"));
            // Runs parallel to saleFigures below: entry k here receives the sale column at entry k
            // there, for example DESC from DESCONTO. A figure added to one list must be added to
            // the other and to the loop's count of 4.
            const int figures[] = {itens.fieldIndex(QStringLiteral("SUBTOTAL")),
                                   itens.fieldIndex(QStringLiteral("DESC")),
                                   itens.fieldIndex(QStringLiteral("ACRES")),
                                   itens.fieldIndex(QStringLiteral("TOT"))};
            const int saleFigures[] = {venda.fieldIndex(QStringLiteral("SUBTOTAL")),
                                       venda.fieldIndex(QStringLiteral("DESCONTO")),
                                       venda.fieldIndex(QStringLiteral("ACRESCIMO")),
                                       venda.fieldIndex(QStringLiteral("TOTAL"))};
            // Taken before the items are read. Both the search for sales without items and the
            // sort start from here.
            const int firstItem = itens.rowCount();
            appendRows(itens, c,
                       QStringLiteral("SELECT ") + movementColumns
                           + QStringLiteral(" FROM c000032 M WHERE M.DATA >= ? AND M.DATA < ?")
                           + moveCond.andClause(),
                       period + moveCond.values(), [&](QVariantList &row) {
                           parties(row);
                           products(row);
                           // The movements are not filtered by situation, so an item can belong to
                           // a sale that was not read. It stays in the list with the four sale
                           // figures null.
                           const auto sale = saleRow.constFind(codeOf(row[codnota]));
                           if (sale == saleRow.constEnd())
                               return;
                           for (int k = 0; k < 4; ++k)
                               row[figures[k]] = venda.cell(sale.value(), saleFigures[k]);
                       });
            // A sale without items still heads its lines: one line without a product.
            if (!f.produto)
                appendSalesWithoutItems(itens, firstItem, venda, firstSale, names);
            // Sorted last, so that the lines added for sales without items move in among the
            // others. No such lines are added when a product is chosen, as every sale without that
            // product would then show up as an empty line.
            itens.orderFrom(firstItem, kMovementOrder);
        });
        hand(QStringLiteral("fsvenda"), QStringLiteral("jv_venda"));
        hand(QStringLiteral("fsvenda_produto2"), QStringLiteral("jv_venda_produto2"));
        break;
    }
    case ResumoProdutos:
    case MaisVendidos: {
        // Of the choices only the period is used. The LEFT JOIN keeps sold products that are
        // missing from the register, with a null name. MAX is there because the rows are grouped
        // by code alone. The 3 in the order is QTDE, and equal quantities fall back to the code.
        ReadScope scope(c);
        set(QStringLiteral("fsres_venda")) = rowsOf(
            c,
            QStringLiteral("SELECT M.CODPRODUTO, MAX(P.PRODUTO) AS PRODUTO, SUM(M.QTDE) AS QTDE, "
                           "SUM(M.TOTAL) AS TOTAL FROM c000032 M "
                           "LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                           "WHERE M.DATA >= ? AND M.DATA < ? GROUP BY M.CODPRODUTO ORDER BY ")
                + (report == MaisVendidos ? QStringLiteral("3 DESC, 1") : QStringLiteral("1")),
            period);
        hand(QStringLiteral("fsres_venda"));
        break;
    }
    case CuponsNfe: {
        // One transaction spans both lists. The joins to the customer are inner ones, so a coupon
        // or invoice whose customer is not registered does not appear.
        ReadScope scope(c);
        set(QStringLiteral("fs_cupons")) = rowsOf(
            c,
            QStringLiteral("SELECT V.CODIGO, V.NUMERO_CUPOM_FISCAL, V.TOTAL, V.DATA, C.NOME "
                           "FROM c000048 V JOIN c000007 C ON C.CODIGO = V.CODCLIENTE "
                           "WHERE V.DATA >= ? AND V.DATA < ? AND V.SITUACAO = 1 "
                           "ORDER BY V.DATA, V.CODIGO"),
            period);
        set(QStringLiteral("fs_nfe")) = rowsOf(
            c,
            QStringLiteral("SELECT N.CODIGO, N.NUMERO, N.TOTAL_NOTA, N.DATA, C.NOME "
                           "FROM c000061 N JOIN c000007 C ON C.CODIGO = N.CODCLIENTE "
                           "WHERE N.DATA >= ? AND N.DATA < ? ORDER BY N.DATA, N.NUMERO"),
            period);
        hand(QStringLiteral("fs_cupons"));
        hand(QStringLiteral("fs_nfe"));
        break;
    }
    case Lucratividade: {
        ReportConditions cond;
        cond.add(f.baixados ? QStringLiteral("M.MOVIMENTO IN (2, 9, 99)")
                            : QStringLiteral("M.MOVIMENTO IN (2, 9)"));
        // Keeps only movements that take goods out of stock, on top of the kinds listed above.
        cond.add(QStringLiteral("M.MOVIMENTO_ESTOQUE < 0"));
        f.movement(cond, QStringLiteral("M"));
        f.situation(cond, QStringLiteral("M"));
        report::RowSet &rows = set(QStringLiteral("jv_venda_produto10"));
        // Emptied before the shop loop, since the body only appends.
        rows = report::RowSet();
        eachShop([&] {
            // Grouping happens within one shop, so a product sold in two shops gets two rows.
            // MEDIA_CUSTO and MEDIA_VENDA are sums weighted by quantity, not averages: a cost of 6
            // and a quantity of 3 give 18. TOTAL_GERAL for a price of 10, a discount of 1 and no
            // surcharge is then (10 - 1 + 0 - 6) * 3 = 9.
            appendRows(
                rows, c,
                QStringLiteral(
                    "SELECT M.CODPRODUTO, SUM(COALESCE(M.CUSTO, 0) * M.QTDE) AS MEDIA_CUSTO, "
                    "SUM(M.UNITARIO * M.QTDE) AS MEDIA_VENDA, SUM(M.QTDE) AS TOTAL_QTDE, "
                    "SUM(M.DESCONTO) AS DESCONTOS, SUM(M.ACRESCIMO) AS ACRESCIMOS, "
                    "SUM((COALESCE(M.UNITARIO, 0) - COALESCE(M.DESCONTO, 0) + "
                    "COALESCE(M.ACRESCIMO, 0) - COALESCE(M.CUSTO, 0)) * M.QTDE) AS "
                    "TOTAL_GERAL, "
                    "MAX(P.PRODUTO) AS PRODUTO, MAX(P.UNIDADE) AS UN, "
                    "MAX(P.PRECOVENDA) AS PRECO_VENDA, MAX(P.PRECOCUSTO) AS PRECO_CUSTO, "
                    "MAX(P.ALIQUOTA) AS ALQ FROM c000032 M "
                    "LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                    "WHERE M.DATA >= ? AND M.DATA < ?")
                    + cond.andClause() + QStringLiteral(" GROUP BY M.CODPRODUTO ORDER BY 1"),
                period + cond.values());
        });
        hand(QStringLiteral("fsvenda_produto10"), QStringLiteral("jv_venda_produto10"));
        break;
    }
    case PorVendedor: {
        // Built by hand instead of with Filters::sale because the situation is not a condition
        // here.
        ReportConditions cond;
        f.code(cond, f.cliente, QStringLiteral("V.CODCLIENTE"));
        f.code(cond, f.vendedor, QStringLiteral("V.CODVENDEDOR"));
        f.code(cond, f.caixa, QStringLiteral("V.CODCAIXA"));
        f.paymentForm(cond, QStringLiteral("V"));
        ReadScope scope(c);
        set(QStringLiteral("fsvenda2")) = rowsOf(
            c,
            QStringLiteral("SELECT V.CODVENDEDOR, SUM(V.TOTAL) AS TOTAL_GERAL, "
                           "MAX(F.NOME) AS VENDEDOR FROM c000048 V "
                           "LEFT JOIN c000008 F ON F.CODIGO = V.CODVENDEDOR "
                           "WHERE V.DATA >= ? AND V.DATA < ?")
                + cond.andClause() + QStringLiteral(" GROUP BY V.CODVENDEDOR ORDER BY 1"),
            period + cond.values());
        hand(QStringLiteral("fsvenda2"));
        break;
    }
    case ResumoRecebimento: {
        // Three separate subqueries per seller: joining sales and receipts in one statement would
        // repeat each sale for each receipt and inflate the sums. A seller with no sales or
        // receipts still gets a row, with null sums. The period is bound three times, once per
        // subquery.
        ReadScope scope(c);
        set(QStringLiteral("fsvenda_recebimento")) = rowsOf(
            c,
            QStringLiteral(
                "SELECT F.CODIGO, F.NOME, F.COMISSAO, "
                "(SELECT SUM(%1) FROM c000048 V WHERE V.CODVENDEDOR = F.CODIGO "
                " AND V.DATA >= ? AND V.DATA < ?) AS VENDAS, "
                "(SELECT SUM(R.VALOR_ORIGINAL) FROM c000049 R WHERE R.CODVENDEDOR = F.CODIGO "
                " AND R.DATA_PAGAMENTO >= ? AND R.DATA_PAGAMENTO < ?) AS ORIGINAL, "
                "(SELECT SUM(B.VALOR_PAGO) FROM c000050 B JOIN c000049 R ON R.CODIGO = B.CODCONTA "
                " WHERE R.CODVENDEDOR = F.CODIGO AND B.DATA >= ? AND B.DATA < ?) AS PAGO "
                "FROM c000008 F ORDER BY F.CODIGO")
                .arg(kCashParts.arg(QStringLiteral("V"))),
            period + period + period);
        hand(QStringLiteral("fsvenda_recebimento"));
        break;
    }
    case VendasComissao: {
        ReportConditions cond;
        cond.add(QStringLiteral("M.MOVIMENTO IN (2, 7, 9)"));
        f.movement(cond, QStringLiteral("M"));
        // Filled only when a payment form is chosen, since its condition needs the sale as V. The
        // join is an inner one, so movements without a sale then drop out.
        QString joins;
        QString extra;
        if (f.grupo) {
            // The condition is on the product, so with a group chosen the LEFT JOIN no longer
            // keeps movements whose product is missing: their CODGRUPO is null and fails the
            // comparison.
            cond.add(QStringLiteral("P.CODGRUPO = ?"), {*f.grupo});
            extra = f.forma.isEmpty() ? QStringLiteral(", P.CODSUBGRUPO AS P_CODSUBGRUPO")
                                      : QStringLiteral(", P.CODGRUPO AS CODGRUPO");
        }
        if (!f.forma.isEmpty()) {
            joins = QStringLiteral(" JOIN c000048 V ON V.CODIGO = M.CODNOTA");
            f.paymentForm(cond, QStringLiteral("V"));
        }
        // "Produtos Com Serial" has no column to compare here and changes nothing.
        ReadScope scope(c);
        report::RowSet &rows = set(QStringLiteral("fsvenda_produto3"));
        rows = rowsOf(c,
                      QStringLiteral("SELECT M.*, P.PRODUTO AS P_PRODUTO, P.UNIDADE AS UN, "
                                     "C.NOME AS CLIENTE, F.NOME AS VENDEDOR, "
                                     "F.COMISSAO AS COMISSAO")
                          + extra
                          + QStringLiteral(" FROM c000032 M "
                                           "LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                                           "LEFT JOIN c000007 C ON C.CODIGO = M.CODCLIENTE "
                                           "LEFT JOIN c000008 F ON F.CODIGO = M.CODVENDEDOR")
                          + joins + QStringLiteral(" WHERE M.DATA >= ? AND M.DATA < ?")
                          + cond.andClause() + QStringLiteral(" ORDER BY M.DATA, M.CODIGO"),
                      period + cond.values());
        overlayProductName(rows);
        hand(QStringLiteral("fsvenda_produto3"));
        break;
    }
    case VendasRecebimento: {
        ReportConditions saleCond;
        f.code(saleCond, f.cliente, QStringLiteral("V.CODCLIENTE"));
        f.code(saleCond, f.vendedor, QStringLiteral("V.CODVENDEDOR"));
        ReadScope scope(c);
        report::RowSet &cupom = set(QStringLiteral("fsvenda_CUPOM"));
        // The inner join leaves out sales whose seller is not registered. The commission rate is
        // selected twice because it is read under two names, one of them by the check below.
        cupom = rowsOf(c,
                       QStringLiteral("SELECT V.CODVENDEDOR, F.COMISSAO, SUM(%1) AS TOTAL, "
                                      "SUM(V.DESCONTO) AS DESCONTO, MAX(F.NOME) AS VENDEDOR, "
                                      "F.COMISSAO AS COMISSAO_VENDEDOR FROM c000048 V "
                                      "JOIN c000008 F ON F.CODIGO = V.CODVENDEDOR "
                                      "WHERE V.DATA >= ? AND V.DATA < ?")
                               .arg(kCashParts.arg(QStringLiteral("V")))
                           + saleCond.andClause()
                           + QStringLiteral(" GROUP BY V.CODVENDEDOR, F.COMISSAO ORDER BY 1, 2"),
                       period + saleCond.values());
        // The seller check: told once, the report still runs.
        for (int i = 0; i < cupom.rowCount(); ++i) {
            // A null and a zero rate count alike. The rows are ordered by seller code, so the one
            // reported is the first in that order, and the loop ends there whether or not a
            // callback is set.
            const QVariant rate = cupom.at(i, QStringLiteral("COMISSAO_VENDEDOR"));
            if (rate.isNull() || rate.toDouble() == 0) {
                if (m_sellerWithoutRate)
                    m_sellerWithoutRate(cupom.at(i, QStringLiteral("CODVENDEDOR")).toString());
                break;
            }
        }
        // A second set of conditions is needed because the receivables carry the customer and
        // seller codes under another alias. They are chosen by payment date, not by date of sale.
        ReportConditions cond;
        f.code(cond, f.cliente, QStringLiteral("R.CODCLIENTE"));
        f.code(cond, f.vendedor, QStringLiteral("R.CODVENDEDOR"));
        set(QStringLiteral("fscontas_receber")) = rowsOf(
            c,
            QStringLiteral("SELECT R.*, C.NOME AS CLIENTE FROM c000049 R "
                           "LEFT JOIN c000007 C ON C.CODIGO = R.CODCLIENTE "
                           "WHERE R.DATA_PAGAMENTO >= ? AND R.DATA_PAGAMENTO < ?")
                + cond.andClause() + QStringLiteral(" ORDER BY R.DATA_PAGAMENTO, R.CODIGO"),
            period + cond.values());
        hand(QStringLiteral("fscontas_receber"));
        hand(QStringLiteral("fsvenda_CUPOM"));
        break;
    }
    case CurvaAbc: {
        ReportConditions cond;
        cond.add(QStringLiteral("M.MOVIMENTO IN (2, 7, 9)"));
        f.movement(cond, QStringLiteral("M"));
        ReadScope scope(c);
        // The movements are summed per product first and each product read once for its
        // name and cost; a brand chosen needs the product beside every movement.
        QString sumsSql;
        if (f.marca) {
            // The condition names P, so it is valid only in this form of the statement; in the
            // other one the conditions stand inside the subquery, where only M is known.
            f.code(cond, f.marca, QStringLiteral("P.CODMARCA"));
            sumsSql = QStringLiteral("SELECT M.CODPRODUTO, SUM(M.QTDE) AS TOTAL_QTDE, "
                                     "SUM(M.TOTAL) AS TOTAL_VALOR, MAX(P.PRODUTO) AS PRODUTO, "
                                     "MAX(COALESCE(P.PRECOCUSTO, 0)) AS PRECOCUSTO FROM c000032 M "
                                     "LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                                     "WHERE M.DATA >= ? AND M.DATA < ?")
                      + cond.andClause() + QStringLiteral(" GROUP BY M.CODPRODUTO ORDER BY 1");
        } else {
            // The period and the conditions sit in the inner query, ahead of the join, so the
            // values are bound in the same order as in the other form.
            sumsSql = QStringLiteral("SELECT S.CODPRODUTO, S.TOTAL_QTDE, S.TOTAL_VALOR, "
                                     "P.PRODUTO, COALESCE(P.PRECOCUSTO, 0) AS PRECOCUSTO FROM "
                                     "(SELECT M.CODPRODUTO, SUM(M.QTDE) AS TOTAL_QTDE, "
                                     "SUM(M.TOTAL) AS TOTAL_VALOR FROM c000032 M "
                                     "WHERE M.DATA >= ? AND M.DATA < ?")
                      + cond.andClause()
                      + QStringLiteral(" GROUP BY M.CODPRODUTO) S "
                                       "LEFT JOIN c000025 P ON P.CODIGO = S.CODPRODUTO "
                                       "ORDER BY 1");
        }
        report::RowSet sums = rowsOf(c, sumsSql, period + cond.values());
        report::RowSet &abc = set(QStringLiteral("fsabc"));
        abc = report::RowSet(
            {QStringLiteral("CODIGO"), QStringLiteral("TEXTO1"), QStringLiteral("TEXTO2"),
             QStringLiteral("TEXTO3"), QStringLiteral("CAMPO1"), QStringLiteral("CAMPO2"),
             QStringLiteral("CAMPO3"), QStringLiteral("CAMPO4"), QStringLiteral("VALOR1"),
             QStringLiteral("VALOR2"), QStringLiteral("VALOR3"), QStringLiteral("VALOR4")});
        for (int i = 0; i < sums.rowCount(); ++i) {
            // The cost is the product's price in the register, not the one stored on the movement.
            // A product with sales of 100, a quantity of 10 and a cost of 6 has a profit of 100 -
            // 60 = 40; a missing product counts with cost 0, so its whole revenue is profit.
            const double qtde = sums.at(i, QStringLiteral("TOTAL_QTDE")).toDouble();
            const double profit = sums.at(i, QStringLiteral("TOTAL_VALOR")).toDouble()
                                  - sums.at(i, QStringLiteral("PRECOCUSTO")).toDouble() * qtde;
            // The values go by position, so they must follow the column list above. CAMPO3 is left
            // null here because classifyAbc fills it in.
            abc.appendRow({sums.at(i, QStringLiteral("CODPRODUTO")), QVariant(), QVariant(),
                           QVariant(), sums.at(i, QStringLiteral("PRODUTO")), QVariant(),
                           QVariant(), QVariant(), qtde, text::Arredondar(2, profit)});
        }
        // Must wait until all rows are in, since every share depends on the total profit. It also
        // reorders the rows.
        classifyAbc(abc);
        hand(QStringLiteral("fsabc"));
        break;
    }
    case Comissao: {
        ReadScope scope(c);
        QList<QPair<QString, QString>> sellers;
        {
            // The list is read in an inner block so that the query object is gone before the next
            // statements run. commissionRows expects the sellers in code order, hence the ORDER
            // BY; a single seller needs none.
            QSqlQuery q = f.vendedor
                              ? db::exec(c,
                                         QStringLiteral("SELECT CODIGO, NOME FROM c000008 "
                                                        "WHERE CODIGO = ?"),
                                         {*f.vendedor})
                              : db::exec(c, QStringLiteral("SELECT CODIGO, NOME FROM c000008 "
                                                           "ORDER BY CODIGO"));
            while (q.next())
                sellers.append({q.value(0).toString(), q.value(1).toString()});
        }
        // The column has no alias because the same condition is used in both statements below, and
        // only the first names its table V.
        ReportConditions seller;
        f.code(seller, f.vendedor, QStringLiteral("CODVENDEDOR"));
        // Active sales only: a cancelled sale earns no commission.
        const report::RowSet sales = rowsOf(
            c,
            QStringLiteral("SELECT CODVENDEDOR, SUBTOTAL, MEIO_DINHEIRO, MEIO_CHEQUEAV, "
                           "MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_FINANCEIRA, "
                           "MEIO_CREDIARIO, P5, P3 FROM c000048 V WHERE V.DATA >= ? AND "
                           "V.DATA < ? AND V.SITUACAO = 1 AND %1 > 0")
                    .arg(kCashParts.arg(QStringLiteral("V")))
                + seller.andClause(),
            period + seller.values());
        // Receipts count by payment date. The sales above need a cash part over 0, so one settled
        // wholly in MEIO_CREDIARIO is not among them.
        const report::RowSet receipts = rowsOf(
            c,
            QStringLiteral("SELECT CODVENDEDOR, VALOR_PAGO, P5, P3 FROM c000049 WHERE "
                           "SITUACAO = 2 AND DATA_PAGAMENTO >= ? AND DATA_PAGAMENTO < ?")
                + seller.andClause(),
            period + seller.values());
        set(QStringLiteral("fscomissao")) = commissionRows(sellers, sales, receipts);
        hand(QStringLiteral("fscomissao"));
        break;
    }
    case Condicional: {
        // The period applies to the movement's VENCIMENTO here, not to its DATA. The order by
        // customer name and then CODNOTA keeps each customer's notes together.
        ReportConditions cond;
        cond.add(QStringLiteral("M.MOVIMENTO IN (50, 51, 52)"));
        f.code(cond, f.cliente, QStringLiteral("M.CODCLIENTE"));
        f.code(cond, f.vendedor, QStringLiteral("M.CODVENDEDOR"));
        ReadScope scope(c);
        report::RowSet &rows = set(QStringLiteral("fscondicional"));
        rows = rowsOf(c,
                      QStringLiteral("SELECT M.*, P.PRODUTO AS P_PRODUTO, C.NOME AS NOME "
                                     "FROM c000032 M "
                                     "JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                                     "JOIN c000007 C ON C.CODIGO = M.CODCLIENTE "
                                     "WHERE M.VENCIMENTO >= ? AND M.VENCIMENTO < ?")
                          + cond.andClause() + QStringLiteral(" ORDER BY C.NOME, M.CODNOTA"),
                      period + cond.values());
        overlayProductName(rows);
        hand(QStringLiteral("fscondicional"));
        break;
    }
    case ProdutosPorDia: {
        ReportConditions cond;
        cond.add(QStringLiteral("M.MOVIMENTO IN (2, 7, 9)"));
        f.movement(cond, QStringLiteral("M"));
        // The situation is tested on the sale, not on the movement, which is why the statement
        // joins V. A movement without a sale is left out.
        f.situation(cond, QStringLiteral("V"));
        // True as soon as a group, supplier or brand is chosen. The product's codes are then added
        // to the columns, and the movements of a day are ordered by product instead of by movement
        // code.
        const bool byProduct = f.grupo || f.fornecedor || f.marca;
        QString order = QStringLiteral(" ORDER BY M.DATA, M.CODIGO");
        QString extra;
        if (byProduct) {
            extra = QStringLiteral(", P.CODSUBGRUPO AS P_CODSUBGRUPO, P.CODFORNECEDOR AS "
                                   "P_CODFORNECEDOR, P.CODMARCA AS CODMARCA");
            f.code(cond, f.fornecedor, QStringLiteral("P.CODFORNECEDOR"));
            f.code(cond, f.marca, QStringLiteral("P.CODMARCA"));
            if (f.grupo) {
                // The product's subgroup, or the movement's own with "Produtos Com Serial".
                f.code(cond, f.grupo,
                       f.serial ? QStringLiteral("M.CODSUBGRUPO")
                                : QStringLiteral("P.CODSUBGRUPO"));
            }
            order = QStringLiteral(" ORDER BY M.DATA, M.CODPRODUTO");
        }
        report::RowSet &rows = set(QStringLiteral("jv_venda_produto2"));
        rows = report::RowSet();
        eachShop([&] {
            appendRows(rows, c,
                       QStringLiteral("SELECT M.*, P.PRODUTO AS P_PRODUTO, P.UNIDADE AS UN")
                           + extra
                           + QStringLiteral(" FROM c000032 M "
                                            "JOIN c000048 V ON V.CODIGO = M.CODNOTA "
                                            "LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                                            "WHERE M.DATA >= ? AND M.DATA < ?")
                           + cond.andClause() + order,
                       period + cond.values());
        });
        // Runs once over the rows of all shops. The statement has already sorted each shop's rows,
        // and replacing the name does not change their order.
        overlayProductName(rows);
        hand(QStringLiteral("fsvenda_produto2"), QStringLiteral("jv_venda_produto2"));
        break;
    }
    case Estatistica:
    case EstatisticaHora: {
        ReportConditions cond;
        f.sale(cond, QStringLiteral("V"));
        ReadScope scope(c);
        // Computed from the single sale totals. The results go out as named values through
        // m_values, and neither of these two reports hands out a dataset here.
        const SaleStatistics s = saleStatistics(
            rowsOf(c,
                   QStringLiteral("SELECT V.TOTAL FROM c000048 V WHERE V.DATA >= ? AND V.DATA < ?")
                       + cond.andClause(),
                   period + cond.values()));
        m_values.insert(QStringLiteral("VALOR30"), s.total);
        m_values.insert(QStringLiteral("VALOR31"), s.count);
        m_values.insert(QStringLiteral("VALOR32"), s.average);
        m_values.insert(QStringLiteral("VALOR33"), s.largest);
        m_values.insert(QStringLiteral("VALOR34"), s.smallest);
        if (report == EstatisticaHora) {
            ReportConditions customer;
            f.code(customer, f.cliente, QStringLiteral("V.CODCLIENTE"));
            // Only the customer and the period limit these sales. When a situation, seller, cash
            // register or form is chosen, the hours can therefore add up to more than VALOR30.
            m_hourSales = rowsOf(c,
                                 QStringLiteral("SELECT V.HORA, V.TOTAL FROM c000048 V "
                                                "WHERE V.DATA >= ? AND V.DATA < ?")
                                     + customer.andClause(),
                                 period + customer.values());
        }
        break;
    }
    case Nfce: {
        // The test for null is needed because a comparison with null is not true in SQL: with the
        // inequality alone, rows without a situation would be left out.
        ReadScope scope(c);
        set(QStringLiteral("fsnfce")) = rowsOf(
            c,
            QStringLiteral("SELECT * FROM NFCE WHERE DATA >= ? AND DATA < ? AND "
                           "(SITUACAO IS NULL OR SITUACAO <> 2) ORDER BY DATA, NUMERO"),
            period);
        hand(QStringLiteral("fsnfce"));
        break;
    }
    case Cancelados: {
        ReadScope scope(c);
        report::RowSet &rows = set(QStringLiteral("fscancelados"));
        // NOME is the seller's name here, while in Condicional the same column holds the
        // customer's. The join to the seller is an inner one, so movements without a registered
        // seller do not appear.
        rows = rowsOf(c,
                      QStringLiteral("SELECT M.*, P.PRODUTO AS P_PRODUTO, F.NOME AS NOME "
                                     "FROM c000032 M "
                                     "LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                                     "JOIN c000008 F ON F.CODIGO = M.CODVENDEDOR "
                                     "WHERE M.DATA >= ? AND M.DATA < ? ORDER BY M.DATA, M.CODIGO"),
                      period);
        overlayProductName(rows);
        hand(QStringLiteral("fscancelados"));
        break;
    }
    case Grupos:
    case GruposDetalhado: {
        // Both forms deliver the same columns. The short one fills PRODUTO with a typed empty text
        // and has one row per group; the detailed one adds the product name to the grouping, so
        // two products of the same name in a group share a row.
        const bool detailed = report == GruposDetalhado;
        ReadScope scope(c);
        set(QStringLiteral("fsvenda_grupo")) = rowsOf(
            c,
            QStringLiteral("SELECT G.GRUPO, ")
                + (detailed ? QStringLiteral("P.PRODUTO")
                            : db::Dialect(c).cast("''", db::Dialect::Type::Text, 1))
                + QStringLiteral(" AS PRODUTO, SUM(M.QTDE) AS TOTAL_QTDE, "
                                 "SUM(M.DESCONTO) AS DESCONTOS, SUM(M.ACRESCIMO) AS ACRESCIMOS, "
                                 "SUM(M.TOTAL) AS TOTAL_GERAL FROM c000032 M "
                                 "JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                                 "JOIN c000017 G ON G.CODIGO = P.CODGRUPO "
                                 "WHERE M.MOVIMENTO IN (2, 9) AND M.MOVIMENTO_ESTOQUE < 0 "
                                 "AND M.DATA >= ? AND M.DATA < ? GROUP BY G.GRUPO")
                + (detailed ? QStringLiteral(", P.PRODUTO ORDER BY 1, 2")
                            : QStringLiteral(" ORDER BY 1")),
            period);
        hand(QStringLiteral("fsvenda_grupo"));
        break;
    }
    case FormasPagamento: {
        // EXISTS tests instead of joining, so several matching card rows do not multiply a
        // movement. A movement of 100 whose coupon has rows for two forms counts 100 under each,
        // so the forms can add up to more than the sales. A form without movements keeps its row,
        // with a null TOTAL.
        ReadScope scope(c);
        // A movement counts once for a form, however many card rows of it its coupon has.
        set(QStringLiteral("fsvendas_formas")) = rowsOf(
            c,
            QStringLiteral("SELECT F.CODIGO, F.FORMAPGTO, F.TIPO, "
                           "(SELECT SUM(M.TOTAL) FROM c000032 M WHERE M.DATA >= ? AND "
                           "M.DATA < ? AND EXISTS (SELECT 1 FROM c000133 K WHERE "
                           "K.CODFORMA = F.CODIGO AND K.CODNOTA = M.NUMERONOTA)) AS TOTAL "
                           "FROM c000014 F ORDER BY F.TIPO, F.CODIGO"),
            period);
        hand(QStringLiteral("fsvendas_formas"));
        break;
    }
    }
}

} // namespace kd::salesdocs::reports
