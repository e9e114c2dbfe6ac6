/*
 * Shared helpers of the record builders: they turn database values into the texts of a line, read
 * rows, compare values and pass finished lines to the run. The comparisons ignore trailing blanks
 * and put nulls first, and sorting, filtering and removal of duplicates all rest on them, so a
 * change in one shows in the others. LineSink is the one place here where a line is counted as
 * accepted or failed.
 */
#include "fiscalfiles/sintegra/records/recordsupport.h"

#include "platform/db/query.h"
#include "platform/text/decimal4.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <QColor>

#include <algorithm>

#include <stdexcept>

namespace kd::fiscalfiles::sintegra::records {

using text::Decimal4;
using text::Rounding;

// Null counts as 0. The value is rounded twice, first into a Decimal4 and then to two decimals;
// the staging picks the second rule: 0.125 gives "0,12" with EvenTwice and "0,13" otherwise.
QString amountText(const QVariant &value, Staging staging)
{
    const double v = value.isNull() ? 0.0 : value.toDouble();
    const Decimal4 held = Decimal4::fromDouble(v, Rounding::HalfEven);
    const Rounding second = staging == Staging::EvenTwice ? Rounding::HalfEven
                                                          : Rounding::HalfAwayFromZero;
    return QString::fromStdString(held.picture("0.00", second, ','));
}

// Keeps the last seven characters: "123456789" gives "3456789". Blanks are trimmed after the cut,
// so padding on the right uses up places.
QString noteNumber(const QVariant &value)
{
    return value.toString().right(7).trimmed();
}

// Any time of day is dropped, and a null or invalid date gives an empty text.
QString dateText(const QVariant &value)
{
    const QDate d = value.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString rawText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    // Fifteen digits hide binary noise, so 0.1 + 0.2 shows as "0.3". The decimal sign is a point
    // here, unlike the comma of amountText.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return dateText(value);
    return value.toString();
}

// A title longer than 78 characters is kept whole, not cut.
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
    // The carriage return goes before each line, so blocks can be appended to one another without
    // a separator.
    for (const QString &line : lines)
        block += QLatin1Char('\r') + line;
    return block;
}

// Builds the line and gives it to the run. An exception while building is logged and counted as a
// failed line; a line the run refuses is counted the same way. The block is made on failure alone.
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
    // Not set back by later accepted lines: one failure marks the whole sink.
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
    // Upper case makes lookups independent of how the driver spells the names; callers must ask in
    // upper case.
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

// The text a value holds, without a copy when it holds a text (the comparisons of a sort run
// many times a row).
struct TextOf
{
    // The pointer leads into the QVariant or to the member own, so the object must not outlive the
    // value it was made from, nor be copied.
    explicit TextOf(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QString) {
            text = static_cast<const QString *>(v.constData());
        } else if (!v.isNull()) {
            own = v.toString();
            text = &own;
        }
    }
    bool isNull() const { return !text || text->isNull(); }
    QStringView withoutTrailingBlanks() const
    {
        qsizetype n = text ? text->size() : 0;
        while (n > 0 && text->at(n - 1) == QLatin1Char(' '))
            --n;
        return text ? QStringView(*text).left(n) : QStringView();
    }
    const QString *text = nullptr;
    QString own;
};

bool isNullText(const QVariant &v)
{
    return TextOf(v).isNull();
}

QStringView withoutTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return QStringView(text).left(n);
}

} // namespace

// Null equals nothing, not even an empty text. Trailing blanks do not count, so "55 " equals "55",
// but leading ones do.
bool sameText(const QVariant &value, const QString &text)
{
    const TextOf v(value);
    return !v.isNull() && v.withoutTrailingBlanks() == withoutTrailingBlanks(text);
}

// Two nulls are equal in order, which a sort needs: neither comes before the other.
bool textBefore(const QVariant &a, const QVariant &b)
{
    const TextOf x(a);
    const TextOf y(b);
    if (x.isNull() || y.isNull())
        return x.isNull() && !y.isNull();
    return x.withoutTrailingBlanks() < y.withoutTrailingBlanks();
}

bool textIn(const QVariant &value, const std::vector<const char *> &texts)
{
    for (const char *t : texts) {
        if (sameText(value, QString::fromLatin1(t)))
            return true;
    }
    return false;
}

bool textIn(const QVariant &value, std::initializer_list<const char *> texts)
{
    return textIn(value, std::vector<const char *>(texts));
}

namespace {

// Nulls first, numbers as numbers, dates as dates, texts as the database compares them.
bool valueBefore(const QVariant &a, const QVariant &b)
{
    // One text is enough to compare both as texts, so this test must come before the switch on the
    // type of a.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return textBefore(a, b);
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    switch (a.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return a.toDouble() < b.toDouble();
    case QMetaType::QDateTime:
        return a.toDateTime() < b.toDateTime();
    default:
        return textBefore(a, b);
    }
}

} // namespace

// Does in memory what a statement would do: filters the work rows by type, period and model, sorts
// them, drops duplicates and copies the wanted columns.
QList<RecordRow> selectDocuments(const SintegraRun &run, const DocumentSelection &selection)
{
    using D = DocumentColumn;
    const SintegraRunOptions &o = run.options();
    const QList<DocumentRow> &docs = selection.entryTable ? run.workRows().entryDocuments
                                                          : run.workRows().exitDocuments;
    // Pointers into the run's own rows, so sorting moves no documents; the rows must not change
    // until the copy below is done.
    QList<const DocumentRow *> taken;
    for (const DocumentRow &d : docs) {
        // In the period: from its first day to its last, whatever the time.
        const QDate day = d.value(D::DATA).toDateTime().date();
        if (sameText(d.value(D::TIPO), selection.tipo) && day.isValid() && day >= o.first
            && day <= o.last && textIn(d.value(D::MODELO_NF), selection.models))
            taken.append(&d);
    }
    const auto before = [&](const DocumentRow *a, const DocumentRow *b) {
        for (const D c : selection.order) {
            if (valueBefore(a->value(c), b->value(c)))
                return true;
            if (valueBefore(b->value(c), a->value(c)))
                return false;
        }
        // With distinct, the selected columns extend the sort, so equal rows end up side by side,
        // as std::unique requires.
        if (selection.distinct) {
            for (const D c : selection.columns) {
                if (valueBefore(a->value(c), b->value(c)))
                    return true;
                if (valueBefore(b->value(c), a->value(c)))
                    return false;
            }
        }
        return false;
    };
    std::stable_sort(taken.begin(), taken.end(), before);
    if (selection.distinct) {
        taken.erase(std::unique(taken.begin(), taken.end(),
                                [&](const DocumentRow *a, const DocumentRow *b) {
                                    // Equal means equal in order, so rows that differ in trailing
                                    // blanks count as one and the first is kept.
                                    return !before(a, b) && !before(b, a);
                                }),
                    taken.end());
    }
    QList<RecordRow> rows;
    rows.reserve(taken.size());
    for (const DocumentRow *d : taken) {
        RecordRow row;
        for (const D c : selection.columns)
            row.insert(QString(columnName(c)), d->value(c));
        rows.append(std::move(row));
    }
    return rows;
}

// Meant as an excluded upper bound: a time on the last day is still below the next midnight.
QDate dayAfter(const QDate &date)
{
    return date.addDays(1);
}

} // namespace kd::fiscalfiles::sintegra::records
