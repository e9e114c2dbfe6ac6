/*
 * Keeps one month's inventory book in the table INVENTARIO and its registration data in a small
 * tagged text file. An InventoryBook holds a connection, a year and a month, and its statements on
 * INVENTARIO are limited to that period. generate fills an empty period from the product and
 * balance tables; the other methods then edit, add, cut, zero or delete those copied rows without
 * touching the product tables. Each writing method opens its own transaction and commits as its
 * last step, so leaving early skips the commit. BookRegistration is separate from the database: it
 * reads and writes the file and arranges its values into report header lines.
 */
#include "stock/documents/inventorybook.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/os/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/linefile.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/retryonconflict.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cmath>

namespace kd::stock {

namespace {

// Decimals kept for quantity and cost in updateRow and addProduct, and for the total in
// truncateCosts. generate copies the figures as the tables give them.
constexpr int kInventoryDecimals = 3;

QDateTime midnight(const QDate &date)
{
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

// An invalid date becomes a null QVariant that still carries the date-time type, so it is bound as
// SQL NULL and not as some made-up day.
QVariant dateOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(midnight(date)) : QVariant(QMetaType(QMetaType::QDateTime));
}

// The relative path is appended without a separator, so programFolder must already end in a slash.
QString ediPath(const QString &programFolder)
{
    return os::resolveNoCase(programFolder + QStringLiteral("bd/eDI.inf"));
}

} // namespace

InventoryAlreadyGenerated::InventoryAlreadyGenerated()
    : Error(QStringLiteral(u"Inventário já gerado para este período! Favor verificar!"))
{
}

double truncateCost(double cost)
{
    // Cut in the text of the number, so 2.30 (229.99999... as a binary fraction times 100)
    // stays 2.30.
    const QString digits = QString::number(text::Arredondar(9, cost), 'f', 9);
    // With nine decimals asked for, the text of a finite number has a point followed by at least
    // two digits. 12.3456 becomes "12.345600000", then "12" and "34" join to 1234 cents, which
    // gives 12.34.
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    // Whole cents, then one division: "-0.05" gives "-005", -5 cents.
    return (digits.left(point) + digits.mid(point + 1, 2)).toLongLong() / 100.0;
}

QDate proposedInventoryDate(const QDate &today)
{
    return text::UltimoDiaMes(today);
}

// The connection is kept by reference and must outlive the book.
InventoryBook::InventoryBook(db::Connection &connection, int ano, int mes)
    : m_connection(connection)
    , m_ano(ano)
    , m_mes(mes)
{
}

// Copies the products into the period in one transaction: lock, check that the period is empty,
// read the products, insert them, commit. An exception at any step leaves before the commit. The
// progress callback is optional.
int InventoryBook::generate(
    bool onlyInStock, const QDate &data, const QDate &posterior,
    const std::function<void(int done, int total, const QString &status)> &progress)
{
    int written = 0;
    retryOnConflict(m_connection, [&] {
        // Set back inside the block, so that a repeated run counts from zero and the result does
        // not include rows of an abandoned attempt.
        written = 0;
        db::Transaction transaction(m_connection);
        // The configuration row is the period's lock: a second workstation waits here and
        // then finds the rows.
        db::exec(m_connection, QStringLiteral("update C000001 set CODIGO = CODIGO")).finish();
        // Counted after the lock is held. Counting before it would let two workstations both see
        // an empty period and both go on to insert.
        if (rowCount() > 0)
            throw InventoryAlreadyGenerated();
        // The inner join leaves out products that have no row in C000100. The optional stock
        // condition is joined in between the where and order by parts, so its leading space
        // matters.
        QSqlQuery products = db::exec(
            m_connection,
            QStringLiteral("select p.CODIGO, p.PRODUTO, p.TIPO, p.UNIDADE, p.CST, p.ALIQUOTA,"
                           " e.ESTOQUE_ATUAL, p.PRECOCUSTO, p.PRECOVENDA"
                           " from C000025 p join C000100 e on e.CODPRODUTO = p.CODIGO"
                           " where p.SITUACAO = 0")
                + (onlyInStock ? QStringLiteral(" and e.ESTOQUE_ATUAL > 0") : QString())
                + QStringLiteral(" order by p.PRODUTO"));
        struct Item
        {
            QVariantList values;
            double estoque, custo;
        };
        // The products are read into memory before the first insert. The select is then finished
        // while rows are written, and the number of items is known for the progress reports.
        QList<Item> items;
        while (products.next()) {
            QVariantList v;
            // The nine selected columns stand in the same order as CODPRODUTO to VENDA in the
            // insert below, so they can be passed on as one block. Changing one list means
            // changing the other, and also positions 6 (stock) and 7 (cost) used for the total.
            for (int i = 0; i < 9; ++i)
                v << products.value(i);
            items << Item{v, products.value(6).toDouble(), products.value(7).toDouble()};
        }
        products.finish();
        QSqlQuery insert = db::prepare(
            m_connection,
            QStringLiteral("insert into INVENTARIO (DATA, DATA_POSTERIOR, ANO, MES, CODPRODUTO,"
                           " PRODUTO, TIPO, UNIDADE, CST, ALIQUOTA, ESTOQUE, CUSTO, VENDA, TOTAL)"
                           " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const Item &item : items) {
            // Four period values, the nine product values and the total make up the fourteen
            // placeholders. A stock of 4 at a cost of 2.50 gives a total of 10.
            QVariantList values{dateOrNull(data), dateOrNull(posterior), m_ano, m_mes};
            values << item.values << item.estoque * item.custo;
            db::bindAndExec(insert, values);
            ++written;
            // Called while the transaction is still open, so time spent in the callback also
            // lengthens the time the configuration row stays locked.
            if (progress)
                progress(written, int(items.size()),
                         item.values.at(0).toString() + QLatin1Char(' ')
                             + item.values.at(1).toString());
        }
        insert.finish();
        transaction.commit();
    });
    return written;
}

// The total is computed from the arguments before they are rounded for their own columns. A
// product that has no row in the period changes nothing and raises no error here. "ANO + 0" serves
// the purpose explained in truncateCosts.
void InventoryBook::updateRow(const QString &codproduto, double estoque, double custo)
{
    db::Transaction transaction(m_connection);
    db::exec(m_connection,
             QStringLiteral("update INVENTARIO set ESTOQUE = ?, CUSTO = ?, TOTAL = ?"
                            " where CODPRODUTO = ? and ANO + 0 = ? and MES = ?"),
             {text::Arredondar(kInventoryDecimals, estoque),
              text::Arredondar(kInventoryDecimals, custo), estoque * custo, codproduto, m_ano,
              m_mes})
        .finish();
    transaction.commit();
}

// Works in two passes, first reading all rows with their costs already cut, then updating them one
// by one in the same transaction. The total follows the new cost: 3 units at 2.499 become 3 at
// 2.49, total 7.47. Running it again on cut costs leaves them as they are.
void InventoryBook::truncateCosts()
{
    db::Transaction transaction(m_connection);
    QSqlQuery rows = db::exec(
        m_connection,
        QStringLiteral(
            "select CODPRODUTO, ESTOQUE, CUSTO from INVENTARIO where ANO = ? and MES = ?"),
        {m_ano, m_mes});
    struct Cut
    {
        QString codproduto;
        double estoque, custo;
    };
    QList<Cut> cuts;
    while (rows.next())
        cuts << Cut{rows.value(0).toString(), rows.value(1).toDouble(),
                    truncateCost(rows.value(2).toDouble())};
    // The select is ended before the updates start to change the table it reads from.
    rows.finish();
    // "ANO + 0" keeps the year's index out: every row of a book shares it, and walking it
    // for each row would make the run quadratic; the product's index finds the row alone.
    QSqlQuery update = db::prepare(
        m_connection, QStringLiteral("update INVENTARIO set CUSTO = ?, TOTAL = ?"
                                     " where CODPRODUTO = ? and ANO + 0 = ? and MES = ?"));
    for (const Cut &cut : cuts)
        db::bindAndExec(update,
                        {cut.custo, text::Arredondar(kInventoryDecimals, cut.estoque * cut.custo),
                         cut.codproduto, m_ano, m_mes});
    update.finish();
    transaction.commit();
}

// The checks run from cheapest to dearest: a code was given, the period lacks it, the product
// exists. Each failed check returns its message before anything is written. Unlike generate, it
// asks for neither an active product nor a balance row.
QString InventoryBook::addProduct(const QString &codproduto, double estoque, double custo,
                                  const QDate &data, const QDate &posterior)
{
    // The trimmed code is what gets searched and stored, but it is not zero-filled here. "000000"
    // is what an empty box becomes once filled to six, so it counts as no product.
    const QString code = codproduto.trimmed();
    if (code.isEmpty() || code == QStringLiteral("000000"))
        return QStringLiteral("Favor informar o produto!");
    db::Transaction transaction(m_connection);
    QSqlQuery present = db::exec(m_connection,
                                 QStringLiteral("select count(*) from INVENTARIO where"
                                                " CODPRODUTO = ? and ANO = ? and MES = ?"),
                                 {code, m_ano, m_mes});
    // A count without group by gives exactly one row, so the result of next() needs no test.
    present.next();
    const bool exists = present.value(0).toInt() > 0;
    present.finish();
    if (exists)
        return QStringLiteral(u"Este produto já está lançado para este período! Favor verificar!");
    QSqlQuery product = db::exec(
        m_connection,
        QStringLiteral("select PRODUTO, TIPO, UNIDADE, CST, ALIQUOTA, PRECOVENDA from C000025"
                       " where CODIGO = ?"),
        {code});
    if (!product.next())
        return QStringLiteral(u"Produto não encontrado!");
    // The values follow the insert's column order: five for dates, period and code, five from the
    // product, then quantity, cost, sale price and total. PRECOVENDA is selected last, so the loop
    // stops before it and it is placed between cost and total.
    QVariantList values{dateOrNull(data), dateOrNull(posterior), m_ano, m_mes, code};
    for (int i = 0; i < 5; ++i)
        values << product.value(i);
    values << text::Arredondar(kInventoryDecimals, estoque)
           << text::Arredondar(kInventoryDecimals, custo) << product.value(5) << estoque * custo;
    // Ended once its values have been copied out, since they cannot be read from the query
    // afterwards.
    product.finish();
    db::exec(m_connection,
             QStringLiteral("insert into INVENTARIO (DATA, DATA_POSTERIOR, ANO, MES, CODPRODUTO,"
                            " PRODUTO, TIPO, UNIDADE, CST, ALIQUOTA, ESTOQUE, CUSTO, VENDA, TOTAL)"
                            " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             values)
        .finish();
    transaction.commit();
    return {};
}

// The rows stay, with their cost and sale price. TOTAL is set in the same statement so that it
// keeps matching a stock of zero.
void InventoryBook::zeroStock()
{
    db::Transaction transaction(m_connection);
    db::exec(
        m_connection,
        QStringLiteral("update INVENTARIO set ESTOQUE = 0, TOTAL = 0 where ANO = ? and MES = ?"),
        {m_ano, m_mes})
        .finish();
    transaction.commit();
}

// With its rows gone the period counts as empty, so generate accepts it again.
void InventoryBook::removePeriod()
{
    db::Transaction transaction(m_connection);
    db::exec(m_connection, QStringLiteral("delete from INVENTARIO where ANO = ? and MES = ?"),
             {m_ano, m_mes})
        .finish();
    transaction.commit();
}

// The code is matched as given, without trimming or filling. Deleting a product that is not in the
// period is not an error here.
void InventoryBook::removeProduct(const QString &codproduto)
{
    db::Transaction transaction(m_connection);
    db::exec(
        m_connection,
        QStringLiteral("delete from INVENTARIO where CODPRODUTO = ? and ANO + 0 = ? and MES = ?"),
        {codproduto, m_ano, m_mes})
        .finish();
    transaction.commit();
}

// Also the guard in generate, where it runs inside the open transaction and so after the lock.
int InventoryBook::rowCount() const
{
    QSqlQuery q = db::exec(
        m_connection, QStringLiteral("select count(*) from INVENTARIO where ANO = ? and MES = ?"),
        {m_ano, m_mes});
    return q.next() ? q.value(0).toInt() : 0;
}

double InventoryBook::total() const
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select sum(TOTAL) from INVENTARIO where ANO = ? and MES = ?"),
        {m_ano, m_mes});
    return q.next() ? q.value(0).toDouble() : 0.0;
}

BookRegistration BookRegistration::read(const QString &programFolder)
{
    BookRegistration registration;
    QFile file(ediPath(programFolder));
    if (!file.open(QIODevice::ReadOnly))
        return registration;
    const QStringList lines = text::fromWindows1252(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // The split is at the line feed, so a file with Windows line ends leaves a carriage return
        // on each line.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // The first character is the tag: "1" gives index 0 and "7" gives index 6. Lines that
        // begin with anything else are skipped.
        const int tag = line.at(0).unicode() - '1';
        if (tag < 0 || tag > 6)
            continue;
        // At most 99 characters after the tag are kept. If a tag occurs twice, the later line
        // wins.
        registration.values[size_t(tag)] = line.mid(1, 99);
    }
    return registration;
}

void BookRegistration::write(const QString &programFolder) const
{
    const QString path = ediPath(programFolder);
    // The folder is created first, since the file cannot be opened for writing in a folder that
    // does not exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    text::LineFileWriter file(path, text::LineFileWriter::Mode::Whole);
    // The tag is the index plus one. With seven values it stays a single digit, which read()
    // relies on when it takes one character as the tag.
    for (size_t i = 0; i < values.size(); ++i)
        file.writeLine(QString::number(i + 1) + values[i]);
    file.commit();
}

QStringList BookRegistration::headerLines(const QString &emitenteCidade) const
{
    // The lines do not follow the order of the values: for example the second value goes to LINHA5
    // and the fourth to LINHA3. LINHA2 is given nothing and stays empty.
    QStringList lines(9);
    lines[0] = values[0];
    lines[4] = values[1];
    lines[5] = values[2];
    lines[2] = values[3];
    lines[3] = values[4];
    lines[7] = values[5];
    lines[6] = values[6];
    lines[8] = text::placeAndDate(emitenteCidade, text::parseDate(values[6]));
    return lines;
}

QString bookNumber(const QString &typed)
{
    // "12" becomes "000012" and an empty box "000000". Text longer than six characters is left
    // whole, because rightJustified does not cut by default.
    return typed.trimmed().rightJustified(6, QLatin1Char('0'));
}

} // namespace kd::stock
