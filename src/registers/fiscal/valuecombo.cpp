/*
 * Keeps a combo box and one dataset field in step in both directions. Dataset signals run show,
 * which selects the item whose stored data equals the field's text; a choice in the combo writes
 * that item's data back. The shared flag showing keeps a selection made by show from being taken
 * for the user's choice.
 */
#include "registers/fiscal/valuecombo.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"

#include <QComboBox>

#include <memory>

namespace kd::fiscal {

void bindValueCombo(QComboBox *combo, db::Dataset &dataset, const QString &field,
                    const QStringList &items, const QStringList &values)
{
    combo->clear();
    // value(i) yields an empty string where values is shorter than items.
    for (qsizetype i = 0; i < items.size(); ++i)
        combo->addItem(items.at(i), values.value(i));
    // Shared ownership, because the connected lambdas go on using the flag after this function
    // returns.
    auto showing = std::make_shared<bool>(false);
    auto show = [combo, &dataset, field, showing] {
        int index = -1;
        if (dataset.isOpen() && dataset.hasField(field)
            && (!dataset.isEmpty() || dataset.isEditing())) {
            index = combo->findData(dataset.field(field).asString());
        }
        // The index stays -1, no item selected, when no stored data matches or there is no record.
        if (combo->currentIndex() != index) {
            *showing = true;
            combo->setCurrentIndex(index);
            *showing = false;
        }
    };
    QObject::connect(&dataset, &db::Dataset::currentChanged, combo, show);
    QObject::connect(&dataset, &db::Dataset::stateChanged, combo, show);
    QObject::connect(&dataset, &db::Dataset::fieldChanged, combo,
                     [&dataset, field, show](int index) {
                         if (dataset.fieldIndex(field) == index)
                             show();
                     });
    QObject::connect(combo, &QComboBox::currentIndexChanged, &dataset,
                     [combo, &dataset, field, showing, show](int index) {
                         if (*showing)
                             return;
                         // A choice made while the dataset isn't editing is undone by showing the
                         // field's value again.
                         if (!dataset.isEditing() || index < 0) {
                             show();
                             return;
                         }
                         try {
                             dataset.field(field).setValue(combo->itemData(index).toString());
                         } catch (const db::Error &) {
                             show(); // not a value of the field: the field's own is shown
                         }
                     });
    show();
}

} // namespace kd::fiscal
