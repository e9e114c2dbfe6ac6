#include "platform/db/nativerows.h"

#include "platform/db/error.h"
#include "platform/db/firebirdstatus.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kd::db {

namespace {

// The day Firebird counts its dates from.
const QDate kFirebirdEpoch(1858, 11, 17);

struct SqldaDeleter
{
    void operator()(XSQLDA *da) const { std::free(da); }
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;

Sqlda makeSqlda(int vars)
{
    const int n = vars < 1 ? 1 : vars;
    auto *da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return Sqlda(da);
}

// One output column: where its value lands, and what Qt's driver makes of it.
struct Column
{
    short type = 0; // sqltype without the null flag
    short length = 0;
    short scale = 0;
    double factor = 1.0; // 10^scale, as the driver multiplies
    QMetaType metaType;
    int blob = -1; // a blob's place among the row's blobs, read while fetching
    // A value equal to the previous row's is shared, not made again: the items of one sale
    // repeat its codes, date and customer row after row.
    ISC_TIMESTAMP lastStamp{};
    std::string lastBytes; // its capacity kept from row to row
    QVariant lastValue;
};

bool describeColumn(const XSQLVAR &var, Column &column)
{
    column.type = short(var.sqltype & ~1);
    column.length = var.sqllen;
    column.scale = var.sqlscale;
    const bool scaled = var.sqlscale < 0;
    if (scaled)
        column.factor = std::pow(10.0, double(var.sqlscale));
    switch (column.type) {
    case SQL_VARYING:
    case SQL_TEXT:
        column.metaType = QMetaType::fromType<QString>();
        return true;
    case SQL_SHORT:
    case SQL_LONG:
        column.metaType = scaled ? QMetaType::fromType<double>() : QMetaType::fromType<int>();
        return var.sqllen == (column.type == SQL_SHORT ? 2 : 4);
    case SQL_INT64:
        column.metaType = scaled ? QMetaType::fromType<double>()
                                 : QMetaType::fromType<qlonglong>();
        return true;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        column.metaType = QMetaType::fromType<double>();
        return true;
    case SQL_TIMESTAMP:
        column.metaType = QMetaType::fromType<QDateTime>();
        return true;
    case SQL_TYPE_TIME:
        column.metaType = QMetaType::fromType<QTime>();
        return true;
    case SQL_TYPE_DATE:
        column.metaType = QMetaType::fromType<QDate>();
        return true;
    case SQL_BOOLEAN:
        column.metaType = QMetaType::fromType<bool>();
        return true;
    case SQL_BLOB:
        column.metaType = QMetaType::fromType<QByteArray>();
        return true;
    default:
        return false; // arrays
    }
}

QTime timeOf(ISC_TIME t)
{
    return QTime(0, 0).addMSecs(int(t / 10));
}

QVariant repeatedText(Column &column, const char *bytes, qsizetype length)
{
    if (column.lastValue.isValid() && column.lastBytes.size() == size_t(length)
        && std::memcmp(column.lastBytes.data(), bytes, size_t(length)) == 0)
        return column.lastValue;
    column.lastBytes.assign(bytes, size_t(length));
    column.lastValue = QString::fromUtf8(bytes, length);
    return column.lastValue;
}

QVariant decode(const char *buf, short indicator, Column &column)
{
    if (indicator < 0)
        return QVariant(column.metaType);
    switch (column.type) {
    case SQL_VARYING: {
        short len;
        std::memcpy(&len, buf, sizeof len);
        return repeatedText(column, buf + sizeof len, len);
    }
    case SQL_TEXT:
        return repeatedText(column, buf, column.length);
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, buf, sizeof v);
        return column.scale < 0 ? QVariant(double(v) * column.factor) : QVariant(int(v));
    }
    case SQL_LONG: {
        qint32 v;
        std::memcpy(&v, buf, sizeof v);
        return column.scale < 0 ? QVariant(double(v) * column.factor) : QVariant(int(v));
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, buf, sizeof v);
        return column.scale < 0 ? QVariant(double(v) * column.factor) : QVariant(qlonglong(v));
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, buf, sizeof v);
        return QVariant(double(v));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, buf, sizeof v);
        return QVariant(v);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, buf, sizeof v);
        if (column.lastValue.isValid() && v.timestamp_date == column.lastStamp.timestamp_date
            && v.timestamp_time == column.lastStamp.timestamp_time)
            return column.lastValue;
        column.lastStamp = v;
        column.lastValue = QDateTime(kFirebirdEpoch.addDays(v.timestamp_date),
                                     timeOf(v.timestamp_time));
        return column.lastValue;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, buf, sizeof v);
        return timeOf(v);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, buf, sizeof v);
        return kFirebirdEpoch.addDays(v);
    }
    case SQL_BOOLEAN:
        return QVariant(*buf != 0);
    default:
        return QVariant();
    }
}

