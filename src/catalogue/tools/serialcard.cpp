/*
 * Stores hand-entered serials of a product in C000022 and looks a serial up by its first
 * characters. save makes all its checks before it opens the transaction, and the first one that
 * fails decides the message; after that the serials are written together. find is a separate read
 * that changes nothing.
 */
#include "catalogue/tools/serialcard.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSet>
#include <QSqlQuery>

namespace kd::catalogue {

SerialCard::SerialCard(db::Connection &connection, std::function<QString(const QString &)> codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

SerialRefusal SerialCard::save(const QString &product, const SerialPurchase &purchase,
                               const QStringList &serials)
{
    const QString supplier = purchase.codFornecedor.trimmed();
    // The code "000000" counts as no supplier, just like a blank one.
    if (supplier.isEmpty() || supplier == QLatin1String("000000"))
        return {QStringLiteral("Favor informar o fornecedor!"), QStringLiteral("Erro")};
    QStringList list;
    // Blanks are trimmed and empty entries dropped, so " A1 ", "" and "B2" become A1 and B2. The
    // checks and the insert both use this list.
    for (const QString &s : serials) {
        if (!s.trimmed().isEmpty())
            list << s.trimmed();
    }
    if (list.isEmpty())
        return {QStringLiteral("Favor informar um serial!"), QStringLiteral("Erro")};

    const SerialRefusal repeated{QStringLiteral("Serial já cadastrado para este produto!"),
                                 QStringLiteral("Atenção")};
    // The set finds repeats within the list, which the query cannot see because nothing is
    // inserted yet: A1, B2, A1 is refused at the third entry. The query looks at this product
    // alone, so another product may have the same serial.
    QSet<QString> seen;
    for (const QString &s : std::as_const(list)) {
        if (seen.contains(s))
            return repeated;
        seen.insert(s);
        if (db::scalar(m_connection,
                       QStringLiteral("SELECT COUNT(*) FROM C000022 WHERE CODPRODUTO = ?"
                                      " AND SERIAL = ?"),
                       {product, s})
                .toInt()
            > 0)
            return repeated;
    }

    db::Transaction transaction(m_connection);
    QSqlQuery insert = db::prepare(
        m_connection,
        QStringLiteral("INSERT INTO C000022 (CODIGO, CODPRODUTO, SERIAL, ESTOQUE, PRECOCUSTO,"
                       " SITUACAO, DATACOMPRA, NUMERONOTA, CODFORNECEDOR, CODNOTA)"
                       " VALUES (?, ?, ?, 1, ?, 1, ?, ?, ?, 'AVULSO')"));
    for (const QString &s : std::as_const(list)) {
        // m_codes is asked once per serial, so each row gets a code of its own. A purchase without
        // a valid date stores a null date.
        db::bindAndExec(insert,
                        {m_codes(QStringLiteral("000022")), product, s, purchase.precoCusto,
                         purchase.data.isValid() ? QVariant(purchase.data)
                                                 : QVariant(QMetaType(QMetaType::QDate)),
                         purchase.numeroNota, supplier});
    }
    transaction.commit();
    return {};
}

std::optional<SerialFound> SerialCard::find(const QString &text) const
{
    // Each serial begins with an empty text, so without this test an empty search would return the
    // first one in the table.
    if (text.isEmpty())
        return std::nullopt;
    const QString condition = db::Dialect(m_connection).startsWith("S.SERIAL", "?", 1024);
    const QString pattern = text;
    // The left joins keep a serial whose product or brand row is missing; those fields then come
    // back empty.
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT S.CODPRODUTO, P.PRODUTO, P.UNIDADE, M.NOME, S.SERIAL,"
                       " S.NUMERONOTA, S.CODVENDA, S.CLIENTE, S.SITUACAO, S.DATACOMPRA,"
                       " S.DATAVENDA, S.PRECOVENDA, P.PRECOVENDA"
                       " FROM C000022 S LEFT JOIN C000025 P ON P.CODIGO = S.CODPRODUTO"
                       " LEFT JOIN C000019 M ON M.CODIGO = P.CODMARCA"
                       " WHERE %1 ORDER BY S.SERIAL")
            .arg(condition),
        {pattern});
    if (!q.next())
        return std::nullopt;
    // Values are read by position, so the numbers must follow the select list. Two columns are
    // named PRECOVENDA: 11 is the serial's and 12 the product's. A null price or SITUACAO becomes
    // 0, a null date an invalid QDate.
    SerialFound f;
    f.codProduto = q.value(0).toString();
    f.produto = q.value(1).toString();
    f.unidade = q.value(2).toString();
    f.marca = q.value(3).toString();
    f.serial = q.value(4).toString();
    f.numeroNota = q.value(5).toString();
    f.codVenda = q.value(6).toString();
    f.cliente = q.value(7).toString();
    f.situacao = q.value(8).toInt();
    f.dataCompra = q.value(9).toDate();
    f.dataVenda = q.value(10).toDate();
    f.precoVendaSerial = q.value(11).toDouble();
    f.precoVendaProduto = q.value(12).toDouble();
    return f;
}

} // namespace kd::catalogue
