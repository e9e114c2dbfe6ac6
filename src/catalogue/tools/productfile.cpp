/*
 * Writes the product table c000025 out as text lines and reads such lines back. Both directions
 * take the columns from productColumns, and a value's place in its line is the sole link to its
 * column, so the two databases need the same columns in the same order. Export is two steps for
 * the caller, exportLines and then writeFile. Import holds the file in one transaction and gives
 * each non-empty line its own Savepoint, so a bad line is undone alone while the others wait for
 * the final commit.
 */
#include "catalogue/tools/productfile.h"

#include "catalogue/product/productrepository.h"

#include "frame/datamodule.h"
#include "frame/schema/catalogue.h"
#include "frame/settings/tableimports.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/codepage.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/ledger.h"

#include <QDateTime>
#include <QSaveFile>

namespace kd::catalogue {

using frame::ImportError;
using frame::readTextLines;

namespace {

const QString kStockColumn = QStringLiteral("ESTOQUE");

struct ProductColumn
{
    QString name;
    QMetaType type;
    bool carried = true; // false: a picture, which the file does not hold
};

// The query can return no row, because just the field names and types are needed. The schema then
// tells which columns are blobs. If the schema has no entry for the table, carried stays true for
// all of them.
QList<ProductColumn> productColumns(db::Connection &connection)
{
    const schema::Table *table = schema::findTable("C000025");
    db::Dataset shape(connection, QStringLiteral("select * from c000025 where 1 = 0"));
    shape.open();
    QList<ProductColumn> columns;
    for (int i = 0; i < shape.fieldCount(); ++i) {
        ProductColumn column{shape.field(i).name(), shape.field(i).type()};
        if (table) {
            for (const schema::Column &c : table->columns) {
                if (column.name.compare(QLatin1String(c.name.data(), qsizetype(c.name.size())),
                                        Qt::CaseInsensitive)
                    == 0) {
                    column.carried = c.type != schema::ColumnType::Blob;
                }
            }
        }
        columns << column;
    }
    return columns;
}

QString fileText(const QVariant &value)
{
    QString text = db::valueToText(value);
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    // The pair goes before the single characters so that a CR LF becomes one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// Marks a point inside the open transaction to which one line's changes can be taken back.
// Destroying the object does nothing in the database, so its user has to call release or undo.
class Savepoint
{
public:
    explicit Savepoint(db::Connection &connection)
        : m_connection(connection)
    {
        db::exec(m_connection, QStringLiteral("SAVEPOINT BROVAST_LINHA"));
    }
    void release() { db::exec(m_connection, QStringLiteral("RELEASE SAVEPOINT BROVAST_LINHA")); }
    void undo() { db::exec(m_connection, QStringLiteral("ROLLBACK TO SAVEPOINT BROVAST_LINHA")); }

private:
    db::Connection &m_connection;
};

} // namespace

ProductFile::ProductFile(db::Connection &connection)
    : m_connection(connection)
{
}

QString ProductFile::fileNameFor(const QString &chosen)
{
    return chosen + QStringLiteral(".brovast");
}

QStringList ProductFile::exportLines() const
{
    const QList<ProductColumn> columns = productColumns(m_connection);
    db::Dataset products(m_connection, QStringLiteral("select * from c000025"));
    products.open();
    QStringList lines;
    for (int row = 0; row < products.recordCount(); ++row) {
        QString line;
        // A column that is not carried still gets its ";", which keeps the later values in place:
        // code 001, a picture and the name Nut give "001;;Nut;".
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].carried)
                line += fileText(products.rowValue(row, c));
            line += QLatin1Char(';');
        }
        lines << line;
    }
    return lines;
}

void ProductFile::writeFile(const QString &path, const QStringList &lines) const
{
    // QSaveFile replaces the target on commit, so a failure leaves an earlier file of that name as
    // it was. A failed write needs no test of its own, because it makes commit return false.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw db::Error(file.errorString() + QStringLiteral(": ") + path);
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    file.write(text::toWindows1252(text));
    if (!file.commit())
        throw db::Error(file.errorString() + QStringLiteral(": ") + path);
}