[[noreturn]] void fail(const ISC_STATUS *status)
{
    const QString text = firebirdStatusText(status);
    throw Error::fromSql(QSqlError(QStringLiteral("Unable to fetch row"), text,
                                   QSqlError::StatementError,
                                   QString::number(isc_sqlcode(status))));
}

// Where the client library puts each column of a fetched row in the row buffer: the values,
// then the null indicators.
struct Layout
{
    std::vector<Column> columns;
    std::vector<size_t> offsets;
    size_t indicators = 0; // offset of the indicators
    size_t stride = 0;     // size of the buffer
    size_t blobs = 0;      // blob columns
};

struct Chunk
{
    // Each row's columns one after the other: the null indicator, then the value in the
    // client library's form, a text with its length only (a wide row is mostly unused room).
    std::vector<char> bytes;
    std::vector<QByteArray> blobs; // per row, its blobs' contents

    void append(const void *data, size_t size)
    {
        const char *from = static_cast<const char *>(data);
        bytes.insert(bytes.end(), from, from + size);
    }
};
// The blobs of a read, opened by their ids in a read-only transaction of the read's own on the
// same attachment (Qt keeps its transaction's handle to itself): a blob never changes once
// written, and the rows that name it stay in the query's snapshot. Only blobs stored in a table
// can be read so: one an expression makes (LIST, a cast) lives in the query's transaction
// alone, so columns of views, procedures and unions, whose rows may hold such blobs, are left
// to Qt.
class BlobReader
{
public:
    explicit BlobReader(isc_db_handle db)
        : m_db(db)
    {
    }
    ~BlobReader()
    {
        ISC_STATUS_ARRAY status{};
        if (m_tr)
            isc_rollback_transaction(status, &m_tr);
    }
    BlobReader(const BlobReader &) = delete;
    BlobReader &operator=(const BlobReader &) = delete;

    // True when the relation is a table of the database (not a view or a procedure).
    bool isTable(const QByteArray &relation)
    {
        if (relation.isEmpty())
            return false;
        static std::mutex lock;
        static QHash<QByteArray, bool> known;
        {
            std::lock_guard guard(lock);
            const auto it = known.constFind(relation);
            if (it != known.constEnd())
                return it.value();
        }
        ISC_STATUS_ARRAY status{};
        if (!begin(status))
            return false;
        static const char sql[] = "SELECT COUNT(*) FROM RDB$RELATIONS "
                                  "WHERE RDB$RELATION_NAME = ? AND RDB$VIEW_BLR IS NULL";
        QByteArray name = relation;
        Sqlda in = makeSqlda(1);
        in->sqld = 1;
        in->sqlvar[0].sqltype = SQL_TEXT;
        in->sqlvar[0].sqllen = short(name.size());
        in->sqlvar[0].sqldata = name.data();
        Sqlda out = makeSqlda(1);
        out->sqld = 1;
        ISC_INT64 count = 0;
        short indicator = 0;
        out->sqlvar[0].sqltype = SQL_INT64 + 1;
        out->sqlvar[0].sqllen = sizeof count;
        out->sqlvar[0].sqldata = reinterpret_cast<char *>(&count);
        out->sqlvar[0].sqlind = &indicator;
        const bool table = !isc_dsql_exec_immed2(status, &m_db, &m_tr, 0, sql, SQL_DIALECT_V6,
                                                 in.get(), out.get())
                           && indicator == 0 && count == 1;
        std::lock_guard guard(lock);
        known.insert(relation, table);
        return table;
    }

