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
    static const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    if (!kIdentifier.match(column).hasMatch())
        throw std::invalid_argument("not a column of the product: " + column.toStdString());
}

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

void put(QVariantMap &values, const QString &column, const QVariant &value)
{
    const QString existing = key(values, column);
    values.insert(existing.isEmpty() ? column : existing, value);
}

QVariant get(const QVariantMap &values, const QString &column)
{
    const QString existing = key(values, column);
    return existing.isEmpty() ? QVariant() : values.value(existing);
}

QString leftTrimmed(const QString &s)
{
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

} // namespace

const QString ProductRepository::kExtraBarcodeTitle = QStringLiteral("Atenção");

ProductRepository::ProductRepository(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

QString ProductRepository::insert(QVariantMap values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        checkColumn(it.key());

    db::Transaction transaction(m_connection);
    QString code = get(values, QStringLiteral("CODIGO")).toString().trimmed();
    code = code.isEmpty() ? m_codes(QStringLiteral("000025")) : frame::zerarcodigo(code, 6);
    put(values, QStringLiteral("CODIGO"), code);

    const QVariant name = get(values, QStringLiteral("PRODUTO"));
    if (name.isValid() && !name.isNull())
        put(values, QStringLiteral("PRODUTO"), leftTrimmed(name.toString()).toUpper());
    if (get(values, QStringLiteral("CODBARRA")).toString().trimmed().isEmpty()) {
        const QString barcode = freeInternalBarcode(code);
        if (!barcode.isEmpty())
            put(values, QStringLiteral("CODBARRA"), barcode);
    }
    if (!get(values, QStringLiteral("DATA_CADASTRO")).isValid())
        put(values, QStringLiteral("DATA_CADASTRO"), QDate::currentDate());
    const QVariant cst = get(values, QStringLiteral("CST"));
    if (cst.isValid() && !cst.toString().isEmpty()
        && !get(values, QStringLiteral("SITUACAO_TRIBUTARIA")).isValid())
        put(values, QStringLiteral("SITUACAO_TRIBUTARIA"), situacaoTributaria(cst.toString()));
    if (!get(values, QStringLiteral("SITUACAO")).isValid())
        put(values, QStringLiteral("SITUACAO"), 0);
    // Columns the catalogue defines as required on every product row.
    if (!get(values, QStringLiteral("INVERTE_PRECO_QTD")).isValid())
        put(values, QStringLiteral("INVERTE_PRECO_QTD"), 2);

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

bool ProductRepository::mainBarcodeTaken(const QString &barcode) const
{
    return db::scalar(m_connection,
                      QStringLiteral("SELECT COUNT(*) FROM C000025 WHERE CODBARRA = ?"), {barcode})
               .toInt()
           > 0;
}

QString ProductRepository::freeInternalBarcode(const QString &productCode) const
{
    const QString first = internalBarcode(productCode);
    if (first.isEmpty() || !mainBarcodeTaken(first))
        return first;
    return internalBarcode(productCode, true);
}

bool ProductRepository::extraBarcodeTaken(const QString &barcode) const
{
    return db::scalar(m_connection,
                      QStringLiteral("SELECT COUNT(*) FROM C000055 WHERE CODBARRA = ?"), {barcode})
               .toInt()
           > 0;
}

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

bool ProductRepository::applyTaxProfile(const QString &productCode, const QString &profile)
{
    QSqlQuery q = db::exec(m_connection, QStringLiteral("SELECT * FROM C000143 WHERE CODIGO = ?"),
                           {profile});
    if (!q.next())
        return false;
    QVariantMap row;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), q.value(i));
    q.finish();
    const ColumnValues copy = taxProfileCopy(row);
    QStringList sets;
    QVariantList params;
    for (const auto &[column, value] : copy) {
        sets << column + QStringLiteral(" = ?");
        params << value;
    }
    params << productCode;
    db::Transaction transaction(m_connection);
    db::exec(m_connection,
             QStringLiteral("UPDATE C000025 SET %1 WHERE CODIGO = ?")
                 .arg(sets.join(QStringLiteral(", "))),
             params);
    transaction.commit();
    return true;
}

void ProductRepository::remove(const QString &productCode)
{
    db::Transaction transaction(m_connection);
    const QVariantList code{productCode};
    db::exec(m_connection, QStringLiteral("DELETE FROM C000055 WHERE CODPRODUTO = ?"), code);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000021 WHERE CODPRODUTO = ?"), code);
    db::exec(m_connection,
             QStringLiteral("DELETE FROM C000022 WHERE CODPRODUTO = ? AND CODNOTA = 'AVULSO'"),
             code);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000028 WHERE CODPRODUTO = ?"), code);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000100 WHERE CODPRODUTO = ?"), code);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000025 WHERE CODIGO = ?"), code);
    transaction.commit();
}

} // namespace kd::catalogue
