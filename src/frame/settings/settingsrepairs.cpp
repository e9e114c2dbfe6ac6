/*
 * Bulk repairs of shop data: filling product codes to six places, cancelling stock balances with
 * movements, recording cost and price for every product, and renumbering open receivables. Each
 * repair runs in a single transaction committed at its end, and copies the rows it needs into
 * memory before it changes tables. New row codes come from the CodeSource given to the
 * constructor.
 */
#include "frame/settings/settingsrepairs.h"

#include "frame/codehelpers.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <cmath>

namespace kd::frame {

namespace {

// Returns the first column of the result as text, a null as empty text. The rows are copied out,
// so callers can update the same table while looping over the list.
QStringList textColumn(db::Connection &connection, const QString &sql,
                       const QVariantList &params = {})
{
    QStringList values;
    QSqlQuery query = db::exec(connection, sql, params);
    while (query.next())
        values << query.value(0).toString();
    return values;
}

} // namespace

// The code source is called once for each inserted row, with the table's number as text, such as
// "000032". The two repairs that only update rows do not use it.
SettingsRepairs::SettingsRepairs(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// Handles the balances first and the products second, each with its own check that the filled code
// is free. skipped may be null; otherwise it receives the number of products left with their old
// code, not the balances left alone.
void SettingsRepairs::corrigirCodProduto(int *skipped)
{
    db::Transaction transaction(m_connection);
    const QStringList balances = textColumn(
        m_connection, QStringLiteral("select distinct CODPRODUTO from c000100"
                                     " where CODPRODUTO is not null"));
    for (const QString &code : balances) {
        // The comparison below is with the untrimmed code, so a code that differs only by
        // surrounding spaces is rewritten too. The count is asked anew for each code and therefore
        // sees the updates made earlier in this loop.
        const QString filled = zerarcodigo(code.trimmed(), 6);
        // A product under the filled code has rows of its own (every product gets one):
        // those of the short code stay with it, as its product does.
        if (filled != code
            && db::scalar(m_connection,
                          QStringLiteral("select count(*) from c000100 where CODPRODUTO = ?"),
                          {filled})
                       .toInt()
                   == 0) {
            db::exec(m_connection,
                     QStringLiteral("update c000100 set CODPRODUTO = ? where CODPRODUTO = ?"),
                     {filled, code});
        }
    }
    const QStringList products = textColumn(m_connection,
                                            QStringLiteral("select CODIGO from c000025"));
    // Mirrors the codes in c000025 so that clashes are found without a query each. If "123" and
    // "0123" both fill to "000123", the first takes it and the second is counted in kept.
    QSet<QString> taken(products.begin(), products.end());
    int kept = 0;
    for (const QString &code : products) {
        const QString filled = zerarcodigo(code.trimmed(), 6);
        if (filled == code)
            continue;
        if (taken.contains(filled)) {
            ++kept;
            continue;
        }
        db::exec(m_connection, QStringLiteral("update c000025 set CODIGO = ? where CODIGO = ?"),
                 {filled, code});
        // Keeps the set in step with the row just updated; later codes are checked against it.
        taken.remove(code);
        taken.insert(filled);
    }
    transaction.commit();
    if (skipped)
        *skipped = kept;
}

// Adds a movement of the opposite quantity for each nonzero balance and returns how many were
// added. c000100 itself is not written here. The join leaves out balances whose product code is
// not in c000025.
int SettingsRepairs::zerarEstoque(const QDate &today)
{
    struct Balance
    {
        QVariant produto, filial;
        double atual, custo;
        QVariant unidade;
    };
    db::Transaction transaction(m_connection);
    QList<Balance> balances;
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("select b.CODPRODUTO, b.CODFILIAL, b.ESTOQUE_ATUAL, p.PRECOCUSTO,"
                       " p.UNIDADE from c000100 b join c000025 p on p.CODIGO = b.CODPRODUTO"
                       " where b.ESTOQUE_ATUAL <> 0"));
    while (query.next()) {
        balances.append({query.value(0), query.value(1), query.value(2).toDouble(),
                         query.value(3).toDouble(), query.value(4)});
    }
    // The rows are all in memory by now, so the select is released before the inserts start.
    query.finish();

    QSqlQuery insert = db::prepare(
        m_connection,
        QStringLiteral("insert into c000032 (CODIGO, CODNOTA, SERIAL, NUMERONOTA, CODPRODUTO,"
                       " CODFILIAL, QTDE, MOVIMENTO_ESTOQUE, UNITARIO, TOTAL, UNIDADE,"
                       " ALIQUOTA, CUPOM_ITEM, CUPOM_NUMERO, ECF_SERIE, ECF_CAIXA, CODCLIENTE,"
                       " CUPOM_MODELO, CODVENDEDOR, MOVIMENTO, DATA, CST)"
                       " values (?, '000000', '000000', '000000', ?, ?, ?, ?, ?, ?, ?, 0,"
                       " '001', '000000', '000000', '000000', '000000', '', 'S/VEND', 10, ?,"
                       " '000')"));
    const QDateTime day = today.startOfDay();
    for (const Balance &b : balances) {
        // A balance of 12.5 at cost 4 gives a quantity of -12.5 and a total of -50; a balance of
        // -3 gives +3.
        const double quantity = -b.atual;
        // The nine values follow the order of the question marks. The quantity appears twice, for
        // QTDE and MOVIMENTO_ESTOQUE.
        db::bindAndExec(insert, {m_codes(QStringLiteral("000032")), b.produto, b.filial, quantity,
                                 quantity, b.custo, text::Arredondar(3, quantity * b.custo),
                                 b.unidade, day});
    }
    transaction.commit();
    return int(balances.size());
}

// Inserts a row into c000142 for every product, dated today, and returns their number. Rows from
// earlier runs are not removed, so a second run adds another set.
int SettingsRepairs::popularCustoMedio()
{
    struct Product
    {
        QVariant codigo;
        double custo, venda;
    };
    db::Transaction transaction(m_connection);
    QList<Product> products;
    QSqlQuery query = db::exec(
        m_connection, QStringLiteral("select CODIGO, PRECOCUSTO, PRECOVENDA from c000025"));
    while (query.next())
        products.append({query.value(0), query.value(1).toDouble(), query.value(2).toDouble()});
    query.finish();

    QSqlQuery insert = db::prepare(m_connection,
                                   QStringLiteral("insert into c000142 (CODIGO, COD_PRODUTO, DATA,"
                                                  " PRECO_CUSTO, PRECO_VENDA, PORCENTAGEM)"
                                                  " values (?, ?, ?, ?, ?, ?)"));
    const QDate today = QDate::currentDate();
    // The percentage is the margin over cost, cut toward zero: cost 10 and price 15 give 50, cost
    // 12 and price 8 give -33.
    for (const Product &p : products) {
        // A product without cost has no margin to speak of.
        const double percentage = p.custo == 0.0 ? 0.0
                                                 : std::trunc(p.venda * 100.0 / p.custo - 100.0);
        // The trip through a number drops leading zeros: "000045" is stored as "45".
        const QString code = QString::number(m_codes(QStringLiteral("000142")).toLongLong());
        db::bindAndExec(insert, {code, p.codigo, today, p.custo, p.venda, percentage});
    }
    transaction.commit();
    return int(products.size());
}

// Gives the open receivables of each sale consecutive codes made of the sale's code and a counter.
// Returns the number of sales renumbered, not of receivables.
int SettingsRepairs::corrigirContasReceber()
{
    db::Transaction transaction(m_connection);
    const QStringList sales = textColumn(m_connection,
                                         QStringLiteral("select CODIGO from c000048"));
    int renumbered = 0;
    int parked = 0;
    for (const QString &sale : sales) {
        // The order by decides which receivable gets which number, and both loops below keep it.
        const QStringList open = textColumn(
            m_connection,
            QStringLiteral("select CODIGO from c000049 where CODVENDA = ? and SITUACAO = 1"
                           " order by CODIGO"),
            {sale});
        if (open.size() < 2)
            continue;
        // Moved aside first, so that a code being freed never clashes with one being given.
        QStringList aside;
        for (const QString &code : open) {
            // parked runs on across sales, so no temporary code is used twice in a run: after "#1"
            // and "#2" the next sale starts at "#3".
            aside << QStringLiteral("#%1").arg(++parked);
            db::exec(m_connection,
                     QStringLiteral("update c000049 set CODIGO = ? where CODIGO = ?"),
                     {aside.last(), code});
        }
        for (int i = 0; i < aside.size(); ++i) {
            // Sale "000012" with three open rows gets "000012/01" to "000012/03". Two digits are
            // the minimum width, so a hundredth row would end in "/100".
            const QString code = sale.trimmed() + QLatin1Char('/')
                                 + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            db::exec(m_connection,
                     QStringLiteral("update c000049 set CODIGO = ? where CODIGO = ?"),
                     {code, aside[i]});
        }
        ++renumbered;
    }
    transaction.commit();
    return renumbered;
}

} // namespace kd::frame