ProductImportResult ProductFile::importFile(const QString &path, const CodeSource &codes) const
{
    QStringList lines;
    try {
        lines = readTextLines(path);
    } catch (const ImportError &error) {
        throw db::Error(error.text());
    }
    const QList<ProductColumn> columns = productColumns(m_connection);
    int codeIndex = -1;
    int stockIndex = -1;
    int costIndex = -1;
    int unitIndex = -1;
    // Of these four columns CODIGO alone is required. Without ESTOQUE no movement is written,
    // without PRECOCUSTO the cost is 0, and without UNIDADE the movement's unit is not set.
    for (int c = 0; c < columns.size(); ++c) {
        const QString &name = columns[c].name;
        if (name.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0)
            codeIndex = c;
        else if (name.compare(kStockColumn, Qt::CaseInsensitive) == 0)
            stockIndex = c;
        else if (name.compare(QLatin1String("PRECOCUSTO"), Qt::CaseInsensitive) == 0)
            costIndex = c;
        else if (name.compare(QLatin1String("UNIDADE"), Qt::CaseInsensitive) == 0)
            unitIndex = c;
    }
    if (codeIndex < 0)
        throw db::Error(QStringLiteral("c000025 sem a coluna CODIGO"));

    ProductImportResult result;
    db::Transaction transaction(m_connection);
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        Savepoint savepoint(m_connection);
        try {
            const QStringList fields = line.split(QLatin1Char(';'));
            // The ";" after the last value makes split return one extra empty field, four for
            // three columns, so the test is for too few and not for an exact count.
            if (fields.size() < columns.size())
                throw db::Error(QStringLiteral("campos insuficientes"));
            QVariantList values;
            // Blob columns are converted too, so that values and columns share the same indexes.
            for (int c = 0; c < columns.size(); ++c)
                values << db::textToValue(fields[c], columns[c].type, columns[c].name);
            const QString code = values[codeIndex].toString().trimmed();
            if (code.isEmpty())
                throw db::Error(QStringLiteral("produto sem código"));
            // Fetches the code as this database spells it: "ab1" in the file finds "AB1". Whether
            // stored is valid decides between update and insert below.
            const QVariant stored = db::scalar(
                m_connection,
                QStringLiteral("select CODIGO from c000025 where upper(CODIGO) = upper(?)"),
                {code});
            QStringList names;
            QVariantList params;
            for (int c = 0; c < columns.size(); ++c) {
                const bool keepTargets = stored.isValid() && (c == codeIndex || c == stockIndex);
                if (!columns[c].carried || keepTargets)
                    continue;
                names << columns[c].name;
                params << values[c];
            }
            catalogue::ProductRepository(m_connection).writeFromFile(names, params, stored);
            if (stored.isValid()) {
                ++result.updated;
            } else {
                const double stock = stockIndex >= 0 ? values[stockIndex].toDouble() : 0.0;
                // A negative stock gets a movement too: -2 at a cost of 5 gives qtde -2 and total
                // -10.
                if (stock != 0.0) {
                    const double cost = costIndex >= 0 ? values[costIndex].toDouble() : 0.0;
                    // One adjustment (10) brings the balance to the file's stock.
                    stock::MovementRow row;
                    row.codproduto = code;
                    row.qtde = stock;
                    row.unitario = cost;
                    row.total = text::Arredondar(3, stock * cost);
                    if (unitIndex >= 0)
                        row.unidade = values[unitIndex].toString();
                    row.movimento = 10;
                    row.data = QDateTime::currentDateTime();
                    // Still inside the line's savepoint, so a movement that fails also takes back
                    // the product just inserted.
                    stock::Ledger(m_connection, codes).insert(row);
                }
                ++result.inserted;
            }
            savepoint.release();
        } catch (const kd::Error &) {
            // A line that cannot be stored is counted among the errors the window reports;
            // the import goes on with the next one.
            savepoint.undo();
            ++result.failed;
        }
    }
    transaction.commit();
    return result;
}

// The closures hold a reference to modulo, which must outlive the returned tools. The ending is
// added for writing alone; importFile uses the path as given and passes on just the number of
// failed lines.
frame::ProductFileTools productFileTools(frame::Tfrmmodulo &modulo)
{
    frame::ProductFileTools tools;
    tools.exportLines = [&modulo] { return ProductFile(modulo.Conexao).exportLines(); };
    tools.writeFile = [&modulo](const QString &chosen, const QStringList &lines) {
        ProductFile(modulo.Conexao).writeFile(ProductFile::fileNameFor(chosen), lines);
    };
    tools.importFile = [&modulo](const QString &path) {
        return ProductFile(modulo.Conexao)
            .importFile(path, [&modulo](const QString &c) { return modulo.codifica(c); })
            .failed;
    };
    return tools;
}

} // namespace kd::catalogue
