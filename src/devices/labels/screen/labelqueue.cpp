/*
 * Keeps one workstation's label queue in CL00005 and its per-label rows in CL00007, through SQL
 * filtered by the terminal held in m_terminal. Rows come in through append or importPeriod and go
 * out through rows, which joins the product's look-up fields on the way; lookups and lookup fetch
 * the same fields alone, for a grid that already has the queue's columns. A print run expands the
 * result of rows into labels and hands them to rebuildWorkTable. Each write runs in a transaction
 * whose commit is its last database step.
 */
#include "devices/labels/screen/labelqueue.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::devices {

namespace {

// Columns 1 to 7 must stay in the order lookupFrom reads them, and rows() repeats that order in
// its own SELECT. The left joins keep a product whose supplier or brand code matches nothing.
const char *const kLookupSelect
    = "SELECT P.CODIGO, P.UNIDADE, P.LOCALICAZAO, F.NOME, M.NOME, P.AUTO_COMPLEMENTO,"
      " P.AUTO_APLICACAO, P.DATA_ULTIMACOMPRA FROM C000025 P"
      " LEFT JOIN C000009 F ON F.CODIGO = P.CODFORNECEDOR"
      " LEFT JOIN C000019 M ON M.CODIGO = P.CODMARCA";

// Reads seven neighbouring columns starting at `first`: lookups and lookup pass 1, behind the
// code, and rows passes 14, so the last purchase date comes from column 7 or column 20.
LabelProductLookup lookupFrom(const QSqlQuery &q, int first)
{
    LabelProductLookup l;
    l.unidade = q.value(first).toString();
    l.localizacao = q.value(first + 1).toString();
    l.fornecedor = q.value(first + 2).toString();
    l.marca = q.value(first + 3).toString();
    l.complemento = q.value(first + 4).toString();
    l.autoAplicacao = q.value(first + 5).toString();
    l.ultimaCompra = q.value(first + 6).toDate();
    return l;
}

// Tells a null QString from an empty one: the first is bound as a typed SQL NULL, the second as
// empty text.
QVariant textOrNull(const QString &text)
{
    return text.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QVariant dateOrNull(const QDateTime &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime));
}

} // namespace

// The terminal is cut to ten characters once, here, so the value inserted and the value filtered
// on are the same. SQL built elsewhere for these tables should take it from terminal().
LabelQueue::LabelQueue(db::Connection &connection, const QString &terminal)
    : m_connection(connection)
    , m_terminal(terminal.left(10))
{
}

void LabelQueue::clear()
{
    db::Transaction t(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM CL00005 WHERE TERMINAL = ?"), {m_terminal});
    t.commit();
}

// One more than the highest ITEM of the terminal, or 1 for an empty queue, where MAX gives NULL.
// Gaps are not filled: items 1, 2 and 5 give 6.
int LabelQueue::nextItem() const
{
    return db::scalar(m_connection,
                      QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) + 1 FROM CL00005 "
                                     "WHERE TERMINAL = ?"),
                      {m_terminal})
        .toInt();
}

void LabelQueue::append(const QList<LabelQueueRow> &rows)
{
    db::Transaction t(m_connection);
    // Read once and then counted on in memory, in the same transaction as the inserts. If the next
    // item is 7, three rows become 7, 8 and 9.
    int item = nextItem();
    QSqlQuery q = db::prepare(
        m_connection,
        QStringLiteral("INSERT INTO CL00005 (CODPRODUTO, QTDE, PRODUTO, VALOR, TAMANHO, TEXTO, "
                       "GRADE, CODBARRA, PRECOVENDA1, PRECOVENDA2, PRECOVENDA3, PRECOVENDA4, "
                       "PRECOVENDA5, VALIDADE, TERMINAL, ITEM) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const LabelQueueRow &r : rows) {
        // The values follow the column list by position. Texts are cut to fixed lengths, 150
        // characters for the name and 13 for the barcode for instance, before they are bound.
        db::bindAndExec(q, {r.codproduto, r.qtde, r.produto.left(150), r.valor, r.tamanho.left(10),
                            r.texto.left(25), r.grade.left(25), r.codbarra.left(13),
                            r.precovenda[0], r.precovenda[1], r.precovenda[2], r.precovenda[3],
                            r.precovenda[4], r.validade.left(20), m_terminal, item++});
    }
    t.commit();
}

QList<LabelQueueRow> LabelQueue::rows() const
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT Q.CODPRODUTO, Q.QTDE, Q.PRODUTO, Q.VALOR, Q.CODBARRA, Q.TAMANHO,"
                       " Q.TEXTO, Q.GRADE, Q.VALIDADE, Q.PRECOVENDA1, Q.PRECOVENDA2,"
                       " Q.PRECOVENDA3, Q.PRECOVENDA4, Q.PRECOVENDA5, P.UNIDADE, P.LOCALICAZAO,"
                       " F.NOME, M.NOME, P.AUTO_COMPLEMENTO, P.AUTO_APLICACAO,"
                       " P.DATA_ULTIMACOMPRA FROM CL00005 Q"
                       " LEFT JOIN C000025 P ON P.CODIGO = Q.CODPRODUTO"
                       " LEFT JOIN C000009 F ON F.CODIGO = P.CODFORNECEDOR"
                       " LEFT JOIN C000019 M ON M.CODIGO = P.CODMARCA"
                       " WHERE Q.TERMINAL = ? ORDER BY Q.ITEM"),
        {m_terminal});
    QList<LabelQueueRow> rows;
    while (q.next()) {
        LabelQueueRow r;
        r.codproduto = q.value(0).toString();
        r.qtde = q.value(1).toInt();
        r.produto = q.value(2).toString();
        r.valor = q.value(3).toDouble();
        r.codbarra = q.value(4).toString();
        r.tamanho = q.value(5).toString();
        r.texto = q.value(6).toString();
        r.grade = q.value(7).toString();
        r.validade = q.value(8).toString();
        for (int i = 0; i < 5; ++i)
            r.precovenda[i] = q.value(9 + i).toDouble();
        // Column 14 is P.UNIDADE, after nine queue columns and five prices. A queue row whose code
        // matches no product still comes out, with these fields empty.
        const LabelProductLookup l = lookupFrom(q, 14);
        r.unidade = l.unidade;
        r.localizacao = l.localizacao;
        r.fornecedor = l.fornecedor;
        r.marca = l.marca;
        r.complemento = l.complemento;
        r.autoAplicacao = l.autoAplicacao;
        r.ultimaCompra = l.ultimaCompra;
        rows.append(r);
    }
    return rows;
}