    // False with the status filled when the engine refuses.
    bool read(ISC_QUAD id, QByteArray &data, ISC_STATUS *status)
    {
        if (!begin(status))
            return false;
        isc_blob_handle blob = 0;
        if (isc_open_blob2(status, &m_db, &m_tr, &blob, &id, 0, nullptr))
            return false;
        data.clear();
        char segment[32768];
        bool ok = true;
        for (;;) {
            unsigned short got = 0;
            const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof segment, segment);
            if (rc != 0 && rc != isc_segment) {
                ok = rc == isc_segstr_eof;
                break;
            }
            data.append(segment, got);
        }
        ISC_STATUS_ARRAY closing{};
        isc_close_blob(closing, &blob);
        return ok;
    }

private:
    bool begin(ISC_STATUS *status)
    {
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_nowait};
        return m_tr || !isc_start_transaction(status, &m_tr, 1, &m_db, short(sizeof tpb), tpb);
    }

    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
};

// Bytes of a packed value: a text of varying length with its length, anything else whole.
size_t packedSize(const char *value, const Column &column)
{
    if (column.type != SQL_VARYING)
        return size_t(column.length);
    short len;
    std::memcpy(&len, value, sizeof len);
    return sizeof len + size_t(len);
}

QVector<QVariantList> decodeChunk(const Layout &layout, const Chunk &chunk, int rows, int width,
                                  const RowCompletion &complete)
{
    // Each chunk keeps its own memory of the previous row, so chunks decode side by side.
    std::vector<Column> columns = layout.columns;
    const int fetched = int(columns.size());
    QVector<QVariantList> result;
    result.reserve(rows);
    const char *at = chunk.bytes.data();
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < fetched; ++i) {
            short indicator;
            std::memcpy(&indicator, at, sizeof indicator);
            at += sizeof indicator;
            Column &column = columns[size_t(i)];
            if (column.blob >= 0) {
                row.append(
                    indicator < 0
                        ? QVariant(column.metaType)
                        : QVariant(chunk.blobs[size_t(r) * layout.blobs + size_t(column.blob)]));
                continue;
            }
            row.append(decode(at, indicator, column));
            if (indicator >= 0)
                at += packedSize(at, column);
        }
        row.resize(width);
        if (complete)
            complete(row);
        result.append(std::move(row));
    }
    return result;
}

// Rows per chunk: a short read fills small ones, a long read chunks of the largest size. The
// first rows are decoded here; from kDecodedAside rows on, beside the fetch.
constexpr int kFirstChunkRows = 16;
constexpr int kChunkRows = 2048;
constexpr int kDecodedAside = 512;

int decodersBesideFetch()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : int(std::min(4U, cores - 1));
}

} // namespace

