/*
 * Reads and writes the product rows of C000025, their extra barcodes in C000055 and the other rows
 * that a deletion takes along. Values from the caller travel as bound parameters matched by
 * position nearly throughout, so columns, marks and value lists must be changed together. insert()
 * fills in what the caller left out, and the order counts: the code first, then the barcode made
 * from it. insert(), addExtraBarcode(), applyTaxProfile() and remove() open a db::Transaction and
 * commit it as their last write; the other writers run one statement and open none, so grouping
 * several of them is up to the caller.
 */
#include "catalogue/product/productrepository.h"

#include "frame/codehelpers.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace kd::catalogue {

namespace {

// Column names reach the statement as text: only plain identifiers pass.
void checkColumn(const QString &column)
{
    // A letter followed by up to 62 letters, digits or underscores: DATA_CADASTRO passes, while
    // "C000025.CODIGO" or a name with a blank inside throws.
    static const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    if (!kIdentifier.match(column).hasMatch())
        throw std::invalid_argument("not a column of the product: " + column.toStdString());
}

// Finds the spelling under which the map already holds a column, ignoring case; empty when it
// holds none. QVariantMap itself tells "codigo" from "CODIGO", so without this a default could be
// added beside the caller's own entry and the INSERT would name the column twice.
QString key(const QVariantMap &values, const QString &column, QString *found = nullptr)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = it.key();
            return it.key();
        }
    }
    return {};
}

// Overwrites under the spelling already in the map and adds the column only when no spelling of it
// is there.
void put(QVariantMap &values, const QString &column, const QVariant &value)
{
    const QString existing = key(values, column);
    values.insert(existing.isEmpty() ? column : existing, value);
}

// An absent column answers an invalid QVariant, while one given as a typed null answers a valid
// one. insert() relies on that difference: its isValid() tests fill in only columns that were not
// given.
QVariant get(const QVariantMap &values, const QString &column)
{
    const QString existing = key(values, column);
    return existing.isEmpty() ? QVariant() : values.value(existing);
}

// Only leading blanks go; those at the end stay.
QString leftTrimmed(const QString &s)
{
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

// The register columns a copy in another shop database takes, in the statements' order.
QVariantList copyValues(const QVariantMap &product)
{
    // The order is a contract with insertCopy() and updateCopy(), which bind these 14 values by
    // position: a column added or moved here must be added or moved in both statements. Unlike
    // get(), the lookup below is case-sensitive, so the map must use these upper-case names.
    static const char *const kColumns[] = {
        "PRODUTO",     "CODBARRA",      "DATA_CADASTRO", "UNIDADE",    "CODGRUPO",
        "CODSUBGRUPO", "CODFORNECEDOR", "CODMARCA",      "PRECOCUSTO", "PRECOVENDA",
        "LOCALICAZAO", "COMISSAO",      "CST",           "ALIQUOTA"};
    QVariantList values;
    for (const char *column : kColumns)
        values << product.value(QString::fromLatin1(column));
    return values;
}

} // namespace

const QString ProductRepository::kExtraBarcodeTitle = QStringLiteral("Atenção");