int LabelQueue::count() const
{
    return db::scalar(m_connection,
                      QStringLiteral("SELECT COUNT(*) FROM CL00005 WHERE TERMINAL = ?"),
                      {m_terminal})
        .toInt();
}

QHash<QString, LabelProductLookup> LabelQueue::lookups() const
{
    QSqlQuery q = db::exec(m_connection,
                           QString::fromLatin1(kLookupSelect)
                               + QStringLiteral(" WHERE P.CODIGO IN (SELECT CODPRODUTO FROM "
                                                "CL00005 WHERE TERMINAL = ?)"),
                           {m_terminal});
    // A code that matches no product is absent from the hash, so the caller must handle a miss.
    QHash<QString, LabelProductLookup> found;
    while (q.next())
        found.insert(q.value(0).toString(), lookupFrom(q, 1));
    return found;
}

LabelProductLookup LabelQueue::lookup(const QString &codproduto) const
{
    QSqlQuery q = db::exec(
        m_connection, QString::fromLatin1(kLookupSelect) + QStringLiteral(" WHERE P.CODIGO = ?"),
        {codproduto});
    return q.next() ? lookupFrom(q, 1) : LabelProductLookup{};
}

int LabelQueue::importPeriod(bool promocao, const QDate &inicial, const QDate &final)
{
    // Dates are days: the period runs from the first day's start to the last day's end.
    const QDateTime from = inicial.startOfDay();
    // The end is exclusive: a period from the 5th to the 5th runs from the 5th at 00:00 up to, but
    // not including, the 6th at 00:00.
    const QDateTime to = final.addDays(1).startOfDay();
    // A promotion has to start and end inside the period to be picked; one that merely overlaps it
    // is left out.
    const QString where = promocao ? QStringLiteral("DATA_PROMOCAO >= ? AND FIM_PROMOCAO < ?")
                                   : QStringLiteral(
                                       "PRECOVENDA_NOVO > 0 AND DATA_REMARCACAO_VENDA >= ? "
                                       "AND DATA_REMARCACAO_VENDA < ?");
    db::Transaction t(m_connection);
    // Emptying the terminal's rows first leaves the numbering below free to start at 1 without
    // meeting an existing ITEM.
    db::exec(m_connection, QStringLiteral("DELETE FROM CL00005 WHERE TERMINAL = ?"), {m_terminal});
    // One statement: the products go in as the selection returns them, numbered in that
    // order (a window with no order of its own, so no sort carries the long names).
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("INSERT INTO CL00005 (CODPRODUTO, PRODUTO, QTDE, VALOR, TEXTO, TERMINAL, "
                       "ITEM) SELECT CODIGO, SUBSTRING(PRODUTO FROM 1 FOR 150), 1, PRECOVENDA, "
                       "'3', ?, ROW_NUMBER() OVER () FROM C000025 WHERE ")
            + where,
        {m_terminal, from, to});
    const int added = q.numRowsAffected();
    t.commit();
    return added;
}

void LabelQueue::rebuildWorkTable(const QList<LabelWorkRow> &rows)
{
    db::Transaction t(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM CL00007 WHERE TERMINAL = ?"), {m_terminal});
    QSqlQuery q = db::prepare(
        m_connection,
        QStringLiteral("INSERT INTO CL00007 (CODIGO, CODBARRA, PRODUTO, UNIDADE, LOCALIZACAO, "
                       "COMPLEMENTO, APLICACAO, FORNECEDOR, MARCA, ESTOQUE, PRECO, "
                       "ULTIMA_COMPRA, REFERENCIA, COMPOSICAO1, COMPOSICAO2, RESTRITO, "
                       "VALIDADE, TERMINAL) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const LabelWorkRow &r : rows) {
        // A row with temPreco false stores a NULL price, which keeps a label without a price apart
        // from one priced 0.
        db::bindAndExec(
            q, {r.codigo, textOrNull(r.codbarra), r.produto, textOrNull(r.unidade),
                textOrNull(r.localizacao), textOrNull(r.complemento), textOrNull(r.aplicacao),
                textOrNull(r.fornecedor), textOrNull(r.marca), r.estoque,
                r.temPreco ? QVariant(r.preco) : QVariant(QMetaType(QMetaType::Double)),
                dateOrNull(r.ultimaCompra), textOrNull(r.referencia), textOrNull(r.composicao1),
                textOrNull(r.composicao2), textOrNull(r.restrito), dateOrNull(r.validade),
                m_terminal});
    }
    t.commit();
}

// Counts labels, not products: a product queued with QTDE 3 has three rows here.
int LabelQueue::workTableCount() const
{
    return db::scalar(m_connection,
                      QStringLiteral("SELECT COUNT(*) FROM CL00007 WHERE TERMINAL = ?"),
                      {m_terminal})
        .toInt();
}

} // namespace kd::devices
