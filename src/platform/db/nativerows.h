#pragma once

// Reading a large result without Qt's work per value. Through Qt's Firebird driver a report of
// a year (hundreds of thousands of rows) spends more time turning each value into a QVariant
// than the engine spends finding the rows; this reads the same statement straight through the
// client library and decodes each row into the values the driver would have given: the same
// types (int, qlonglong, double for scaled numbers, QDate, QTime, QDateTime, bool, QString
// with CHAR padding), the same numbers to the bit, typed nulls.

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QSqlQuery;

namespace kd::db {

// Completes a row read (names looked up, figures copied) before it is taken. It may run on any
// thread, several rows at once: it reads and writes its own row, and reads only what nobody
// changes during the read.
using RowCompletion = std::function<void(QVariantList &row)>;

// Reads the rows of a SELECT that has run (db::exec) and given none yet, or, on a forward-only
// query, the rows after its current one, on the statement Qt opened, so in its transaction and
// snapshot; each row goes to `take`, on the calling thread,
// in the query's order, with the query's columns first and nulls up to `width` values, after
// `complete`. A long result is decoded on other threads while the engine gives the next rows.
// The query is finished afterwards. Returns false, having read nothing, when it does not
// apply: another driver, a query moved back and forth, a numerical precision other than Qt's default, a
// column it does not decode (arrays); the caller then reads the query as usual. A
// failure of the engine during the read throws Error, where Qt's next() would only have
// stopped early. The program's Firebird connections speak UTF-8, which texts are read as;
// blobs are read by their ids in a read-only transaction of the read's own.
bool readRowsNatively(QSqlQuery &query, const std::function<void(QVariantList &&row)> &take,
                      int width = 0, const RowCompletion &complete = {});

struct RawColumn;

// One fetched row as the client library left it, read by column without a QVariant: each
// accessor gives what the driver's value would convert to (QVariant::toString(), toDateTime(),
// toDouble(), toLongLong()), nulls included. Valid only inside the call that is given it.
class RawRow
{
public:
    int size() const { return m_count; }
    bool isNull(int column) const;
    QString text(int column) const;
    QDateTime timestamp(int column) const;
    double number(int column) const;
    qint64 integer(int column) const;
    // An exact number (a scaled integer) in hundredths, halves away from zero: NUMERIC(15,3)
    // 1.005 is 101; null is 0. Empty for a column of another type (floating point, text).
    std::optional<qint64> cents(int column) const;

private:
    friend class RawRowReader;
    RawRow(const char *buffer, RawColumn *columns, int count)
        : m_buffer(buffer)
        , m_columns(columns)
        , m_count(count)
    {
    }
    QVariant value(int column) const;

    const char *m_buffer;
    RawColumn *m_columns; // a text or a stamp equal to the previous row's is shared
    int m_count;
};

// As readRowsNatively (same statement, transaction and refusals, the query finished
// afterwards, Error on a failure of the engine), for a caller that takes its values itself:
// each row goes to `take` on the calling thread as it is fetched. Blob columns are refused.
bool readRawRowsNatively(QSqlQuery &query, const std::function<void(const RawRow &row)> &take);

} // namespace kd::db
