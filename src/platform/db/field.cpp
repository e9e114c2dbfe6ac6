/*
 * Converts between stored values and the text a clerk types or reads, and gives access to one
 * column of a dataset's current row. A Field keeps only a dataset pointer and a column index, so
 * each read looks the column or value up afresh and the dataset must outlive it. Reads turn a
 * value of another type into the one asked for, and mostly answer zero or an invalid date where
 * that fails. Writes go through the dataset; typed text is converted first and throws when it
 * doesn't fit.
 */
#include "platform/db/field.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/text/numberformat.h"

#include <QLocale>

namespace kd::db {

namespace {

bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isFloatType(int id)
{
    return id == QMetaType::Double || id == QMetaType::Float;
}

Error badValue(const QString &text, const QString &fieldName)
{
    // Both arguments go into one arg() call, so a "%1" typed by the clerk is shown as typed and
    // not replaced in a second pass.
    return Error(QStringLiteral("O valor digitado em \"%1\" não é válido: \"%2\"!")
                     .arg(fieldName, text.trimmed()));
}

// The one reader of typed numbers: "1.500" is 1500, "1.500,50", "1500,50" and "1500.50" all
// 1500,50.
bool parseNumber(const QString &text, double &value)
{
    // value is written only when the text could be read; on failure the caller's number stays as
    // it was.
    const std::optional<double> read = text::parseFloat(text);
    if (read)
        value = *read;
    return read.has_value();
}

} // namespace

QString valueToText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    const int id = value.metaType().id();
    if (id == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (id == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (id == QMetaType::QTime)
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as "0,3". No thousands
    // separators are added, so 1234.5 becomes "1234,5".
    if (isFloatType(id)) {
        QString text = QString::number(value.toDouble(), 'g', 15);
        return text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (id == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QVariant textToValue(const QString &text, QMetaType type, const QString &fieldName)
{
    const int id = type.id();
    const bool textType = id == QMetaType::QString || id == QMetaType::QByteArray
                          || id == QMetaType::UnknownType;
    // Text is stored as typed, spaces and all, and an empty text stays an empty string instead of
    // becoming null. A column of unknown type is treated as text too.
    if (textType)
        return id == QMetaType::QByteArray ? QVariant(text.toUtf8()) : QVariant(text);
    const QString trimmed = text.trimmed();
    // The null carries the column's type, so metaType() on it still tells what the column holds.
    if (trimmed.isEmpty())
        return QVariant(type);
    if (isIntegerType(id)) {
        bool ok = false;
        // Takes plain digits with an optional sign: "42" passes, while "1.500" or "3,0" throws,
        // because parseNumber is not used for whole numbers.
        const qlonglong number = trimmed.toLongLong(&ok);
        if (!ok)
            throw badValue(text, fieldName);
        QVariant result(number);
        result.convert(type);
        return result;
    }
    if (isFloatType(id)) {
        double number = 0;
        if (!parseNumber(trimmed, number))
            throw badValue(text, fieldName);
        return QVariant(number);
    }
    if (id == QMetaType::QDate) {
        QDate date = QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid())
            date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            throw badValue(text, fieldName);
        return date;
    }
    if (id == QMetaType::QDateTime) {
        // A format has to match the whole text, so "05/03/2024 14:30" fails the first and is read
        // by the second. A date alone gets midnight as its time.
        for (const char *format : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy"}) {
            const QDateTime dateTime = QDateTime::fromString(trimmed, QLatin1String(format));
            if (dateTime.isValid())
                return dateTime;
        }
        const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
        if (!iso.isValid())
            throw badValue(text, fieldName);
        return iso;
    }
    if (id == QMetaType::QTime) {
        QTime time = QTime::fromString(trimmed, QStringLiteral("hh:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(trimmed, QStringLiteral("hh:mm"));
        if (!time.isValid())
            throw badValue(text, fieldName);
        return time;
    }
    QVariant result(text);
    if (!result.convert(type))
        throw badValue(text, fieldName);
    return result;
}

Field::Field(const Dataset *dataset, int index)
    : m_dataset(dataset)
    , m_index(index)
{
}

Dataset *Field::dataset() const
{
    // Fields are built from a const Dataset pointer so that reading needs no more; the setters
    // cast it away, which the language allows only if the dataset object itself was not created
    // const.
    return const_cast<Dataset *>(m_dataset);
}

const QString &Field::name() const
{
    return m_dataset->m_columns.at(m_index).name;
}

QMetaType Field::type() const
{
    return m_dataset->m_columns.at(m_index).type;
}

bool Field::isCalculated() const
{
    return m_dataset->m_columns.at(m_index).calculated;
}

QVariant Field::value() const
{
    const QVariantList *values = m_dataset->currentValues();
    // Without a current row the answer is a null of the column's type, which the numeric getters
    // turn into 0 and asString into an empty text.
    if (!values)
        return QVariant(type());
    return values->at(m_index);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return v.isNull() || !v.isValid();
}

QString Field::asString() const
{
    return valueToText(value());
}

int Field::asInt() const
{
    const QVariant v = value();
    // Text columns are read as whole numbers, and "abc" gives 0. Floating values are rounded, so
    // 2.6 gives 3.
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().trimmed().toInt();
    return isFloatType(v.metaType().id()) ? int(qRound64(v.toDouble())) : v.toInt();
}

qlonglong Field::asLongLong() const
{
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return isFloatType(v.metaType().id()) ? qRound64(v.toDouble()) : v.toLongLong();
}

double Field::asDouble() const
{
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::QString) {
        double number = 0;
        // Uses the same reader as typed input, so a text column holding "1.500,50" gives 1500.5;
        // unreadable text gives 0.
        return parseNumber(v.toString(), number) ? number : 0.0;
    }
    return v.toDouble();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Only "dd/MM/yyyy" is understood in text columns; other text gives an invalid QDate, without
    // a throw.
    if (v.metaType().id() == QMetaType::QString)
        return QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
    return v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // startOfDay gives the day's first valid local moment, which is not 00:00 where a clock change
    // skips midnight.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

QString Field::displayFormat() const
{
    return m_dataset->displayFormat(name());
}

void Field::setDisplayFormat(const QString &mask)
{
    dataset()->setDisplayFormat(name(), mask);
}

QString Field::displayText() const
{
    return m_dataset->formatValue(value(), displayFormat());
}

void Field::setValue(const QVariant &value)
{
    dataset()->setFieldValue(m_index, value);
}

void Field::setAsString(const QString &text)
{
    // The conversion runs before setFieldValue is called, so text that doesn't convert throws
    // without touching the row.
    dataset()->setFieldValue(m_index, textToValue(text, type(), name()));
}

} // namespace kd::db
