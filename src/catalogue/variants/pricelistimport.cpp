/*
 * Loads a dBase price table into memory, keyed by barcode, and writes its prices and active
 * ingredients onto the products in C000025. PriceListTable::read has to succeed first, because
 * PharmacyPriceImport::run takes the finished table and looks up each product's barcode with find.
 * The updates share one transaction, while a kd::Error from a single product becomes a log line
 * and the loop goes on.
 */
#include "catalogue/variants/pricelistimport.h"
#include "catalogue/product/productrepository.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/error/error.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <shapefil.h>

#include <memory>

namespace kd::catalogue {

namespace {

struct DbfCloser
{
    void operator()(DBFInfo *h) const { DBFClose(h); }
};

QString cell(DBFHandle h, int row, int field)
{
    if (field < 0 || DBFIsAttributeNULL(h, row, field))
        return {};
    // The table is published in the Windows code page of its country.
    return QString::fromLatin1(DBFReadStringAttribute(h, row, field)).trimmed();
}

double number(DBFHandle h, int row, int field)
{
    if (field < 0 || DBFIsAttributeNULL(h, row, field))
        return 0;
    return DBFReadDoubleAttribute(h, row, field);
}

} // namespace

QString PriceListTable::defaultPath()
{
    QString folder = os::Registry()
                         .readString(QStringLiteral("\\Software\\Varentis\\Kardomir"),
                                     QStringLiteral("PastaABCFarma"))
                         .trimmed();
    if (folder.isEmpty())
        folder = QStringLiteral("abcfarma");
    folder.replace(u'\\', u'/');
    // An absolute folder in the setting is used as it stands, because absoluteFilePath puts the
    // base folder only before relative ones.
    return os::resolveNoCase(QDir(os::baseFolder()).absoluteFilePath(folder)
                             + QStringLiteral("/tabela.dbf"));
}

std::optional<PriceListTable> PriceListTable::read(const QString &path)
{
    std::unique_ptr<DBFInfo, DbfCloser> h(DBFOpen(QFile::encodeName(path).constData(), "rb"));
    if (!h)
        return std::nullopt;
    const int barcode = DBFGetFieldIndex(h.get(), "MED_BARRA");
    const int description = DBFGetFieldIndex(h.get(), "MED_DES");
    if (barcode < 0 || description < 0)
        return std::nullopt;
    // These three columns may be missing: their index is then -1, which number and cell turn into
    // a price of 0 or an empty ingredient.
    const int consumer = DBFGetFieldIndex(h.get(), "MED_PCO1");
    const int list = DBFGetFieldIndex(h.get(), "MED_PLA1");
    const int ingredient = DBFGetFieldIndex(h.get(), "MED_PRINCI");
    PriceListTable table;
    const int rows = DBFGetRecordCount(h.get());
    for (int r = 0; r < rows; ++r) {
        if (DBFIsRecordDeleted(h.get(), r) || cell(h.get(), r, description).isEmpty())
            continue;
        const QString key = cell(h.get(), r, barcode);
        // Without the contains test, insert would replace the earlier row of a repeated barcode
        // with the later one.
        if (key.isEmpty() || table.m_rows.contains(key))
            continue;
        table.m_rows.insert(key,
                            PriceListEntry{number(h.get(), r, consumer), number(h.get(), r, list),
                                           cell(h.get(), r, ingredient)});
    }
    return table;
}

// Trims the argument because the keys were stored trimmed. The pointer refers into this table, so
// it must not outlive it.
const PriceListEntry *PriceListTable::find(const QString &barcode) const
{
    const auto it = m_rows.constFind(barcode.trimmed());
    return it == m_rows.constEnd() ? nullptr : &it.value();
}

PharmacyPriceImport::PharmacyPriceImport(db::Connection &connection)
    : m_connection(connection)
{
}

QString PharmacyPriceImport::logLine(const QString &code, const QString &name,
                                     const QString &outcome)
{
    return text::texto_justifica(code, 6, QStringLiteral("E"), u'0') + QStringLiteral(" | ")
           + text::texto_justifica(text::RemoveAcentos(name), 40, QStringLiteral("D"), u' ')
           + outcome;
}

QString PharmacyPriceImport::notConnectedText(const QString &path)
{
    return QStringLiteral("Não foi possível conectar ao arquivo \"%1\"! Favor verificar!")
        .arg(path);
}

PriceImportResult PharmacyPriceImport::run(const PriceListTable &table, const Progress &progress)
{
    struct Product
    {
        QString code, name, barcode, ingredient;
        double fraction = 0;
    };
    QList<Product> products;
    {
        // Values are taken by position: AUTO_APLICACAO fills ingredient and PRECO_PROMOCAO fills
        // fraction, so the column order here must match the members of Product. The enclosing
        // block ends the query before the updates begin.
        QSqlQuery q = db::exec(m_connection,
                               QStringLiteral("SELECT CODIGO, PRODUTO, CODBARRA, AUTO_APLICACAO, "
                                              "PRECO_PROMOCAO FROM C000025 ORDER BY CODIGO"));
        while (q.next())
            products.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toDouble()});
    }
    PriceImportResult result;
    db::Transaction unitOfWork(m_connection);
    ProductRepository repository(m_connection);
    int done = 0;
    for (const Product &p : products) {
        const PriceListEntry *entry = table.find(p.barcode);
        if (!entry || p.barcode.trimmed().isEmpty()) {
            result.log << logLine(p.code, p.name, QStringLiteral("...  Não atualizado!"));
        } else {
            // The hook is called inside the try, so a kd::Error it throws fails this product
            // alone.
            try {
                if (m_hook)
                    m_hook(p.code);
                // The fraction is how many sale units one package holds.
                const double divisor = p.fraction > 0 ? p.fraction : 1;
                // An ingredient already on the product is kept; a blank one takes the first 60
                // characters of the table's.
                const QString ingredient = p.ingredient.trimmed().isEmpty()
                                               ? entry->ingredient.left(60)
                                               : p.ingredient;
                // A table price of 30.00 with fraction 10 is passed on as 3.00; a fraction of 0 or
                // less divides by 1 and passes 30.00.
                repository.setListPrices(p.code, entry->consumerPrice / divisor,
                                         entry->listPrice / divisor, ingredient);
                result.log << logLine(p.code, p.name, QStringLiteral("...  ATUALIZADO!"));
                ++result.updated;
            } catch (const kd::Error &) {
                // A statement the database refused leaves the unit of work as it was.
                result.log << logLine(p.code, p.name, QStringLiteral("...  Barras inválida!"));
            }
        }
        // Skipped and failed products are reported too, so three products give 1, 2 and 3 of 3.
        if (progress)
            progress(++done, int(products.size()));
    }
    // An exception from the progress callback, or one that is not a kd::Error, leaves run before
    // this commit.
    unitOfWork.commit();
    return result;
}

} // namespace kd::catalogue
