/*
 * Answers questions about products and their lists in two ways. The const methods run one
 * statement on the class's connection and return a plain value, while the static ones load a
 * statement into a dataset the caller owns and leave it open for a window to show. Paging joins
 * the two: lastPageStart and pageStartBefore work out the description a page begins with, and
 * openPage reads forward from it. The statements of the lists stand in tables indexed by the enum
 * values, so the order of an enum and of its table must change together.
 */
#include "catalogue/product/productreads.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>

#include <utility>

namespace kd::catalogue {

namespace {

// Widths of the columns compared with typed text (codes, c000055.CODBARRA): a longer text
// cannot equal a stored one, and the database refuses to compare it.
constexpr int kCodeLength = 6;
constexpr int kExtraBarcodeLength = 13;

// One row per ProductList value, in the enum's order. The statement must select the code first and
// the name second, because entry() reads the columns by position. codeLength is the longest code
// worth asking for.
struct ListRead
{
    const char *sql;
    int codeLength;
};

// By ProductList; table and columns are ours, the code is bound.
constexpr ListRead kListReads[] = {
    {"select CODIGO, PRODUTO from C000025 where CODIGO = ?", kCodeLength},
    {"select CODIGO, SUBGRUPO from C000018 where CODIGO = ?", kCodeLength},
    {"select CODIGO, NOME from C000009 where CODIGO = ?", kCodeLength},
    {"select CODIGO, RECEITA from C000024 where CODIGO = ?", kCodeLength},
    {"select CODIGO, SITUACAO from C000083 where CODIGO = ?", 3},
};

// By SideList: the key is the parameter p.
constexpr const char *kSideReads[] = {
    "select * from C000021 where CODPRODUTO = :p order by CODIGO",
    "select * from C000022 where CODPRODUTO = :p and SITUACAO <> 4 order by CODIGO",
    "select * from C000026 where CODPRODUTO = :p",
    "select * from C000028 where CODPRODUTO = :p order by CODIGO",
    "select C.*, P.PRODUTO as NOME_PRODUTO from C000027 C left join C000025 P"
    " on P.CODIGO = C.PRODUTO where C.CODRECEITA = :p order by C.CODIGO",
    "select * from C000078 where RENTABILIDADE = :p order by CODIGO",
    "select * from C000055 where CODPRODUTO = :p order by CODBARRA",
    "select * from C000018 where CODGRUPO = :p order by SUBGRUPO",
};

// By ReferenceList: the data module's dataset and its statement.
constexpr std::pair<const char *, const char *> kReferenceReads[] = {
    {"qrreceita", "select * from C000024 order by RECEITA"},
    {"qrgrupo", "select * from C000017 order by GRUPO"},
    {"qrsubgrupo", "select * from C000018 order by SUBGRUPO"},
    {"qraliquota", "select * from C000023 order by CODIGO"},
    {"qrfornecedor", "select * from C000009 order by NOME"},
    {"qrmarca", "select * from C000019 order by NOME"},
};

// Runs a statement whose parameters are named p0, p1 and so on, in the order of params. Closing
// and clearing first keeps values bound for the dataset's previous statement out of this one.
void openWith(db::Dataset &rows, const QString &sql, const QVariantList &params)
{
    rows.close();
    rows.clearParams();
    rows.setSql(sql);
    for (int i = 0; i < params.size(); ++i)
        rows.setParam(QStringLiteral("p%1").arg(i), params.at(i));
    rows.open();
}

// A code to leave out, bound as text: a null one would be NULL, and "CODIGO <> NULL" holds
// for no row.
QString exceptCode(const QString &code)
{
    return code.isNull() ? QStringLiteral("") : code;
}

// The last value of the first column over the rows of a statement; none without rows.
std::optional<QString> lastValue(db::Connection &connection, const QString &sql,
                                 const QVariantList &params)
{
    QSqlQuery rows = db::exec(connection, sql, params);
    std::optional<QString> last;
    // The callers sort descending, so the last row is the one farthest back. Reading D, C, B gives
    // B. A row with a null value still counts as found and gives an empty text, unlike no row at
    // all.
    while (rows.next())
        last = rows.value(0).toString();
    return last;
}

} // namespace

ProductReads::ProductReads(db::Connection &connection)
    : m_connection(connection)
{
}

std::optional<ProductFound> ProductReads::withName(const QString &name,
                                                   const QString &except) const
{
    constexpr int kNameLength = 80; // c000025.PRODUTO
    const QString trimmed = name.trimmed();
    // The length is measured after trimming, so blanks around a name of 80 characters do not rule
    // it out.
    if (trimmed.isEmpty() || trimmed.size() > kNameLength)
        return std::nullopt;
    // Both sides are put in capitals, the typed one here and the stored one by the database. Only
    // the typed name is trimmed. If several products share the name, one of them is returned, in
    // no set order.
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODIGO, PRODUTO, PRECOVENDA from C000025"
                                          " where upper(PRODUTO) = ? and CODIGO <> ?"),
                           {trimmed.toUpper(), exceptCode(except)});
    if (!q.next())
        return std::nullopt;
    return ProductFound{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
}

