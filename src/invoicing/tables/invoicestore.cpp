/*
 * Reads and rewrites the database rows that belong to one invoice, all found through the invoice's
 * code. Child rows are replaced as a whole: the old ones are deleted and the given ones inserted
 * with fresh codes from the code source, so an empty list of items, references or instalments
 * leaves none. Rows travel as maps from column name to value, and these maps also supply the
 * column lists of the generated statements. A payment is written twice over, as one row summed by
 * payment form and as one receivable per line, and it is refused once a receivable has been
 * received.
 */
#include "invoicing/tables/invoicestore.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "receivables/instalments.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::invoicing {

const QString InvoiceStore::kPaymentCounter = QStringLiteral("061_1");
const QString InvoiceStore::kReferenceCounter = QStringLiteral("NFECOM");

namespace {

// A valid date on the line wins; otherwise an emission on 10 March with 30 days gives 9 April.
// replacePayment() and replaceInstalments() both ask here, so a receivable and its instalment fall
// due on the same day.
QDateTime dueDate(const PaymentLine &line, const InvoiceReceivables &receivables)
{
    return (line.vencimento.isValid() ? line.vencimento
                                      : receivables.emission.addDays(receivables.days))
        .startOfDay();
}

// The query's column names, upper case: read once per query, since the driver describes the
// statement again at each record().
QStringList columnNamesOf(const QSqlQuery &q)
{
    QStringList names;
    const QSqlRecord r = q.record();
    // Map lookups are case-sensitive, so upper case lets readers use one spelling whatever case
    // the driver reports.
    for (int i = 0; i < r.count(); ++i)
        names.append(r.fieldName(i).toUpper());
    return names;
}

// The query must stand on a row, and names must be in its column order, since values are fetched
// by position. Of two columns with the same name, the later one stays in the map.
QVariantMap rowOf(const QSqlQuery &q, const QStringList &names)
{
    QVariantMap row;
    for (int i = 0; i < names.size(); ++i)
        row.insert(names.at(i), q.value(i));
    return row;
}

QVariantMap rowOf(const QSqlQuery &q)
{
    return rowOf(q, columnNamesOf(q));
}

// A column name can't be a bound parameter and goes into the statement's text, so whatever is not
// a plain name is stopped here: "VALOR_PAGO" passes, "A B" and "1A" throw.
void checkColumnName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw db::Error(QStringLiteral("Coluna inválida: %1").arg(name));
}

} // namespace

PaymentReceived::PaymentReceived()
    : kd::Error(
        QStringLiteral("Esta nota já tem parcelas recebidas! O pagamento não pode ser refeito."))
{
}

// The connection is kept by reference and must outlive the store. Without setCodeBlocks() the
// items' codes are drawn one at a time from codes.
InvoiceStore::InvoiceStore(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

void InvoiceStore::insert(const QString &table, const QVariantMap &columns)
{
    db::insertRow(m_connection, table, columns);
}

QVariantMap InvoiceStore::header(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection, QStringLiteral("select * from c000061 where CODIGO = ?"),
                           {codigo});
    return q.next() ? rowOf(q) : QVariantMap{};
}

void InvoiceStore::insertHeader(const QVariantMap &columns)
{
    insert(QStringLiteral("c000061"), columns);
}

void InvoiceStore::updateHeader(const QString &codigo, const QVariantMap &columns)
{
    // Both lists grow in the same loop, so the nth mark meets the nth value, and codigo comes last
    // for the where clause. The map must hold at least one column, or the set list is empty.
    QStringList sets;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        checkColumnName(it.key());
        sets << it.key() + QStringLiteral(" = ?");
        values << it.value();
    }
    values << codigo;
    const QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("update c000061 set %1 where CODIGO = ?").arg(sets.join(QLatin1Char(','))),
        values);
    // An update that matches no row is not a database error, so a missing invoice has to be
    // detected by the count.
    if (q.numRowsAffected() < 1)
        throw db::Error(QStringLiteral("Nota %1 não encontrada!").arg(codigo));
}

