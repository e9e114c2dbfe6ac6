/*
 * Answers the lookups of the item form with one parameterised query each, over a connection it
 * only borrows. A lookup that may find nothing returns an empty optional, while the settings and
 * the company's rates fall back to the defaults of their structs. The two product lookups share
 * one column list and one row reader, so they fill a product in the same way. Nothing is cached,
 * so each call sees the database as it is then.
 */
#include "purchasing/items/itemregisters.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::purchasing::items {

namespace registersql {

// readProduct takes these columns by position, so a column added or moved here needs the same
// change there. The text ends in a space because the callers append their where clause directly.
const QString kProductColumns = QStringLiteral(
    "select CODIGO, PRODUTO, UNIDADE, CST, CLASSIFICACAO_FISCAL, CODMARCA, QTDE_EMBALAGEM, "
    "PRECOCUSTO, PRECOVENDA, USA_GRADE, USA_SERIAL, USA_RENTABILIDADE, PISCOFINS from C000025 ");

std::optional<ProductRow> readProduct(QSqlQuery &q)
{
    // Moves to the first row itself, so the query must come freshly executed; further rows are
    // ignored.
    if (!q.next())
        return std::nullopt;
    ProductRow p;
    p.codigo = q.value(0).toString();
    p.produto = q.value(1).toString();
    p.unidade = q.value(2).toString();
    p.cst = q.value(3).toString();
    p.classificacao = q.value(4).toString();
    p.codmarca = q.value(5).toString();
    p.qtdeEmbalagem = q.value(6).toDouble();
    p.precoCusto = q.value(7).toDouble();
    p.precoVenda = q.value(8).toDouble();
    p.usaGrade = q.value(9).toInt() == 1;
    p.usaSerial = q.value(10).toInt() == 1;
    p.usaRentabilidade = q.value(11).toInt() == 1;
    // This flag is stored as the text "S", unlike the three before it, which are numbers equal to
    // 1.
    p.pisCofins = q.value(12).toString().trimmed() == QLatin1String("S");
    return p;
}

} // namespace registersql

std::optional<ProductRow> ItemRegisters::productByBarcode(const QString &barcode) const
{
    // A blank barcode is no search: the query could otherwise match a product stored with an empty
    // barcode.
    if (barcode.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = db::exec(m_connection,
                           registersql::kProductColumns + QStringLiteral("where CODBARRA = ?"),
                           {barcode.trimmed()});
    return registersql::readProduct(q);
}

std::optional<ProductRow> ItemRegisters::product(const QString &codigo) const
{
    QSqlQuery q = db::exec(
        m_connection, registersql::kProductColumns + QStringLiteral("where CODIGO = ?"), {codigo});
    return registersql::readProduct(q);
}

std::optional<QString> ItemRegisters::productOfSupplierCode(const QString &code,
                                                            const QString &fornecedor) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODPRODUTO from FORNECEDOR_CODIGO where "
                                          "CODIGO = ? and CODFORNECEDOR = ?"),
                           {code.trimmed(), fornecedor});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool ItemRegisters::entryCfop(const QString &cfop) const
{
    // A CFOP that exists with another TIPO gives a count of 0 and is refused like an unknown one.
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from C000030 where CFOP = ? and TIPO = 1"),
                      {cfop.trimmed()})
               .toInt()
           > 0;
}

bool ItemRegisters::cst(const QString &code) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from C000083 where CODIGO = ?"),
                      {code.trimmed()})
               .toInt()
           > 0;
}

ShopSettings ItemRegisters::settings() const
{
    // There is no filter, so the first row returned is used; with an empty table the settings keep
    // an empty text and 0.
    QSqlQuery q = db::exec(
        m_connection, QStringLiteral("select CADASTRO_PRODUTO, RAMO_ATIVIDADE from C000001"), {});
    ShopSettings s;
    if (q.next()) {
        s.cadastroProduto = q.value(0).toString().trimmed();
        s.ramoAtividade = q.value(1).toInt();
    }
    return s;
}

CompanyRates ItemRegisters::company(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select OPTANTE_SIMPLES, PIS, COFINS from C000004 "
                                          "where CODIGO = ?"),
                           {codigo});
    CompanyRates c;
    if (q.next()) {
        // Only "N" means not opted in, so an empty or NULL column reads as opted in. A company
        // that is not found keeps the struct's default of false.
        c.optanteSimples = q.value(0).toString().trimmed() != QLatin1String("N");
        c.pis = q.value(1).toDouble();
        c.cofins = q.value(2).toDouble();
    }
    return c;
}

std::optional<QVariantMap> ItemRegisters::priceRecord(const QString &produto) const
{
    // The order makes the first row the one with the lowest CODIGO, which is also the record the
    // writer updates.
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select * from C000026 where CODPRODUTO = ? order by "
                                          "CODIGO"),
                           {produto});
    if (!q.next())
        return std::nullopt;
    QVariantMap record;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = q.value(i);
        // Keys are in upper case so that lookups do not depend on how the driver spells the
        // columns. NULL becomes 0.0 whatever the column's type, so a NULL date arrives as a
        // number, not as a date.
        record.insert(r.fieldName(i).toUpper(), v.isNull() ? QVariant(0.0) : v);
    }
    return record;
}

QStringList ItemRegisters::brandProducts(const QString &codmarca) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODIGO from C000025 where CODMARCA = ? order "
                                          "by CODIGO"),
                           {codmarca});
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

QList<GridQuantity> ItemRegisters::gridCells(const QString &produto, const QString &item) const
{
    QList<GridQuantity> cells;
    // The item is matched in the join, not in the where clause: there it would drop the cells
    // without a stored quantity, while here they come back with 0.
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select c.CODIGO, c.NUMERACAO, g.QTDE from C000021 c "
                                          "left join C000033 g on g.CODGRADE = c.CODIGO and "
                                          "g.CODITEM = ? where c.CODPRODUTO = ? order by "
                                          "c.CODIGO"),
                           {item, produto});
    while (q.next())
        cells.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
    return cells;
}

QList<SerialEntry> ItemRegisters::serials(const QString &item) const
{
    QList<SerialEntry> list;
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODIGO, SERIAL, ESTOQUE, SITUACAO from C000022 "
                                          "where CODITEM = ? order by CODIGO"),
                           {item});
    // A serial without a state is read as 1, in stock, the same reading the writer uses before it
    // deletes an item's serials.
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                     q.value(3).isNull() ? 1 : q.value(3).toInt()});
    return list;
}

QList<YieldPart> ItemRegisters::yieldParts(const QString &produto) const
{
    QList<YieldPart> parts;
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODIGO, CODPRODUTO, PRODUTO, RENDIMENTO from "
                                          "C000078 where RENTABILIDADE = ? order by PRODUTO"),
                           {produto});
    // The query brings only the yield of each part, so the last two figures start at 0.
    while (q.next())
        parts.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toDouble(), 0, 0});
    return parts;
}

} // namespace kd::purchasing::items
