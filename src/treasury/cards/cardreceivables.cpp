/*
 * Turns a card sale into the rows the administrator is expected to pay, and deletes them again by
 * sale code. The administrator's register supplies the fee and the waiting days, with separate
 * columns for credit and debit. Writes go through the connection, so the caller's transaction has
 * to belong to it.
 */
#include "treasury/cards/cardreceivables.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::cards {

UnknownCardAdministrator::UnknownCardAdministrator(const QString &card)
    : db::Error(QStringLiteral("Administradora de cartão não cadastrada: ") + card)
{
}

CardReceivables::CardReceivables(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

QStringList CardReceivables::writeSale(db::Transaction &, const CardSale &sale)
{
    const bool credit = sale.kind == CardKind::Credito;
    QSqlQuery card = db::exec(
        m_connection,
        credit ? QStringLiteral("SELECT NUMERO, COMISSAO_CREDITO, REC_CREDITO FROM C000013 "
                                "WHERE NUMERO = ?")
               : QStringLiteral("SELECT NUMERO, COMISSAO_DEBITO, REC_DEBITO FROM C000013 "
                                "WHERE NUMERO = ?"),
        {sale.card});
    // An empty card code is refused even if the query finds a row for it.
    if (sale.card.isEmpty() || !card.next())
        throw UnknownCardAdministrator(sale.card);
    const QString numero = card.value(0).toString();
    const double fee = card.value(1).toDouble();
    const int days = card.value(2).toInt();

    // A count below 1 is taken as a single part.
    const int parts = std::max(1, sale.parts);
    const double whole = text::roundToCents(sale.amount);
    // Splitting in cents keeps the sum exact: 100.00 in 3 parts gives 33.33, 33.33 and 33.34.
    const QList<text::Money> shares = text::Money::split(text::Money(whole), parts);
    QStringList codes;
    for (int p = 1; p <= parts; ++p) {
        const double valor = shares.at(p - 1).toDouble();
        // Worked out per part, so each row's net is its own value less its own fee. At 2.5 percent
        // the three parts above pay 0.83 each, 2.49 in all, not 2.50.
        const double comissao = fee > 0 ? text::Arredondar(2, valor * fee / 100.0) : 0.0;
        const QString code = m_codes(QStringLiteral("000124"));
        // Part p falls due p times the waiting days after the sale: with 30 days, after 30, 60 and
        // 90.
        db::exec(m_connection,
                 QStringLiteral("INSERT INTO C000124 (CODIGO, COD_VENDA, BANCO, COD_CLIENTE, "
                                "DATA_VENDA, VALOR, COMISSAO, LIQUIDO, DATA_RECEBIMENTO, "
                                "SITUACAO, TIPO, PARCELA, VALOR_TOTAL) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'ABERTO', ?, ?, ?)"),
                 {code, sale.saleCode, numero, sale.customer, sale.saleDate.startOfDay(), valor,
                  comissao, text::Arredondar(2, valor - comissao),
                  sale.saleDate.addDays(qint64(days) * p).startOfDay(),
                  credit ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"), p, whole});
        codes << code;
    }
    return codes;
}

int CardReceivables::removeSale(db::Transaction &, const QString &saleCode)
{
    QSqlQuery query = db::exec(
        m_connection, QStringLiteral("DELETE FROM C000124 WHERE COD_VENDA = ?"), {saleCode});
    return query.numRowsAffected();
}

} // namespace kd::cards