QList<InvoiceItem> InvoiceStore::items(const QString &codigo) const
{
    // The left join keeps an item whose product has no row in c000025; its name and unit then come
    // back empty. The aliases give the product's columns keys of their own beside those of i.*.
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select i.*, p.PRODUTO as NOME_PRODUTO, p.UNIDADE as "
                                          "UNIDADE_PRODUTO from c000062 i left join c000025 p "
                                          "on p.CODIGO = i.CODPRODUTO where i.CODNOTA = ?"),
                           {codigo});
    QList<InvoiceItem> list;
    const QStringList names = columnNamesOf(q);
    while (q.next()) {
        const QVariantMap row = rowOf(q, names);
        InvoiceItem item = itemFromColumns(row);
        item.produto = row.value(QStringLiteral("NOME_PRODUTO")).toString().trimmed();
        item.unidade = row.value(QStringLiteral("UNIDADE_PRODUTO")).toString().trimmed();
        list << item;
    }
    return list;
}

void InvoiceStore::replaceItems(const QString &codigo, const QList<InvoiceItem> &items)
{
    db::exec(m_connection, QStringLiteral("delete from c000062 where CODNOTA = ?"), {codigo});
    // Every item names the same columns: the statement is prepared once for all of them
    // (on a server, preparing is a round trip and a parse of its own).
    QStringList names;
    QSqlQuery statement;
    // The block is asked for only when there are items, so an empty invoice draws no codes.
    const QStringList codes = m_blocks && !items.isEmpty()
                                  ? m_blocks(QStringLiteral("000062"), int(items.size()))
                                  : QStringList();
    qsizetype next = 0;
    for (const InvoiceItem &item : items) {
        QVariantMap columns = itemColumns(item);
        // Codes of the block are used in order. If there is no block, or it is shorter than the
        // list, the rest are drawn singly: with 2 codes for 3 items, the third comes from m_codes.
        columns.insert(QStringLiteral("CODIGO"),
                       next < codes.size() ? codes.at(next++) : m_codes(QStringLiteral("000062")));
        columns.insert(QStringLiteral("CODNOTA"), codigo);
        // True for the first item, and again if an item's columns ever differ from those prepared.
        // Comparing whole key lists works because the map keeps its keys sorted.
        if (names.isEmpty() || names != columns.keys()) {
            names = columns.keys();
            QStringList marks;
            for (const QString &name : std::as_const(names)) {
                checkColumnName(name);
                marks << QStringLiteral("?");
            }
            statement = db::prepare(
                m_connection,
                QStringLiteral("insert into c000062 (%1) values (%2)")
                    .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        }
        // values() comes in the same key order as keys(), which named the columns, so each value
        // meets its own mark.
        db::bindAndExec(statement, columns.values());
    }
}

QList<ReferencedNote> InvoiceStore::references(const QString &codigo) const
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select NUMNOTAREF, CHAVE from NFE_COMPLEMENTAR where CODNOTA = ?"),
        {codigo});
    QList<ReferencedNote> list;
    while (q.next())
        list << ReferencedNote{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
    return list;
}

void InvoiceStore::replaceReferences(const QString &codigo, const QString &numero,
                                     const QDate &data, const QList<ReferencedNote> &notes)
{
    db::exec(m_connection, QStringLiteral("delete from NFE_COMPLEMENTAR where CODNOTA = ?"),
             {codigo});
    // Each reference repeats the invoice's own number and date; the referenced number is cut to 6
    // characters and the key to 50.
    for (const ReferencedNote &note : notes) {
        insert(QStringLiteral("NFE_COMPLEMENTAR"),
               {{QStringLiteral("CODIGO"), m_codes(kReferenceCounter)},
                {QStringLiteral("CODNOTA"), codigo},
                {QStringLiteral("NUMNOTA"), numero},
                {QStringLiteral("NUMNOTAREF"), note.numero.left(6)},
                {QStringLiteral("DATA"), data.startOfDay()},
                {QStringLiteral("CHAVE"), note.chave.left(50)}});
    }
}

QVariantMap InvoiceStore::payment(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select * from c000061_1 where CODNOTA = ?"), {codigo});
    return q.next() ? rowOf(q) : QVariantMap{};
}

