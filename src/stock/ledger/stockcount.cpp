/*
 * Runs a stock count over the product list and turns the counted figures into ledger adjustments.
 * load fills the list, the confirm methods store a count for the product at m_position and step
 * along, and concluir writes what was stored. Until then the counts live only in m_counts, keyed
 * by product code, and calling load again drops them.
 */
#include "stock/ledger/stockcount.h"

#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/retryonconflict.h"

#include <QSqlQuery>

namespace kd::stock {

namespace {

constexpr int kCountDecimals = 3;
constexpr int kAcertoEstoque = 10;

} // namespace

StockCount::StockCount(db::Connection &connection, Ledger::CodeSource codes,
                       std::function<QDateTime()> clock)
    : m_connection(connection)
    , m_ledger(connection, std::move(codes))
    , m_clock(std::move(clock))
{
}

void StockCount::load()
{
    m_products.clear();
    m_counts.clear();
    m_position = 0;
    QSqlQuery query = db::exec(m_connection,
                               QStringLiteral("select CODIGO, PRODUTO, CODBARRA, ESTOQUEMINIMO"
                                              " from C000025 order by CODIGO"));
    while (query.next()) {
        m_products.append({query.value(0).toString(), query.value(1).toString(),
                           query.value(2).toString(), query.value(3).toDouble()});
    }
}

bool StockCount::moveTo(const QString &codigo)
{
    for (int i = 0; i < m_products.size(); ++i) {
        if (m_products.at(i).codigo == codigo) {
            m_position = i;
            return true;
        }
    }
    return false;
}

double StockCount::shownBalance() const
{
    if (isEmpty())
        return 0.0;
    const auto counted = m_counts.constFind(current().codigo);
    if (counted != m_counts.constEnd())
        return counted->count;
    return m_ledger.balance(current().codigo).estoqueAtual;
}

void StockCount::confirm(double count)
{
    if (isEmpty())
        return;
    const QString &codigo = current().codigo;
    count = text::Arredondar(kCountDecimals, count);
    const double balance = m_ledger.balance(codigo).estoqueAtual;
    // The difference is fixed here, against the balance of this moment. With 10 in the ledger and
    // 8 counted it is -2; if 3 are sold before concluir, the balance ends at 10 - 3 - 2 = 5.
    m_counts.insert(codigo, {count, text::Arredondar(kCountDecimals, count - balance), m_clock()});
}

void StockCount::confirmAndNext(double count)
{
    confirm(count);
    if (m_position + 1 < m_products.size())
        ++m_position;
}

void StockCount::confirmAndBack(double count)
{
    confirm(count);
    if (m_position > 0)
        --m_position;
}

int StockCount::concluir()
{
    int written = 0;
    retryOnConflict(m_connection, [&] {
        // The work may run more than once after a conflict, so the counter and the rows start
        // afresh on each run.
        written = 0;
        QList<MovementRow> rows;
        for (auto it = m_counts.constBegin(); it != m_counts.constEnd(); ++it) {
            m_ledger.setCountedStock(it.key(), it->count);
            // A count that matched the balance still sets the product's own stock above, but needs
            // no movement.
            if (it->adjustment == 0.0)
                continue;
            QSqlQuery product = db::exec(
                m_connection,
                QStringLiteral("select UNIDADE, PRECOCUSTO from C000025 where CODIGO = ?"),
                {it.key()});
            MovementRow row;
            if (product.next()) {
                row.unidade = product.value(0).toString();
                row.unitario = product.value(1).toDouble();
            }
            product.finish();
            row.codproduto = it.key();
            row.qtde = it->adjustment;
            row.total = text::Arredondar(kCountDecimals, row.qtde * row.unitario);
            row.movimento = kAcertoEstoque;
            row.data = it->when;
            row.cst = QStringLiteral("000");
            rows << row;
        }
        written = int(m_ledger.insert(rows).size());
    });
    // Reached only when the write succeeded; after an exception the counts are still there for
    // another concluir.
    m_counts.clear();
    return written;
}

} // namespace kd::stock
