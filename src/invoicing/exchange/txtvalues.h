#pragma once

// The value rules of the pipe-separated files that the outside NF-e issuing program imports.
// Every text that goes into a field passes through field(): a "|" would end the field early
// and a line break would end the record, so both are taken out.

#include <QDate>
#include <QString>
#include <QStringList>

namespace kd::invoicing::txt {

// The value as it can stand in a field: "|" removed, CR and LF turned into blanks.
QString field(const QString &value);
// The first 60 characters.
QString text60(const QString &value);
// Only the characters "0" to "9", in their order.
QString digits(const QString &value);
// Rounded to `decimals`, "." as the point, no grouping; zero or negative: empty.
QString dec(double value, int decimals);
// As dec(), but zero and negative values are written too.
QString decZero(double value, int decimals);
// yyyy-mm-dd; an invalid date: empty.
QString date(const QDate &value);
// The two-digit IBGE code of a state abbreviation; empty for one outside the 27 units.
QString stateCode(const QString &uf);
// The general decimal text in the Brazilian form ("2", "2,5").
QString numberText(double value);

// A record: the tag, then each field after a "|".
QString line(const QString &tag, const QStringList &fields);

} // namespace kd::invoicing::txt
