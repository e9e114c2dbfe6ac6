/*
 * Supplies the fiscal-book grids with their columns, statements, totals and row marking. A grid's
 * column list also serves as the list of fields it may be sorted by: sortField picks one by
 * position, and selection() checks it again before building the SQL. The resulting BookSelection
 * goes to open(), which loads a dataset that total() and flipTurbo() then work on. The terminal
 * and period kept in the object enter only through selection(), so a changed period needs a new
 * selection and another open().
 */
#include "fiscalfiles/sintegra/screens/sintegrabook.h"

#include "frame/codehelpers.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/text/numberformat.h"

namespace kd::fiscalfiles::sintegra::screens {

using text::Decimal4;

namespace {

// Shared by the three grids of fiscal notes. `recebidas` changes just one heading, "ISENTO" or
// "ISENTAS"; the fields and their order are the same, so a column index means the same field in
// all three.
QList<BookColumn> bookDocumentColumns(bool recebidas)
{
    return {
        {QStringLiteral("NOTAFISCAL"), QStringLiteral("NF"), 8},
        {QStringLiteral("CFOP"), QStringLiteral("CFOP"), 6},
        {QStringLiteral("SERIE"), QStringLiteral("SE"), 3},
        {QStringLiteral("ESPECIE"), QStringLiteral("ESP"), 4},
        {QStringLiteral("MODELO_NF"), QStringLiteral("MOD."), 4},
        {QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("CÓD."), 6},
        {QStringLiteral("CNPJ_CLIENTE"), QStringLiteral("CNPJ/CPF"), 15},
        {QStringLiteral("IE_CLIENTE"), QStringLiteral("IE/RG"), 13},
        {QStringLiteral("UF_IE_CLIENTE"), QStringLiteral("UF"), 3},
        {QStringLiteral("DATA_ESCRITURACAO"), QStringLiteral("DATA"), 10},
        {QStringLiteral("VALOR_CONTABIL"), QStringLiteral("VALOR"), 10},
        {QStringLiteral("DESCONTO"), QStringLiteral("DESC."), 8},
        {QStringLiteral("TURBO"), QStringLiteral("OK"), 3},
        {QStringLiteral("ALIQUOTA_ICMS"), QStringLiteral("ICMS"), 5},
        {QStringLiteral("BASE_ICMS"), QStringLiteral("BASE"), 10},
        {QStringLiteral("VALOR_ICMS_ISENTAS"),
         recebidas ? QStringLiteral("ISENTO") : QStringLiteral("ISENTAS"), 9},
        {QStringLiteral("VALOR_ICMS_OUTRAS"), QStringLiteral("OUTRAS"), 9},
        {QStringLiteral("NOTA_CANCELADA"), QStringLiteral("C"), 2},
    };
}

// These grids read the SINTEGRA_ENTRADA or SINTEGRA_SAIDA rows of one terminal. The answer decides
// both whether selection() binds the terminal and whether open() sets a table and key for writing.
bool isWorkTable(BookGrid grid)
{
    return grid == BookGrid::Recebidas || grid == BookGrid::Emitidas || grid == BookGrid::Saida
           || grid == BookGrid::Cfop;
}

// How a column is named in the grid's statement when it is the order.
QString bookOrderExpression(BookGrid grid, const QString &field)
{
    // Both tables of the join can have a column of the same name, CODIGO for one, so the field
    // needs its table prefix. NUMERO becomes "c.NUMERO", while EMITENTE, which is only an alias in
    // the statement, becomes "f.NOME".
    if (grid == BookGrid::TransporteEntrada)
        return field == QLatin1String("EMITENTE") ? QStringLiteral("f.NOME")
                                                  : QStringLiteral("c.") + field;
    if (grid == BookGrid::TransporteSaida)
        return field == QLatin1String("DESTINATARIO") ? QStringLiteral("f.NOME")
                                                      : QStringLiteral("c.") + field;
    return field;
}

} // namespace

SintegraBook::SintegraBook(QString terminal, QDate first, QDate last)
    : m_terminal(std::move(terminal))
    , m_first(first)
    , m_last(last)
{
}

// A BookSelection built earlier keeps the dates it was given; the new period shows only in
// selections made after this call.
void SintegraBook::setPeriod(QDate first, QDate last)
{
    m_first = first;
    m_last = last;
}

// A field listed here becomes sortable, so it must be a name that the grid's statement in
// selection() can order by, directly or through bookOrderExpression.
QList<BookColumn> SintegraBook::columns(BookGrid grid)
{
    switch (grid) {
    case BookGrid::Recebidas:
        return bookDocumentColumns(true);
    case BookGrid::Emitidas:
    case BookGrid::Saida:
        return bookDocumentColumns(false);
    case BookGrid::TransporteEntrada:
        return {
            {QStringLiteral("NUMERO"), QStringLiteral("NÚMERO"), 8},
            {QStringLiteral("NOTA_FISCAL"), QStringLiteral("N.FISCAL"), 8},
            {QStringLiteral("CODFORNECEDOR"), QStringLiteral("CÓDIGO"), 7},
            {QStringLiteral("EMITENTE"), QStringLiteral("EMITENTE"), 30},
            {QStringLiteral("MODELO"), QStringLiteral("MODELO"), 6},
            {QStringLiteral("ESPECIE"), QStringLiteral("ESPECIE"), 6},
            {QStringLiteral("SERIE"), QStringLiteral("SÉRIE"), 5},
            {QStringLiteral("CFOP"), QStringLiteral("CFOP"), 6},
            {QStringLiteral("DATA_LANCAMENTO"), QStringLiteral("DATA"), 10},
            {QStringLiteral("TOTAL_NOTA"), QStringLiteral("TOTAL"), 10},
        };
    case BookGrid::TransporteSaida:
        return {
            {QStringLiteral("NUMERO"), QStringLiteral("Número"), 8},
            {QStringLiteral("DATA"), QStringLiteral("Data"), 10},
            {QStringLiteral("DESTINATARIO"), QStringLiteral("Destinatário"), 30},
            {QStringLiteral("FRETE_BASE"), QStringLiteral("Base ICMS"), 10},
            {QStringLiteral("FRETE_ICMS"), QStringLiteral("ICMS"), 10},
            {QStringLiteral("FRETE_TOTAL"), QStringLiteral("Total"), 10},
        };
    case BookGrid::Inventario:
        return {
            {QStringLiteral("CODPRODUTO"), QStringLiteral("CÓDIGO"), 7},
            {QStringLiteral("PRODUTO"), QStringLiteral("PRODUTO"), 30},
            {QStringLiteral("UNIDADE"), QStringLiteral("UN"), 4},
            {QStringLiteral("DATA"), QStringLiteral("DATA"), 10},
            {QStringLiteral("ESTOQUE"), QStringLiteral("ESTOQUE"), 9},
            {QStringLiteral("CUSTO"), QStringLiteral("CUSTO"), 9},
            {QStringLiteral("TOTAL"), QStringLiteral("TOTAL"), 10},
        };
    case BookGrid::Cfop:
        return {
            {QStringLiteral("TIPO"), QStringLiteral("TIPO"), 4},
            {QStringLiteral("CFOP"), QStringLiteral("CFOP"), 6},
            {QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("CODIGO_CLIENTE"), 8},
            {QStringLiteral("NOTAFISCAL"), QStringLiteral("NOTAFISCAL"), 8},
            {QStringLiteral("DATA"), QStringLiteral("DATA"), 10},
            {QStringLiteral("VALOR_CONTABIL"), QStringLiteral("VALOR_CONTABIL"), 10},
            {QStringLiteral("CODIGO_CONTABIL"), QStringLiteral("CODIGO_CONTABIL"), 8},
            {QStringLiteral("ALIQUOTA_ICMS"), QStringLiteral("ALIQUOTA_ICMS"), 6},
            {QStringLiteral("BASE_ICMS"), QStringLiteral("BASE_ICMS"), 10},
            {QStringLiteral("VALOR_ICMS_CREDITADO"), QStringLiteral("VALOR_ICMS_CREDITADO"), 10},
        };
    }
    return {};
}

// A position outside the list, such as -1, gives an empty name, which selection() answers with the
// grid's default order. For Inventario, index 1 gives "PRODUTO".
QString SintegraBook::sortField(BookGrid grid, int index)
{
    const QList<BookColumn> list = columns(grid);
    return index >= 0 && index < list.size() ? list.at(index).field : QString();
}

// Blanks around the text are dropped before the padding, so they do not take up any of the six
// places: " 12 " becomes "000012" as a note number. A CFOP is only trimmed.
QString SintegraBook::filterValue(const QString &text, BookFilter filter)
{
    const QString value = text.trimmed();
    return filter == BookFilter::NotaFiscal ? frame::zerarcodigo(value, 6) : value;
}

// Builds the statement in a fixed sequence: the base SELECT with its WHERE, then the filter, then
// ORDER BY. The values travel as named parameters, and the only caller text that reaches the SQL
// itself is an order field found in the grid's own columns.
BookSelection SintegraBook::selection(BookGrid grid, const QString &filterText, BookFilter filter,
                                      const QString &order) const
{
    // Only a column of the grid's own list may order it.
    QString orderField;
    // The comparison is exact, and an unknown or empty name leaves orderField empty, which selects
    // the default order further down.
    for (const BookColumn &c : columns(grid)) {
        if (c.field == order)
            orderField = c.field;
    }
    BookSelection s;
    const QString value = filterValue(filterText, filter);
    // The filter applies only to the three grids of fiscal notes. On the CFOP, transport and
    // inventory grids a typed text is ignored without an error.
    const bool filtered = !value.isEmpty() && isWorkTable(grid) && grid != BookGrid::Cfop;
    QString sql;
    QString defaultOrder = QStringLiteral("NOTAFISCAL");
    switch (grid) {
    case BookGrid::Recebidas:
        sql = QStringLiteral("SELECT * FROM SINTEGRA_ENTRADA WHERE TERMINAL = :terminal");
        break;
    case BookGrid::Emitidas:
        sql = QStringLiteral("SELECT * FROM SINTEGRA_SAIDA WHERE TERMINAL = :terminal");
        sql += QStringLiteral(" AND TIPO = 'E'");
        break;
    case BookGrid::Saida:
        sql = QStringLiteral("SELECT * FROM SINTEGRA_SAIDA WHERE TERMINAL = :terminal");
        // A filter on "50 - Saída" looks at both kinds of the company's notes.
        if (!filtered)
            sql += QStringLiteral(" AND TIPO = 'S'");
        break;
    case BookGrid::Cfop:
        sql = QStringLiteral("SELECT * FROM SINTEGRA_SAIDA WHERE TERMINAL = :terminal");
        // Rows of the same CFOP stay together, in note order within each group.
        defaultOrder = QStringLiteral("CFOP, NOTAFISCAL");
        break;
    case BookGrid::TransporteEntrada:
        // The LEFT JOIN keeps a document whose supplier code has no row in C000009; its EMITENTE
        // is then null. An inner join would drop the document from the list and from its total.
        sql = QStringLiteral("SELECT c.*, f.NOME AS EMITENTE FROM C000087 c "
                             "LEFT JOIN C000009 f ON f.CODIGO = c.CODFORNECEDOR "
                             "WHERE c.MODELO IN ('07', '08', '09', '10', '11') "
                             "AND c.DATA_LANCAMENTO >= :first AND c.DATA_LANCAMENTO < :after");
        defaultOrder = QStringLiteral("c.NUMERO");
        break;
    case BookGrid::TransporteSaida:
        sql = QStringLiteral("SELECT c.*, f.NOME AS DESTINATARIO FROM C000068 c "
                             "LEFT JOIN C000009 f ON f.CODIGO = c.CODDESTINATARIO "
                             "WHERE c.MODELO IN ('07', '08', '09', '10', '11', '26', '27') "
                             "AND c.DATA >= :first AND c.DATA < :after");
        defaultOrder = QStringLiteral("c.DATA");
        break;
    case BookGrid::Inventario:
        // This statement has neither WHERE nor parameters, so the grid shows the whole table
        // whatever the period or terminal.
        sql = QStringLiteral("SELECT * FROM INVENTARIO");
        defaultOrder = QStringLiteral("CODPRODUTO");
        break;
    }
    // Parameters are added only for the grids whose statement names them, so a change to a
    // placeholder above has to be matched here.
    if (isWorkTable(grid))
        s.params.insert(QStringLiteral("terminal"), m_terminal);
    if (grid == BookGrid::TransporteEntrada || grid == BookGrid::TransporteSaida) {
        // The upper bound is midnight after the last day and is compared with `<`. For a period
        // ending on the 31st, a document stored at 23:59 that day is included and one at 00:00 the
        // next day is not.
        s.params.insert(QStringLiteral("first"), m_first.startOfDay());
        s.params.insert(QStringLiteral("after"), m_last.addDays(1).startOfDay());
    }
    // Appending " AND" is valid because `filtered` holds only for grids whose statement already
    // has a WHERE on the terminal.
    if (filtered) {
        sql += filter == BookFilter::NotaFiscal ? QStringLiteral(" AND NOTAFISCAL = :filtro")
                                                : QStringLiteral(" AND CFOP = :filtro");
        s.params.insert(QStringLiteral("filtro"), value);
    }
    // A chosen column replaces the whole default order. Choosing CFOP on the CFOP grid therefore
    // orders by CFOP alone, without NOTAFISCAL as the second key.
    sql += QStringLiteral(" ORDER BY ")
           + (orderField.isEmpty() ? defaultOrder : bookOrderExpression(grid, orderField));
    s.sql = sql;
    return s;
}

// Sums the rows loaded in the dataset, so the total follows the selection it was opened with. A
// failure gives no value instead of a partial sum, and `error` may be null when the caller does
// not want the message.
std::optional<Decimal4> SintegraBook::total(const db::Dataset &dataset, BookGrid grid,
                                            QString *error)
{
    const QString field = grid == BookGrid::TransporteEntrada ? QStringLiteral("TOTAL_NOTA")
                                                              : QStringLiteral("VALOR_CONTABIL");
    const int column = dataset.fieldIndex(field);
    // The column is looked up once before the loop. Its absence is an error, which keeps it
    // distinct from a list whose total is zero.
    if (column < 0) {
        if (error)
            *error = QStringLiteral("O campo %1 não está na lista.").arg(field);
        return std::nullopt;
    }
    Decimal4 sum;
    for (int row = 0; row < dataset.recordCount(); ++row) {
        const QVariant value = dataset.rowValue(row, column);
        // A null amount adds nothing and is not a failure, unlike the unreadable value handled
        // below.
        if (value.isNull())
            continue;
        bool ok = false;
        const double amount = value.toDouble(&ok);
        // One value that does not convert stops the whole sum, and the message quotes it so the
        // user can find the row.
        if (!ok) {
            if (error)
                *error = QStringLiteral("O valor \"%1\" do campo %2 não é um número.")
                             .arg(value.toString(), field);
            return std::nullopt;
        }
        // Each amount is converted before it is added, so the sum accumulates in Decimal4 and not
        // in double.
        sum += Decimal4(amount);
    }
    return sum;
}

// The total is rounded to two decimals before it is formatted. The second section of the format
// puts negative totals in parentheses in place of a minus sign.
QString SintegraBook::formatTotal(Decimal4 total)
{
    return text::formatFloat(QStringLiteral(",0.00;(,0.00)"), total.rounded(2).toDouble());
}

// `grid` must be the one the selection was built for: the SQL comes from the selection, but the
// table and key used for writing come from the grid.
void SintegraBook::open(db::Dataset &dataset, BookGrid grid, const BookSelection &selection)
{
    dataset.close();
    dataset.setSql(selection.sql);
    // The same dataset can serve one grid after another, so parameters of the earlier statement,
    // such as `filtro`, are removed before the new ones are set.
    dataset.clearParams();
    for (auto it = selection.params.cbegin(); it != selection.params.cend(); ++it)
        dataset.setParam(it.key(), it.value());
    if (isWorkTable(grid)) {
        const bool entrada = grid == BookGrid::Recebidas;
        dataset.setTable(entrada ? QStringLiteral("SINTEGRA_ENTRADA")
                                 : QStringLiteral("SINTEGRA_SAIDA"));
        // These five columns identify the row to write. The note's code alone is not enough in
        // this key, because CFOP and ALIQUOTA_ICMS also tell rows apart.
        dataset.setKeyFields({QStringLiteral("TERMINAL"), QStringLiteral("CODIGO"),
                              QStringLiteral("TIPO"), QStringLiteral("CFOP"),
                              QStringLiteral("ALIQUOTA_ICMS")});
        dataset.setWritesInTransaction(true);
    } else {
        // The empty table and key replace those a work-table grid may have left in the dataset, so
        // the joined and inventory lists do not keep them as a write target.
        dataset.setTable({});
        dataset.setKeyFields({});
    }
    dataset.open();
}

// Toggles the mark of the current row, shown in the "OK" column. Only 1 turns into 0; null, 0 and
// any other number turn into 1.
void SintegraBook::flipTurbo(db::Dataset &dataset)
{
    if (!dataset.isOpen() || dataset.isEmpty())
        return;
    const QVariant current = dataset.field(QStringLiteral("TURBO")).value();
    const bool one = !current.isNull() && current.toInt() == 1;
    dataset.edit();
    dataset.field(QStringLiteral("TURBO")).setValue(one ? 0 : 1);
    // When the write fails, the pending edit is cancelled so that the dataset is not left in edit
    // mode with a mark that was never stored.
    if (!dataset.post())
        dataset.cancel();
}

} // namespace kd::fiscalfiles::sintegra::screens
