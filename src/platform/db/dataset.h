#pragma once

#include "platform/db/field.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace kd::db {

class Connection;

enum class DatasetState { Inactive, Browse, Edit, Insert };

enum class LocateOption { PartialKey = 1, CaseInsensitive = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// The rows of a SELECT held in memory, with a current row, an edit buffer and hooks, as the
// data-aware windows use them. Parameters in the text are named (":code") and always bound.
// A dataset with a table and key fields writes its changes with generated statements:
// INSERT of the assigned columns, UPDATE of the changed columns only, DELETE, each located by
// the key values the row was read with. Writes run on the connection's open transaction, if
// any. Every driver failure throws Error and leaves the state and edit buffer as they were.
//
// Hooks: a before-post or before-delete hook may throw Abort to stop silently (post() and
// remove() then answer false); any other exception goes to the caller. Moving while editing
// posts a modified row first (or cancels an unmodified one), as data-aware windows expect.
class Dataset : public QObject
{
    Q_OBJECT

public:
    using Hook = std::function<void(Dataset &)>;
    using Formatter = std::function<QString(const QVariant &value, const QString &mask)>;

    explicit Dataset(Connection &connection, QObject *parent = nullptr);
    Dataset(Connection &connection, const QString &sql, QObject *parent = nullptr);
    ~Dataset() override;

    Connection &connection() const { return *m_connection; }
    // Only while closed.
    void setConnection(Connection &connection);

    const QString &sql() const { return m_sql; }
    void setSql(const QString &sql);
    // name with or without the colon.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { m_params.clear(); }

    const QString &table() const { return m_table; }
    void setTable(const QString &table);
    const QStringList &keyFields() const { return m_keyFields; }
    void setKeyFields(const QStringList &fields);
    // A field filled by the calc-fields hook, never read from or written to the database.
    void addCalculatedField(const QString &name);
    // Rows kept in ascending order of this field whatever the statement's order (empty: off).
    void setSortField(const QString &name);

    // The display format of a field, kept across close and open.
    void setDisplayFormat(const QString &field, const QString &mask);
    QString displayFormat(const QString &field) const;
    void setFormatter(Formatter formatter) { m_formatter = std::move(formatter); }
    // Used by datasets without a formatter of their own; set once at start-up.
    static void setDefaultFormatter(Formatter formatter);
    // The text of a value under a mask when no formatter is set: a number by the number mask
    // ("###,###,##0.00" gives "1.500,50"), a date as dd/mm/yyyy.
    static QString maskText(const QVariant &value, const QString &mask);
    QString formatValue(const QVariant &value, const QString &mask) const;

    void open();
    void close();
    // Runs the statement again and returns to the same row (by key when keys are set).
    void refresh();
    // The calculated fields of every row held worked out again, without reading: for values
    // that come from elsewhere once the rows are in (names looked up for the codes read).
    void recalculate();
    bool isOpen() const { return m_state != DatasetState::Inactive; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int fieldCount() const { return int(m_columns.size()); }
    QStringList fieldNames() const;
    // Case-insensitive; throws Error naming the field when it does not exist.
    Field field(const QString &name) const;
    Field field(int index) const;
    Field operator[](const QString &name) const { return field(name); }
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    int fieldIndex(const QString &name) const;
    // Any row, 0-based, as stored (grids).
    QVariant rowValue(int row, int column) const;
    QString rowDisplayText(int row, int column) const;

    DatasetState state() const { return m_state; }
    bool isEditing() const
    {
        return m_state == DatasetState::Edit || m_state == DatasetState::Insert;
    }
    bool isModified() const;

    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // 1-based; 0 when there is no row.
    int recNo() const { return m_current + 1; }
    void setRecNo(int recNo);
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});

    // insert() places the new row before the current one, append() at the end.
    void insert();
    void append();
    void edit();
    // false when a before-post hook aborted; the row then stays in edit or insert. Controls
    // holding text typed but not yet written write it first (flushEdits).
    bool post();
    void cancel();
    // Deletes the current row; false when a before-delete hook aborted.
    bool remove();

    // Each post and deletion, its before-hook included, as one Transaction on the dataset's
    // connection: committed before the after-hook when no unit of work is open, joined to the
    // caller's otherwise, so a window opened inside a caller's action never commits it. For
    // rows edited in a grid, which are written as the user leaves them.
    void setWritesInTransaction(bool on) { m_writesInTransaction = on; }
    bool writesInTransaction() const { return m_writesInTransaction; }

    // Asks the controls bound to the dataset to write what the user typed and did not leave
    // yet; a save calls it before it reads the fields.
    void flushEdits() { emit flushRequested(); }

    void setBeforePost(Hook hook) { m_beforePost = std::move(hook); }
    void setAfterPost(Hook hook) { m_afterPost = std::move(hook); }
    void setBeforeDelete(Hook hook) { m_beforeDelete = std::move(hook); }
    void setAfterDelete(Hook hook) { m_afterDelete = std::move(hook); }
    void setAfterScroll(Hook hook) { m_afterScroll = std::move(hook); }
    void setOnNewRecord(Hook hook) { m_onNewRecord = std::move(hook); }
    void setOnCalcFields(Hook hook) { m_onCalcFields = std::move(hook); }

signals:
    void stateChanged();
    // The current row moved, or the values shown for it were replaced.
    void currentChanged();
    // A field of the current row (edit buffer) got a new value.
    void fieldChanged(int index);
    void rowsAboutToChange();
    // flushEdits(): write pending input now.
    void flushRequested();
    void rowsChanged();

private:
    friend class Field;

    struct Column
    {
        QString name;
        QMetaType type;
        bool calculated = false;
    };

    const QVariantList *currentValues() const;
    void setFieldValue(int index, const QVariant &value);
    bool checkBrowseMode();
    void moveTo(int row);
    void startInsert(int position);
    void calculate(QVariantList &values);
    // Sorts by the sort field; answers where the row at trackedRow went.
    int sortRows(int trackedRow = -1);
    void setState(DatasetState state);
    void requireWritable() const;
    QVariantList keyValues(const QVariantList &row) const;
    QString whereByKey() const;
    void writeInsert();
    void writeUpdate();
    void writeDelete();
    void runHook(const Hook &hook);

    Connection *m_connection;
    QString m_sql;
    QVariantMap m_params;
    QString m_table;
    QStringList m_keyFields;
    QStringList m_calculatedNames;
    QString m_sortField;
    QHash<QString, QString> m_displayFormats;
    Formatter m_formatter;

    QList<Column> m_columns;
    QList<QVariantList> m_rows;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    DatasetState m_state = DatasetState::Inactive;
    QVariantList m_buffer;
    QList<bool> m_assigned;
    QList<bool> m_defaulted;
    bool m_inNewRecord = false;
    int m_insertPosition = -1;
    int m_rowBeforeInsert = -1;
    QVariantList *m_calcTarget = nullptr;
    bool m_writesInTransaction = false;

    Hook m_beforePost;
    Hook m_afterPost;
    Hook m_beforeDelete;
    Hook m_afterDelete;
    Hook m_afterScroll;
    Hook m_onNewRecord;
    Hook m_onCalcFields;
};

} // namespace kd::db

Q_DECLARE_OPERATORS_FOR_FLAGS(kd::db::LocateOptions)
