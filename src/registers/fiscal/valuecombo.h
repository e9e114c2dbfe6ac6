#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::fiscal {

// Binds a list whose items show one text and store another (values, in item order) to a
// field, as the data-aware combos do: the item of the field's value is shown, and the
// value of the item chosen is written while the dataset is editing.
void bindValueCombo(QComboBox *combo, db::Dataset &dataset, const QString &field,
                    const QStringList &items, const QStringList &values);

} // namespace kd::fiscal