bool readRowsNatively(QSqlQuery &query, const std::function<void(QVariantList &&row)> &take,
                      int width, const RowCompletion &complete)
{
    const QSqlDriver *driver = query.driver();
    if (!driver || driver->dbmsType() != QSqlDriver::Interbase || !query.isActive()
        || !query.isSelect()
        || (query.at() != QSql::BeforeFirstRow && !(query.isForwardOnly() && query.isValid()))
        || query.numericalPrecisionPolicy() != QSql::LowPrecisionDouble || !query.result())
        return false;
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_stmt_handle)))
        return false;
    isc_stmt_handle stmt = 0;
    std::memcpy(&stmt, handle.constData(), sizeof stmt);
    if (!stmt)
        return false;

    ISC_STATUS_ARRAY status{};
    Sqlda out = makeSqlda(32);
    if (isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, out.get()))
        return false;
    if (out->sqld > out->sqln) {
        out = makeSqlda(out->sqld);
        if (isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, out.get()))
            return false;
    }
    const int fetched = out->sqld;
    if (fetched == 0)
        return false;
    auto layout = std::make_shared<Layout>();
    layout->columns.resize(size_t(fetched));
    layout->offsets.resize(size_t(fetched));
    for (int i = 0; i < fetched; ++i) {
        const XSQLVAR &var = out->sqlvar[i];
        if (!describeColumn(var, layout->columns[size_t(i)]))
            return false;
        size_t size = size_t(var.sqllen);
        if (layout->columns[size_t(i)].type == SQL_VARYING)
            size += sizeof(short);
        if (layout->columns[size_t(i)].type == SQL_BLOB)
            layout->columns[size_t(i)].blob = int(layout->blobs++);
        layout->offsets[size_t(i)] = layout->stride;
        layout->stride += (size + 7) / 8 * 8;
    }
    layout->indicators = layout->stride;
    layout->stride += (size_t(fetched) * sizeof(short) + 7) / 8 * 8;
    width = std::max(width, fetched);
    std::optional<BlobReader> blobs;
    if (layout->blobs > 0) {
        const QVariant dbHandle = driver->handle();
        if (!dbHandle.isValid() || dbHandle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
            return false;
        isc_db_handle db = 0;
        std::memcpy(&db, dbHandle.constData(), sizeof db);
        if (!db)
            return false;
        blobs.emplace(db);
        // A union takes its columns' description from its first part alone.
        if (query.lastQuery().contains(QLatin1String("UNION"), Qt::CaseInsensitive))
            return false;
        for (int i = 0; i < fetched; ++i) {
            const XSQLVAR &var = out->sqlvar[i];
            if (layout->columns[size_t(i)].blob >= 0
                && !blobs->isTable(QByteArray(var.relname, var.relname_length)))
                return false;
        }
    }

    // The fetch goes on while earlier chunks are decoded on other threads; rows are taken
    // here, in their order.
    const int decoders = decodersBesideFetch();
    // Declared before the decoders' futures, which may still return chunks while unwinding.
    std::mutex spareLock;
    std::vector<std::shared_ptr<Chunk>> spare;
    std::deque<std::future<QVector<QVariantList>>> pending;
    const auto takeDecoded = [&](size_t keep) {
        while (pending.size() > keep) {
            QVector<QVariantList> rows = pending.front().get();
            pending.pop_front();
            for (QVariantList &row : rows)
                take(std::move(row));
        }
    };
    // The engine fills one row buffer; each row is copied into its slot of a chunk. Chunks
    // are used again once decoded, so a long read allocates a few of them only.
    std::vector<char> fetchBuffer(layout->stride);
    for (int i = 0; i < fetched; ++i) {
        out->sqlvar[i].sqldata = fetchBuffer.data() + layout->offsets[size_t(i)];
        out->sqlvar[i].sqlind = reinterpret_cast<short *>(fetchBuffer.data() + layout->indicators)
                                + i;
    }
    const auto newChunk = [&](int rows) {
        std::shared_ptr<Chunk> chunk;
        {
            std::lock_guard lock(spareLock);
            if (!spare.empty()) {
                chunk = std::move(spare.back());
                spare.pop_back();
            }
        }
        if (!chunk)
            chunk = std::make_shared<Chunk>();
        chunk->bytes.clear();
        chunk->blobs.resize(size_t(rows) * layout->blobs);
        return chunk;
    };
    const auto failed = [&](const ISC_STATUS *status) {
        ISC_STATUS_ARRAY failure;
        std::memcpy(failure, status, sizeof failure);
        pending.clear(); // waits for the decoders
        query.finish();
        fail(failure);
    };
    int capacity = kFirstChunkRows;
    qsizetype total = 0;
    for (bool end = false; !end;) {
        std::shared_ptr<Chunk> chunk = newChunk(capacity);
        int rows = 0;
        while (rows < capacity) {
            // A column that cannot be null leaves its indicator alone.
            std::memset(fetchBuffer.data() + layout->indicators, 0,
                        size_t(fetched) * sizeof(short));
            const ISC_STATUS rc = isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, out.get());
            if (rc == 100) {
                end = true;
                break;
            }
            if (rc != 0)
                failed(status);
            for (const Column &column : layout->columns) {
                const size_t i = size_t(&column - layout->columns.data());
                short indicator;
                std::memcpy(&indicator,
                            fetchBuffer.data() + layout->indicators + i * sizeof(short),
                            sizeof indicator);
                chunk->append(&indicator, sizeof indicator);
                if (indicator < 0)
                    continue;
                const char *value = fetchBuffer.data() + layout->offsets[i];
                if (column.blob < 0) {
                    chunk->append(value, packedSize(value, column));
                    continue;
                }
                ISC_QUAD id;
                std::memcpy(&id, value, sizeof id);
                if (!blobs->read(id,
                                 chunk->blobs[size_t(rows) * layout->blobs + size_t(column.blob)],
                                 status))
                    failed(status);
            }
            ++rows;
        }
        total += rows;
        if (total <= kDecodedAside || decoders == 0) {
            // The first rows, or no second core: decoded here.
            takeDecoded(0);
            for (QVariantList &row : decodeChunk(*layout, *chunk, rows, width, complete))
                take(std::move(row));
        } else if (rows > 0) {
            pending.push_back(std::async(std::launch::async, [&, layout, chunk, rows] {
                QVector<QVariantList> decoded = decodeChunk(*layout, *chunk, rows, width,
                                                            complete);
                std::lock_guard lock(spareLock);
                spare.push_back(chunk);
                return decoded;
            }));
            takeDecoded(size_t(decoders));
        }
        capacity = std::min(capacity * 4, kChunkRows);
    }
    takeDecoded(0);
    query.finish();
    return true;
}

