/*
 * Loads a query's rows into memory and lets the caller walk, search, sort and edit them, writing
 * changes back as generated INSERT, UPDATE or DELETE statements. open() fills m_columns and
 * m_rows; m_current is the cursor, -1 with no rows. edit() and insert() work on a copy in
 * m_buffer, which enters m_rows only after post() has written it. Moving and searching first pass
 * checkBrowseMode(), which settles a pending edit and can stop the move. A table and key fields
 * must be set before editing or deleting; reading needs neither.
 */
#include "platform/db/dataset.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/nativerows.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>
#include <optional>

namespace kd::db {

namespace {

// A row that another workstation changed or deleted meanwhile, as a clerk reads it.
QString recordGone(const QString &table)
{
    return QStringLiteral("O registro não foi encontrado: foi alterado ou excluído em outra "
                          "estação enquanto estava na tela. Consulte-o de novo e repita a "
                          "operação.\n(tabela %1)")
        .arg(table);
}

} // namespace

namespace {

// One formatter shared by the datasets that have none of their own; empty until
// setDefaultFormatter() is called. Being a local static, it is built on first use, whatever the
// order in which static objects start.
Dataset::Formatter &defaultFormatter()
{
    static Dataset::Formatter formatter;
    return formatter;
}

// Table and column names are spliced into generated statements, so only plain identifiers
// are accepted; values always travel as parameters.
void checkIdentifier(const QString &name)
{
    // ORDER_ID passes; 1ST, A.B, a quoted name and an empty name throw.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!plain.match(name).hasMatch())
        throw Error(QStringLiteral("'%1' is not a valid table or column name").arg(name));
}

bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A typed null still holds a default value, such as 0 for an integer, so nulls are settled before
// ==. Two nulls are the same; null against 0 is a change, and writeUpdate() stores it.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (isNullValue(a) || isNullValue(b))
        return isNullValue(a) == isNullValue(b);
    return a == b;
}

// Makes ":ID" and "ID" the same parameter; open() puts the colon back when it binds.
QString paramKey(const QString &name)
{
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

// Negative, zero or positive, as a sort wants it. Nulls come first: a null against a value gives 0
// - 1 = -1, two nulls give 0. If either side is text, both are compared as text by the rules of
// the locale.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (isNullValue(a) || isNullValue(b))
        return int(!isNullValue(a)) - int(!isNullValue(b));
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return QString::localeAwareCompare(a.toString(), b.toString());
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    // Equal values and those QVariant cannot order both end here; the stable sort in sortRows()
    // then leaves them in the order they had.
    return 0;
}

// Sets a flag for a scope, also when the scope is left by an exception.
class FlagScope
{
public:
    explicit FlagScope(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    // Leaves the flag false, not at its earlier value, so two scopes on the same flag must not
    // nest.
    ~FlagScope() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

// Only the address of the connection is kept, so the connection must outlive its use here.
Dataset::Dataset(Connection &connection, QObject *parent)
    : QObject(parent)
    , m_connection(&connection)
{
}

Dataset::Dataset(Connection &connection, const QString &sql, QObject *parent)
    : QObject(parent)
    , m_connection(&connection)
    , m_sql(sql)
{
}

Dataset::~Dataset() = default;

// Refused while open, since rows read through one connection would otherwise be posted through
// another.
void Dataset::setConnection(Connection &connection)
{
    if (isOpen())
        throw Error(QStringLiteral("Close the dataset before changing its connection"));
    m_connection = &connection;
}

// Closing drops an unsaved edit without posting it. Parameters stay, and open() binds those the
// new text still uses.
void Dataset::setSql(const QString &sql)
{
    if (isOpen())
        close();
    m_sql = sql;
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(paramKey(name), value);
}

QVariant Dataset::param(const QString &name) const
{
    return m_params.value(paramKey(name));
}

// An empty name is accepted and makes the dataset read-only: requireWritable() then refuses edits,
// inserts and deletes.
void Dataset::setTable(const QString &table)
{
    if (!table.isEmpty())
        checkIdentifier(table);
    m_table = table;
}

void Dataset::setKeyFields(const QStringList &fields)
{
    for (const QString &field : fields)
        checkIdentifier(field);
    m_keyFields = fields;
}

// The columns are built in open(), so a name added later would have no place in the rows already
// loaded.
void Dataset::addCalculatedField(const QString &name)
{
    if (isOpen())
        throw Error(QStringLiteral("Close the dataset before adding field %1").arg(name));
    m_calculatedNames << name;
}

// During an edit only the name is stored, and post() sorts by it later: moving rows now would
// leave m_current on another row than the one copied into m_buffer. Otherwise the cursor keeps its
// row number, not its record, hence currentChanged(). An empty name leaves the rows as they stand;
// the query's own order returns at the next open().
void Dataset::setSortField(const QString &name)
{
    m_sortField = name;
    if (isOpen() && !isEditing()) {
        emit rowsAboutToChange();
        sortRows();
        emit rowsChanged();
        emit currentChanged();
    }
}

// Keys are kept in upper case so that masks are found whatever the case of the name, as
// fieldIndex() finds columns.
void Dataset::setDisplayFormat(const QString &field, const QString &mask)
{
    m_displayFormats.insert(field.toUpper(), mask);
}

QString Dataset::displayFormat(const QString &field) const
{
    return m_displayFormats.value(field.toUpper());
}

void Dataset::setDefaultFormatter(Formatter formatter)
{
    defaultFormatter() = std::move(formatter);
}

// Null gives an empty text, and without a mask no formatter is asked. With a mask, the dataset's
// own formatter goes before the shared one, and maskText() serves when neither is set.
QString Dataset::formatValue(const QVariant &value, const QString &mask) const
{
    if (isNullValue(value))
        return {};
    const Formatter &formatter = m_formatter ? m_formatter : defaultFormatter();
    if (mask.isEmpty())
        return valueToText(value);
    if (formatter)
        return formatter(value, mask);
    return maskText(value, mask);
}

QString Dataset::maskText(const QVariant &value, const QString &mask)
{
    // A number's mask as the configuration writes it ("###,###,##0.00"); a date's as the
    // registers write it ("dd/mm/yyyy", month in lower case).
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return text::formatFloat(mask, value.toDouble());
    case QMetaType::QDate:
        return text::formatDate(value.toDate());
    case QMetaType::QDateTime:
        // The mask only chooses between two fixed forms: with an h in either case the time is
        // shown too, without one just the date. The rest of the mask has no effect here.
        return mask.contains(QLatin1Char('h'), Qt::CaseInsensitive)
                   ? text::formatDateTime(value.toDateTime())
                   : text::formatDate(value.toDate());
    default:
        return valueToText(value);
    }
}

// An open dataset is closed first, which drops an unsaved edit; refresh() is the way to reload
// that posts it.
void Dataset::open()
{
    if (isOpen())
        close();
    QSqlQuery query = prepare(*m_connection, m_sql);
    // Parameters kept from an earlier statement text are not bound to this one.
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
        // The \b keeps a parameter ID from being found in :ID_CLIENT, since the underscore counts
        // as part of the word.
        const QRegularExpression used(
            QStringLiteral(":%1\\b").arg(QRegularExpression::escape(it.key())),
            QRegularExpression::CaseInsensitiveOption);
        if (m_sql.contains(used))
            query.bindValue(QLatin1Char(':') + it.key(), it.value());
    }
    if (!query.exec())
        throw Error::fromSql(query.lastError(), m_sql);

