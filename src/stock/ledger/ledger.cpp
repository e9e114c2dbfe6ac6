/*
 * Writes, corrects and deletes the stock movement rows of C000032, reads a product's balance from
 * C000100 and sets stock and cost on the product record C000025. New rows go through insert, where
 * one column table drives both the SQL text and the bound values. Changes made by a single
 * statement mostly go through changeRows, while rewrite and completeImportedEntry hold their own
 * prepared statements inside a transaction. The three C000025 updates at the end open no
 * transaction themselves. No statement here writes C000100.
 */
#include "stock/ledger/ledger.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QMetaType>
#include <QSqlQuery>
#include <QVariantList>

namespace kd::stock {

namespace {

// A null string is stored as SQL NULL, while an empty but non-null one is stored as empty text, so
// a writer chooses between them by leaving the field unset or assigning "".
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value);
}

// Keeps "not given" apart from zero: a row without a custo stores NULL, one with a custo of 0
// stores 0.
QVariant number(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

// An unset or invalid date becomes a typed NULL, so a row without a VENCIMENTO needs no special
// case in the column table.
QVariant moment(const QDateTime &value)
{
    return value.isValid() ? QVariant(value) : QVariant(QMetaType(QMetaType::QDateTime));
}

// Pairs a column with the way to read its value from a row. Keeping both in one entry means that a
// column added to the table reaches the statement and the bound values together, in the same
// place.
struct Column
{
    const char *name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    QVariant (*value)(const MovementRow &row);
};

// Every column a writer may fill, after CODIGO.
const Column kColumns[] = {
    {"CODNOTA", [](const MovementRow &r) { return text(r.codnota); }},
    {"NUMERONOTA", [](const MovementRow &r) { return text(r.numeronota); }},
    {"CODPRODUTO", [](const MovementRow &r) { return text(r.codproduto); }},
    {"PRODUTO", [](const MovementRow &r) { return text(r.produto); }},
    {"UNIDADE", [](const MovementRow &r) { return text(r.unidade); }},
    {"QTDE", [](const MovementRow &r) { return QVariant(r.qtde); }},
    {"UNITARIO", [](const MovementRow &r) { return QVariant(r.unitario); }},
    {"TOTAL", [](const MovementRow &r) { return QVariant(r.total); }},
    {"DESCONTO", [](const MovementRow &r) { return QVariant(r.desconto); }},
    {"ACRESCIMO", [](const MovementRow &r) { return QVariant(r.acrescimo); }},
    {"MOVIMENTO", [](const MovementRow &r) { return QVariant(r.movimento); }},
    {"MOVIMENTO_ESTOQUE", [](const MovementRow &r) { return number(r.signedQuantity()); }},
    {"DATA", [](const MovementRow &r) { return moment(r.data); }},
    {"CODCLIENTE", [](const MovementRow &r) { return text(r.codcliente); }},
    {"CODFORNECEDOR", [](const MovementRow &r) { return text(r.codfornecedor); }},
    {"CODVENDEDOR", [](const MovementRow &r) { return text(r.codvendedor); }},
    {"CODGRADE", [](const MovementRow &r) { return text(r.codgrade); }},
    {"SERIAL", [](const MovementRow &r) { return text(r.serial); }},
    {"CODBARRA", [](const MovementRow &r) { return text(r.codbarra); }},
    {"CODSUBGRUPO", [](const MovementRow &r) { return text(r.codsubgrupo); }},
    {"LOTE_FABRICACAO", [](const MovementRow &r) { return text(r.loteFabricacao); }},
    {"VENCIMENTO", [](const MovementRow &r) { return moment(r.vencimento); }},
    {"CFOP", [](const MovementRow &r) { return text(r.cfop); }},
    {"CST", [](const MovementRow &r) { return text(r.cst); }},
    {"ALIQUOTA", [](const MovementRow &r) { return QVariant(r.aliquota); }},
    {"ICMS", [](const MovementRow &r) { return QVariant(r.icms); }},
    {"IPI", [](const MovementRow &r) { return QVariant(r.ipi); }},
    {"BASE_CALCULO", [](const MovementRow &r) { return QVariant(r.baseCalculo); }},
    {"VALOR_ICMS", [](const MovementRow &r) { return QVariant(r.valorIcms); }},
    {"ICMS_REDUZIDO", [](const MovementRow &r) { return QVariant(r.icmsReduzido); }},
    {"VALOR_IPI", [](const MovementRow &r) { return QVariant(r.valorIpi); }},
    {"CREDITO_ICMS", [](const MovementRow &r) { return QVariant(r.creditoIcms); }},
    {"PIS", [](const MovementRow &r) { return QVariant(r.pis); }},
    {"COFINS", [](const MovementRow &r) { return QVariant(r.cofins); }},
    {"CUPOM_NUMERO", [](const MovementRow &r) { return text(r.cupomNumero); }},
    {"CUPOM_MODELO", [](const MovementRow &r) { return text(r.cupomModelo); }},
    {"CUPOM_ITEM", [](const MovementRow &r) { return text(r.cupomItem); }},
    {"ECF_SERIE", [](const MovementRow &r) { return text(r.ecfSerie); }},
    {"ECF_CAIXA", [](const MovementRow &r) { return text(r.ecfCaixa); }},
    {"CONTROLE", [](const MovementRow &r) { return text(r.controle); }},
    {"OBS", [](const MovementRow &r) { return text(r.obs); }},
    {"HORA", [](const MovementRow &r) { return moment(r.hora); }},
    {"CUSTO", [](const MovementRow &r) { return number(r.custo); }},
    {"CODFILIAL", [](const MovementRow &r) { return text(r.codfilial); }},
};

// Builds the insert from the column table, with CODIGO first and one placeholder per name. If the
// table held only CODNOTA and QTDE, the result would be "insert into C000032 (CODIGO, CODNOTA,
// QTDE) values (?, ?, ?)".
QString insertStatement()
{
    QStringList names{QStringLiteral("CODIGO")};
    QStringList marks{QStringLiteral("?")};
    for (const Column &column : kColumns) {
        names << QString::fromLatin1(column.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("insert into C000032 (%1) values (%2)")
        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// One statement over stored rows in a unit of work (the caller's, when it has one); answers
// the rows it touched.
int changeRows(db::Connection &connection, const QString &sql, const QVariantList &params)
{
    db::Transaction transaction(connection);
    QSqlQuery query = db::exec(connection, sql, params);
    // Has to be read before finish(), which makes the query inactive; an inactive query answers
    // -1.
    const int rows = query.numRowsAffected();
    // Releases the statement's hold on the database before the commit.
    query.finish();
    transaction.commit();
    return rows;
}

} // namespace

// The counter that insert names to the code source for every new CODIGO.
const QString Ledger::kCounter = QStringLiteral("000032");

// The connection is kept by reference and must outlive the ledger.
Ledger::Ledger(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// Writes all the rows in one transaction and answers their new codes in the order of the rows, so
// codes[i] belongs to rows[i]. An error thrown on a later row leaves before the commit and no
// codes are answered. An empty list opens no transaction and draws no code.
QStringList Ledger::insert(const QList<MovementRow> &rows)
{
    QStringList codes;
    if (rows.isEmpty())
        return codes;
    db::Transaction transaction(m_connection);
    // Built once and shared by all ledgers, which works because the column table is constant.
    static const QString sql = insertStatement();
    QSqlQuery query = db::prepare(m_connection, sql);
    for (const MovementRow &row : rows) {
        QVariantList values;
        values.reserve(int(std::size(kColumns)) + 1);
        // The code goes in first because CODIGO leads the statement; the table's values follow in
        // the order of their names. One code is drawn per row, inside the open transaction.
        values << m_codes(kCounter);
        for (const Column &column : kColumns)
            values << column.value(row);
        db::bindAndExec(query, values);
        // Takes the code back from the bound values, since asking the source again would draw
        // another one.
        codes << values.first().toString();
    }
    query.finish();
    transaction.commit();
    return codes;
}

QString Ledger::insert(const MovementRow &row)
{
    // The explicit list type selects the list overload instead of calling this one again.
    return insert(QList<MovementRow>{row}).value(0);
}

// An empty codproduto drops the product condition and deletes every row of the document, so a
// caller who means one product must make sure its code is filled. For a write-off, codnota is its
// documentCode(): number 000123 is removed as "000123BE".
int Ledger::removeDocument(const QString &codnota, const QString &codproduto)
{
    if (codproduto.isEmpty())
        return changeRows(m_connection, QStringLiteral("delete from C000032 where CODNOTA = ?"),
                          {codnota});
    return changeRows(m_connection,
                      QStringLiteral("delete from C000032 where CODNOTA = ? and CODPRODUTO = ?"),
                      {codnota, codproduto});
}

// True only when a row was really deleted; an unknown code answers false, as does a driver that
// cannot tell the count (-1).
bool Ledger::removeMovement(const QString &code)
{
    return changeRows(m_connection, QStringLiteral("delete from C000032 where CODIGO = ?"), {code})
           > 0;
}

// Limited to movements 15 and 16: rows of the same note and lot with another movement stay.
int Ledger::removeYieldLot(const QString &codnota, const QString &lot)
{
    return changeRows(m_connection,
                      QStringLiteral("delete from C000032 where CODNOTA = ? and "
                                     "LOTE_FABRICACAO = ? and MOVIMENTO in (15, 16)"),
                      {codnota, lot});
}

// Overwrites stored rows in place, each pair holding the CODIGO to find and the new values. All
// pairs share one transaction. Columns the statement does not name, such as DESCONTO, CUSTO and
// SERIAL, keep what is stored, whatever the given row holds. A code that matches no row changes
// nothing and is not reported.
void Ledger::rewrite(const QList<QPair<QString, MovementRow>> &rows)
{
    if (rows.isEmpty())
        return;
    db::Transaction transaction(m_connection);
    QSqlQuery update = db::prepare(
        m_connection,
        QStringLiteral(
            "update C000032 set CODNOTA = ?, NUMERONOTA = ?, CODPRODUTO = ?, QTDE = ?,"
            " UNITARIO = ?, TOTAL = ?, UNIDADE = ?, ALIQUOTA = ?, CREDITO_ICMS = ?, PIS = ?,"
            " COFINS = ?, CST = ?, CFOP = ?, LOTE_FABRICACAO = ?, VENCIMENTO = ?,"
            " CUPOM_MODELO = ?, CODFORNECEDOR = ?, CODCLIENTE = ?, CODVENDEDOR = ?,"
            " MOVIMENTO = ?, DATA = ? where CODIGO = ?"));
    // The values follow the order of the placeholders above; the code comes last because it
    // belongs to the where clause.
    for (const auto &[code, row] : rows)
        db::bindAndExec(update, {row.codnota,
                                 row.numeronota,
                                 row.codproduto,
                                 row.qtde,
                                 row.unitario,
                                 row.total,
                                 row.unidade,
                                 row.aliquota,
                                 row.creditoIcms,
                                 row.pis,
                                 row.cofins,
                                 row.cst,
                                 row.cfop,
                                 row.loteFabricacao,
                                 moment(row.vencimento),
                                 row.cupomModelo,
                                 row.codfornecedor,
                                 row.codcliente,
                                 row.codvendedor,
                                 row.movimento,
                                 row.data,
                                 code});
    update.finish();
    transaction.commit();
}

// Fills in the remaining fields of a row that is already stored. Only the columns named in the
// statement are taken from details; its quantity, price and product are ignored, and ACRESCIMO is
// set to 0 even when details carries another value. The prepared statement stays in the member, so
// later calls on this ledger only bind and run it.
void Ledger::completeImportedEntry(const QString &code, const MovementRow &details)
{
    db::Transaction transaction(m_connection);
    // Prepared once for the items of a note.
    if (m_completeEntry.lastQuery().isEmpty())
        m_completeEntry = db::prepare(
            m_connection,
            QStringLiteral("update C000032 set DATA = ?, CONTROLE = ?, SERIAL = ?, ICMS = ?, "
                           "VALOR_ICMS = ?, VALOR_IPI = ?, ICMS_REDUZIDO = ?, BASE_CALCULO = ?, "
                           "IPI = ?, DESCONTO = ?, ACRESCIMO = 0, CODBARRA = ? where CODIGO = ?"));
    db::bindAndExec(m_completeEntry,
                    {moment(details.data), details.controle, details.serial, details.icms,
                     details.valorIcms, details.valorIpi, details.icmsReduzido,
                     details.baseCalculo, details.ipi, details.desconto, details.codbarra, code});
    transaction.commit();
}

void Ledger::setCouponNumber(const QString &code, const QString &couponNumber)
{
    changeRows(m_connection,
               QStringLiteral("update C000032 set CUPOM_NUMERO = ? where CODIGO = ?"),
               {couponNumber, code});
}

// Both columns are overwritten, so a caller changing just the rate uses setTaxRate, which leaves
// CST alone. As the values are variants, a null one clears its column.
void Ledger::setTaxSituation(const QString &code, const QVariant &cst, const QVariant &aliquota)
{
    changeRows(m_connection,
               QStringLiteral("update C000032 set CST = ?, ALIQUOTA = ? where CODIGO = ?"),
               {cst, aliquota, code});
}

void Ledger::setTaxRate(const QString &code, const QVariant &aliquota)
{
    changeRows(m_connection, QStringLiteral("update C000032 set ALIQUOTA = ? where CODIGO = ?"),
               {aliquota, code});
}

// Hands one customer's rows of movements 2 and 7 over to another document and answers how many
// moved; other customers' rows stay under the old CODNOTA. The rows keep their CODIGO.
int Ledger::moveCustomerSales(const QString &fromCodnota, const QString &toCodnota,
                              const QString &codcliente)
{
    // The new document code is bound first, ahead of the old one, because set precedes where in
    // the statement.
    return changeRows(m_connection,
                      QStringLiteral("update C000032 set CODNOTA = ? where CODNOTA = ?"
                                     " and MOVIMENTO in (2, 7) and CODCLIENTE = ?"),
                      {toCodnota, fromCodnota, codcliente});
}

// Adds up all C000100 rows of the product: ESTOQUE_ATUAL of 5 and 3 gives 8, with the latest entry
// and exit dates among them. A product with no row answers the default balance.
StockBalance Ledger::balance(const QString &codproduto) const
{
    StockBalance balance;
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("select count(*), sum(ESTOQUE_INICIAL), sum(ENTRADAS), sum(SAIDAS),"
                       " sum(ESTOQUE_ATUAL), max(ULTIMA_ENTRADA), max(ULTIMA_SAIDA)"
                       " from C000100 where CODPRODUTO = ?"),
        {codproduto});
    // An aggregate without grouping returns one row even when nothing matches, so next() alone
    // does not prove that a balance exists; the count does.
    if (query.next() && query.value(0).toInt() > 0) {
        balance.exists = true;
        balance.estoqueInicial = query.value(1).toDouble();
        balance.entradas = query.value(2).toDouble();
        balance.saidas = query.value(3).toDouble();
        balance.estoqueAtual = query.value(4).toDouble();
        balance.ultimaEntrada = query.value(5).toDateTime();
        balance.ultimaSaida = query.value(6).toDateTime();
    }
    return balance;
}

// Sets ESTOQUE on the product record only; balance() reads C000100 instead. It runs directly on
// the connection, so a caller that needs it to stand or fall with other writes must open the
// transaction.
void Ledger::setCountedStock(const QString &codproduto, double quantity)
{
    db::exec(m_connection, QStringLiteral("update C000025 set ESTOQUE = ? where CODIGO = ?"),
             {quantity, codproduto});
}

void Ledger::setProducedCost(const QString &codproduto, double cost)
{
    db::exec(m_connection, QStringLiteral("update C000025 set PRECOCUSTO = ? where CODIGO = ?"),
             {cost, codproduto})
        .finish();
}

// Puts back the cost recorded in C000092 as the one before the batch. The fallback applies both
// when the batch has no row there and when its PRECOCUSTO_ANTERIOR is NULL: with a fallback of 10,
// a recorded 12.5 gives 12.5 and a missing one gives 10. The subquery relies on LOTE matching at
// most one row.
void Ledger::restoreCostOfBatch(const QString &codproduto, const QString &lote, double fallback)
{
    db::exec(m_connection,
             QStringLiteral("update C000025 set PRECOCUSTO = coalesce((select"
                            " PRECOCUSTO_ANTERIOR from C000092 where LOTE = ?), ?) where"
                            " CODIGO = ?"),
             {lote, fallback, codproduto})
        .finish();
}

} // namespace kd::stock