QString ProductReads::barcodeHolder(const QString &barcode, const QString &except) const
{
    constexpr int kBarcodeLength = 15; // c000025.CODBARRA
    // An empty barcode belongs to nobody, so products without one never count as repeating each
    // other. Blanks are not trimmed here; ProductRegister::check does that before it calls.
    if (barcode.isEmpty() || barcode.size() > kBarcodeLength)
        return {};
    return db::scalar(m_connection,
                      QStringLiteral("select CODIGO from C000025 where CODBARRA = ?"
                                     " and CODIGO <> ?"),
                      {barcode, exceptCode(except)})
        .toString();
}

QString ProductReads::extraBarcodeOwner(const QString &barcode) const
{
    if (barcode.isEmpty() || barcode.size() > kExtraBarcodeLength)
        return {};
    return db::scalar(m_connection,
                      QStringLiteral("select CODPRODUTO from C000055 where CODBARRA = ?"),
                      {barcode})
        .toString();
}

std::optional<ListEntry> ProductReads::entry(ProductList list, const QString &code) const
{
    const ListRead &read = kListReads[static_cast<int>(list)];
    // The limit depends on the list: a code of four characters can be a supplier's but not a Cst
    // entry's, which has at most three. Such a code gets its answer without a statement.
    if (code.isEmpty() || code.size() > read.codeLength)
        return std::nullopt;
    QSqlQuery q = db::exec(m_connection, QString::fromLatin1(read.sql), {code});
    if (!q.next())
        return std::nullopt;
    return ListEntry{q.value(0).toString(), q.value(1).toString()};
}

QString ProductReads::balanceInvoice(const QString &product) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select NOTA_FISCAL from C000100 where CODPRODUTO = ?"),
                      {product})
        .toString();
}

// Reads the last `rows` descriptions backwards and keeps the final one. With ten products and
// pages of four it reads the 10th, 9th, 8th and 7th, so the last page starts at the 7th. A
// catalogue shorter than a page gives its first description.
QString ProductReads::lastPageStart(int rows) const
{
    const db::Dialect dialect(m_connection);
    return lastValue(m_connection,
                     dialect.firstRows(QStringLiteral("select PRODUTO from C000025"
                                                      " order by PRODUTO desc"),
                                       rows),
                     {})
        .value_or(QString());
}

// The same backward read, starting below produto. If the page shown starts at the 7th of ten
// different descriptions, pages of four read the 6th to the 3rd and give the 3rd. The strict
// comparison keeps the current first row out of the page before. With fewer than `rows` products
// before it, the first description is returned.
std::optional<QString> ProductReads::pageStartBefore(const QString &produto, int rows) const
{
    const db::Dialect dialect(m_connection);
    return lastValue(m_connection,
                     dialect.firstRows(QStringLiteral("select PRODUTO from C000025 where"
                                                      " PRODUTO < ? order by PRODUTO desc"),
                                       rows),
                     {produto});
}