    // The first row before the columns: the connection describes them from it.
    bool more = query.next();
    QList<Column> columns;
    const QSqlRecord record = m_connection->describe(query);
    for (int i = 0; i < record.count(); ++i)
        columns.append({record.fieldName(i), record.field(i).metaType(), false});
    // Calculated columns follow those of the query, so a query column has the same index in the
    // row as in the result. They have no type, and setFieldValue() stores their values
    // unconverted.
    for (const QString &name : std::as_const(m_calculatedNames))
        columns.append({name, QMetaType(), true});

    emit rowsAboutToChange();
    // Must be set before a row is stored: calculate() and the fields its hook looks up work from
    // m_columns.
    m_columns = columns;
    m_rows.clear();
    const int queryColumns = record.count();
    // Both ways of reading end here, so calculated fields are filled whichever one delivers the
    // row.
    const auto store = [this](QVariantList &&row) {
        calculate(row);
        m_rows.append(std::move(row));
    };
    const auto readRow = [&] {
        QVariantList row;
        row.reserve(m_columns.size());
        for (int i = 0; i < queryColumns; ++i)
            row.append(query.value(i));
        for (qsizetype i = queryColumns; i < m_columns.size(); ++i)
            row.append(QVariant());
        store(std::move(row));
    };
    // next() has already fetched the first row, so it is stored before either way of reading goes
    // on from the second.
    if (more) {
        readRow();
        // The rest at once where the client library can give them, a year of rows being
        // mostly Qt's work per value otherwise.
        if (!readRowsNatively(query, store, int(m_columns.size()))) {
            while (query.next())
                readRow();
            if (query.lastError().isValid())
                throw Error::fromSql(query.lastError(), m_sql);
        }
    }
    sortRows();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    setState(DatasetState::Browse);
    emit rowsChanged();
    emit currentChanged();
    runHook(m_afterScroll);
}

// Runs the calculation hook again over the loaded rows, without a query, for when something it
// depends on outside the row has changed. A record being edited lives in m_buffer and is
// recalculated there as well.
void Dataset::recalculate()
{
    if (!isOpen() || !m_onCalcFields)
        return;
    emit rowsAboutToChange();
    for (QVariantList &row : m_rows)
        calculate(row);
    if (isEditing())
        calculate(m_buffer);
    emit rowsChanged();
    emit currentChanged();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    emit rowsAboutToChange();
    m_rows.clear();
    m_columns.clear();
    m_buffer.clear();
    m_assigned.clear();
    m_current = -1;
    m_bof = m_eof = true;
    setState(DatasetState::Inactive);
    emit rowsChanged();
    emit currentChanged();
}

// Reloads and returns to the same record by its key values, taken before open() discards the rows.
// If the key is gone, or none is set, the old row number serves: from record 5 with 3 records
// left, min(5, 3) - 1 = 2, the last row.
void Dataset::refresh()
{
    if (!isOpen()) {
        open();
        return;
    }
    // Posts a pending change first, as open() would lose it; if the post is stopped, nothing is
    // reloaded.
    if (!checkBrowseMode())
        return;
    QVariantList keys;
    const bool byKey = !m_keyFields.isEmpty() && m_current >= 0;
    if (byKey)
        keys = keyValues(m_rows.at(m_current));
    const int oldRecNo = recNo();
    open();
    int target = -1;
    if (byKey) {
        for (int row = 0; row < m_rows.size() && target < 0; ++row) {
            if (keyValues(m_rows.at(row)) == keys)
                target = row;
        }
    }
    if (target < 0)
        target = std::min(oldRecNo, recordCount()) - 1;
    if (target >= 0 && target != m_current) {
        moveTo(target);
        m_bof = false;
    }
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const Column &column : m_columns)
        names << column.name;
    return names;
}

