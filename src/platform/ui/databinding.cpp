#include "platform/ui/databinding.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/ui/datebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>

#include <memory>

namespace kd::ui {

using db::Dataset;
using db::DatasetModel;
using db::Error;
using db::Field;
using db::GridColumn;

namespace {

// Set while a binding shows a value, so the control's change signal is not taken as input.
using Guard = std::shared_ptr<bool>;

class GuardScope
{
public:
    explicit GuardScope(const Guard &guard)
        : m_guard(guard)
    {
        *m_guard = true;
    }
    ~GuardScope() { *m_guard = false; }

private:
    Guard m_guard;
};

bool hasRowField(const Dataset &dataset, const QString &field)
{
    return dataset.isOpen() && dataset.hasField(field);
}

// Calls show whenever what the control should display may have changed.
void follow(QWidget *widget, Dataset &dataset, const QString &field,
            const std::function<void()> &show)
{
    QObject::connect(&dataset, &Dataset::currentChanged, widget, show);
    QObject::connect(&dataset, &Dataset::stateChanged, widget, show);
    QObject::connect(&dataset, &Dataset::fieldChanged, widget, [&dataset, field, show](int index) {
        if (dataset.fieldIndex(field) == index)
            show();
    });
    show();
}

// Writes a control's value to the field; false when the dataset takes no input now.
bool write(Dataset &dataset, const QString &field, const std::function<void(Field)> &assign)
{
    if (!hasRowField(dataset, field) || !dataset.isEditing())
        return false;
    try {
        assign(dataset.field(field));
    } catch (const Error &) {
        // Not (yet) a valid value: the field keeps its last valid one.
    }
    return true;
}

// The text an edit shows of the field: an amount or a quantity under a number mask
// ("###,###,##0.00") while browsing and while editing alike ("2,50", never "2,5"); anything
// else as stored while editing, so that what is typed over it reads back the same.
QString fieldText(const Dataset &dataset, const Field &f)
{
    if (!dataset.isEditing())
        return f.displayText();
    static const QRegularExpression numberMask(QStringLiteral("^[#0.,]+$"));
    const int type = f.type().id();
    const bool amount = type == QMetaType::Double || type == QMetaType::Float;
    if (!amount || f.isNull() || !numberMask.match(f.displayFormat()).hasMatch())
        return f.asString();
    return f.displayText();
}

} // namespace

void bindLineEdit(QLineEdit *edit, Dataset &dataset, const QString &field)
{
    Guard guard = std::make_shared<bool>(false);
    // Text the user is typing into the focused edit and has not left yet: a number is only
    // whole once it is left ("1.500," is not yet "1.500,50"), so it is written then.
    auto pending = std::make_shared<bool>(false);
    auto setText = [edit, guard](const QString &text) {
        if (edit->text() != text) {
            GuardScope scope(guard);
            edit->setText(text);
        }
    };
    // Set while the edit's own text is written: the field's change it causes is not shown
    // back, or "2000," would turn into "2000" under the typing.
    auto writing = std::make_shared<bool>(false);
    auto show = [&dataset, field, pending, setText, writing] {
        if (*writing)
            return;
        *pending = false;
        QString text;
        if (hasRowField(dataset, field))
            text = fieldText(dataset, dataset.field(field));
        setText(text);
    };
    follow(edit, dataset, field, show);
    QObject::connect(edit, &QLineEdit::textEdited, &dataset, [edit, &dataset, pending] {
        if (edit->hasFocus() && dataset.isEditing())
            *pending = true;
    });
    QObject::connect(edit, &QLineEdit::textChanged, &dataset,
                     [edit, &dataset, field, guard, pending, show, writing](const QString &text) {
                         if (*guard)
                             return;
                         // Typed while focused: kept as typed until the edit is left.
                         if (*pending && edit->hasFocus() && dataset.isEditing())
                             return;
                         *writing = true;
                         const bool written = write(dataset, field,
                                                    [&](Field f) { f.setAsString(text); });
                         *writing = false;
                         if (!written)
                             show();
                     });
    // Leaving the edit, Enter or a save writes what was typed, then shows the value that
    // will be saved.
    auto finish = [edit, &dataset, field, pending, setText] {
        const bool typed = *pending;
        *pending = false;
        if (!hasRowField(dataset, field) || !dataset.isEditing())
            return;
        if (typed) {
            const QString text = edit->text();
            write(dataset, field, [&](Field f) { f.setAsString(text); });
        }
        setText(fieldText(dataset, dataset.field(field)));
    };
    QObject::connect(edit, &QLineEdit::editingFinished, &dataset, finish);
    QObject::connect(&dataset, &Dataset::flushRequested, edit, [pending, finish] {
        if (*pending)
            finish();
    });
}

void bindComboBoxText(QComboBox *combo, Dataset &dataset, const QString &field)
{
    Guard guard = std::make_shared<bool>(false);
    auto show = [combo, &dataset, field, guard] {
        const QString text = hasRowField(dataset, field) ? dataset.field(field).asString()
                                                         : QString();
        if (combo->currentText() == text)
            return;
        GuardScope scope(guard);
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    };
    follow(combo, dataset, field, show);
    QObject::connect(combo, &QComboBox::currentTextChanged, &dataset,
                     [&dataset, field, guard, show](const QString &text) {
                         if (*guard)
                             return;
                         if (!write(dataset, field, [&](Field f) { f.setAsString(text); }))
                             show();
                     });
}

void bindComboBoxIndex(QComboBox *combo, Dataset &dataset, const QString &field)
{
    Guard guard = std::make_shared<bool>(false);
    auto show = [combo, &dataset, field, guard] {
        int index = -1;
        if (hasRowField(dataset, field) && !dataset.field(field).isNull())
            index = dataset.field(field).asInt();
        if (index >= combo->count())
            index = -1;
        if (combo->currentIndex() != index) {
            GuardScope scope(guard);
            combo->setCurrentIndex(index);
        }
    };
    follow(combo, dataset, field, show);
    QObject::connect(combo, &QComboBox::currentIndexChanged, &dataset,
                     [&dataset, field, guard, show](int index) {
                         if (*guard)
                             return;
                         const bool written = write(dataset, field, [&](Field f) {
                             f.setValue(index < 0 ? QVariant() : QVariant(index));
                         });
                         if (!written)
                             show();
                     });
}

void bindCheckBox(QCheckBox *box, Dataset &dataset, const QString &field,
                  const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    Guard guard = std::make_shared<bool>(false);
    const QString checkedText = db::valueToText(checkedValue);
    auto show = [box, &dataset, field, guard, checkedText] {
        const bool checked = hasRowField(dataset, field)
                             && dataset.field(field).asString().trimmed() == checkedText;
        if (box->isChecked() != checked) {
            GuardScope scope(guard);
            box->setChecked(checked);
        }
    };
    follow(box, dataset, field, show);
    QObject::connect(box, &QCheckBox::toggled, &dataset,
                     [&dataset, field, guard, show, checkedValue, uncheckedValue](bool on) {
                         if (*guard)
                             return;
                         const bool written = write(dataset, field, [&](Field f) {
                             f.setValue(on ? checkedValue : uncheckedValue);
                         });
                         if (!written)
                             show();
                     });
}

void bindDateEdit(QDateEdit *edit, Dataset &dataset, const QString &field)
{
    Guard guard = std::make_shared<bool>(false);
    auto show = [edit, &dataset, field, guard] {
        QDate date;
        if (hasRowField(dataset, field))
            date = dataset.field(field).asDate();
        if (!date.isValid())
            date = edit->minimumDate();
        if (edit->date() != date) {
            GuardScope scope(guard);
            edit->setDate(date);
        }
    };
    follow(edit, dataset, field, show);
    QObject::connect(edit, &QDateEdit::dateChanged, &dataset,
                     [edit, &dataset, field, guard, show](const QDate &date) {
                         if (*guard)
                             return;
                         const bool none = date == edit->minimumDate()
                                           && !edit->specialValueText().isEmpty();
                         const bool written = write(dataset, field, [&](Field f) {
                             f.setValue(none ? QVariant() : QVariant(date));
                         });
                         if (!written)
                             show();
                     });
}

void bindDateBox(DateBox *box, Dataset &dataset, const QString &field, DateRefusal refusal)
{
    Guard guard = std::make_shared<bool>(false);
    // Typed and not yet written: a save by key, or from a window not active, writes it.
    auto pending = std::make_shared<bool>(false);
    auto show = [box, &dataset, field, guard, pending] {
        GuardScope scope(guard);
        *pending = false;
        box->setDate(hasRowField(dataset, field) ? dataset.field(field).asDate() : QDate());
    };
    follow(box, dataset, field, show);
    auto writeDate = [&dataset, field, show, pending](const QDate &date) {
        *pending = false;
        if (!write(dataset, field, [&](Field f) {
                // A date kept as text is kept as it is shown, never as "1981-09-07".
                if (!date.isValid())
                    f.clear();
                else if (f.type().id() == QMetaType::QString)
                    f.setValue(text::formatDate(date));
                else
                    f.setValue(date);
            }))
            show();
    };
    // Emptying the box is its leaving: the field is blank at once.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, guard, pending, writeDate] {
        if (*guard)
            return;
        *pending = true;
        if (box->isBlank())
            writeDate(QDate());
    });
    // Set while a refusal is shown: the message taking the focus is no second leaving.
    auto refusing = std::make_shared<bool>(false);
    QObject::connect(box, &QLineEdit::editingFinished, box,
                     [box, guard, refusing, writeDate, refusal] {
                         if (*guard || *refusing)
                             return;
                         try {
                             writeDate(box->date());
                         } catch (const text::DateError &e) {
                             // What was typed stays to be mended; the save refuses it as well.
                             if (refusal == DateRefusal::ByWindow)
                                 return;
                             *refusing = true;
                             dialogs::warning(QStringLiteral("Atenção"), e.text());
                             *refusing = false;
                             box->setFocus(Qt::OtherFocusReason);
                         }
                     });
    QObject::connect(&dataset, &Dataset::flushRequested, box, [box, guard, pending, writeDate] {
        if (*guard || !*pending)
            return;
        try {
            writeDate(box->date());
        } catch (const text::DateError &) {
            // Refused by checkDateBoxes before the save.
        }
    });
}