// A column of a raw read: where its value and indicator are in the row buffer, and the
// previous row's text or stamp, shared when this row's is the same.
struct RawColumn
{
    Column column; // its own memory of values serves the rarer types only
    size_t offset = 0;
    size_t indicator = 0;
    std::string lastBytes;
    QString lastText;
    bool hasText = false;
    ISC_TIMESTAMP lastStamp{};
    QDateTime lastTime;
    bool hasTime = false;
};

namespace {

template<typename T>
T valueAt(const char *at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

bool isInteger(short type)
{
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

qint64 integerAt(const char *at, short type)
{
    switch (type) {
    case SQL_SHORT:
        return valueAt<short>(at);
    case SQL_LONG:
        return valueAt<qint32>(at);
    default:
        return valueAt<qint64>(at);
    }
}

// The statement Qt opened for a query that has run and given no row yet.
bool statementOf(QSqlQuery &query, isc_stmt_handle &stmt)
{
    const QSqlDriver *driver = query.driver();
    if (!driver || driver->dbmsType() != QSqlDriver::Interbase || !query.isActive()
        || !query.isSelect() || query.at() != QSql::BeforeFirstRow
        || query.numericalPrecisionPolicy() != QSql::LowPrecisionDouble || !query.result())
        return false;
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_stmt_handle)))
        return false;
    std::memcpy(&stmt, handle.constData(), sizeof stmt);
    return stmt != 0;
}

} // namespace

bool RawRow::isNull(int column) const
{
    return valueAt<short>(m_buffer + m_columns[column].indicator) < 0;
}

QVariant RawRow::value(int column) const
{
    RawColumn &c = m_columns[column];
    return decode(m_buffer + c.offset, valueAt<short>(m_buffer + c.indicator), c.column);
}

QString RawRow::text(int column) const
{
    RawColumn &c = m_columns[column];
    const char *at = m_buffer + c.offset;
    const char *bytes = at;
    size_t length = 0;
    if (c.column.type == SQL_VARYING) {
        bytes = at + sizeof(short);
        length = size_t(valueAt<short>(at));
    } else if (c.column.type == SQL_TEXT) {
        length = size_t(c.column.length);
    } else {
        return value(column).toString();
    }
    if (isNull(column))
        return QString();
    if (c.hasText && c.lastBytes.size() == length
        && std::memcmp(c.lastBytes.data(), bytes, length) == 0)
        return c.lastText;
    c.lastBytes.assign(bytes, length);
    c.lastText = QString::fromUtf8(bytes, qsizetype(length));
    c.hasText = true;
    return c.lastText;
}

QDateTime RawRow::timestamp(int column) const
{
    RawColumn &c = m_columns[column];
    if (c.column.type != SQL_TIMESTAMP)
        return value(column).toDateTime();
    if (isNull(column))
        return QDateTime();
    const auto v = valueAt<ISC_TIMESTAMP>(m_buffer + c.offset);
    if (!c.hasTime || v.timestamp_date != c.lastStamp.timestamp_date
        || v.timestamp_time != c.lastStamp.timestamp_time) {
        c.lastStamp = v;
        c.lastTime = QDateTime(kFirebirdEpoch.addDays(v.timestamp_date), timeOf(v.timestamp_time));
        c.hasTime = true;
    }
    return c.lastTime;
}