// Ignores case and returns the first match, so of two columns with the same name only the first is
// reached by name. Returns -1 when there is none.
int Dataset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field Dataset::field(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Field %1 not found").arg(name));
    return Field(this, index);
}

Field Dataset::field(int index) const
{
    if (index < 0 || index >= m_columns.size())
        throw Error(QStringLiteral("Field number %1 not found").arg(index));
    return Field(this, index);
}

QVariant Dataset::rowValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    // The row being edited shows its unsaved values. A record being inserted has no row yet, so in
    // that state the stored rows are returned as they are.
    if (isEditing() && m_state == DatasetState::Edit && row == m_current)
        return m_buffer.at(column);
    return m_rows.at(row).at(column);
}

QString Dataset::rowDisplayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return formatValue(rowValue(row, column), displayFormat(m_columns.at(column).name));
}

// Counts assignments, not differences: a field set to the value it already had makes the record
// modified, though writeUpdate() then finds nothing to send.
bool Dataset::isModified() const
{
    if (!isEditing())
        return false;
    return std::any_of(m_assigned.cbegin(), m_assigned.cend(), [](bool b) { return b; });
}

// The order matters: a calculation in progress sees the row it is working on, even one not yet in
// m_rows; then comes the edit buffer, then the stored row. Null when there is no current record.
const QVariantList *Dataset::currentValues() const
{
    if (m_calcTarget)
        return m_calcTarget;
    if (isEditing())
        return &m_buffer;
    if (m_current >= 0 && m_current < m_rows.size())
        return &m_rows.at(m_current);
    return nullptr;
}