db::DatasetModel *bindTableView(QTableView *view, Dataset &dataset,
                                const QList<db::GridColumn> &columns)
{
    auto *model = new DatasetModel(dataset, columns, view);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    auto applyWidths = [view, model] {
        for (int i = 0; i < model->columns().size(); ++i) {
            if (model->columns().at(i).width > 0)
                view->setColumnWidth(i, model->columns().at(i).width);
        }
    };
    applyWidths();
    QObject::connect(model, &QAbstractItemModel::modelReset, view, applyWidths);

    Guard guard = std::make_shared<bool>(false);
    auto selectCurrent = [view, model, &dataset, guard] {
        const int row = dataset.recNo() - 1;
        if (row < 0 || row >= model->rowCount() || model->columnCount() == 0)
            return;
        const QModelIndex current = view->currentIndex();
        if (current.isValid() && current.row() == row)
            return;
        GuardScope scope(guard);
        view->setCurrentIndex(model->index(row, current.isValid() ? current.column() : 0));
    };
    QObject::connect(&dataset, &Dataset::currentChanged, view, selectCurrent);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, &dataset,
                     [&dataset, guard](const QModelIndex &current) {
                         if (*guard || !current.isValid() || !dataset.isOpen())
                             return;
                         if (current.row() != dataset.recNo() - 1)
                             dataset.setRecNo(current.row() + 1);
                     });
    selectCurrent();
    return model;
}

} // namespace kd::ui