ProductRepository::ProductRepository(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// Works on its own copy of the map, so the caller sees none of the values filled in here; the
// returned code is the way to find the new row.
QString ProductRepository::insert(QVariantMap values)
{
    // The names are joined into the statement's text further down, so a bad one throws here,
    // before the transaction opens or a code is drawn.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        checkColumn(it.key());

    db::Transaction transaction(m_connection);
    QString code = get(values, QStringLiteral("CODIGO")).toString().trimmed();
    // Only a blank code draws from the counter. One given by the caller is stored as zerarcodigo
    // returns it, and that form is also what the barcode is built from and what the caller gets
    // back.
    code = code.isEmpty() ? m_codes(QStringLiteral("000025")) : frame::zerarcodigo(code, 6);
    put(values, QStringLiteral("CODIGO"), code);

    // A null name is left as it is: going through toString() would turn it into an empty text.
    const QVariant name = get(values, QStringLiteral("PRODUTO"));
    if (name.isValid() && !name.isNull())
        put(values, QStringLiteral("PRODUTO"), leftTrimmed(name.toString()).toUpper());
    if (get(values, QStringLiteral("CODBARRA")).toString().trimmed().isEmpty()) {
        // Needs the final code, so it has to come after CODIGO is settled. When no barcode can be
        // made, CODBARRA stays as the caller gave it.
        const QString barcode = freeInternalBarcode(code);
        if (!barcode.isEmpty())
            put(values, QStringLiteral("CODBARRA"), barcode);
    }
    if (!get(values, QStringLiteral("DATA_CADASTRO")).isValid())
        put(values, QStringLiteral("DATA_CADASTRO"), QDate::currentDate());
    const QVariant cst = get(values, QStringLiteral("CST"));
    // The tax situation is derived from CST only when CST has text and the caller gave no
    // situation of its own; a given one wins.
    if (cst.isValid() && !cst.toString().isEmpty()
        && !get(values, QStringLiteral("SITUACAO_TRIBUTARIA")).isValid())
        put(values, QStringLiteral("SITUACAO_TRIBUTARIA"), situacaoTributaria(cst.toString()));
    if (!get(values, QStringLiteral("SITUACAO")).isValid())
        put(values, QStringLiteral("SITUACAO"), 0);
    // Columns the catalogue defines as required on every product row.
    if (!get(values, QStringLiteral("INVERTE_PRECO_QTD")).isValid())
        put(values, QStringLiteral("INVERTE_PRECO_QTD"), 2);

    // Names, marks and values are collected in one pass over the map, so the nth mark belongs to
    // the nth column: two entries A and B give "(A, B) VALUES (?, ?)".
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key().toUpper();
        marks << QStringLiteral("?");
        params << it.value();
    }
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000025 (%1) VALUES (%2)")
                 .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             params);
    transaction.commit();
    return code;
}

// Counts every product, inactive ones too. For a product already stored, its own barcode counts as
// taken.
bool ProductRepository::mainBarcodeTaken(const QString &barcode) const
{
    return db::scalar(m_connection,
                      QStringLiteral("SELECT COUNT(*) FROM C000025 WHERE CODBARRA = ?"), {barcode})
               .toInt()
           > 0;
}

// Tries the plain internal barcode of the code and, when a product already has it, answers the
// form internalBarcode() makes with its second argument true. An empty first form is returned at
// once and tells insert() that there is nothing to store.
QString ProductRepository::freeInternalBarcode(const QString &productCode) const
{
    const QString first = internalBarcode(productCode);
    if (first.isEmpty() || !mainBarcodeTaken(first))
        return first;
    return internalBarcode(productCode, true);
}

// Looks at the extra barcodes only, whichever product they belong to; main barcodes are
// mainBarcodeTaken()'s matter.
bool ProductRepository::extraBarcodeTaken(const QString &barcode) const
{
    return db::scalar(m_connection,
                      QStringLiteral("SELECT COUNT(*) FROM C000055 WHERE CODBARRA = ?"), {barcode})
               .toInt()
           > 0;
}

// An empty answer means the barcode was stored; any text is the refusal to show. The lookup comes
// before the transaction, so a refusal writes nothing and uses up no code. A barcode the same
// product already has as an extra one is refused too.
QString ProductRepository::addExtraBarcode(const QString &productCode, const QString &barcode)
{
    if (extraBarcodeTaken(barcode))
        return QStringLiteral("Existe um produto cadastrado com este Código");
    db::Transaction transaction(m_connection);
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000055 (CODIGO, CODPRODUTO, CODBARRA) VALUES (?, ?, ?)"),
             {m_codes(QStringLiteral("000055")), productCode, barcode});
    transaction.commit();
    return {};
}