bool ProductReads::anyBefore(const QString &produto) const
{
    const db::Dialect dialect(m_connection);
    // Only the first row before it is read, whatever the size of the catalogue: in the
    // description's order the index is walked from its start and stops at once, where the
    // bare range would first gather every entry before it.
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from (%1) t")
                          .arg(dialect.firstRows(QStringLiteral("select CODIGO from C000025"
                                                                " where PRODUTO < ?"
                                                                " order by PRODUTO"),
                                                 1)),
                      {produto})
               .toInt()
           > 0;
}

void ProductReads::openPage(db::Dataset &products, const std::optional<QString> &from, int rows)
{
    // The method is static, so the row limit is written for the database of the dataset itself.
    const db::Dialect dialect(products.connection());
    // No start and a start with an empty text are different cases: only the first leaves out the
    // condition on PRODUTO.
    if (!from)
        openWith(products,
                 dialect.firstRows(QStringLiteral("select * from C000025 order by PRODUTO"), rows),
                 {});
    else
        openWith(products,
                 dialect.firstRows(QStringLiteral("select * from C000025 where PRODUTO >= :p0"
                                                  " order by PRODUTO"),
                                   rows),
                 {*from});
}

void ProductReads::openProduct(db::Dataset &products, const QString &code)
{
    openWith(products, QStringLiteral("select * from C000025 where CODIGO = :p0"), {code});
}

void ProductReads::openAll(db::Dataset &products)
{
    openWith(products, QStringLiteral("select * from C000025 order by CODIGO"), {});
}

void ProductReads::openByCodeOrBarcode(db::Dataset &products, const QString &text)
{
    // Six characters or fewer may be a code or a short barcode, so both columns are tried and more
    // than one product can come back. A longer text can only be a barcode. In the first case the
    // cut to thirteen changes nothing.
    if (text.size() <= kCodeLength)
        openWith(products,
                 QStringLiteral("select * from C000025 where CODIGO = :p0 or CODBARRA = :p1"
                                " order by CODIGO"),
                 {text, text.left(kExtraBarcodeLength)});
    else
        openWith(products,
                 QStringLiteral("select * from C000025 where CODBARRA = :p0 order by CODIGO"),
                 {text.left(kExtraBarcodeLength)});
}

void ProductReads::openByName(db::Dataset &found, const QString &text, bool anywhere)
{
    // Capitals on both sides make the search ignore case: "arroz" becomes ARROZ% for a beginning
    // and %ARROZ% for anywhere. An empty text gives a pattern that fits every stored description.
    const QString upper = text.toUpper();
    openWith(found,
             QStringLiteral("select CODIGO, PRODUTO, UNIDADE, PRECOVENDA from C000025"
                            " where upper(PRODUTO) like :p0 order by PRODUTO"),
             {anywhere ? QLatin1Char('%') + upper + QLatin1Char('%') : upper + QLatin1Char('%')});
}

void ProductReads::openSide(db::Dataset &rows, SideList list, const QString &key)
{
    // These statements name their single parameter p, not p0, so openWith cannot bind it. The
    // order of steps is the same: the old statement's parameters go before the new one's is set.
    rows.close();
    rows.clearParams();
    rows.setSql(QString::fromLatin1(kSideReads[static_cast<int>(list)]));
    rows.setParam(QStringLiteral("p"), key);
    rows.open();
}

void ProductReads::openReferenceList(db::Dataset &rows, ReferenceList list)
{
    openWith(rows, QString::fromLatin1(kReferenceReads[static_cast<int>(list)].second), {});
}

// Name and statement come from the same row of the table, so a caller that finds the dataset by
// this name and opens it with openReferenceList gets the matching list.
QString ProductReads::referenceDataset(ReferenceList list)
{
    return QString::fromLatin1(kReferenceReads[static_cast<int>(list)].first);
}

} // namespace kd::catalogue