// Converts to the column's type before storing, so "12" goes into an integer column as 12 and
// "abc" throws. A null takes the column's type too.
void Dataset::setFieldValue(int index, const QVariant &value)
{
    const Column &column = m_columns.at(index);
    QVariant stored = isNullValue(value) ? QVariant(column.type) : value;
    if (!isNullValue(value) && column.type.isValid() && value.metaType() != column.type) {
        if (!stored.convert(column.type))
            throw Error(QStringLiteral("'%1' is not a valid value for field %2")
                            .arg(value.toString(), column.name));
    }
    // Inside the calculation hook the value goes straight into the row being calculated: no edit
    // state is needed, and nothing is marked as assigned or signalled.
    if (m_calcTarget) {
        (*m_calcTarget)[index] = stored;
        return;
    }
    if (!isEditing())
        throw Error(
            QStringLiteral("Dataset is not in edit or insert state (field %1)").arg(column.name));
    m_buffer[index] = stored;
    if (!m_inNewRecord)
        m_assigned[index] = true;
    else
        m_defaulted[index] = true;
    // Not done for a calculated column, because calculate() blanks those and would wipe the value
    // just set.
    if (!column.calculated)
        calculate(m_buffer);
    emit fieldChanged(index);
}

// Settles a pending edit before the cursor moves: a changed record is posted, an unchanged one
// dropped. False means that the before-post hook stopped the post; the record is then still being
// edited and callers must leave the cursor where it is.
bool Dataset::checkBrowseMode()
{
    if (!isOpen())
        throw Error(QStringLiteral("Dataset is not open"));
    if (!isEditing())
        return true;
    // Comes before isModified(), so that whatever it assigns is counted.
    flushEdits();
    if (isModified())
        return post();
    cancel();
    return true;
}

// Clamps the row: 98 with 10 rows gives 9, and with no rows it is -1. Signals and the scroll hook
// run only if the index changes. The m_bof and m_eof flags are left to the callers.
void Dataset::moveTo(int row)
{
    if (m_rows.isEmpty())
        row = -1;
    else
        row = std::clamp(row, 0, int(m_rows.size()) - 1);
    const bool moved = row != m_current;
    m_current = row;
    if (moved) {
        emit currentChanged();
        runHook(m_afterScroll);
    }
}