// Copies a tax profile (C000143) into the product. False means that the profile does not exist and
// nothing was written; true does not tell whether a product with that code was found, as the
// update's row count is not looked at.
bool ProductRepository::applyTaxProfile(const QString &productCode, const QString &profile)
{
    QSqlQuery q = db::exec(m_connection, QStringLiteral("SELECT * FROM C000143 WHERE CODIGO = ?"),
                           {profile});
    if (!q.next())
        return false;
    QVariantMap row;
    const QSqlRecord record = q.record();
    // The whole row is taken out of the query by field name, since taxProfileCopy() works on a map
    // and the query is closed before the update.
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), q.value(i));
    q.finish();
    const ColumnValues copy = taxProfileCopy(row);
    QStringList sets;
    QVariantList params;
    // taxProfileCopy() alone decides which columns are overwritten. It must give at least one
    // pair, or the SET list would be empty and the statement invalid.
    for (const auto &[column, value] : copy) {
        sets << column + QStringLiteral(" = ?");
        params << value;
    }
    // The code goes last because the WHERE mark follows all the SET marks.
    params << productCode;
    db::Transaction transaction(m_connection);
    db::exec(m_connection,
             QStringLiteral("UPDATE C000025 SET %1 WHERE CODIGO = ?")
                 .arg(sets.join(QStringLiteral(", "))),
             params);
    transaction.commit();
    return true;
}

// Deletes the product with its dependent rows in one unit of work, the product row last. Whether
// the product may be deleted is not asked here: the caller must have settled that, or use
// inactivate(), which keeps every row.
void ProductRepository::remove(const QString &productCode)
{
    db::Transaction transaction(m_connection);
    const QVariantList code{productCode};
    db::exec(m_connection, QStringLiteral("DELETE FROM C000055 WHERE CODPRODUTO = ?"), code);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000021 WHERE CODPRODUTO = ?"), code);
    // Only serials marked 'AVULSO' go; those carrying another CODNOTA stay in the table after the
    // product is gone.
    db::exec(m_connection,
             QStringLiteral("DELETE FROM C000022 WHERE CODPRODUTO = ? AND CODNOTA = 'AVULSO'"),
             code);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000028 WHERE CODPRODUTO = ?"), code);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000100 WHERE CODPRODUTO = ?"), code);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000025 WHERE CODIGO = ?"), code);
    transaction.commit();
}

void ProductRepository::inactivate(const QString &productCode)
{
    db::exec(m_connection, QStringLiteral("update C000025 set SITUACAO = 1 where CODIGO = ?"),
             {productCode});
}

// The comparison is strict: a promotion ending at 18:00:00 is still active when now is 18:00:00.
// Rows already inactive are left out so that the answer counts only those changed by this call,
// and a null SITUACAO is named explicitly because "null <> 1" is not true in SQL.
int ProductRepository::inactivateEndedFlashPromotions(const QDateTime &now)
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("update C000025 set SITUACAO = 1 where"
                                          " DATA_PROMO_RELAMPAGO is not null and"
                                          " DATA_PROMO_RELAMPAGO < ? and"
                                          " (SITUACAO is null or SITUACAO <> 1)"),
                           {now});
    return q.numRowsAffected();
}

void ProductRepository::insertCopy(const QVariantMap &product)
{
    QVariantList values = copyValues(product);
    // With the code in front, the 14 copied values take positions 1 to 14, so SITUACAO goes in at
    // 15 and INVERTE_PRECO_QTD at 16. That makes 17 values for 17 marks; ESTOQUE (0) and TIPO are
    // literals in the statement.
    values.prepend(product.value(QStringLiteral("CODIGO")));
    values.insert(15, product.value(QStringLiteral("SITUACAO")));
    // The table requires it: the product's own value goes along.
    const QVariant invert = product.value(QStringLiteral("INVERTE_PRECO_QTD"));
    // The fallback of 2 is the same default that insert() uses.
    values.insert(16, invert.isNull() ? QVariant(2) : invert);
    db::exec(m_connection,
             QStringLiteral("insert into C000025 (CODIGO, PRODUTO, CODBARRA, DATA_CADASTRO,"
                            " UNIDADE, CODGRUPO, CODSUBGRUPO, CODFORNECEDOR, CODMARCA,"
                            " PRECOCUSTO, PRECOVENDA, ESTOQUE, LOCALICAZAO, COMISSAO, CST,"
                            " ALIQUOTA, TIPO, SITUACAO, INVERTE_PRECO_QTD) values (?, ?, ?, ?,"
                            " ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 'VENDAS', ?, ?)"),
             values);
}

