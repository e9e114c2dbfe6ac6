#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace kd::db {

class Dataset;

// A handle to one field of a dataset's current row (the edit buffer while editing or
// inserting). Texts follow the shop's conventions: dates "dd/MM/yyyy", decimal comma.
// Setters need the dataset in edit or insert state and throw Error otherwise, or when the
// value does not convert to the field's type.
class Field
{
public:
    Field(const Dataset *dataset, int index);

    const QString &name() const;
    int index() const { return m_index; }
    QMetaType type() const;
    bool isCalculated() const;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInt() const;
    qlonglong asLongLong() const;
    double asDouble() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    // The value through the field's display format (mask), as grids and reports show it.
    QString displayText() const;
    QString displayFormat() const;
    void setDisplayFormat(const QString &mask);

    void setValue(const QVariant &value);
    void setAsString(const QString &text);
    void setAsInt(int value) { setValue(value); }
    void setAsDouble(double value) { setValue(value); }
    void setAsDate(const QDate &value) { setValue(value); }
    void setAsDateTime(const QDateTime &value) { setValue(value); }
    void clear() { setValue(QVariant()); }

private:
    Dataset *dataset() const;

    const Dataset *m_dataset;
    int m_index;
};

// Text of a value by the shop's conventions (see Field); empty for null.
QString valueToText(const QVariant &value);
// A text converted to a value of type; empty text gives null except for text types. Throws
// Error when the text is not a valid value of the type.
QVariant textToValue(const QString &text, QMetaType type, const QString &fieldName);

} // namespace kd::db
