#include "fiscalfiles/sintegra/records/recordsupport.h"

#include "platform/db/query.h"
#include "platform/text/decimal4.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <QColor>

#include <stdexcept>

namespace kd::fiscalfiles::sintegra::records {

using text::Decimal4;
using text::Rounding;

QString amountText(const QVariant &value, Staging staging)
{
    const double v = value.isNull() ? 0.0 : value.toDouble();
    const Decimal4 held = Decimal4::fromDouble(v, Rounding::HalfEven);
    const Rounding second = staging == Staging::EvenTwice ? Rounding::HalfEven
                                                          : Rounding::HalfAwayFromZero;
    return QString::fromStdString(held.picture("0.00", second, ','));
}

QString noteNumber(const QVariant &value)
{
    return value.toString().right(7).trimmed();
}

QString dateText(const QVariant &value)
{
    const QDate d = value.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString rawText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return dateText(value);
    return value.toString();
}

QString hyphenHeader(const QString &title)
{
    return title.leftJustified(78, QLatin1Char('-'));
}

QString hyphenLine()
{
    return QString(78, QLatin1Char('-'));
}

QString errorBlock(const QStringList &lines)
{
    QString block;
    for (const QString &line : lines)
        block += QLatin1Char('\r') + line;
    return block;
}

bool LineSink::hand(const std::function<QString()> &make, const std::function<QString()> &block)
{
    bool accepted = false;
    bool built = false;
    QString line;
    try {
        line = make();
        built = true;
    } catch (const std::exception &e) {
        m_run.Add_Log(QString::fromUtf8(e.what()), QColor(Qt::red));
    }
    // A file that cannot be written is the run's error, not the line's.
    if (built)
        accepted = m_run.Trata_SIntegra_Str(line);
    if (accepted) {
        ++m_ok;
        return true;
    }
    ++m_erro;
    m_result = false;
    m_errMsg += block();
    return false;
}

namespace {

QList<RecordRow> rowsOf(QSqlQuery &q)
{
    QList<RecordRow> rows;
    const QSqlRecord r = q.record();
    QStringList names;
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toUpper();
    while (q.next()) {
        RecordRow row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], q.value(i));
        rows.append(row);
    }
    return rows;
}

} // namespace

QList<RecordRow> selectRows(db::Connection &connection, const QString &sql,
                            const QVariantList &params)
{
    QSqlQuery q = db::exec(connection, sql, params);
    return rowsOf(q);
}

QList<RecordRow> selectRows(QSqlQuery &prepared, const QVariantList &params)
{
    db::bindAndExec(prepared, params);
    return rowsOf(prepared);
}

namespace {

bool isNullText(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
}

QStringView withoutTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return QStringView(text).left(n);
}

} // namespace

bool sameText(const QVariant &value, const QString &text)
{
    if (isNullText(value))
        return false;
    const QString v = value.toString();
    return withoutTrailingBlanks(v) == withoutTrailingBlanks(text);
}

bool textBefore(const QVariant &a, const QVariant &b)
{
    const bool aNull = isNullText(a);
    const bool bNull = isNullText(b);
    if (aNull || bNull)
        return aNull && !bNull;
    const QString x = a.toString();
    const QString y = b.toString();
    return withoutTrailingBlanks(x) < withoutTrailingBlanks(y);
}

bool textIn(const QVariant &value, std::initializer_list<const char *> texts)
{
    for (const char *t : texts) {
        if (sameText(value, QString::fromLatin1(t)))
            return true;
    }
    return false;
}

QDate dayAfter(const QDate &date)
{
    return date.addDays(1);
}

} // namespace kd::fiscalfiles::sintegra::records