// Leaves ESTOQUE, TIPO, SITUACAO and INVERTE_PRECO_QTD of the copy as they are. When the other
// database has no product with this code, nothing is written and nothing is reported.
void ProductRepository::updateCopy(const QVariantMap &product)
{
    QVariantList values = copyValues(product);
    values << product.value(QStringLiteral("CODIGO"));
    db::exec(m_connection,
             QStringLiteral("update C000025 set PRODUTO = ?, CODBARRA = ?, DATA_CADASTRO = ?,"
                            " UNIDADE = ?, CODGRUPO = ?, CODSUBGRUPO = ?, CODFORNECEDOR = ?,"
                            " CODMARCA = ?, PRECOCUSTO = ?, PRECOVENDA = ?, LOCALICAZAO = ?,"
                            " COMISSAO = ?, CST = ?, ALIQUOTA = ? where CODIGO = ?"),
             values);
}

// A valid storedCode updates that product, an invalid one inserts a new row. The values must
// follow the order of columns, and the names go into the statement as given, so they must be real
// columns. An insert gets none of the defaults that insert() fills in: CODIGO and the required
// columns have to be among those passed.
void ProductRepository::writeFromFile(const QStringList &columns, QVariantList values,
                                      const QVariant &storedCode)
{
    if (storedCode.isValid()) {
        QStringList sets;
        for (const QString &name : columns)
            sets << name + QStringLiteral(" = ?");
        values << storedCode;
        db::exec(m_connection,
                 QStringLiteral("update C000025 set %1 where CODIGO = ?")
                     .arg(sets.join(QStringLiteral(", "))),
                 values);
        return;
    }
    const QStringList marks(columns.size(), QStringLiteral("?"));
    db::exec(m_connection,
             QStringLiteral("insert into C000025 (%1) values (%2)")
                 .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values);
}

void ProductRepository::setSalePrice(const QString &productCode, double price)
{
    db::exec(m_connection, QStringLiteral("update C000025 set PRECOVENDA = ? where CODIGO = ?"),
             {price, productCode});
}

// The condition is text placed right after "where", so it must not be empty. The values must hold
// the new price for :PRECO together with every named mark the condition uses. Answers how many
// products were repriced.
int ProductRepository::setSalePriceWhere(const QString &condition, const QVariantMap &values)
{
    return db::execNamed(
               m_connection,
               QStringLiteral("update C000025 set PRECOVENDA = :PRECO where ") + condition, values)
        .numRowsAffected();
}

// Sale price comes before cost here and in reprice(), but setImportPrices() takes cost first. All
// are doubles, so swapped arguments would compile unnoticed.
void ProductRepository::setListPrices(const QString &productCode, double sale, double cost,
                                      const QString &ingredient)
{
    db::exec(m_connection,
             QStringLiteral("UPDATE C000025 SET PRECOVENDA = ?, PRECOCUSTO = ?, "
                            "AUTO_APLICACAO = ? WHERE CODIGO = ?"),
             {sale, cost, ingredient, productCode});
}

// Takes a cost change back only while the product still holds the value that change wrote. With
// before 10 and after 12, a cost of 12 returns to 10, but one set to 15 meanwhile matches no row
// and stays. The test is for equality, so after must be the value as stored.
void ProductRepository::restoreCost(const QString &productCode, double before, double after)
{
    db::exec(m_connection,
             QStringLiteral("update C000025 set PRECOCUSTO = ? where CODIGO = ? and "
                            "PRECOCUSTO = ?"),
             {before, productCode, after});
}

// The same guard as restoreCost(), on the sale price: a price changed again since is kept.
void ProductRepository::restoreSalePrice(const QString &productCode, double before, double after)
{
    db::exec(m_connection,
             QStringLiteral("update C000025 set PRECOVENDA = ? where CODIGO = ? and "
                            "PRECOVENDA = ?"),
             {before, productCode, after});
}

