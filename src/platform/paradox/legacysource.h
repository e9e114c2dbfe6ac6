#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace kd::paradox {

// What a column of a legacy table holds, as the transfer reads it.
enum class FieldKind {
    Text,    // alpha and memo, decoded from the table's code page to UTF-8
    Integer, // short, long and auto-increment
    Number,  // number, money and BCD
    Logical,
    Date,
    Time,
    DateTime,
    Bytes, // bytes, binary and graphic blobs: passed over as null
};

struct LegacyField
{
    QString name;
    FieldKind kind;
};

// One table of the legacy desktop database, read front to back. Columns are found without
// regard to case (the legacy queries spell them as they like: "rG_rEGjUNTA"). A null field
// reads as a null QVariant. Throws kd::Error, with the file's name, when the file cannot be
// read or a record is damaged.
class LegacyTable
{
public:
    ~LegacyTable();
    LegacyTable(const LegacyTable &) = delete;
    LegacyTable &operator=(const LegacyTable &) = delete;

    const QString &path() const { return m_path; }
    int rowCount() const { return m_rows; }
    const std::vector<LegacyField> &fields() const { return m_fields; }
    // -1 when the table has no such column.
    int column(const QString &name) const;

    // Moves to the next record (deleted records are passed over); false after the last.
    bool next();
    QVariant value(int column) const;
    // Throws kd::Error naming the column when the table has none of that name.
    QVariant value(const QString &name) const;

private:
    friend class LegacySource;
    explicit LegacyTable(const QString &path);
    QByteArray memo(const char *field, int length);

    struct Handle;
    QString m_path;
    std::unique_ptr<Handle> m_handle;
    std::vector<LegacyField> m_fields;
    std::vector<int> m_offsets;
    int m_rows = 0;
    int m_position = -1;
    std::vector<QVariant> m_current;
};

// The legacy database: a folder of table files ("qv0010.DB", "QVGrade.db", with their ".MB"
// memo files). A table is named with or without its extension and found without regard to
// case, as the legacy program found it on its own file system.
class LegacySource
{
public:
    explicit LegacySource(const QString &folder);

    const QString &folder() const { return m_folder; }
    // The file of the table, or an empty text when the folder holds none.
    QString tableFile(const QString &name) const;
    // Throws kd::Error ("Tabela <name> não encontrada em <folder>") when it is missing.
    std::unique_ptr<LegacyTable> open(const QString &name) const;

private:
    QString m_folder;
};

} // namespace kd::paradox
