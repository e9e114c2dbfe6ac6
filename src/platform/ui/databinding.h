#pragma once

#include "platform/db/datasetmodel.h"

#include <QList>
#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {

class DateBox;

// Data-aware controls: each shows the field of the dataset's current row (through its
// display format while browsing) and writes what the user changes back to the field while
// the dataset is in edit or insert state; a change made while browsing is undone. A text
// that is not a valid value of the field (a date being typed) leaves the field as it was,
// and leaving the control shows the value that will be saved. The binding ends with the
// control or the dataset.

void bindLineEdit(QLineEdit *edit, db::Dataset &dataset, const QString &field);
// The combo's text is the field's value.
void bindComboBoxText(QComboBox *combo, db::Dataset &dataset, const QString &field);
// The combo's index is the field's value (null: no item).
void bindComboBoxIndex(QComboBox *combo, db::Dataset &dataset, const QString &field);
// Checked when the field holds checkedValue; writes checkedValue or uncheckedValue.
void bindCheckBox(QCheckBox *box, db::Dataset &dataset, const QString &field,
                  const QVariant &checkedValue = 1, const QVariant &uncheckedValue = 0);
// A null date shows the minimum date; with a special value text that date writes null.
void bindDateEdit(QDateEdit *edit, db::Dataset &dataset, const QString &field);
// Who refuses, as the box is left, a text that is no date.
enum class DateRefusal {
    // The binding, by the box's caption.
    ByBox,
    // The window, by its own check and text when the box is left.
    ByWindow,
};
// A null date shows empty; an emptied box writes null. What was typed is written as the box
// is left (a text column takes it as "dd/mm/yyyy"); an impossible date ("31/02") is refused,
// stays in the box to be mended, and the field keeps its value.
void bindDateBox(DateBox *box, db::Dataset &dataset, const QString &field,
                 DateRefusal refusal = DateRefusal::ByBox);

// A read-only grid over the dataset with those columns (none: every field); selecting a row
// moves the dataset and moving the dataset selects its row. The model belongs to the view.
db::DatasetModel *bindTableView(QTableView *view, db::Dataset &dataset,
                                const QList<db::GridColumn> &columns = {});

} // namespace kd::ui