void ProductRepository::reprice(const QString &productCode, const QVariant &day, double sale,
                                double cost)
{
    db::exec(m_connection,
             QStringLiteral("update C000025 set DATA_REMARCACAO_VENDA = ?, PRECOVENDA = ?, "
                            "PRECOCUSTO = ? where CODIGO = ?"),
             {day, sale, cost, productCode});
}

void ProductRepository::recordPurchase(const QString &productCode, const QDateTime &day,
                                       const QString &note, const QString &fiscalClass,
                                       const QString &supplier, const std::optional<double> &cost)
{
    QString sql = QStringLiteral("update C000025 set DATA_ULTIMACOMPRA = ?, NOTAFISCAL = ?, "
                                 "CLASSIFICACAO_FISCAL = ?, CODFORNECEDOR = ?");
    QVariantList values{day, note, fiscalClass, supplier};
    // Without a cost the stored one is kept; a cost of 0 is still a given value and is written.
    if (cost) {
        sql += QStringLiteral(", PRECOCUSTO = ?");
        values << *cost;
    }
    // The WHERE part waits until the optional column is in, and the code is likewise bound last.
    sql += QStringLiteral(" where CODIGO = ?");
    values << productCode;
    db::exec(m_connection, sql, values);
}

void ProductRepository::recordSale(const QString &productCode, const QVariant &day)
{
    db::exec(m_connection,
             QStringLiteral("update c000025 set data_ultimavenda = ? where codigo = ?"),
             {day, productCode});
}

// Has no WHERE: every product, inactive ones included, gets the day and a snapshot of its present
// stock and cost. A later inventory overwrites the earlier snapshot.
void ProductRepository::recordInventory(const QDateTime &day)
{
    db::exec(m_connection,
             QStringLiteral("UPDATE C000025 SET DATA_INVENTARIO = ?, ESTOQUE_INVENTARIO = "
                            "ESTOQUE, CUSTO_INVENTARIO = PRECOCUSTO"),
             {day});
}

// p.situacao goes to SITUACAO_TRIBUTARIA; SITUACAO itself is the literal 0, active. The fiscal
// class is stored in NCM, stock starts at 0, and no prices are written: setImportPrices() or
// updateFromNote() can set them afterwards.
void ProductRepository::importFromNote(const NoteProduct &p)
{
    db::exec(
        m_connection,
        QStringLiteral(
            "insert into C000025 (CODIGO, IND_CFOP_VENDA_DENTRO, CODORIGINAL, CODBARRA, "
            "PRODUTO, CODFORNECEDOR, UNIDADE, NCM, TIPO, USA_BALANCA, USA_SERIAL, "
            "USA_GRADE, SITUACAO, FLAG_SIS, MARGEM_AGREGADA, CST, SITUACAO_TRIBUTARIA, "
            "CSOSN, IPI, QTDE_EMBALAGEM, ESTOQUE, DATA_CADASTRO, INVERTE_PRECO_QTD) values (?, "
            "'5102', ?, "
            "?, ?, ?, ?, ?, '00 - Mercadoria para Revenda', 2, 0, 0, 0, 'S', 0, ?, ?, "
            "?, ?, 1, 0, ?, 0)"),
        {p.code, p.supplierCode, p.barcode, p.name, p.supplier, p.unit, p.fiscalClass, p.cst,
         p.situacao, p.csosn, p.ipi, p.registered});
}

