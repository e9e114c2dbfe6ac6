#pragma once

// The pre-sales the point-of-sale front end leaves in c000074 (headers) and c000075 (items)
// as the cashier's list reads, changes and deletes them. Quotes of the front end (TIPO 9)
// are never listed. Items belong to a header by NUMERONOTA and DATA together. Failures are
// kd::db::Error; a change or a deletion is one unit of work, rolled back on failure.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::presale {

struct PreSaleHeader
{
    QString codigo;
    QDateTime data;
    QString codcliente, cliente;   // c000007.NOME
    QString codvendedor, vendedor; // c000008.NOME
    double subtotal = 0.0, desconto = 0.0, acrescimo = 0.0, total = 0.0;
    double dinheiro = 0.0, chequeav = 0.0, chequeap = 0.0, cartaocred = 0.0, cartaodeb = 0.0,
           crediario = 0.0, convenio = 0.0;
    QString obs, retirado;
};

// "Forma:": the first planned payment kind of the split, in the list's order.
QString paymentLabel(const PreSaleHeader &header);

struct PreSaleItem
{
    QString codigo;
    QDateTime data;
    QString codproduto, produto, codbarra, unidade, cst, serial;
    double qtde = 0.0, unitario = 0.0, total = 0.0, desconto = 0.0, acrescimo = 0.0;
    double aliquota = 0.0, comissao = 0.0; // of the product
    QString codgrade;                      // the grid cell (c000021) the item was sold from
    QString unidadeProduto;                // the product register's unit
};

class PreSaleDesk
{
public:
    explicit PreSaleDesk(db::Connection &connection);

    // Every pending pre-sale, by CODIGO, read whole.
    QVector<PreSaleHeader> pending() const;
    // The same list for every read after the first (the timer's and those after a closing, a
    // deletion or a customer change): on Firebird only the pre-sales added or changed
    // since the last read (their record version moved) are read again, so that a poll over
    // thousands of pending pre-sales stays cheap. Customer and seller names of unchanged
    // rows are those of their last read.
    QVector<PreSaleHeader> poll() const;
    // The header as it stands now; codigo empty when it is gone.
    PreSaleHeader header(const QString &codigo) const;
    // The items of the header (its NUMERONOTA and DATA), each with its product's columns.
    QVector<PreSaleItem> items(const PreSaleHeader &header) const;

    // The refusal text of the first product whose rows together ask for more than its
    // balance; empty when every product has enough.
    QString stockShortfall(const QVector<PreSaleItem> &items) const;

    // CODCLIENTE of the header and of its items.
    void changeCustomer(const PreSaleHeader &header, const QString &customer);
    // The header and every item of its CODNOTA, whatever their date.
    void remove(const PreSaleHeader &header);

    // The row of the first pre-sale whose CODIGO begins with the typed number zero-filled
    // to 6; -1 when none.
    static int findByNumber(const QVector<PreSaleHeader> &list, const QString &typed);
    // The row of that CODIGO; -1 when it is no longer listed.
    static int rowOf(const QVector<PreSaleHeader> &list, const QString &codigo);

private:
    struct Cached
    {
        qint64 version = 0;
        PreSaleHeader header;
    };

    // The whole read on Firebird, straight from the client library's rows; empty when that
    // reader does not apply.
    std::optional<QVector<PreSaleHeader>> pendingRaw() const;

    db::Connection &m_connection;
    mutable QHash<QString, Cached> m_cache; // by CODIGO, Firebird only
};

} // namespace kd::presale