void InvoiceStore::replacePayment(const QString &codigo, const PaymentSplit &split,
                                  const InvoiceReceivables &receivables)
{
    const QString saleCode = receivableSaleCode(codigo);
    // Any amount paid blocks the change, even with SITUACAO still 1, and so does any other
    // SITUACAO. NULL counts as nothing paid and as status 1, so a row with both columns NULL is
    // still open.
    const QVariant received = db::scalar(
        m_connection,
        QStringLiteral("select count(*) from c000049 where CODVENDA = ? and "
                       "(coalesce(VALOR_PAGO, 0) > 0 or coalesce(SITUACAO, 1) <> 1)"),
        {saleCode});
    if (received.toInt() > 0)
        throw PaymentReceived();
    // Joins the caller's unit of work, which commits.
    db::Transaction unitOfWork(m_connection);
    // This has to come before the inserts below: it deletes by the sale code that the new
    // receivables carry too, and would take them along.
    removePayment(codigo);

    QVariantMap row{
        {QStringLiteral("CODIGO"), m_codes(kPaymentCounter)},
        {QStringLiteral("CODNOTA"), codigo},
        {QStringLiteral("TOTAL"), split.total.toDouble()},
        {QStringLiteral("DESCONTO"), split.desconto.toDouble()},
        {QStringLiteral("ACRESCIMO"), split.acrescimo.toDouble()},
    };
    // Several lines may go to the same column, so their amounts are added first: two lines of
    // 50.00 in one form store 100.00. Inserting each line straight into the row would keep only
    // the last. Columns of forms not used are left out of the insert.
    QMap<QString, text::Money> byColumn;
    for (const PaymentLine &line : split.lines)
        byColumn[paymentColumn(line.forma)] += line.valor;
    for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it)
        row.insert(it.key(), it.value().toDouble());
    insert(QStringLiteral("c000061_1"), row);

    const QDateTime emission = receivables.emission.startOfDay();
    kd::receivables::InstalmentRepository instalments(m_connection);
    // Here the lines are not merged: two lines of the same form give two receivables, each with
    // its own due date. They start with nothing paid and SITUACAO 1, so they pass the check above
    // if the payment is made again.
    for (const PaymentLine &line : split.lines) {
        const double valor = line.valor.toDouble();
        const QDateTime due = dueDate(line, receivables);
        instalments.insertInvoiceRow(
            unitOfWork,
            {{QStringLiteral("CODIGO"),
              m_codes(QStringLiteral("000049")) + QStringLiteral("/INC")},
             {QStringLiteral("SITUACAO"), 1},
             {QStringLiteral("FILTRO"), 0},
             {QStringLiteral("CODVENDA"), saleCode},
             {QStringLiteral("CODVENDEDOR"), QStringLiteral("000001")},
             {QStringLiteral("CODCLIENTE"), receivables.customer},
             {QStringLiteral("DATA_EMISSAO"), emission},
             {QStringLiteral("DATA_VENCIMENTO"), due},
             {QStringLiteral("CODCAIXA"), QStringLiteral("000099")},
             {QStringLiteral("VALOR_ORIGINAL"), valor},
             {QStringLiteral("VALOR_ATUAL"), valor},
             {QStringLiteral("VALOR_PAGO"), 0.0},
             // The column holds 20 characters; "Venda CARTÃO DE DÉBITO" has 22.
             {QStringLiteral("DOCUMENTO"), (QStringLiteral("Venda ") + line.forma).left(20)},
             {QStringLiteral("TIPO"), QStringLiteral("A VISTA")}});
    }
    unitOfWork.commit();
}

void InvoiceStore::replaceInstalments(const QString &codigo, const QString &numero,
                                      const QList<PaymentLine> &lines,
                                      const InvoiceReceivables &receivables)
{
    db::exec(m_connection, QStringLiteral("delete from c000117 where COD_NOTA = ?"), {codigo});
    int number = 0;
    for (const PaymentLine &line : lines) {
        // Numbering starts at 1 in list order: on invoice 1234 the third line gets NUMERO "03" and
        // DOCUMENTO "1234/3".
        ++number;
        insert(QStringLiteral("c000117"),
               {{QStringLiteral("CODIGO"), m_codes(QStringLiteral("000062"))},
                {QStringLiteral("COD_NOTA"), codigo},
                {QStringLiteral("NUMERO"), QString::number(number).rightJustified(2, u'0')},
                {QStringLiteral("VENCIMENTO"), dueDate(line, receivables)},
                {QStringLiteral("VALOR"), line.valor.toDouble()},
                {QStringLiteral("DOCUMENTO"), numero + u'/' + QString::number(number)},
                {QStringLiteral("TIPO"), QStringLiteral("DUPLICATA")}});
    }
}

// It makes no check for received amounts; replacePayment() does that before calling it, and a
// direct caller has to decide for itself.
void InvoiceStore::removePayment(const QString &codigo)
{
    db::exec(m_connection, QStringLiteral("delete from c000061_1 where CODNOTA = ?"), {codigo});
    db::Transaction unitOfWork(m_connection);
    receivables::InstalmentRepository(m_connection)
        .removeOrigin(unitOfWork, receivableSaleCode(codigo));
    unitOfWork.commit();
}

} // namespace kd::invoicing