// Differs from importFromNote() in that the fiscal class goes to CLASSIFICACAO_FISCAL instead of
// NCM, and cost, sale price and margin are written at once. Stock starts at 0 here too.
void ProductRepository::importFromGridNote(const NoteProduct &p)
{
    // PISCOFINS is the one-letter flag the sales read ("S"/"N"): none is "N".
    db::exec(
        m_connection,
        QStringLiteral(
            "insert into C000025 (CODIGO, IND_CFOP_VENDA_DENTRO, CODORIGINAL, CODBARRA, "
            "PRODUTO, CODFORNECEDOR, UNIDADE, CLASSIFICACAO_FISCAL, TIPO, USA_BALANCA, "
            "USA_SERIAL, USA_GRADE, SITUACAO, FLAG_SIS, MARGEM_AGREGADA, CST, "
            "SITUACAO_TRIBUTARIA, CSOSN, IPI, QTDE_EMBALAGEM, ESTOQUE, DATA_CADASTRO, ORIGEM, "
            "IAT, IPPT, INCIDENCIA_PISCOFINS, PISCOFINS, SEM_GTIN, INVERTE_PRECO_QTD, "
            "PRECOCUSTO, PRECOVENDA, PMARGEM1) values (?, '5102', ?, ?, ?, ?, ?, ?, "
            "'00 - Mercadoria para Revenda', 2, 0, 0, 0, 'S', 0, ?, ?, ?, ?, 1, 0, ?, 0, 'T', "
            "'T', 'NENHUMA', 'N', 0, 0, ?, ?, ?)"),
        {p.code, p.supplierCode, p.barcode, p.name, p.supplier, p.unit, p.fiscalClass, p.cst,
         p.situacao, p.csosn, p.ipi, p.registered, p.cost, p.price, p.margin});
}

// Adds to the stock instead of setting it, so running it twice for one note counts the goods
// twice. A stock of 3 and a quantity of 5 give 8; a null stock counts as 0 and gives 5, where a
// plain sum would stay null. SITUACAO = 0 makes an inactive product active again. The fiscal class
// is filled in only when the stored one is null or empty.
void ProductRepository::updateFromNote(const QString &productCode, const NoteUpdate &u)
{
    db::exec(
        m_connection,
        QStringLiteral("update C000025 set PRECOCUSTO = ?, ESTOQUE = coalesce(ESTOQUE, 0) + ?, "
                       "PRECOVENDA = ?, PMARGEM1 = ?, QTDE_EMBALAGEM = ?, SITUACAO = 0, "
                       "NOTAFISCAL = ?, CODFORNECEDOR = ?, DATA_ULTIMACOMPRA = ?, "
                       "CLASSIFICACAO_FISCAL = coalesce(nullif(CLASSIFICACAO_FISCAL, ''), ?) "
                       "where CODIGO = ?"),
        {u.cost, u.quantity, u.price, u.margin, u.packaging, u.note, u.supplier, u.day,
         u.fiscalClass, productCode});
}

void ProductRepository::setImportPrices(const QString &productCode, double cost, double price,
                                        double margin)
{
    db::exec(m_connection,
             QStringLiteral("update C000025 set PRECOCUSTO = ?, PRECOVENDA = ?, "
                            "PMARGEM1 = ? where CODIGO = ?"),
             {cost, price, margin, productCode});
}

// The ticket's one price is bound twice, as cost and as sale price, and its fiscal class twice, as
// NCM and as CLASSIFICACAO_FISCAL. Unlike the note imports, the product starts with the stock and
// minimum given in p.
void ProductRepository::importFromTicket(const TicketProduct &p)
{
    db::exec(
        m_connection,
        QStringLiteral("insert into c000025 (CODIGO, CODBARRA, DATA_CADASTRO, PRODUTO, UNIDADE, "
                       "PRECOCUSTO, PRECOVENDA, ESTOQUE, ESTOQUEMINIMO, CST, NCM, "
                       "CLASSIFICACAO_FISCAL, ALIQUOTA, IPI, TIPO, SITUACAO, PISCOFINS, "
                       "INCIDENCIA_PISCOFINS, IAT, IPPT, SITUACAO_TRIBUTARIA, FLAG_SIS, CSOSN, "
                       "IND_CFOP_VENDA_DENTRO, INVERTE_PRECO_QTD) values (?, ?, ?, ?, 'UN', ?, "
                       "?, ?, ?, '000', ?, ?, "
                       "?, 0, '00 - Mercadoria para Revenda', 0, 'N', 'NENHUMA', 'T', 'T', 'T', "
                       "'S', '102', '5102', 0)"),
        {p.code, p.barcode, p.registered, p.name, p.price, p.price, p.stock, p.minimum,
         p.fiscalClass, p.fiscalClass, p.rate});
}

} // namespace kd::catalogue
