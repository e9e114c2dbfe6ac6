/*
 * Builds a window's edits, lists, check boxes and memos, ties them to columns of one dataset and
 * records them by upper-cased column for later look-up. Line edits go through makeEdit, which
 * picks the class by kind, then limits, binds and records the edit; place adds a label and puts
 * both into the parent's layout. That layout must be set beforehand, since without one the
 * controls are made but not laid out. The dataset is held by reference and must outlive the
 * factory and the memos, whose handlers use it.
 */
#include "platform/ui/fieldfactory.h"

#include "platform/db/dataset.h"
#include "platform/ui/codefield.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datebox.h"
#include "platform/ui/maskededit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>

#include <memory>

namespace kd::ui {

namespace {

// Lets at most `limit` characters be typed; what the program writes may be longer (a
// postcode typed as 8 digits is stored with its dash).
class TypedLimit : public QObject
{
public:
    TypedLimit(QLineEdit *edit, int limit)
        : QObject(edit)
        , m_limit(limit)
    {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *edit = static_cast<QLineEdit *>(watched);
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Keys without printable text, such as Backspace or Tab, pass, and so does a key typed
        // over a selection, which it replaces.
        if (typed.isEmpty() || !typed.at(0).isPrint() || edit->hasSelectedText())
            return false;
        // Swallows the key once the box is full: with a limit of 8, a ninth digit is not taken,
        // while nine characters set by the program stay.
        return edit->text().size() >= m_limit;
    }

private:
    int m_limit;
};

// Lower case before the text reaches the edit, so what a binding writes is lower case too.
class LowerCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        // QLineEdit takes over the text a validator changes through this reference, so "AbC" typed
        // becomes "abc" in the box.
        input = input.toLower();
        return Acceptable;
    }
};

void applyCase(QLineEdit *edit, TextCase textCase)
{
    if (textCase == TextCase::Upper)
        makeUpperCase(edit);
    else if (textCase == TextCase::Lower)
        edit->setValidator(new LowerCaseValidator(edit));
}

// The prefix 'e' with column "CEP" gives "ecep".
QString controlName(QChar prefix, const QString &column)
{
    return prefix + column.toLower();
}

} // namespace

FieldFactory::FieldFactory(db::Dataset &dataset)
    : m_dataset(dataset)
{
}

QLineEdit *FieldFactory::makeEdit(QWidget *parent, const FieldRow &row)
{
    QLineEdit *edit = nullptr;
    switch (row.kind) {
    case FieldKind::Cep:
        edit = new MaskedEdit(MaskKind::Cep, parent);
        break;
    case FieldKind::Phone:
        edit = new MaskedEdit(MaskKind::Phone, parent);
        break;
    case FieldKind::Mobile:
        edit = new MaskedEdit(MaskKind::Mobile, parent);
        break;
    case FieldKind::Code:
        edit = new CodeField(parent);
        break;
    case FieldKind::Date:
        edit = new DateBox(row.caption, parent);
        break;
    // Text, Digits and ReadOnly share the plain edit; the last two get their restrictions further
    // down.
    default:
        edit = new QLineEdit(parent);
        break;
    }
    edit->setObjectName(controlName(QLatin1Char('e'), row.column));
    // A masked field stores more than is typed (a postcode typed as 8 digits is stored
    // with its dash): its length limits what is typed, not what is shown. A date box keeps
    // its own limit: a digit too many ("28/12/20262") must reach it to be refused, not be
    // cut off.
    if (row.length > 0 && qobject_cast<MaskedEdit *>(edit))
        new TypedLimit(edit, row.length);
    else if (row.length > 0 && row.kind != FieldKind::Date)
        edit->setMaxLength(row.length);
    if (row.kind == FieldKind::Digits)
        makeDigitsOnly(edit);
    if (row.kind == FieldKind::ReadOnly)
        edit->setReadOnly(true);
    applyCase(edit, row.textCase);
    // Only the date box has its own binding, told here that the window does the refusing.
    if (auto *box = qobject_cast<DateBox *>(edit))
        bindDateBox(box, m_dataset, row.column, DateRefusal::ByWindow);
    else
        bindLineEdit(edit, m_dataset, row.column);
    // A second field for the same column takes the first one's place here, while m_kinds keeps
    // both.
    m_fields.insert(row.column.toUpper(), edit);
    m_kinds.append({row.kind, edit});
    return edit;
}

