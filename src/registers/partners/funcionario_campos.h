#pragma once

// Field helpers shared by the employee and carrier registers: their fields' rows, dates
// typed as text (dd/mm/yyyy, the empty mask "  /  /    " meaning no date) and the house
// number.

#include <QDate>
#include <QString>

class QLineEdit;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {
struct FieldRow;
} // namespace kd::ui

namespace kd::partners {

// The row of a card field of those registers (no caption: the window places its own):
// postcode and phones masked, the text upper case unless upper is false.
ui::FieldRow cardFieldRow(const QString &column, int length, bool upper);

// The text of an empty date field.
QString emptyDateMask();

// Whether text is no date (empty or the empty mask) or a valid day; *date gets the day
// (null for no date).
bool readDateText(const QString &text, QDate *date);

// The edit shows the date field of the current row as dd/mm/yyyy; nothing is written
// while typing: storeDateText() writes it when the field is left.
void bindDateText(QLineEdit *edit, db::Dataset &dataset, const QString &field);

// Writes the edit's date into the field (no date: null). False, writing nothing, when the
// text is not a valid date.
bool storeDateText(QLineEdit *edit, db::Dataset &dataset, const QString &field);

} // namespace kd::partners