void Dataset::first()
{
    if (!checkBrowseMode())
        return;
    moveTo(0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Dataset::last()
{
    if (!checkBrowseMode())
        return;
    moveTo(int(m_rows.size()) - 1);
    m_bof = m_rows.isEmpty();
    m_eof = true;
}

void Dataset::next()
{
    if (!checkBrowseMode())
        return;
    if (m_current + 1 < m_rows.size()) {
        moveTo(m_current + 1);
        m_bof = false;
        m_eof = false;
    } else {
        // Arriving on the last row does not set m_eof; only a further call does. With 3 rows, from
        // the first, two calls move and the third sets it, so a loop until the end also handles
        // the last row.
        m_eof = true;
    }
}

void Dataset::prior()
{
    if (!checkBrowseMode())
        return;
    if (m_current > 0) {
        moveTo(m_current - 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void Dataset::setRecNo(int recNo)
{
    if (!checkBrowseMode())
        return;
    moveTo(recNo - 1);
    m_bof = m_current <= 0;
    m_eof = m_rows.isEmpty();
}

// Searches the loaded rows from the first, without a query. A partial or case-insensitive search
// compares as text whatever the column's type; otherwise the wanted value is converted to that
// type. If nothing is found the cursor stays, though a pending edit has already been posted or
// dropped.
bool Dataset::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    if (!checkBrowseMode())
        return false;
    const int column = field(fieldName).index();
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive)
                                       ? Qt::CaseInsensitive
                                       : Qt::CaseSensitive;
    const bool partial = options.testFlag(LocateOption::PartialKey);
    const QMetaType type = m_columns.at(column).type;
    const bool textual = type.id() == QMetaType::QString || partial
                         || options.testFlag(LocateOption::CaseInsensitive);
    QVariant wanted = value;
    // A value that cannot become the column's type can equal no row in it.
    if (!textual && !isNullValue(value) && type.isValid() && !wanted.convert(type))
        return false;
    const QString wantedText = textual ? valueToText(value) : QString();
    for (int row = 0; row < m_rows.size(); ++row) {
        const QVariant &candidate = m_rows.at(row).at(column);
        bool match = false;
        // A null finds only nulls, also in a text or partial search.
        if (isNullValue(value)) {
            match = isNullValue(candidate);
        } else if (textual) {
            const QString text = valueToText(candidate);
            match = partial ? text.startsWith(wantedText, cs) : text.compare(wantedText, cs) == 0;
        } else {
            match = sameValue(candidate, wanted);
        }
        if (match) {
            moveTo(row);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

void Dataset::requireWritable() const
{
    if (m_table.isEmpty())
        throw Error(QStringLiteral("Dataset has no table to write to"));
    if (m_keyFields.isEmpty())
        throw Error(QStringLiteral("Dataset on %1 has no key fields").arg(m_table));
}

void Dataset::insert()
{
    if (!checkBrowseMode())
        return;
    startInsert(m_current < 0 ? 0 : m_current);
}

void Dataset::append()
{
    if (!checkBrowseMode())
        return;
    startInsert(int(m_rows.size()));
}

// The new record exists only in m_buffer until post() puts it at the given position: insert()
// passes the current row, so it lands before that one, and append() passes the end. m_current
// stays as it was meanwhile.
void Dataset::startInsert(int position)
{
    requireWritable();
    m_rowBeforeInsert = m_current;
    m_insertPosition = position;
    m_buffer.clear();
    for (const Column &column : std::as_const(m_columns))
        m_buffer.append(QVariant(column.type));
    m_assigned = QList<bool>(m_columns.size(), false);
    m_defaulted = QList<bool>(m_columns.size(), false);
    // Set before the new-record hook runs, because setFieldValue() refuses values outside an edit.
    setState(DatasetState::Insert);
    calculate(m_buffer);
    {
        // Defaults given here are written with the row but do not count as a change.
        FlagScope scope(m_inNewRecord);
        runHook(m_onNewRecord);
    }
    emit currentChanged();
}

void Dataset::edit()
{
    if (!isOpen())
        throw Error(QStringLiteral("Dataset is not open"));
    if (isEditing())
        return;
    // With no row to change, editing begins a new record instead.
    if (m_rows.isEmpty()) {
        insert();
        return;
    }
    requireWritable();
    // The stored row stays untouched, since writeUpdate() compares the buffer with it and takes
    // the old key from it.
    m_buffer = m_rows.at(m_current);
    m_assigned = QList<bool>(m_columns.size(), false);
    m_defaulted = QList<bool>(m_columns.size(), false);
    setState(DatasetState::Edit);
}

// Writes first and touches m_rows last: if a hook or statement throws, the rows are unchanged and
// the buffer is still being edited. Returns false, also still editing, when the before-post hook
// raises Abort.
bool Dataset::post()
{
    if (!isEditing())
        throw Error(QStringLiteral("Dataset is not in edit or insert state"));
    flushEdits();
    std::optional<Transaction> unit;
    // Opened before the hook, so that what the hook writes is stored together with the row.
    if (m_writesInTransaction)
        unit.emplace(*m_connection);
    try {
        runHook(m_beforePost);
    } catch (const Abort &) {
        // A silent stop is no failure: the caller's unit of work is not doomed by it.
        if (unit)
            unit->commit();
        return false;
    }
    const bool inserting = m_state == DatasetState::Insert;
    if (inserting)
        writeInsert();
    else
        writeUpdate();
    if (unit)
        unit->commit();
    int row = m_current;
    emit rowsAboutToChange();
    if (inserting) {
        row = std::clamp(m_insertPosition, 0, int(m_rows.size()));
        m_rows.insert(row, m_buffer);
    } else {
        m_rows[row] = m_buffer;
    }
    // Sorting may move the posted row, so the cursor follows it to its new place.
    m_current = sortRows(row);
    m_bof = m_eof = false;
    m_buffer.clear();
    setState(DatasetState::Browse);
    emit rowsChanged();
    emit currentChanged();
    runHook(m_afterPost);
    return true;
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (m_state == DatasetState::Insert)
        m_current = m_rowBeforeInsert;
    m_buffer.clear();
    setState(DatasetState::Browse);
    emit currentChanged();
}

// A record still being inserted is just dropped, with no statement sent and no delete hooks run.
// For a stored row, unsaved changes are discarded first. False means that the before-delete hook
// raised Abort.
bool Dataset::remove()
{
    if (!isOpen())
        throw Error(QStringLiteral("Dataset is not open"));
    if (m_state == DatasetState::Insert) {
        cancel();
        return true;
    }
    cancel();
    if (m_rows.isEmpty())
        throw Error(QStringLiteral("There is no record to delete"));
    requireWritable();
    std::optional<Transaction> unit;
    if (m_writesInTransaction)
        unit.emplace(*m_connection);
    try {
        runHook(m_beforeDelete);
    } catch (const Abort &) {
        if (unit)
            unit->commit();
        return false;
    }
    writeDelete();
    if (unit)
        unit->commit();
    emit rowsAboutToChange();
    m_rows.removeAt(m_current);
    // The following row slides into the same index; after deleting the last of 3, min(2, 1) = 1
    // selects the new last one.
    m_current = m_rows.isEmpty() ? -1 : std::min(m_current, int(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    m_bof = m_current <= 0;
    emit rowsChanged();
    emit currentChanged();
    runHook(m_afterDelete);
    // Run here directly, as the current record has changed even when its index has not.
    runHook(m_afterScroll);
    return true;
}

// Blanks the calculated columns, then lets the hook fill them. While it runs, m_calcTarget directs
// field reads and writes to this row; the same pointer turns away a nested call.
void Dataset::calculate(QVariantList &values)
{
    if (!m_onCalcFields || m_calcTarget)
        return;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).calculated)
            values[i] = QVariant();
    }
    // Clears m_calcTarget also when the hook throws; otherwise later field access would go to a
    // row that may no longer exist.
    struct Reset
    {
        QVariantList *&target;
        ~Reset() { target = nullptr; }
    } reset{m_calcTarget};
    m_calcTarget = &values;
    m_onCalcFields(*this);
}

// Sorts row numbers rather than rows, so that one row can be followed, and returns where it went.
// With values 30, 10, 20 the order becomes 1, 2, 0, and tracked row 0 ends at 2. With no sort
// field, or one not among the columns, nothing moves.
int Dataset::sortRows(int trackedRow)
{
    const int column = m_sortField.isEmpty() ? -1 : fieldIndex(m_sortField);
    if (column < 0 || m_rows.size() < 2)
        return trackedRow;
    QList<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareValues(m_rows.at(a).at(column), m_rows.at(b).at(column)) < 0;
    });
    QList<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    int tracked = trackedRow;
    for (int i = 0; i < order.size(); ++i) {
        sorted.append(m_rows.at(order.at(i)));
        if (order.at(i) == trackedRow)
            tracked = i;
    }
    m_rows = sorted;
    return tracked;
}

void Dataset::setState(DatasetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

// One value for each key field, in the order of m_keyFields; whereByKey() writes its marks in that
// same order.
QVariantList Dataset::keyValues(const QVariantList &row) const
{
    QVariantList values;
    for (const QString &key : m_keyFields) {
        const int index = fieldIndex(key);
        if (index < 0)
            throw Error(QStringLiteral("Key field %1 not found in %2").arg(key, m_table));
        values << row.at(index);
    }
    return values;
}

// For keys A and B this gives " WHERE A = ? AND B = ?". It needs at least one key field, which
// requireWritable() checks before an edit or delete begins.
QString Dataset::whereByKey() const
{
    QStringList terms;
    for (const QString &key : m_keyFields)
        terms << key + QStringLiteral(" = ?");
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

void Dataset::writeInsert()
{
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &column = m_columns.at(i);
        // Columns nobody set are left out, so the database applies its own defaults instead of
        // receiving nulls. What it fills in is not read back into the buffer.
        if (column.calculated || !(m_assigned.at(i) || m_defaulted.at(i)))
            continue;
        checkIdentifier(column.name);
        names << column.name;
        values << m_buffer.at(i);
    }
    QString sql;
    // With nothing set, each engine has its own form for a row made of defaults.
    if (names.isEmpty()) {
        sql = m_connection->isMySql()
                  ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(m_table)
                  : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table);
    } else {
        QStringList marks(names.size(), QStringLiteral("?"));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_table, names.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    }
    exec(*m_connection, sql, values);
}

// Sends only the columns whose value differs from the stored row, so a field changed and changed
// back is not written, and with no difference no statement runs.
void Dataset::writeUpdate()
{
    const QVariantList &original = m_rows.at(m_current);
    QStringList assignments;
    QVariantList values;
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &column = m_columns.at(i);
        if (column.calculated || sameValue(original.at(i), m_buffer.at(i)))
            continue;
        checkIdentifier(column.name);
        assignments << column.name + QStringLiteral(" = ?");
        values << m_buffer.at(i);
    }
    if (assignments.isEmpty())
        return;
    // The key comes from the original row, so a key can itself be changed: from 3 to 7 it sets 7
    // where the key is 3.
    const QVariantList keys = keyValues(original);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // In SQL "= NULL" matches nothing, and the clerk would be told that the record is gone.
        if (isNullValue(keys.at(i)))
            throw Error(QStringLiteral("Key field %1 is empty").arg(m_keyFields.at(i)));
    }
    // After the assigned values, because the WHERE marks follow the SET marks.
    values << keys;
    const QString sql = QStringLiteral("UPDATE %1 SET %2").arg(m_table, assignments.join(", "))
                        + whereByKey();
    if (exec(*m_connection, sql, values).numRowsAffected() == 0)
        throw Error(recordGone(m_table));
}

void Dataset::writeDelete()
{
    // Taken from the stored row; remove() has already dropped an unsaved edit.
    const QVariantList keys = keyValues(m_rows.at(m_current));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (isNullValue(keys.at(i)))
            throw Error(QStringLiteral("Key field %1 is empty").arg(m_keyFields.at(i)));
    }
    const QString sql = QStringLiteral("DELETE FROM %1").arg(m_table) + whereByKey();
    if (exec(*m_connection, sql, keys).numRowsAffected() == 0)
        throw Error(recordGone(m_table));
}

// An unset hook is skipped. What a hook throws passes to the caller; post() and remove() catch
// Abort just around their before hooks.
void Dataset::runHook(const Hook &hook)
{
    if (hook)
        hook(*this);
}

} // namespace kd::db