QLabel *FieldFactory::place(QWidget *parent, const QString &column, const QString &caption,
                            QWidget *field)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(controlName(QLatin1Char('l'), column));
    label->setBuddy(field);
    QLayout *layout = parent->layout();
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        form->addRow(label, field);
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        // Read once, before the label goes in: adding the label raises the count, and the field
        // would land a row below it. An empty grid already counts one row, so its first field goes
        // into row 1.
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    } else if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        box->addWidget(label);
        box->addWidget(field);
    }
    m_labels.insert(column.toUpper(), label);
    return label;
}

QLineEdit *FieldFactory::add(QWidget *parent, const FieldRow &row)
{
    QLineEdit *edit = makeEdit(parent, row);
    place(parent, row.column, row.caption, edit);
    return edit;
}

QList<QLineEdit *> FieldFactory::add(QWidget *parent, std::initializer_list<FieldRow> rows)
{
    QList<QLineEdit *> edits;
    for (const FieldRow &row : rows)
        edits << add(parent, row);
    return edits;
}

// Records the edit under its column and kind but makes no label, so label() learns nothing from
// this call.
QLineEdit *FieldFactory::edit(QWidget *parent, const FieldRow &row)
{
    return makeEdit(parent, row);
}

// The row's length and kind are not read here, and the combo box does not enter m_kinds, so
// fieldsOfKind never answers it.
QComboBox *FieldFactory::addList(QWidget *parent, const FieldRow &row, const QStringList &items,
                                 bool editable, ListValue value)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(controlName(QLatin1Char('e'), row.column));
    combo->setEditable(editable);
    combo->addItems(items);
    // A combo box has a line edit only while it is editable; otherwise lineEdit() is null.
    if (editable)
        applyCase(combo->lineEdit(), row.textCase);
    place(parent, row.column, row.caption, combo);
    m_fields.insert(row.column.toUpper(), combo);
    if (value == ListValue::Text)
        bindComboBoxText(combo, m_dataset, row.column);
    return combo;
}

QCheckBox *FieldFactory::addCheck(QWidget *parent, const QString &caption, const QString &column)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(controlName(QLatin1Char('e'), column));
    bindCheckBox(box, m_dataset, column);
    QLayout *layout = parent->layout();
    // The caption is part of the box, so no label is recorded and the box spans both columns of
    // the form.
    if (auto *form = qobject_cast<QFormLayout *>(layout))
        form->addRow(box);
    else if (layout)
        layout->addWidget(box);
    m_fields.insert(column.toUpper(), box);
    return box;
}

// Two connections join memo and column: one shows the current row, the other stores typing. Both
// lambdas share the flag that tells the two apart, and it lives as long as they do.
QPlainTextEdit *FieldFactory::addMemo(QWidget *parent, const QString &column)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(controlName(QLatin1Char('e'), column));
    if (QLayout *layout = parent->layout())
        layout->addWidget(memo);
    m_fields.insert(column.toUpper(), memo);
    db::Dataset &dataset = m_dataset;
    // What the memo shows of the row is not typed: it must not be written back.
    auto showing = std::make_shared<bool>(false);
    QObject::connect(
        &dataset, &db::Dataset::currentChanged, memo, [memo, &dataset, column, showing] {
            // An open dataset at recNo() 0 has a row to show only while it is being edited;
            // without a row the memo is emptied.
            const bool hasRow = dataset.isOpen() && (dataset.recNo() > 0 || dataset.isEditing());
            const QString text = hasRow ? dataset.field(column).asString() : QString();
            // setPlainText resets the cursor and the undo history, so equal text is left alone, as
            // when the signal follows the user's own typing.
            if (memo->toPlainText() == text)
                return;
            *showing = true;
            // textChanged is emitted inside this call, so the flag must be up before it and down
            // after it.
            memo->setPlainText(text);
            *showing = false;
        });
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, &dataset, column, showing] {
        // Text typed while the dataset is not being edited stays in the memo and is not stored.
        if (!*showing && dataset.isEditing())
            dataset.field(column).setValue(memo->toPlainText());
    });
    return memo;
}

QLabel *FieldFactory::label(const QString &column) const
{
    return m_labels.value(column.toUpper(), nullptr);
}

// The records are plain pointers that are not cleared when a widget is destroyed: use the answer
// only while the window's controls exist.
QWidget *FieldFactory::field(const QString &column) const
{
    return m_fields.value(column.toUpper(), nullptr);
}

// Scans a list rather than a hash, which keeps the order of creation.
QList<QLineEdit *> FieldFactory::fieldsOfKind(FieldKind kind) const
{
    QList<QLineEdit *> edits;
    for (const auto &entry : m_kinds) {
        if (entry.first == kind)
            edits << entry.second;
    }
    return edits;
}

} // namespace kd::ui
