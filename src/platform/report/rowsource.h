#pragma once

#include <QString>
#include <QVariant>

namespace kd::report {

// What the engine reads a named dataset through: a cursor over rows whose
// fields are found by name (without regard to case). Adapters over other
// dataset classes implement this; RowSet is the in-memory one.
class RowSource
{
public:
    virtual ~RowSource() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    virtual int fieldCount() const = 0;
    // -1 when the source has no such field.
    virtual int fieldIndex(const QString &name) const = 0;
    // The name of the field at index, as the source spells it; empty outside the fields or
    // when the source does not tell (the engine then looks every field up by name).
    virtual QString fieldName(int index) const
    {
        Q_UNUSED(index);
        return {};
    }
    virtual QVariant value(int index) const = 0;
    // A source whose rows stay put while a report reads them tells where its cursor stands,
    // and reads a row it left by that place: the engine then keeps the place of a row its
    // footers read instead of a copy of the row. -1: the engine copies the row.
    virtual int bookmark() const { return -1; }
    virtual QVariant valueAt(int bookmark, int index) const
    {
        Q_UNUSED(bookmark);
        Q_UNUSED(index);
        return {};
    }

    QVariant value(const QString &name) const
    {
        const int index = fieldIndex(name);
        return index < 0 ? QVariant() : value(index);
    }
};

} // namespace kd::report