double RawRow::number(int column) const
{
    const RawColumn &c = m_columns[column];
    if (isNull(column))
        return 0.0;
    const char *at = m_buffer + c.offset;
    if (isInteger(c.column.type)) {
        const double v = double(integerAt(at, c.column.type));
        return c.column.scale < 0 ? v * c.column.factor : v;
    }
    if (c.column.type == SQL_DOUBLE)
        return valueAt<double>(at);
    return value(column).toDouble();
}

qint64 RawRow::integer(int column) const
{
    const RawColumn &c = m_columns[column];
    if (!isInteger(c.column.type) || c.column.scale < 0)
        return value(column).toLongLong();
    return isNull(column) ? 0 : integerAt(m_buffer + c.offset, c.column.type);
}

std::optional<qint64> RawRow::cents(int column) const
{
    const RawColumn &c = m_columns[column];
    if (!isInteger(c.column.type))
        return std::nullopt;
    if (isNull(column))
        return 0;
    const qint64 v = integerAt(m_buffer + c.offset, c.column.type);
    qint64 power = 1;
    for (int s = c.column.scale; s > -2; --s)
        power *= 10;
    if (c.column.scale >= -2)
        return v * power;
    for (int s = c.column.scale; s < -2; ++s)
        power *= 10;
    const qint64 whole = v / power;
    const qint64 rest = v % power;
    if (rest >= 0 ? rest * 2 >= power : -rest * 2 >= power)
        return whole + (v < 0 ? -1 : 1);
    return whole;
}

class RawRowReader
{
public:
    static bool read(QSqlQuery &query, const std::function<void(const RawRow &row)> &take)
    {
        isc_stmt_handle stmt = 0;
        if (!statementOf(query, stmt))
            return false;
        ISC_STATUS_ARRAY status{};
        Sqlda out = makeSqlda(32);
        if (isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, out.get()))
            return false;
        if (out->sqld > out->sqln) {
            out = makeSqlda(out->sqld);
            if (isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, out.get()))
                return false;
        }
        const int fetched = out->sqld;
        if (fetched == 0)
            return false;
        std::vector<RawColumn> columns(static_cast<size_t>(fetched));
        size_t stride = 0;
        for (int i = 0; i < fetched; ++i) {
            const XSQLVAR &var = out->sqlvar[i];
            RawColumn &c = columns[size_t(i)];
            if (!describeColumn(var, c.column) || c.column.type == SQL_BLOB)
                return false;
            size_t size = size_t(var.sqllen);
            if (c.column.type == SQL_VARYING)
                size += sizeof(short);
            c.offset = stride;
            stride += (size + 7) / 8 * 8;
        }
        const size_t indicators = stride;
        stride += size_t(fetched) * sizeof(short);
        std::vector<char> buffer(stride);
        for (int i = 0; i < fetched; ++i) {
            RawColumn &c = columns[size_t(i)];
            c.indicator = indicators + size_t(i) * sizeof(short);
            out->sqlvar[i].sqldata = buffer.data() + c.offset;
            out->sqlvar[i].sqlind = reinterpret_cast<short *>(buffer.data() + c.indicator);
        }
        const RawRow row(buffer.data(), columns.data(), fetched);
        for (;;) {
            // A column that cannot be null leaves its indicator alone.
            std::memset(buffer.data() + indicators, 0, size_t(fetched) * sizeof(short));
            const ISC_STATUS rc = isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, out.get());
            if (rc == 100)
                break;
            if (rc != 0) {
                ISC_STATUS_ARRAY failure;
                std::memcpy(failure, status, sizeof failure);
                query.finish();
                fail(failure);
            }
            take(row);
        }
        query.finish();
        return true;
    }
};

bool readRawRowsNatively(QSqlQuery &query, const std::function<void(const RawRow &row)> &take)
{
    return RawRowReader::read(query, take);
}

} // namespace kd::db
